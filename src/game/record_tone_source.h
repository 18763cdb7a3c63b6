#pragma once
// The tone source of the game: the singers' capture buffers. Buffer i
// belongs to singer i + 1.

#include "game/tone_source.h"

namespace vx {

class TRecord;

class TRecordToneSource : public TToneSource {
public:
  // `record` defaults to the game's capture buffers, looked up at each call.
  explicit TRecordToneSource(TRecord* record = nullptr) : FRecord(record) {}

  TDetectedTone DetectTone(int32_t playerNum) override;

private:
  TRecord* FRecord;
};

} // namespace vx
