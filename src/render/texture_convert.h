#pragma once
// How each texture type turns a decoded picture into texture pixels. Pure
// functions: no GL, so every rule can be checked on its own.

#include "render/image.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TPixelFormat { LuminanceAlpha, RGB, RGBA };
int32_t BytesPerPixel(TPixelFormat format);

// Lower case with the aliases applied ("plain" -> "rgb", "plain color" ->
// "rgb colored").
std::string NormalizeTextureType(std::string_view type);
bool IsKnownTextureType(std::string_view normalizedType);
// Types converted through the shared 1024 x 1024 buffer; larger pictures are
// refused for them.
bool UsesFixedBuffer(std::string_view normalizedType);
constexpr int32_t kFixedBufferSide = 1024;
// Types uploaded at picture size without mip-maps.
bool UsesPictureSize(std::string_view normalizedType);
// Types whose pixels follow the theme hue.
bool IsColoredType(std::string_view normalizedType);

struct TConvertedTexture {
  int32_t Width = 0; // texture size (power of two, or the picture size)
  int32_t Height = 0;
  TPixelFormat Format = TPixelFormat::RGBA;
  bool Mipmaps = true;
  bool Filled = true; // false: the texture is created but gets no pixels
  std::vector<uint8_t> Pixels;
};

// `color` is 0xRRGGBB for the tinting types and the key colour (compared as
// 0x00BBGGRR) for "transparent". `hue` is 0..256 for the "colored" types,
// or negative to leave colours unchanged.
TConvertedTexture ConvertTexture(const TImage& image, std::string_view normalizedType,
                                 int32_t color, int32_t hue);

} // namespace vx
