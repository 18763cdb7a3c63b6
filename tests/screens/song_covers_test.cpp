// Filling the cover cache from the songs' covers.
#include "screens/song_covers.h"

#include "render/image.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Tests how RefreshCoversCache fills a TCovers cache from the songs in a TSongs list. The fixture
// points the cache at a temporary folder and builds each song in its own subfolder with a
// cover.jpg. Each test calls LoadList before refreshing, checks the count the refresh returns and
// which covers the cache holds, and compares the cache file's inode to tell whether it was written
// again.
TImage Solid(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  TImage image;
  image.Width = w;
  image.Height = h;
  image.Channels = 3;
  // Casting to size_t makes the multiplication run in size_t; a 40x30 image gets 3600 bytes.
  image.Pixels.resize(size_t(w) * h * 3);
  for (size_t i = 0; i < image.Pixels.size(); i += 3)
    image.Pixels[i] = r, image.Pixels[i + 1] = g, image.Pixels[i + 2] = b;
  return image;
}

class SongCovers : public ::testing::Test {
protected:
  // CacheInode looks for covers.cache in this same folder.
  SongCovers() { Covers.SetPath(Dir.path().string()); }
  // A song in its own folder whose cover file holds `cover` (no file when
  // empty); gives the cover's full path.
  std::string AddSong(const std::string& folder, const std::string& cover) {
    fs::create_directories(Dir / folder);
    if (!cover.empty())
      test::WriteFile(Dir / folder / "cover.jpg", cover);
    auto song = std::make_unique<TSong>();
    song->Header2.Dir = (Dir / folder).string();
    // The full cover path, Dir/folder/cover.jpg, is what the tests pass to CoverExists and
    // GetCover.
    song->Header.Cover = "cover.jpg";
    Songs.Songs.push_back(std::move(song));
    return (Dir / folder / "cover.jpg").string();
  }
  // The cache file's inode, 0 when there is no file; a save replaces the
  // file, so a new inode means it was written.
  ino_t CacheInode() const {
    // A failed stat, meaning no cache file yet, gives 0.
    struct stat info {};
    return ::stat((Dir / "covers.cache").c_str(), &info) == 0 ? info.st_ino : 0;
  }

  test::TempDir Dir;
  TSongs Songs;
  TCovers Covers;
};

TEST_F(SongCovers, ADamagedPictureIsNotCachedAndTheGoodOneIs) {
  const std::string good = EncodeJpeg(Solid(40, 30, 250, 0, 0), 90);
  const std::string goodPath = AddSong("Good", good);
  // Half of a valid JPEG, so the picture is truncated.
  const std::string badPath = AddSong("Bad", good.substr(0, good.size() / 2));
  ASSERT_TRUE(Covers.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 1);
  EXPECT_FALSE(Covers.CoverExists(badPath));
  const TCover* cover = Covers.GetCover(goodPath);
  ASSERT_NE(cover, nullptr);
  // The 40x30 source is stored as 128x128 RGB.
  ASSERT_EQ(cover->FData.size(), 128u * 128u * 3u);
  // Offset 64*128*3 is the red byte of row 64's first pixel; the margin of 8 allows for JPEG loss.
  EXPECT_NEAR(cover->FData[64 * 128 * 3], 250, 8);

  TCovers reloaded;
  reloaded.SetPath(Dir.path().string());
  ASSERT_TRUE(reloaded.LoadList());
  EXPECT_EQ(reloaded.GetCount(), 1);
  EXPECT_FALSE(reloaded.CoverExists(badPath));
}

TEST_F(SongCovers, ARefreshWithNothingNewLeavesTheFileAlone) {
  AddSong("One", EncodeJpeg(Solid(20, 20, 0, 0, 200), 90));
  AddSong("Two", EncodeJpeg(Solid(20, 20, 0, 200, 0), 90));
  ASSERT_TRUE(Covers.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 2);
  const ino_t written = CacheInode();
  ASSERT_NE(written, 0u);
  // Nothing new means a return of 0 and an unchanged inode, so the file was not rewritten.
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 0);
  EXPECT_EQ(CacheInode(), written);
  // Nor the next start's refresh.
  TCovers next;
  next.SetPath(Dir.path().string());
  ASSERT_TRUE(next.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, next, nullptr), 0);
  EXPECT_EQ(CacheInode(), written);
}

TEST_F(SongCovers, NoCoverAddedWritesNoFile) {
  AddSong("Missing", "");
  AddSong("Broken", "not a picture");
  ASSERT_TRUE(Covers.LoadList());
  // A missing file and a non-picture both add nothing, so no cache file appears.
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 0);
  EXPECT_EQ(CacheInode(), 0u);
}

} // namespace
} // namespace vx
