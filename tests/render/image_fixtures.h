#pragma once
// Pictures made by the tests themselves: distinct red, green and blue per
// pixel so a swapped channel or a flipped row shows.

#include "render/image.h"

#include <cstring>
#include <png.h>
#include <string>

namespace vx::test {

// Pixel (x, y) = (10 + x, 100 + y, 200 - x - y) (alpha 50 + x + y when RGBA).
inline TImage GradientImage(int32_t width, int32_t height, int32_t channels = 3) {
  TImage image(width, height, channels);
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image.Pixel(x, y);
      p[0] = static_cast<uint8_t>(10 + x);
      p[1] = static_cast<uint8_t>(100 + y);
      p[2] = static_cast<uint8_t>(200 - x - y);
      if (channels == 4)
        p[3] = static_cast<uint8_t>(50 + x + y);
    }
  return image;
}

inline TImage SolidImage(int32_t width, int32_t height, uint8_t r, uint8_t g, uint8_t b) {
  TImage image(width, height, 3);
  for (size_t i = 0; i < image.Pixels.size(); i += 3)
    image.Pixels[i] = r, image.Pixels[i + 1] = g, image.Pixels[i + 2] = b;
  return image;
}

inline std::string EncodePng(const TImage& image) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.Width);
  png.height = static_cast<png_uint_32>(image.Height);
  png.format = image.Channels == 4 ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.Pixels.data(), 0, nullptr))
    return {};
  out.resize(size);
  return out;
}

} // namespace vx::test
