#include "core/files.h"
#include "core/path.h"

#include "support/test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  test::TempDir dir;
  auto target = dir / "config.ini";
  ASSERT_TRUE(WriteFileAtomic(target, "first"));
  ASSERT_TRUE(WriteFileAtomic(target, "second, longer"));
  EXPECT_EQ("second, longer", test::ReadFile(target));
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path()))
    ++entries;
  EXPECT_EQ(1, entries);
}

TEST(Files, AtomicWriteKeepsAPrivateFilePrivate) {
  test::TempDir dir;
  auto target = dir / "profile.vxp";
  ASSERT_TRUE(WriteFileAtomic(target, "a", nullptr, 0600));
  ASSERT_TRUE(WriteFileAtomic(target, "b"));
  struct stat info {};
  ASSERT_EQ(0, ::stat(target.c_str(), &info));
  EXPECT_EQ(0600u, info.st_mode & 0777);
}

TEST(Files, AtomicWriteIntoAMissingFolderFailsAndSaysSo) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir / "missing" / "x.ini", "data", &error));
  EXPECT_FALSE(error.empty());
}

TEST(Files, ReadRefusesOversizedAndNonRegularFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "big", std::string(100, 'x'));
  std::string error;
  EXPECT_FALSE(ReadFileBytes(dir / "big", 99, &error).has_value());
  EXPECT_EQ("file too large", error);
  EXPECT_EQ(std::string(100, 'x'), ReadFileBytes(dir / "big", 100));
  EXPECT_FALSE(ReadFileBytes(dir.path()).has_value());
  // A FIFO under a file's name must not block the reader.
  ASSERT_EQ(0, ::mkfifo((dir / "fifo.txt").c_str(), 0600));
  EXPECT_FALSE(ReadFileBytes(dir / "fifo.txt").has_value());
  EXPECT_FALSE(ReadFileBytes(dir / "absent").has_value());
}

TEST(Files, NamesFromFilesStayInsideTheirFolder) {
  test::TempDir dir;
  auto song = dir / "Songs" / "Artist - Title";
  test::WriteFile(song / "Audio.MP3", "a");
  test::WriteFile(song / "art" / "cover.jpg", "c");
  test::WriteFile(dir / "Songs" / "secret.txt", "s");

  const std::string absolute = (dir / "Songs" / "secret.txt").string();
  struct Case {
    std::string Name;
    std::optional<fs::path> Expected;
  };
  const Case cases[] = {
      {"Audio.MP3", song / "Audio.MP3"},
      {"audio.mp3", song / "Audio.MP3"},
      {"ART\\Cover.JPG", song / "art" / "cover.jpg"},
      {"art/./cover.jpg", song / "art" / "cover.jpg"},
      {"art/../Audio.MP3", song / "Audio.MP3"},
      {"../secret.txt", std::nullopt},
      {"..\\secret.txt", std::nullopt},
      {"art/../../secret.txt", std::nullopt},
      {absolute, std::nullopt},
      {"C:\\secret.txt", std::nullopt},
      {"", std::nullopt},
      {"missing.mp3", std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Expected, ResolveInside(song, c.Name)) << '"' << c.Name << '"';
}

TEST(Files, SymbolicLinkLeadingOutIsRefused) {
  test::TempDir dir;
  test::WriteFile(dir / "outside.txt", "o");
  fs::create_directories(dir / "song");
  fs::create_symlink(dir / "outside.txt", dir / "song" / "link.txt");
  EXPECT_FALSE(ResolveInside(dir / "song", "link.txt").has_value());
}

TEST(Files, JoinInsideIsLexical) {
  EXPECT_EQ(fs::path("/base/a/b.txt"), JoinInside("/base", "a\\b.txt"));
  EXPECT_FALSE(JoinInside("/base", "../x").has_value());
  EXPECT_FALSE(JoinInside("/base", "/etc/passwd").has_value());
}

TEST(Files, PlainFileNames) {
  for (const char* good : {"Anna", "Zoë", "a.b", "...x"})
    EXPECT_TRUE(IsPlainFileName(good)) << good;
  for (const char* bad : {"", ".", "..", "a/b", "a\\b", "a\nb", "\x7f"})
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
}

TEST(Files, ListingIsSortedCaseFoldedAndSkipsHiddenEntries) {
  test::TempDir dir;
  for (const char* name : {"b.txt", "A.txt", "c.TXT", ".hidden.txt", "d.mp3"})
    test::WriteFile(dir / name, "x");
  fs::create_directories(dir / "Folder.txt");
  fs::create_directories(dir / ".git");

  std::vector<std::string> files, all;
  for (const auto& e : ListFolder(dir.path(), "*.txt", TListFilter::FilesOnly))
    files.push_back(e.Name);
  for (const auto& e : ListFolder(dir.path(), "*", TListFilter::FilesAndFolders))
    all.push_back(e.Name);
  EXPECT_EQ((std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}), files);
  EXPECT_EQ((std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "d.mp3", "Folder.txt"}), all);
}

TEST(Files, WildcardPatterns) {
  EXPECT_TRUE(MatchesPattern("Song.TXT", "*.txt"));
  EXPECT_TRUE(MatchesPattern("a", "?"));
  EXPECT_TRUE(MatchesPattern("anything", "*"));
  EXPECT_FALSE(MatchesPattern("song.txt.bak", "*.txt"));
  EXPECT_TRUE(MatchesPattern("aXbXc", "a*b*c"));
  EXPECT_FALSE(MatchesPattern("ab", "a?b"));
}

TEST(Path, FoldersHangOffTheGameFolderAndKeepNonAsciiNames) {
  TPath path("/opt/Gesänge");
  EXPECT_EQ("/opt/Gesänge/", path.GamePath);
  EXPECT_EQ("/opt/Gesänge/Songs/", path.SongPath);
  EXPECT_EQ("/opt/Gesänge/Temp/Online/", path.TempOnlinePath);
  EXPECT_EQ("/opt/Gesänge/Profiles/", path.ProfilesPath);
}

} // namespace
} // namespace vx
