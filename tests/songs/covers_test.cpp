/*
 * Checks the covers.cache record format, which Record builds by hand and which is a 7-byte header,
 * the name and then the pixels, along with Parse's rejection of damaged bytes. It also checks
 * TCovers' load, add, save and lookup rules, and TCategoryCovers, which maps a category name to a
 * picture file found in kind folders or named in covers.ini. Record lets tests write headers that
 * disagree with their pixels, while Cover builds valid in-memory covers, so format tests do not
 * rest on Serialize alone.
 */
#include "songs/covers.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;

std::unique_ptr<TCover> Cover(const std::string& name, uint16_t w = 2, uint16_t h = 1,
                              int32_t bits = 24, uint8_t fill = 0x11) {
  // Every pixel byte is fill, so the default 2 × 1 at 24 bits gives 6 bytes and 16 bits gives 2
  // bytes per pixel.
  std::vector<uint8_t> pixels(size_t{w} * h * (bits / 8), fill);
  return TCover::FromPixels(name, w, h, bits, pixels.data(), pixels.size());
}

std::string Record(uint16_t w, uint16_t h, uint8_t bits, const std::string& name,
                   const std::string& pixels) {
  // Width, height and name length are written low byte first; the name and pixels are appended
  // unchecked, so mismatched records can be built.
  std::string out;
  out += static_cast<char>(w & 0xFF);
  out += static_cast<char>(w >> 8);
  out += static_cast<char>(h & 0xFF);
  out += static_cast<char>(h >> 8);
  out += static_cast<char>(bits);
  out += static_cast<char>(name.size() & 0xFF);
  out += static_cast<char>(name.size() >> 8);
  return out + name + pixels;
}

TEST(CoversFile, GoldenBytes) {
  TCoverList list;
  list.push_back(Cover("/s/a.jpg", 2, 1, 24, 0xAB));
  list.push_back(Cover("/s/\xC3\xA9.jpg", 1, 1, 32, 0x01)); // two bytes for one letter
  // The first name has 8 bytes and 2 × 1 × 3 = 6 pixel bytes; the second name has 9 bytes, since
  // the accented letter takes two in UTF-8, and 1 × 1 × 4 pixel bytes.
  std::string expected = std::string("\x02\x00\x01\x00\x18\x08\x00", 7) + "/s/a.jpg" +
                         std::string(6, '\xAB') + std::string("\x01\x00\x01\x00\x20\x09\x00", 7) +
                         "/s/\xC3\xA9.jpg" + std::string(4, '\x01');
  EXPECT_EQ(TCoversFile::Serialize(list), expected);
}

TEST(CoversFile, MissingPixelsAreWrittenAsZeros) {
  TCoverList list;
  list.push_back(std::make_unique<TCover>());
  list.back()->FName = "x";
  std::string bytes = TCoversFile::Serialize(list);
  // A cover without pixels is written at 128 × 128 × 24: 7 header bytes, 1 name byte and 49152
  // bytes, all zero from offset 8 on.
  EXPECT_EQ(bytes.size(), 7u + 1 + 128 * 128 * 3);
  EXPECT_EQ(bytes.find_first_not_of('\0', 8), std::string::npos);
}

TEST(CoversFile, ParseAcceptsAndRejects) {
  // The first record is 7 + 1 + 3 = 11 bytes long.
  std::string good = Record(1, 1, 24, "a", "RGB") + Record(1, 2, 32, "bb", "RGBARGBA");
  struct TCase {
    const char* Name;
    std::string Bytes;
    // A count of -1 means Parse must return no value at all.
    int Count; // -1: rejected
  } cases[] = {
      {"empty file", "", 0},
      {"two records", good, 2},
      {"second cut short", good.substr(0, good.size() - 1), -1},
      {"header cut short", good + std::string(3, '\x01'), -1},
      {"16-bit depth", Record(1, 1, 16, "a", "RG"), -1},
      {"zero depth", Record(1, 1, 0, "a", ""), -1},
      {"huge size claimed", Record(65535, 65535, 32, "a", "RGBA"), -1},
      {"name longer than file", Record(1, 1, 24, "abc", "RGB").substr(0, 9), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto list = TCoversFile::Parse(c.Bytes);
    if (c.Count < 0) {
      EXPECT_FALSE(list.has_value());
    } else {
      ASSERT_TRUE(list.has_value());
      EXPECT_EQ(static_cast<int>(list->size()), c.Count);
    }
  }
  auto list = TCoversFile::Parse(good);
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[1]->FName, "bb");
  // FPosition is where the pixels start: the 11-byte first record plus a 7-byte header and the
  // 2-byte name gives 20.
  EXPECT_EQ((*list)[1]->FPosition, 11 + 7 + 2);
  EXPECT_EQ(std::string((*list)[1]->FData.begin(), (*list)[1]->FData.end()), "RGBARGBA");
  // Serializing the parsed list reproduces the input bytes exactly.
  EXPECT_EQ(TCoversFile::Serialize(*list), good);
}

TEST(Covers, RoundTripThroughTheFile) {
  test::TempDir dir;
  TCovers covers;
  covers.SetPath(dir.path().string());
  // A missing file loads as an empty cache and counts as success.
  EXPECT_TRUE(covers.LoadList()); // no file yet: empty cache
  EXPECT_EQ(covers.GetCount(), 0);
  EXPECT_TRUE(covers.AddCover(Cover("/songs/One/cover.jpg", 128, 128, 24, 7)));
  EXPECT_TRUE(covers.AddCover(Cover("/songs/Two/cover.jpg")));
  EXPECT_TRUE(covers.Save());
  std::string written = test::ReadFile(dir / "covers.cache");
  // Two 7-byte headers, two 20-byte names, 128 × 128 × 3 = 49152 bytes and 2 × 1 × 3 = 6 bytes.
  EXPECT_EQ(written.size(), 2 * 7 + 2 * 20 + 49152 + 6);

  TCovers again;
  again.SetPath(dir.path().string());
  ASSERT_TRUE(again.LoadList());
  ASSERT_EQ(again.GetCount(), 2);
  // Before OptimizeList the lookup ignores case.
  const TCover* one = again.GetCover("/SONGS/one/COVER.JPG");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->FData.size(), 49152u);
  EXPECT_EQ(one->FData[100], 7);
  EXPECT_EQ(again.GetCover("/songs/three/cover.jpg"), nullptr);
}

TEST(Covers, UnchangedCacheIsNotRewritten) {
  test::TempDir dir;
  TCovers covers;
  covers.SetPath(dir.path().string());
  covers.LoadList();
  covers.AddCover(Cover("/a.jpg"));
  ASSERT_TRUE(covers.Save());
  auto stamp = fs::last_write_time(dir / "covers.cache");
  // The timestamp is moved back an hour; if it is still there after the next Save, nothing was
  // written.
  fs::last_write_time(dir / "covers.cache", stamp - std::chrono::hours(1));
  EXPECT_TRUE(covers.Save());
  EXPECT_EQ(fs::last_write_time(dir / "covers.cache"), stamp - std::chrono::hours(1));
  // A name differing only by case is refused and does not mark the cache changed.
  EXPECT_FALSE(covers.AddCover(Cover("/A.JPG")));
  EXPECT_TRUE(covers.Save());
  EXPECT_EQ(fs::last_write_time(dir / "covers.cache"), stamp - std::chrono::hours(1));
}

TEST(Covers, DamagedFileKeepsItsWholeRecordsAndIsReplacedOnSave) {
  test::TempDir dir;
  // One trailing byte is an incomplete header after a whole record.
  test::WriteFile(dir / "covers.cache", Record(1, 1, 24, "a", "RGB") + "\x05");
  TCovers covers;
  covers.SetPath(dir.path().string());
  EXPECT_FALSE(covers.LoadList());
  EXPECT_EQ(covers.GetCount(), 1);
  EXPECT_TRUE(covers.Save());
  EXPECT_EQ(test::ReadFile(dir / "covers.cache"), Record(1, 1, 24, "a", "RGB"));
}

TEST(Covers, WriteErrorIsReportedNotThrown) {
  test::TempDir dir;
  TCovers covers;
  // The folder does not exist, so writing fails and Save returns false.
  covers.SetPath((dir / "no" / "such" / "folder").string());
  covers.AddCover(Cover("/a.jpg"));
  EXPECT_FALSE(covers.Save());
}

TEST(Covers, LookupRules) {
  TCovers covers;
  EXPECT_FALSE(covers.CoverExists(""));
  EXPECT_TRUE(covers.AddCover(Cover("/Music/a.jpg")));
  EXPECT_FALSE(covers.AddCover(Cover("/music/A.JPG"))); // same name but for case
  EXPECT_FALSE(covers.AddCover(Cover("")));
  EXPECT_FALSE(covers.AddCover(Cover("/16bit.jpg", 1, 1, 16)));
  // 70000 bytes do not fit the two-byte name length, whose largest value is 65535.
  EXPECT_FALSE(covers.AddCover(Cover(std::string(70000, 'x'))));
  EXPECT_TRUE(covers.CoverExists("/MUSIC/A.jpg"));
  // The first bytes must be equal exactly: a relative name whose first letter
  // differs in case is another cover, and both are then found.
  EXPECT_TRUE(covers.AddCover(Cover("b/x.jpg")));
  EXPECT_FALSE(covers.CoverExists("B/X.jpg"));
  EXPECT_TRUE(covers.AddCover(Cover("B/x.jpg")));
  EXPECT_TRUE(covers.CoverExists("B/X.JPG"));
  EXPECT_TRUE(covers.CoverExists("b/X.JPG"));
  covers.OptimizeList();
  EXPECT_TRUE(covers.CoverExists("/Music/a.jpg"));
  // Buckets hash the exact bytes, so another spelling is not found any more.
  EXPECT_FALSE(covers.CoverExists("/MUSIC/A.jpg"));
  EXPECT_TRUE(covers.AddCover(Cover("/later.jpg")));
  EXPECT_FALSE(covers.CoverExists("/later.jpg"));
  covers.OptimizeList();
  EXPECT_TRUE(covers.CoverExists("/later.jpg"));
  EXPECT_EQ(TCovers::Hash("\xFF\x02"), 1);
}

class CategoryCoversTest : public ::testing::Test {
protected:
  // Creates the parent folders and a placeholder file whose contents are never read.
  void Touch(const std::string& relative) {
    fs::create_directories((FDir / relative).parent_path());
    test::WriteFile(FDir / relative, "jpg");
  }
  std::string Load() {
    FCovers.SetPath(FDir.path().string());
    FCovers.Load();
    // The root with a trailing slash, for building the expected paths.
    return FDir.path().string() + "/";
  }
  test::TempDir FDir;
  TCategoryCovers FCovers;
};

TEST_F(CategoryCoversTest, NoFolderAtAll) {
  TCategoryCovers covers;
  covers.SetPath((FDir / "none").string());
  covers.Load();
  // A missing folder, or no path set at all, gives an empty name.
  EXPECT_EQ(covers.GetCover("A"), "");
  TCategoryCovers unset;
  unset.Load();
  EXPECT_EQ(unset.GetCover("A"), "");
}

TEST_F(CategoryCoversTest, FilesAreFoundWithoutCaseAndOpenedByTheirRealName) {
  Touch("artist/Alpha.jpg");
  Touch("artist/b.jpg");
  Touch("artist/#.jpg");
  // Only .jpg files count, with the extension in any case, so readme.txt gives nothing.
  Touch("artist/readme.txt");
  Touch("genre/Alpha.jpg");
  Touch("genre/rock.JPG");
  Touch("language/\xC3\x84pfel.jpg"); // upper-case A umlaut
  std::string root = Load();
  for (const char* name : {"Alpha", "alpha", "ALPHA"})
    EXPECT_EQ(FCovers.GetCover(name), root + "artist/Alpha.jpg");
  EXPECT_EQ(FCovers.GetCover("B"), root + "artist/b.jpg");
  EXPECT_EQ(FCovers.GetCover("#"), root + "artist/#.jpg");
  EXPECT_EQ(FCovers.GetCover("Rock"), root + "genre/rock.JPG");
  EXPECT_EQ(FCovers.GetCover("readme"), "");
  EXPECT_EQ(FCovers.GetCover("\xC3\x84pfel"), root + "language/\xC3\x84pfel.jpg");
  // Only ASCII letters match without case, so the lower-case umlaut finds nothing.
  EXPECT_EQ(FCovers.GetCover("\xC3\xA4pfel"), ""); // lower-case umlaut is another letter
  EXPECT_TRUE(fs::is_regular_file(FCovers.GetCover("alpha")));
}

TEST_F(CategoryCoversTest, IniEntriesComeAfterFilesOfTheirKindAndStayInside) {
  Touch("genre/pop.jpg");
  Touch("genre/other/pop2.jpg");
  Touch("artist/Shared.jpg");
  // The genre section names files in a subfolder, a backslash path, paths that climb out or are
  // absolute, and an empty value.
  test::WriteFile(FDir / "covers.ini",
                  "[genre]\npop=other/pop2.jpg\nJazz=other\\pop2.jpg\nshared=x.jpg\n"
                  "escape=../../../etc/passwd\nabsolute=/etc/passwd\nempty=\n"
                  "[artist]\nclimb=../genre/pop.jpg\n");
  std::string root = Load();
  // A file in the kind folder wins over a covers.ini entry of the same name.
  EXPECT_EQ(FCovers.GetCover("pop"), root + "genre/pop.jpg"); // the file wins
  EXPECT_EQ(FCovers.GetCover("jazz"), root + "genre/other/pop2.jpg");
  // An artist file is found before a genre entry of the same name.
  EXPECT_EQ(FCovers.GetCover("shared"), root + "artist/Shared.jpg"); // artist kind first
  // Paths that leave the covers folder, or absolute ones, are refused.
  EXPECT_EQ(FCovers.GetCover("escape"), "");
  EXPECT_EQ(FCovers.GetCover("absolute"), "");
  // An empty value resolves to the kind folder itself.
  EXPECT_EQ(FCovers.GetCover("empty"), root + "genre/");
  // Climbing out of artist lands in genre, which is still inside the covers folder, so it is
  // accepted.
  EXPECT_EQ(FCovers.GetCover("climb"), root + "genre/pop.jpg"); // still inside the folder
}

// "#" names the digit category, so covers.ini takes only ";" as a comment.
TEST_F(CategoryCoversTest, IniGivesTheDigitCategoryItsPicture) {
  Touch("artist/digits.jpg");
  Touch("artist/letters.jpg");
  test::WriteFile(FDir / "covers.ini", "[artist]\n#=digits.jpg\n;q=letters.jpg\n");
  std::string root = Load();
  EXPECT_EQ(FCovers.GetCover("#"), root + "artist/digits.jpg");
  EXPECT_EQ(FCovers.GetCover("q"), "");
  EXPECT_EQ(FCovers.GetCover(";q"), "");
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(Covers, GetCoverFindsTheFirstOfSeveralSpellings) {
  test::TempDir dir;
  test::WriteFile(dir / "covers.cache",
                  Record(1, 1, 24, "/Song/A.jpg", "111") + Record(1, 1, 24, "/song/a.jpg", "222"));
  TCovers covers;
  covers.SetPath(dir.path().string());
  ASSERT_TRUE(covers.LoadList());
  for (const char* name : {"/song/a.jpg", "/SONG/A.JPG", "/Song/A.jpg"}) {
    const TCover* cover = covers.GetCover(name);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(cover->FData[0], '1') << name;
  }
  EXPECT_TRUE(covers.AddCover(Cover("/other.jpg", 1, 1, 24, '3')));
  EXPECT_EQ(covers.GetCover("/OTHER.jpg")->FData[0], '3');
  // Reloading from disk drops the added cover that was never saved.
  ASSERT_TRUE(covers.LoadList()); // a reload forgets what was not saved
  EXPECT_EQ(covers.GetCover("/other.jpg"), nullptr);
}

} // namespace
} // namespace vx
