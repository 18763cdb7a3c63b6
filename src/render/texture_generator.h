#pragma once
// Frame and background textures of the user interface drawn into pixel
// buffers on request instead of being read from files.

#include "render/colors.h"

#include <memory>
#include <string>
#include <string_view>

namespace vx {

class TTextureEntry;

class TTextureGenerator {
public:
  // The theme's selected colour; the two theme-coloured textures follow it.
  THSL SelColorHSL;

  // The texture of that name (any case) with its pixels in `Data`, or null
  // when the name is not one of ours.
  std::unique_ptr<TTextureEntry> GenerateTexture(std::string_view textureName) const;
  // The stored (lower-case) name when the generator draws this texture.
  static bool Knows(std::string_view textureName);
  static std::string StoredName(std::string_view textureName);
};

} // namespace vx
