/*
 * Reads one singer's capture buffer on demand, using the TRecord given at construction or else the
 * global Record looked up on every call, and empty for any missing buffer.
 */
#include "game/record_tone_source.h"

#include "audio/record.h"

namespace vx {

TDetectedTone TRecordToneSource::DetectTone(int32_t playerNum) {
  TRecord* record = FRecord ? FRecord : Record;
  if (!record || playerNum < 0 || static_cast<size_t>(playerNum) >= record->Buffer.size() ||
      !record->Buffer[static_cast<size_t>(playerNum)])
    return {};
  TBuffer& buffer = *record->Buffer[static_cast<size_t>(playerNum)];
  buffer.AnalizujBufor(); // takes the buffer's own lock
  return {buffer.SzczytJest, buffer.Ton, buffer.Loud};
}

} // namespace vx
