/*
 * Turns one binary WebSocket message from a phone into a TPhoneFrame and back, using the
 * little-endian layout set out in audio_frame.h. ParseAudioFrame checks the size, the four magic
 * bytes and the rate ceiling before it copies the samples. EncodeAudioFrame writes the same fields
 * in the same order.
 */
#include "net/companion/audio_frame.h"

#include <bit>
#include <cstring>

namespace vx::companion {

namespace {
constexpr char kMagic[4] = {'V', 'X', 'A', '1'};

// Reads four bytes as little-endian whatever the host's byte order: bytes 01 02 00 00 give 0x0201,
// which is 513.
uint32_t U32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    out.push_back(char((v >> (8 * i)) & 0xFF));
}
} // namespace

std::optional<TPhoneFrame> ParseAudioFrame(std::string_view bytes) {
  // A frame needs the 20-byte header, at least one sample and whole 2-byte samples, so 22 bytes is
  // the smallest; 23 bytes leave 3 sample bytes, an odd count, and are refused.
  if (bytes.size() < kAudioFrameHeader + 2 || (bytes.size() - kAudioFrameHeader) % 2 != 0 ||
      std::memcmp(bytes.data(), kMagic, 4) != 0)
    return std::nullopt;
  TPhoneFrame frame;
  frame.Seq = U32(bytes.data() + 4);
  // The double travels as two 32-bit halves, low half first; bit_cast restores it bit for bit.
  const uint64_t timeBits = uint64_t(U32(bytes.data() + 8)) | uint64_t(U32(bytes.data() + 12))
                                                                  << 32;
  frame.PhoneTime = std::bit_cast<double>(timeBits);
  const uint32_t rate = U32(bytes.data() + 16);
  if (rate > uint32_t(TPhoneVoice::kMaxRate))
    return std::nullopt;
  frame.Rate = int32_t(rate);
  const size_t count = (bytes.size() - kAudioFrameHeader) / 2;
  frame.Samples.resize(count);
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + kAudioFrameHeader);
  for (size_t i = 0; i < count; ++i)
    frame.Samples[i] = int16_t(uint16_t(p[2 * i] | p[2 * i + 1] << 8));
  return frame;
}

std::string EncodeAudioFrame(const TPhoneFrame& frame) {
  std::string out(kMagic, 4);
  PutU32(out, frame.Seq);
  const uint64_t timeBits = std::bit_cast<uint64_t>(frame.PhoneTime);
  PutU32(out, uint32_t(timeBits));
  PutU32(out, uint32_t(timeBits >> 32));
  PutU32(out, uint32_t(frame.Rate));
  for (int16_t sample : frame.Samples) {
    out.push_back(char(uint16_t(sample) & 0xFF));
    out.push_back(char(uint16_t(sample) >> 8));
  }
  return out;
}

} // namespace vx::companion
