#pragma once
// A frame of a phone's microphone as the page sends it: one binary
// WebSocket message, integers and the float little-endian.
//   0  "VXA1"                 4 bytes
//   4  sequence number        uint32
//   8  time of the first sample on the phone's clock, seconds   float64
//  16  samples per second     uint32
//  20  samples                int16 each, mono, at least one

#include "audio/phone_voice.h"

#include <optional>
#include <string>
#include <string_view>

namespace vx::companion {

inline constexpr size_t kAudioFrameHeader = 20;

// Nothing when the bytes are no frame (the sizes and values are checked by
// TPhoneVoice::Add).
std::optional<TPhoneFrame> ParseAudioFrame(std::string_view bytes);
std::string EncodeAudioFrame(const TPhoneFrame& frame);

} // namespace vx::companion
