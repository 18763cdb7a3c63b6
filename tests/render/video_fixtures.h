#pragma once
// The committed video fixtures (tools/video/make_test_fixtures.sh) and how
// to read a decoded frame of them: 128 x 96 at 25 frames a second, the frame
// number as eight black or white blocks of 16 x 16 across the top (bit 0 left) and a
// colour below that changes each second (red, green, blue).

#include "render/video_config.h"
#include "support/test_support.h"

#include <cstdint>
#include <string>

namespace vx::test {

inline std::string VideoFixture(const std::string& name) {
  return (SourceDir() / "tests" / "render" / "fixtures" / "video" / name).string();
}

// The frame number a decoded frame carries, or -1 when a block is neither
// black nor white (a smeared or broken picture).
inline int32_t FrameNumberOf(const TVideoConfig& c) {
  if (c.Width != 128 || c.Height != 96 || c.Bmp.size() < 128 * 96 * 3)
    return -1;
  int32_t number = 0;
  for (int bit = 0; bit < 8; ++bit) {
    const uint8_t* p = &c.Bmp[(size_t(8) * 128 + size_t(bit) * 16 + 8) * 3];
    const int grey = (p[0] + p[1] + p[2]) / 3;
    if (grey > 180)
      number |= 1 << bit;
    else if (grey > 75)
      return -1;
  }
  return number;
}

// "red", "green", "blue" or "?" for the colour below the blocks at (x, y).
inline std::string ColourAt(const TVideoConfig& c, int32_t x, int32_t y) {
  if (c.Width <= x || c.Height <= y)
    return "?";
  const uint8_t* p = &c.Bmp[(size_t(y) * size_t(c.Width) + size_t(x)) * 3];
  if (p[0] > 180 && p[1] < 70 && p[2] < 70)
    return "red";
  if (p[1] > 180 && p[0] < 70 && p[2] < 70)
    return "green";
  if (p[2] > 180 && p[0] < 70 && p[1] < 70)
    return "blue";
  return "?";
}

inline std::string ColourOfSecond(int32_t second) {
  return second == 0 ? "red" : second == 1 ? "green" : "blue";
}

} // namespace vx::test
