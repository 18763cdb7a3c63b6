#pragma once
// A texture device without a graphics card: hands out texture names and
// keeps every upload and deletion the texture manager asks for.

#include "render/texture.h"

#include <cstdint>
#include <vector>

namespace vx::test {

class TRecordingTextureDevice : public TTextureDevice {
public:
  struct TUpload {
    uint32_t Texture; // the texture bound at the upload
    int32_t Width, Height;
    TPixelFormat Format;
    bool Mipmaps;
    std::vector<uint8_t> Pixels;
  };

  // Names count up from LastName + 1; the new texture becomes the bound one.
  uint32_t GenerateTexture() override;
  // Recorded as an upload without mip-maps in the format of the entry's
  // bytes per pixel.
  void UpdateTexture(const TTextureEntry& entry) override;
  void UploadTexture(int32_t width, int32_t height, TPixelFormat format, const uint8_t* pixels,
                     bool mipmaps) override;
  void DeleteTexture(uint32_t texture) override;
  void UpdateSubTexture(uint32_t texture, int32_t x, int32_t y, int32_t width, int32_t height,
                        TPixelFormat format, const uint8_t* pixels) override;
  int32_t MaxTextureSize() const override { return MaxSize; }

  // A part of a texture replaced in place.
  struct TSubUpload {
    uint32_t Texture;
    int32_t X, Y, Width, Height;
    TPixelFormat Format;
    std::vector<uint8_t> Pixels;
  };
  std::vector<TSubUpload> SubUploads;

  uint32_t LastName = 0;
  uint32_t Bound = 0;
  int32_t MaxSize = 8192;
  std::vector<TUpload> Uploads;
  std::vector<uint32_t> Deleted;
};

} // namespace vx::test
