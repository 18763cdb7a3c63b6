/*
 * Computes a profile score's check value. FNV-1a runs over the length-prefixed artist and title,
 * then the id and the score, and a 64-bit mixing finaliser spreads the result.
 */
#include "game/check_value.h"

namespace vx {

namespace {

constexpr uint64_t kFnvOffsetBasis = 0xCBF29CE484222325ull;
constexpr uint64_t kFnvPrime = 0x100000001B3ull;

class TFnv1a64 {
public:
  void AddByte(uint8_t byte) {
    FHash ^= byte;
    FHash *= kFnvPrime;
  }
  void AddLittleEndian(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      AddByte(static_cast<uint8_t>(value >> (8 * i)));
  }
  void AddText(std::string_view text) {
    // The length prefix keeps "ab" + "c" apart from "a" + "bc", which would otherwise feed the
    // same bytes.
    AddLittleEndian(text.size(), 8);
    for (char c : text)
      AddByte(static_cast<uint8_t>(c));
  }
  uint64_t Value() const { return FHash; }

private:
  uint64_t FHash = kFnvOffsetBasis;
};

uint64_t Finalise(uint64_t h) {
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  h *= 0xC4CEB9FE1A85EC53ull;
  h ^= h >> 33;
  return h;
}

} // namespace

uint64_t MakeCheckValue(std::string_view artist, std::string_view title, uint64_t id,
                        int32_t score) {
  TFnv1a64 hash;
  hash.AddText(artist);
  hash.AddText(title);
  hash.AddLittleEndian(id, 8);
  // The cast keeps the two's complement bytes, so a score of -1 adds four 0xFF bytes.
  hash.AddLittleEndian(static_cast<uint32_t>(score), 4);
  return Finalise(hash.Value());
}

} // namespace vx
