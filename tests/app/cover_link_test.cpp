#include "app/cover_link.h"

#include "render/texture.h"
#include "songs/covers.h"

#include <gtest/gtest.h>
#include <vector>

namespace vx {
namespace {

// Keeps the last upload, which is all this test looks at.
class TLastUploadDevice : public TTextureDevice {
public:
  uint32_t GenerateTexture() override { return ++Names; }
  void UpdateTexture(const TTextureEntry& e) override {
    Width = e.TexWFullPix;
    Pixels = e.Data;
  }
  void UploadTexture(int32_t w, int32_t h, TPixelFormat format, const uint8_t* pixels,
                     bool) override {
    Width = w;
    Pixels.assign(pixels, pixels + size_t(w) * h * BytesPerPixel(format));
  }
  void DeleteTexture(uint32_t) override {}
  int32_t MaxTextureSize() const override { return 8192; }

  uint32_t Names = 0;
  int32_t Width = 0;
  std::vector<uint8_t> Pixels;
};

TEST(CoverLink, TheGameCoverCacheServesCoversAndSetsTheThumbnailSize) {
  TCovers covers;
  std::vector<uint8_t> pixels(128 * 128 * 3, 42);
  ASSERT_TRUE(covers.AddCover(
      TCover::FromPixels("/songs/x/Cover.jpg", 128, 128, 24, pixels.data(), pixels.size())));
  TLastUploadDevice device;
  TTextureManager manager(&device);
  ConnectCoverCache(manager, covers);

  TDrawObject d = manager.GetDrawObject("/songs/x/cover.JPG", "Plain", true, 0, 0);
  EXPECT_TRUE(d.FromCache);
  EXPECT_EQ(device.Width, 128);
  ASSERT_GT(device.Pixels.size(), 100u);
  EXPECT_EQ(device.Pixels[100], 42);
  EXPECT_EQ(manager.ThumbnailWidth, covers.FWidth);
  EXPECT_EQ(manager.ThumbnailHeight, covers.FHeight);
}

} // namespace
} // namespace vx
