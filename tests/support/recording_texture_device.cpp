/*
 * GenerateTexture and UpdateSubTexture move Bound, and each upload is stored with its own copy of
 * the pixels under the texture bound at that moment.
 */
#include "support/recording_texture_device.h"

namespace vx::test {

// Pre-increment makes the first name 1 when LastName starts at 0.
uint32_t TRecordingTextureDevice::GenerateTexture() {
  Bound = ++LastName;
  return Bound;
}

void TRecordingTextureDevice::UpdateTexture(const TTextureEntry& e) {
  // Two bytes per pixel maps to LuminanceAlpha, three to RGB, and any other count, one or four
  // included, to RGBA.
  TPixelFormat format = e.TexBytesPerPixel == 2   ? TPixelFormat::LuminanceAlpha
                        : e.TexBytesPerPixel == 3 ? TPixelFormat::RGB
                                                  : TPixelFormat::RGBA;
  Uploads.push_back({Bound, e.TexWFullPix, e.TexHFullPix, format, false, e.Data});
}

void TRecordingTextureDevice::UploadTexture(int32_t width, int32_t height, TPixelFormat format,
                                            const uint8_t* pixels, bool mipmaps) {
  // The cast comes before multiplying, so width times height times bytes per pixel is computed in
  // size_t rather than int.
  size_t size = static_cast<size_t>(width) * height * BytesPerPixel(format);
  Uploads.push_back(
      {Bound, width, height, format, mipmaps, std::vector<uint8_t>(pixels, pixels + size)});
}

void TRecordingTextureDevice::UpdateSubTexture(uint32_t texture, int32_t x, int32_t y,
                                               int32_t width, int32_t height, TPixelFormat format,
                                               const uint8_t* pixels) {
  Bound = texture;
  size_t size = static_cast<size_t>(width) * height * BytesPerPixel(format);
  SubUploads.push_back(
      {texture, x, y, width, height, format, std::vector<uint8_t>(pixels, pixels + size)});
}

void TRecordingTextureDevice::DeleteTexture(uint32_t texture) { Deleted.push_back(texture); }

} // namespace vx::test
