// Covers for the phones: the cover cache's copy of a song's cover, encoded
// as JPEG; the song's own JPEG file when the cache has none.
#include "net/companion/companion_service.h"

#include "render/image.h"
#include "songs/collation.h"
#include "songs/covers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdlib>

namespace vx::companion {
namespace {

// A 128x128 picture, left half `left` and right half `right` (RGB).
std::vector<uint8_t> Halves(std::array<uint8_t, 3> left, std::array<uint8_t, 3> right) {
  // Row-major RGB, three bytes per pixel, 128 * 128 * 3 = 49152 bytes; x 10 takes left, and x 64
  // and 118 already take right.
  std::vector<uint8_t> pixels;
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x)
      for (int c = 0; c < 3; ++c)
        pixels.push_back(x < 64 ? left[c] : right[c]);
  return pixels;
}

// Writes a covers.cache holding `covers` (name, pixels) the way the game does.
void WriteCache(const std::filesystem::path& folder,
                const std::vector<std::pair<std::string, std::vector<uint8_t>>>& covers) {
  // LoadList first keeps covers already cached in the folder, and each AddCover is checked on its
  // own so one refused cover still lets the rest be saved.
  TCovers cache;
  cache.SetPath(folder.string() + "/");
  cache.LoadList();
  for (const auto& [name, pixels] : covers)
    EXPECT_TRUE(
        cache.AddCover(TCover::FromPixels(name, 128, 128, 24, pixels.data(), pixels.size())));
  // ASSERT inside a helper returns from the helper only; the test goes on and fails later when the
  // cache cannot be opened.
  ASSERT_TRUE(cache.Save());
}

// The colour near (x, y) of a JPEG, decoded.
std::array<int, 3> ColourAt(const std::string& jpeg, int x, int y) {
  // Returns {0, 0, 0} after recording a decode failure, so a Near check against these bright
  // colours then fails too.
  auto image = DecodeJpeg(jpeg);
  EXPECT_TRUE(image);
  if (!image)
    return {};
  EXPECT_EQ(image->Width, 128);
  EXPECT_EQ(image->Height, 128);
  const uint8_t* p = image->Pixel(x, y);
  return {p[0], p[1], p[2]};
}

// Allows 12 per channel for JPEG loss: {228, 25, 40} is near Red {220, 30, 30} (off by 8, 5, 10),
// while {233, 30, 30} is not.
bool Near(std::array<int, 3> got, std::array<uint8_t, 3> want) {
  for (int c = 0; c < 3; ++c)
    if (std::abs(got[c] - int(want[c])) > 12)
      return false;
  return true;
}

class CompanionCoversTest : public ::testing::Test {
protected:
  CompanionCoversTest() { SetSongCollationLocale("en_US"); }

  // CoverFile is set only when the song has its own JPEG, and Cached comes from looking coverPath
  // up in the cache, so one song can have either, both or neither.
  TLibrarySong Song(std::string title, std::string coverPath, bool ownJpeg,
                    const TCoverCacheIndex* cache) {
    TLibrarySong song;
    song.Artist = "A";
    song.Title = std::move(title);
    song.SongFile = song.Title + "/song.txt";
    if (ownJpeg)
      song.CoverFile = coverPath;
    if (cache)
      song.Cached = cache->Find(coverPath);
    return song;
  }

  test::TempDir Dir;
  std::filesystem::path CacheFile() const { return Dir / "covers.cache"; }
  const std::array<uint8_t, 3> Red{220, 30, 30}, Blue{30, 40, 210}, Green{20, 200, 60};
};

TEST_F(CompanionCoversTest, CachedCoversAreSentAsJpegAndOthersAsTheirOwnFile) {
  const std::string png = (Dir / "Png/cover.png").string();
  const std::string big = (Dir / "Big/cover.jpg").string();
  const std::string uncached = (Dir / "New/cover.jpg").string();
  // Two covers go into the cache; the third path has only a file on disk.
  WriteCache(Dir.path(), {{png, Halves(Red, Blue)}, {big, Halves(Green, Red)}});
  test::WriteFile(uncached, "\xff\xd8\xff\xe0 the song's own file");
  // big has both a file and a cached copy; the green check below expects the cached one.
  test::WriteFile(big, "\xff\xd8\xff\xe0 a large photo, not sent");
  auto cache = TCoverCacheIndex::Open(CacheFile());
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->Count(), 2u);
  // The cache names covers by path ignoring the case of A to Z.
  std::string pngOtherCase = png;
  // Swaps the last 9 characters, cover.png, for their upper-case form, so only the cache's case
  // rule can find the cover.
  pngOtherCase.replace(pngOtherCase.size() - 9, 9, "COVER.PNG");
  TCompanionService service({"#000000", "#ffffff", "#ffffff"}, nullptr);
  service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(
      std::vector<TLibrarySong>{
          Song("1 Png", pngOtherCase, false, cache.get()), Song("2 Big", big, true, cache.get()),
          Song("3 New", uncached, true, cache.get()), Song("4 Bare", "", false, cache.get())},
      cache));

  // Ids follow the order of the songs in the snapshot: 0 to 3 are the four songs, while 4 and -1
  // are outside it.
  auto first = service.CoverJpeg(0);
  ASSERT_TRUE(first) << "a PNG cover is sent from the cache";
  EXPECT_TRUE(Near(ColourAt(*first, 10, 64), Red));
  EXPECT_TRUE(Near(ColourAt(*first, 118, 64), Blue));
  auto second = service.CoverJpeg(1);
  ASSERT_TRUE(second);
  EXPECT_TRUE(Near(ColourAt(*second, 10, 10), Green)) << "the cached copy, not the large file";
  // Song 3 has no cached copy, so its own file comes back byte for byte.
  EXPECT_EQ(service.CoverJpeg(2), std::string("\xff\xd8\xff\xe0 the song's own file"));
  for (int32_t none : {3, 4, -1})
    EXPECT_FALSE(service.CoverJpeg(none)) << none;
  EXPECT_EQ(service.CoverJpeg(0), first) << "asked again: the same bytes";

  // A song's own cover that is a link to another file is not followed.
  test::WriteFile(Dir / "secret.jpg", "\xff\xd8\xff\xe0 somebody else's");
  // The path stays the same, so only whether it is a link separates this from the earlier success.
  std::filesystem::remove(uncached);
  std::filesystem::create_symlink(Dir / "secret.jpg", uncached);
  EXPECT_FALSE(service.CoverJpeg(2));
}

TEST_F(CompanionCoversTest, ACacheReplacedLaterStillGivesEachSongItsOwnCover) {
  const std::string a = (Dir / "A/cover.png").string();
  WriteCache(Dir.path(), {{a, Halves(Red, Red)}});
  auto cache = TCoverCacheIndex::Open(CacheFile());
  ASSERT_TRUE(cache);
  TCompanionService service({"#000000", "#ffffff", "#ffffff"}, nullptr);
  service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(
      std::vector<TLibrarySong>{Song("A", a, false, cache.get())}, cache));
  // The game adds a cover and writes the cache anew, renamed over the old one.
  const std::string b = (Dir / "B/cover.png").string();
  {
    TCovers game;
    game.SetPath(Dir.path().string() + "/");
    game.LoadList();
    const auto blue = Halves(Blue, Blue);
    ASSERT_TRUE(game.AddCover(TCover::FromPixels(b, 128, 128, 24, blue.data(), blue.size())));
    game.OptimizeList();
    ASSERT_TRUE(game.Save());
  }
  // Still red: the service answers from the cache it was given, not from the replaced file.
  auto jpeg = service.CoverJpeg(0);
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(Near(ColourAt(*jpeg, 64, 64), Red));

  // A new snapshot of the same ids: the covers kept for the old one are not
  // sent for it.
  auto newer = TCoverCacheIndex::Open(CacheFile());
  ASSERT_TRUE(newer);
  // Id 0 now names song B; a cover kept for id 0 under the old snapshot would still show red, so
  // blue shows it was dropped.
  service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(
      std::vector<TLibrarySong>{Song("B", b, false, newer.get())}, newer));
  jpeg = service.CoverJpeg(0);
  ASSERT_TRUE(jpeg);
  EXPECT_TRUE(Near(ColourAt(*jpeg, 64, 64), Blue));
}

TEST_F(CompanionCoversTest, ADamagedCacheKeepsTheCoversBeforeTheDamage) {
  const std::string a = (Dir / "A/cover.png").string();
  const std::string b = (Dir / "B/cover.png").string();
  WriteCache(Dir.path(), {{a, Halves(Red, Red)}, {b, Halves(Blue, Blue)}});
  std::string bytes = test::ReadFile(CacheFile());
  // Cutting 100 bytes from the end damages the second record written, the blue one, so only a
  // survives.
  bytes.resize(bytes.size() - 100);
  auto cache = TCoverCacheIndex::From(MemoryCoverSource(bytes));
  ASSERT_TRUE(cache);
  EXPECT_EQ(cache->Count(), 1u);
  EXPECT_TRUE(cache->Find(a));
  EXPECT_FALSE(cache->Find(b));
  EXPECT_FALSE(TCoverCacheIndex::Open(Dir / "none.cache")) << "no cache yet";
  // A record claiming a huge picture is not read into memory for a phone.
  TCoverList huge;
  // 2000 * 8 * 3 = 48000 bytes, fewer than a 128x128 cover's 49152, so the refusal cannot come
  // from the byte count alone.
  std::vector<uint8_t> pixels(2000 * 8 * 3);
  huge.push_back(TCover::FromPixels("/huge.png", 2000, 8, 24, pixels.data(), pixels.size()));
  auto hugeCache = TCoverCacheIndex::From(MemoryCoverSource(TCoversFile::Serialize(huge)));
  ASSERT_TRUE(hugeCache);
  EXPECT_FALSE(hugeCache->Find("/huge.png"));
}

TEST_F(CompanionCoversTest, SongsTellThePhoneWhetherTheyHaveACover) {
  const std::string png = (Dir / "Png/cover.png").string();
  WriteCache(Dir.path(), {{png, Halves(Red, Blue)}});
  auto cache = TCoverCacheIndex::Open(CacheFile());
  TCompanionService service({"#000000", "#ffffff", "#ffffff"}, nullptr);
  service.SetSnapshot(std::make_shared<const TLibrarySnapshot>(
      std::vector<TLibrarySong>{Song("1", png, false, cache.get()),
                                Song("2", (Dir / "x.jpg").string(), true, cache.get()),
                                Song("3", "", false, cache.get())},
      cache));
  // Paired with the service's current code and opened before any text, in the order a real
  // connection follows.
  const TPhoneId phone = service.Pair({{}, service.Pairing().CurrentCode(), "Anna", "peer"}).Phone;
  TReplies opened;
  service.OnOpen(phone, 1, opened);
  TReplies replies;
  ASSERT_TRUE(service.OnText(phone, 1, R"({"type":"search","seq":1})", replies));
  ASSERT_FALSE(replies.Texts.empty());
  const auto answer = nlohmann::json::parse(replies.Texts.back());
  ASSERT_EQ(answer["songs"].size(), 3u) << answer.dump();
  // Song 2 counts as having a cover from its CoverFile alone, though x.jpg was never written.
  EXPECT_EQ(answer["songs"][0]["cover"], true);
  EXPECT_EQ(answer["songs"][1]["cover"], true);
  EXPECT_EQ(answer["songs"][2]["cover"], false);
}

} // namespace
} // namespace vx::companion
