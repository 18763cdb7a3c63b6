#pragma once
// Measures on a frame read back from the screen, brightness being the sum of
// a pixel's three channels: how many pixels of a rectangle are brighter than
// a level, and how bright the rectangle is on average.

#include "render/image.h"
#include "ui/menu_static.h"

#include <algorithm>
#include <cstdint>

namespace vx::test {

// Parts of the rectangle outside the image count as dark.
inline int BrightPixels(const TImage& image, const TRect& r, int level) {
  int n = 0;
  for (int y = std::max(r.Top, 0); y < std::min(r.Bottom, int(image.Height)); ++y)
    for (int x = std::max(r.Left, 0); x < std::min(r.Right, int(image.Width)); ++x) {
      const uint8_t* p = image.Pixel(x, y);
      n += p[0] + p[1] + p[2] > level;
    }
  return n;
}

inline double MeanBrightness(const TImage& image, const TRect& r) {
  double sum = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      sum += p[0] + p[1] + p[2];
    }
  const int area = (r.Right - r.Left) * (r.Bottom - r.Top);
  return area > 0 ? sum / area : 0;
}

} // namespace vx::test
