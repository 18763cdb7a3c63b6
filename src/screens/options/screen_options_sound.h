#pragma once
// The sound settings: microphone boost, note and beat clicks, the voice
// threshold, hearing oneself, the preview volume, the output buffer (which
// is applied as soon as it changes) and the guide voice of songs that come
// with their voice alone.

#include "screens/options/options_column.h"

namespace vx {

class TScreenOptionsSound : public TOptionsColumnScreen {
public:
  static constexpr int32_t kSelectBuffer = 6;
  static constexpr int32_t kSelectGuideVoice = 7;

  TScreenOptionsSound();

  // Hands the Buffer setting to the audio layer: a length in milliseconds,
  // or -1 for the automatic one.
  void UpdateBuffer();
  // The length a value of the Buffer setting stands for: -1 for "Auto" and
  // for anything that names no length.
  static int32_t BufferLength(int32_t valueIndex);

protected:
  void OnSelectStepped(int32_t i) override;
};

} // namespace vx
