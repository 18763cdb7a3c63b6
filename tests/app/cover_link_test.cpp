/*
 * Checks that ConnectCoverCache lets a texture manager draw covers from a cover cache. A cover
 * added in memory is uploaded from its own pixels, and the manager takes the cache's thumbnail
 * size. Covers of a cache loaded from a file are read from that file when drawn, and each test
 * gets its own cache, device and manager.
 */
#include "app/cover_link.h"

#include "render/texture.h"
#include "songs/covers.h"
#include "support/recording_texture_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace vx {
namespace {

TEST(CoverLink, TheGameCoverCacheServesCoversAndSetsTheThumbnailSize) {
  TCovers covers;
  // Every byte is 42, so the single byte checked after the upload shows whether the cover's own
  // pixels reached the device.
  std::vector<uint8_t> pixels(128 * 128 * 3, 42);
  ASSERT_TRUE(covers.AddCover(
      TCover::FromPixels("/songs/x/Cover.jpg", 128, 128, 24, pixels.data(), pixels.size())));
  test::TRecordingTextureDevice device;
  TTextureManager manager(&device);
  ConnectCoverCache(manager, covers);

  // The path differs from the stored one only in letter case ("cover.JPG" against "Cover.jpg"),
  // yet it is still served from the cache.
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

TEST(CoverLink, CoversOfALoadedCacheAreReadFromTheFileWhenDrawn) {
  test::TempDir dir;
  std::vector<uint8_t> pixels(128 * 128 * 3);
  // The bytes run 0 to 250 and then start again, so a copy that was shifted or cut would not
  // compare equal to the upload at the end.
  for (size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i % 251);
  TCoverList list;
  list.push_back(TCover::FromPixels("/songs/a/cover.jpg", 128, 128, 24, pixels.data(), 0));
  list.push_back(
      TCover::FromPixels("/songs/b/cover.jpg", 128, 128, 24, pixels.data(), pixels.size()));
  const std::string bytes = TCoversFile::Serialize(list);
  test::WriteFile(dir / "covers.cache", bytes);
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  test::TRecordingTextureDevice device;
  TTextureManager manager(&device);
  ConnectCoverCache(manager, covers);

  // Only b is drawn here, so the device is expected to have exactly one upload, holding b's pixels
  // as they were serialized.
  EXPECT_TRUE(manager.GetDrawObject("/songs/b/cover.jpg", "Plain", true, 0, 0).FromCache);
  ASSERT_EQ(device.Uploads.size(), 1u);
  EXPECT_EQ(device.Uploads[0].Pixels, pixels);
  // Cut the file inside a's pixels: a cannot come from the cache any more,
  // and is looked for as a picture file instead.
  std::filesystem::resize_file(dir / "covers.cache", 7 + 18 + 100);
  EXPECT_FALSE(manager.GetDrawObject("/songs/a/cover.jpg", "Plain", true, 0, 0).FromCache);
}

} // namespace
} // namespace vx
