/*
 * Tests the companion library snapshot and the QR code maker. The library tests build a six-song
 * snapshot through Fixture, with the collation locale fixed first. They then compare the titles of
 * each search page, in order, and its Total against tables of queries and of offset and limit
 * windows. A further test lays out real song folders and a saved cover cache in a temporary
 * directory and checks how MakeLibrarySnapshot turns them into relative song files, tag lists and
 * cover choices. The QR tests check the matrix size and the three finder patterns, and that no
 * code is made for empty, too long or NUL-holding text.
 */
#include "net/companion/library_snapshot.h"
#include "net/companion/qr_code.h"

#include "songs/collation.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vx::companion {
namespace {

// SongFile is built as artist, slash, title and ".txt". For example, Song("ABBA", "Dancing Queen",
// ...) gives "ABBA/Dancing Queen.txt", the path BySongFile is asked for later.
TLibrarySong Song(std::string artist, std::string title, std::string language,
                  std::vector<std::string> tags, bool duet) {
  TLibrarySong song;
  song.Artist = std::move(artist);
  song.Title = std::move(title);
  song.Language = std::move(language);
  song.Tags = std::move(tags);
  song.Duet = duet;
  song.SongFile = song.Artist + "/" + song.Title + ".txt";
  return song;
}

// Six songs given out of order; the snapshot sorts them by artist, then title.
std::shared_ptr<const TLibrarySnapshot> Fixture() {
  // The locale is set before the snapshot is built because every expected order below assumes
  // en_US collation of artists and titles.
  SetSongCollationLocale("en_US");
  return std::make_shared<const TLibrarySnapshot>(std::vector<TLibrarySong>{
      Song("zed", "Annabel", "German", {}, false),
      Song("\xC3\x89lodie \xC3\x85ngstr\xC3\xB6m", "Caf\xC3\xA9 Nuit", "French",
           {"Chanson", "Live"}, false),
      Song("ABBA", "Dancing Queen", "English", {"Pop", "Seventies"}, false),
      Song("\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82w",
           "Stra\xC3\x9F"
           "e der Lieder",
           "Polish", {"Rock"}, true),
      Song("Anna & Bo", "Together", "English", {}, true),
      Song("ABBA", "Chiquitita", "Spanish", {}, false),
  });
}

// The page's song pointers are flattened to titles in page order, so one EXPECT_EQ checks both
// which songs matched and their order.
std::vector<std::string> Titles(const TSearchPage& page) {
  std::vector<std::string> titles;
  for (const TLibrarySong* song : page.Songs)
    titles.push_back(song->Title);
  return titles;
}

const std::string kCafe = "Caf\xC3\xA9 Nuit";
const std::string kStrasse = "Stra\xC3\x9F"
                             "e der Lieder";

struct SearchCase {
  const char* Query;
  std::vector<std::string> Titles;
};

class SnapshotSearchTable : public ::testing::TestWithParam<SearchCase> {};

// A limit of 100 is above the six songs, so the page holds every match and Total must equal the
// number of expected titles.
TEST_P(SnapshotSearchTable, EveryWordMatchesANameLanguageOrTag) {
  auto snapshot = Fixture();
  TSearchPage page = snapshot->Search(GetParam().Query, 0, 100);
  EXPECT_EQ(Titles(page), GetParam().Titles) << "query: " << GetParam().Query;
  EXPECT_EQ(page.Total, int32_t(GetParam().Titles.size()));
}

// The expected lists follow the snapshot's order: the two ABBA songs, Together, kCafe, kStrasse,
// then Annabel by zed. In the last case the eleven words shrink to eight distinct ones once
// repeats are dropped regardless of case, so "nothing" is the ninth word and cannot spoil the
// match. "anna" finding Annabel shows that a word may match the start of a longer one. "duets"
// finds nothing because no name, language or tag starts with it.
INSTANTIATE_TEST_SUITE_P(
    Queries, SnapshotSearchTable,
    ::testing::Values(
        SearchCase{"", {"Chiquitita", "Dancing Queen", "Together", kCafe, kStrasse, "Annabel"}},
        SearchCase{"   \t ",
                   {"Chiquitita", "Dancing Queen", "Together", kCafe, kStrasse, "Annabel"}},
        SearchCase{"abba", {"Chiquitita", "Dancing Queen"}},
        SearchCase{"ABBA queen", {"Dancing Queen"}},
        SearchCase{"  abba \t  QUEEN ", {"Dancing Queen"}}, SearchCase{"abba rock", {}},
        // accents and case either way
        SearchCase{"elodie", {kCafe}}, SearchCase{"\xC3\x89LODIE", {kCafe}},
        SearchCase{"cafe NUIT", {kCafe}}, SearchCase{"caf\xC3\xA9", {kCafe}},
        SearchCase{"ANGSTROM", {kCafe}}, SearchCase{"lukasz", {kStrasse}},
        SearchCase{"\xC5\x81UKASZ zolw", {kStrasse}}, SearchCase{"strasse", {kStrasse}},
        // language and tags
        SearchCase{"polish", {kStrasse}}, SearchCase{"english", {"Dancing Queen", "Together"}},
        SearchCase{"rock", {kStrasse}}, SearchCase{"chanson live", {kCafe}},
        SearchCase{"seventies abba", {"Dancing Queen"}},
        // the word for a duet, in each language the game speaks
        SearchCase{"duet", {"Together", kStrasse}}, SearchCase{"Duett", {"Together", kStrasse}},
        SearchCase{"DUET anna", {"Together"}}, SearchCase{"duets", {}},
        SearchCase{"anna", {"Together", "Annabel"}}, SearchCase{"nothing", {}},
        // A repeated word counts once, and only the first eight words count.
        SearchCase{"abba abba abba abba abba abba abba abba queen", {"Dancing Queen"}},
        SearchCase{"abba queen d a n c i g nothing", {"Dancing Queen"}},
        SearchCase{"abba ABBA queen Queen d a n c i g nothing", {"Dancing Queen"}}));

// Ids equal positions in the sorted order, so Chiquitita is 0 and Dancing Queen is 1. Song() gives
// nullptr outside 0 to Count() - 1, so it does so for -1 and for 6 with six songs.
TEST(SnapshotTest, IdsFollowTheLibraryOrder) {
  auto snapshot = Fixture();
  for (int32_t id = 0; id < snapshot->Count(); ++id)
    EXPECT_EQ(snapshot->Song(id)->Id, id);
  EXPECT_EQ(snapshot->Song(0)->Title, "Chiquitita");
  EXPECT_EQ(snapshot->Song(-1), nullptr);
  EXPECT_EQ(snapshot->Song(6), nullptr);
  const TLibrarySong* song = snapshot->BySongFile("ABBA/Dancing Queen.txt");
  ASSERT_NE(song, nullptr);
  EXPECT_EQ(song->Id, 1);
  EXPECT_EQ(snapshot->BySongFile("ABBA/nothing.txt"), nullptr);
}

struct PageCase {
  int32_t Offset, Limit;
  std::vector<std::string> Titles;
};

class SnapshotPageTable : public ::testing::TestWithParam<PageCase> {};

TEST_P(SnapshotPageTable, ThePageAskedForAndTheTotal) {
  auto snapshot = Fixture();
  TSearchPage page = snapshot->Search("", GetParam().Offset, GetParam().Limit);
  EXPECT_EQ(page.Total, 6);
  EXPECT_EQ(Titles(page), GetParam().Titles);
}

// Offset 5 with limit 10 leaves only the last song, and any offset from 6 on gives an empty page.
// A negative offset such as -3 starts from the first song, and a limit of 0 or -1 gives no songs,
// while Total stays 6 throughout.
INSTANTIATE_TEST_SUITE_P(Pages, SnapshotPageTable,
                         ::testing::Values(PageCase{0, 2, {"Chiquitita", "Dancing Queen"}},
                                           PageCase{2, 2, {"Together", kCafe}},
                                           PageCase{5, 10, {"Annabel"}}, PageCase{6, 10, {}},
                                           PageCase{1000000, 10, {}}, PageCase{0, 0, {}},
                                           PageCase{-3, 1, {"Chiquitita"}}, PageCase{1, -1, {}}));

// "english" matches Dancing Queen and Together, so Total is 2 even though offset 1 with limit 1
// returns only the second of them.
TEST(SnapshotTest, PagingCountsOnlyMatches) {
  auto snapshot = Fixture();
  TSearchPage page = snapshot->Search("english", 1, 1);
  EXPECT_EQ(page.Total, 2);
  EXPECT_EQ(Titles(page), std::vector<std::string>{"Together"});
}

// Four songs, all by "Artist", are sorted by title into Bundled, Duet, Elsewhere and Png. Each
// SongFile is relative to whichever listed songs folder holds the song, and it stays empty when no
// folder holds it.
TEST(SnapshotTest, MadeFromTheGamesSongs) {
  SetSongCollationLocale("en_US");
  test::TempDir dir;
  const std::string root = (dir / "Songs").string();
  auto add = [&](TSongs& songs, const std::string& folder, const std::string& title,
                 const std::string& cover) {
    std::filesystem::create_directories(folder);
    auto song = std::make_unique<TSong>();
    song->Header.Artist = "Artist";
    song->Header.Title = title;
    // The untidy tag text is split on commas, trimmed and stripped of empty parts, which leaves
    // exactly {"Pop", "Rock"}.
    song->Header.Tags = " Pop, Rock ,, ";
    song->Header.Duet = title == "Duet";
    song->Header.Cover = cover;
    song->Header2.Dir = folder;
    song->Header2.FileName = title + ".txt";
    // A cover file is written only when one is named, so CoverExists matches what is on disk.
    if (!cover.empty()) {
      test::WriteFile(std::filesystem::path(folder) / cover, "image");
      song->Header2.CoverExists = true;
    }
    songs.Songs.push_back(std::move(song));
  };
  TSongs songs;
  add(songs, root + "/Artist - Duet", "Duet", "cover.JPG");
  add(songs, root + "/Artist - Png", "Png", "cover.png");
  add(songs, (dir / "Bundled" / "B").string(), "Bundled", "");
  add(songs, (dir / "Elsewhere").string(), "Elsewhere", "");
  // The PNG cover is in the cover cache; the JPEG one is not yet.
  TCovers cache;
  // The cache is saved before the snapshot is made, so the snapshot, given covers.cache in the
  // same folder, can find the PNG's entry.
  cache.SetPath(dir.path().string() + "/");
  // 128 by 128 pixels at 24 bits is 3 bytes each, which makes 49152 bytes, all set to 200.
  const std::vector<uint8_t> pixels(128 * 128 * 3, 200);
  ASSERT_TRUE(cache.AddCover(TCover::FromPixels(root + "/Artist - Png/cover.png", 128, 128, 24,
                                                pixels.data(), pixels.size())));
  ASSERT_TRUE(cache.Save());
  // The bundled folder is given with a trailing slash, and the expected "B/Bundled.txt" shows that
  // no slash is left at its front.
  auto snapshot = MakeLibrarySnapshot(songs, {root, (dir / "Bundled/").string()},
                                      dir / "covers.cache");
  ASSERT_EQ(snapshot->Count(), 4);
  ASSERT_TRUE(snapshot->CoverCache());
  const TLibrarySong& bundled = *snapshot->Song(0);
  EXPECT_EQ(bundled.SongFile, "B/Bundled.txt");
  const TLibrarySong& duet = *snapshot->Song(1);
  EXPECT_EQ(duet.SongFile, "Artist - Duet/Duet.txt");
  EXPECT_TRUE(duet.Duet);
  EXPECT_EQ(duet.Tags, (std::vector<std::string>{"Pop", "Rock"}));
  EXPECT_EQ(duet.CoverFile, root + "/Artist - Duet/cover.JPG");
  EXPECT_FALSE(duet.Cached);
  // Elsewhere sits under neither folder passed in, so it has no relative song file.
  EXPECT_EQ(snapshot->Song(2)->SongFile, "") << "outside every songs folder";
  const TLibrarySong& png = *snapshot->Song(3);
  EXPECT_EQ(png.Title, "Png");
  EXPECT_FALSE(png.Duet);
  // The JPEG cover is sent from its file while it is not cached; the PNG is left out as a file and
  // sent only through its cache copy.
  EXPECT_EQ(png.CoverFile, "") << "a PNG file is not sent as it is";
  ASSERT_TRUE(png.Cached) << "but its copy in the cover cache is";
  EXPECT_EQ(png.Cached->Width, 128);
}

// ------------------------------------------------------------------ QR code

// The 7x7 finder pattern at (x, y): a dark ring, a light ring, a dark 3x3 core.
bool FinderAt(const TQrMatrix& qr, int x0, int y0) {
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 7; ++x) {
      // A module is dark on the outer edge or in the central 3x3 core; the ring between them must
      // be light. All 49 modules must match exactly.
      const bool ring = x == 0 || y == 0 || x == 6 || y == 6;
      const bool core = x >= 2 && x <= 4 && y >= 2 && y <= 4;
      if (qr.At(x0 + x, y0 + y) != (ring || core))
        return false;
    }
  return true;
}

TEST(QrCodeTest, AnAddressGivesASquareWithThreeFinders) {
  TQrMatrix qr = QrMatrix("https://192.168.1.20:8443/#t=q3J5mZ0aVbXyT1u2w3e4rA");
  ASSERT_GT(qr.Size, 0);
  ASSERT_EQ(qr.Dark.size(), size_t(qr.Size) * size_t(qr.Size));
  // Versions are 21 + 4k modules; this much text at level M needs 3 or 4.
  EXPECT_EQ((qr.Size - 21) % 4, 0);
  EXPECT_GE(qr.Size, 29);
  EXPECT_LE(qr.Size, 33);
  EXPECT_TRUE(FinderAt(qr, 0, 0));
  EXPECT_TRUE(FinderAt(qr, qr.Size - 7, 0));
  EXPECT_TRUE(FinderAt(qr, 0, qr.Size - 7));
  // A QR code has no finder pattern in its bottom-right corner, so finding one there would mean a
  // wrongly laid out matrix.
  EXPECT_FALSE(FinderAt(qr, qr.Size - 7, qr.Size - 7));
}

TEST(QrCodeTest, NoCodeForNothingOrTooMuch) {
  // Empty text, text one byte over kMaxQrText and text with an embedded NUL each give Size 0. Text
  // of exactly kMaxQrText bytes still gives a code.
  EXPECT_EQ(QrMatrix("").Size, 0);
  EXPECT_EQ(QrMatrix(std::string(kMaxQrText + 1, 'a')).Size, 0);
  EXPECT_EQ(QrMatrix(std::string("a\0b", 3)).Size, 0);
  EXPECT_GT(QrMatrix(std::string(kMaxQrText, 'a')).Size, 0);
}

} // namespace
} // namespace vx::companion
