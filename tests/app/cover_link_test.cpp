#include "app/cover_link.h"

#include "render/texture.h"
#include "songs/covers.h"
#include "support/recording_texture_device.h"

#include <gtest/gtest.h>
#include <vector>

namespace vx {
namespace {

TEST(CoverLink, TheGameCoverCacheServesCoversAndSetsTheThumbnailSize) {
  TCovers covers;
  std::vector<uint8_t> pixels(128 * 128 * 3, 42);
  ASSERT_TRUE(covers.AddCover(
      TCover::FromPixels("/songs/x/Cover.jpg", 128, 128, 24, pixels.data(), pixels.size())));
  test::TRecordingTextureDevice device;
  TTextureManager manager(&device);
  ConnectCoverCache(manager, covers);

  TDrawObject d = manager.GetDrawObject("/songs/x/cover.JPG", "Plain", true, 0, 0);
  EXPECT_TRUE(d.FromCache);
  ASSERT_FALSE(device.Uploads.empty());
  const auto& upload = device.Uploads.back(); // the cover's
  EXPECT_EQ(upload.Width, 128);
  ASSERT_GT(upload.Pixels.size(), 100u);
  EXPECT_EQ(upload.Pixels[100], 42);
  EXPECT_EQ(manager.ThumbnailWidth, covers.FWidth);
  EXPECT_EQ(manager.ThumbnailHeight, covers.FHeight);
}

} // namespace
} // namespace vx
