// Filling the cover cache from the songs' covers.
#include "screens/browser/song_covers.h"

#include "core/log.h"
#include "render/image.h"
#include "screens/browser/cover_textures.h"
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

TImage Solid(int32_t w, int32_t h, uint8_t r, uint8_t g, uint8_t b) {
  TImage image;
  image.Width = w;
  image.Height = h;
  image.Channels = 3;
  image.Pixels.resize(size_t(w) * h * 3);
  for (size_t i = 0; i < image.Pixels.size(); i += 3)
    image.Pixels[i] = r, image.Pixels[i + 1] = g, image.Pixels[i + 2] = b;
  return image;
}

class SongCovers : public ::testing::Test {
protected:
  SongCovers() { Covers.SetPath(Dir.path().string()); }
  // A song in its own folder whose cover file holds `cover` (no file when
  // empty); gives the cover's full path.
  std::string AddSong(const std::string& folder, const std::string& cover) {
    fs::create_directories(Dir / folder);
    if (!cover.empty())
      test::WriteFile(Dir / folder / "cover.jpg", cover);
    auto song = std::make_unique<TSong>();
    song->Header2.Dir = (Dir / folder).string();
    song->Header.Cover = "cover.jpg";
    Songs.Songs.push_back(std::move(song));
    return (Dir / folder / "cover.jpg").string();
  }
  // The cache file's inode, 0 when there is no file; a save replaces the
  // file, so a new inode means it was written.
  ino_t CacheInode() const {
    struct stat info {};
    return ::stat((Dir / "covers.cache").c_str(), &info) == 0 ? info.st_ino : 0;
  }

  test::TempDir Dir;
  TSongs Songs;
  TCovers Covers;
};

// A whole JPEG and a copy cut to its first half share one encoding. Only the whole one may reach
// the cache, so the refresh must report exactly one cover added.
TEST_F(SongCovers, ADamagedPictureIsNotCachedAndTheGoodOneIs) {
  const std::string good = EncodeJpeg(Solid(40, 30, 250, 0, 0), 90);
  const std::string goodPath = AddSong("Good", good);
  const std::string badPath = AddSong("Bad", good.substr(0, good.size() / 2));
  // The list is loaded before any refresh. That load is what lets the refresh tell new covers from
  // cached ones.
  ASSERT_TRUE(Covers.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 1);
  EXPECT_FALSE(Covers.CoverExists(badPath));
  const TCover* cover = Covers.GetCover(goodPath);
  ASSERT_NE(cover, nullptr);
  // Stored pixels are 128×128 RGB, which is 49152 bytes, although the source picture is 40×30. The
  // cover is scaled to the cache's own size.
  ASSERT_EQ(cover->FData.size(), 128u * 128u * 3u);
  // Offset 64*128*3 is the red byte of the first pixel in row 64. The tolerance of 8 allows for
  // JPEG loss on the pure red of 250.
  EXPECT_NEAR(cover->FData[64 * 128 * 3], 250, 8);

  // A second TCovers that reads only the file proves the refresh saved it, with the good cover and
  // without the bad one.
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
  // This inode is the file written by the first refresh, which added two covers.
  const ino_t written = CacheInode();
  ASSERT_NE(written, 0u);
  // A second refresh finds both covers cached and adds none. An unchanged inode then shows that
  // the file was not saved again.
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
  // "Missing" gets no file at all, and "Broken" gets bytes that are not a picture. Neither yields
  // a cover.
  AddSong("Missing", "");
  AddSong("Broken", "not a picture");
  ASSERT_TRUE(Covers.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr), 0);
  // Inode 0 means stat failed, so no cache file was created when nothing was added.
  EXPECT_EQ(CacheInode(), 0u);
}

// Pixels of every cached cover, in cache order.
std::vector<std::pair<std::string, std::vector<uint8_t>>>
Cached(TCovers& covers, const std::vector<std::string>& paths) {
  // Paths that have no cached cover are skipped. Damaged or absent covers therefore drop out, and
  // both caches are compared on the same order of paths.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> out;
  for (const auto& path : paths)
    if (const TCover* cover = covers.GetCover(path))
      out.emplace_back(cover->FName, cover->FData);
  return out;
}

TEST_F(SongCovers, DecodingOnSeveralThreadsCachesWhatOneThreadDoesInSongOrder) {
  // Varied pictures, a damaged one, a song without a cover and songs sharing
  // one picture (through another case of its name).
  std::vector<std::string> paths;
  // This makes songs S0 to S56. Picture sizes vary with i: for i = 20 the picture is 36×15, since
  // 9 + 20 % 7 = 15.
  for (int i = 0; i < 57; ++i) {
    const std::string folder = "S" + std::to_string(i);
    // Song 13 gets no cover file. It is left out of `paths`, so `Cached` never asks for it.
    if (i == 13) {
      AddSong(folder, "");
      continue;
    }
    const std::string picture =
        i == 29 ? std::string("\xFF\xD8 broken")
                : EncodeJpeg(Solid(16 + i, 9 + i % 7, uint8_t(i * 4), uint8_t(255 - i), 90), 90);
    paths.push_back(AddSong(folder, picture));
  }
  // This extra song is inserted at index 3, which brings the list to 58 songs. Its cover is S1's
  // picture, so it adds nothing new.
  auto shared = std::make_unique<TSong>();
  shared->Header2.Dir = (Dir / "S1").string();
  shared->Header.Cover = "COVER.JPG"; // found without regard to case: the same file
  Songs.Songs.insert(Songs.Songs.begin() + 3, std::move(shared));

  std::vector<std::pair<int32_t, int32_t>> steps;
  ASSERT_TRUE(Covers.LoadList());
  const int32_t added = RefreshCoversCache(
      Songs, Covers, [&](int32_t index, int32_t count) { steps.emplace_back(index, count); }, 3);
  // 57 songs minus song 13 leave 56 pictures. The damaged one, song 29, is then dropped.
  EXPECT_EQ(added, 55); // 56 pictures, one of them damaged
  // Progress every ten songs, from the calling thread, in order.
  ASSERT_EQ(steps.size(), 6u);
  for (size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(steps[i], std::make_pair(int32_t(i * 10), 58));

  // The serial refresh passes 1 as the last argument and writes to its own directory. Equal files
  // and equal pixels then show that three workers give the same result as one.
  test::TempDir otherDir;
  TCovers serial;
  serial.SetPath(otherDir.path().string());
  ASSERT_TRUE(serial.LoadList());
  EXPECT_EQ(RefreshCoversCache(Songs, serial, nullptr, 1), 55);
  EXPECT_EQ(test::ReadFile(Dir / "covers.cache"), test::ReadFile(otherDir / "covers.cache"));
  EXPECT_EQ(Cached(Covers, paths), Cached(serial, paths));
  EXPECT_EQ(Cached(Covers, paths).size(), 55u);
}

TEST_F(SongCovers, ALongFillIsSavedOnTheWayWithoutRewritingTheFileForEveryThousand) {
  const std::string picture = EncodeJpeg(Solid(8, 8, 10, 20, 30), 90);
  fs::create_directories(Dir / "F");
  // 4100 distinct file names all hold the same picture bytes, so each song is a separate cover.
  for (int i = 0; i < 4100; ++i) {
    const std::string name = std::to_string(i) + ".jpg";
    test::WriteFile(Dir / "F" / name, picture);
    auto song = std::make_unique<TSong>();
    song->Header2.Dir = (Dir / "F").string();
    song->Header.Cover = name;
    Songs.Songs.push_back(std::move(song));
  }
  std::vector<std::string> saves;
  // Each log line that records a save gives the text after the 21-character marker, which is the
  // saved length.
  Log().SetLineObserver([&](std::string_view line) {
    if (const size_t at = line.find("TCoversFile.Save len="); at != std::string_view::npos)
      saves.emplace_back(line.substr(at + 21));
  });
  ASSERT_TRUE(Covers.LoadList());
  Covers.FWidth = Covers.FHeight = 2; // small records: the test counts saves, not bytes
  EXPECT_EQ(RefreshCoversCache(Songs, Covers, nullptr, 2), 4100);
  // The observer is cleared while `saves` is still alive, since the lambda holds a reference to
  // it.
  Log().SetLineObserver({});
  // After 1000 songs, then each time the new covers match those saved.
  EXPECT_EQ(saves, (std::vector<std::string>{"1000", "2000", "4000", "4100"}));
}

TEST_F(SongCovers, OneCoverCanBeAddedOnItsOwn) {
  const std::string path = AddSong("One", EncodeJpeg(Solid(30, 30, 0, 250, 0), 90));
  const std::string bad = AddSong("Bad", "not a picture");
  ASSERT_TRUE(Covers.LoadList());
  // The first add decodes the picture and caches it. A second add of the same path finds it cached
  // and returns false.
  EXPECT_TRUE(AddCoverToCache(path, Covers));
  EXPECT_FALSE(AddCoverToCache(path, Covers)); // cached already
  EXPECT_FALSE(AddCoverToCache(bad, Covers));
  // An empty path adds nothing, and the count stays at the single good cover.
  EXPECT_FALSE(AddCoverToCache("", Covers));
  EXPECT_EQ(Covers.GetCount(), 1);
  const TCover* cover = Covers.GetCover(path);
  ASSERT_NE(cover, nullptr);
  // Byte 1 is the green channel of the first pixel, which was 250 in the source.
  EXPECT_NEAR(cover->FData[1], 250, 8);
  EXPECT_EQ(CacheInode(), 0u); // not saved: the caller decides when
}

TEST_F(SongCovers, PreloadingStopsAtAScreenfulOrTheTextureBudgetAndReportsAgainstIt) {
  const struct {
    int Songs;
    int32_t Budget;
    int32_t Made;
    std::vector<std::pair<int32_t, int32_t>> Steps;
  } cases[] = {
      {0, 256, 0, {}},
      {1, 256, 1, {{0, 1}}},
      {25, 256, 25, {{0, 25}, {10, 25}, {20, 25}}},
      {25, 12, 12, {{0, 12}, {10, 12}}},
      {45, 256, 32, {{0, 32}, {10, 32}, {20, 32}, {30, 32}}},
      {3, 0, 0, {}},
  };
  for (const auto& c : cases) {
    // The song list is cleared for each case. Folders from earlier cases are reused by name.
    Songs.Clear();
    for (int i = 0; i < c.Songs; ++i)
      AddSong("P" + std::to_string(i), "picture");
    // Each case starts from an empty texture set with its own budget.
    TCoverTextures textures(c.Budget);
    std::vector<std::pair<int32_t, int32_t>> steps;
    EXPECT_EQ(
        PreloadCovers(Songs, textures,
                      [&](int32_t index, int32_t count) { steps.emplace_back(index, count); }),
        c.Made)
        << c.Songs << " songs, budget " << c.Budget;
    EXPECT_EQ(steps, c.Steps) << c.Songs << " songs, budget " << c.Budget;
    // No case may hold more textures than its budget, including the budget of 0.
    EXPECT_LE(textures.Count(), c.Budget);
  }
}

} // namespace
} // namespace vx
