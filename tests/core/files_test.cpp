/*
 * Tests the file helpers: atomic saves and what they leave on disk, bounded reads, resolving names
 * inside a song folder, file-name checks, folder listing, wildcards and the game's folder layout.
 * Several tests run a save in a child process with a small file-size limit, so the write is cut
 * off partway, and the parent then checks the target, the temporary files and the child's end. The
 * checks use POSIX calls (stat, lstat, chmod, mkfifo), so the mode and link cases assume a POSIX
 * file system.
 */
#include "core/files.h"
#include "core/path.h"
#include "core/platform.h"

#include "support/test_support.h"

#include <csignal>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

TEST(Files, AtomicWriteReplacesWholeAndLeavesNoTemporaryFiles) {
  test::TempDir dir;
  auto target = dir / "config.ini";
  // The second save replaces the first in full.
  ASSERT_TRUE(WriteFileAtomic(target, "first"));
  ASSERT_TRUE(WriteFileAtomic(target, "second, longer"));
  EXPECT_EQ("second, longer", test::ReadFile(target));
  int entries = 0;
  for ([[maybe_unused]] auto& e : fs::directory_iterator(dir.path()))
    ++entries;
  // Only the target remains, so no temporary file outlived either save.
  EXPECT_EQ(1, entries);
}

TEST(Files, AtomicWriteKeepsAPrivateFilePrivate) {
  test::TempDir dir;
  auto target = dir / "profile.vxp";
  ASSERT_TRUE(WriteFileAtomic(target, "a", nullptr, 0600));
  // The second save passes no mode, so the 0600 of the existing file must carry over.
  ASSERT_TRUE(WriteFileAtomic(target, "b"));
  struct stat info {};
  ASSERT_EQ(0, ::stat(target.c_str(), &info));
  // Masking with 0777 compares only the permission bits.
  EXPECT_EQ(0600u, info.st_mode & 0777);
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  // lstat describes a link itself, not its target, so the tests can tell whether the link at the
  // target was replaced.
  EXPECT_EQ(0, ::lstat(path.c_str(), &info)) << path;
  return info.st_mode;
}

// Only permission bits ever reach a written file, and a link at the target
// lends neither its target's mode nor gets written through.
TEST(Files, AtomicWriteSetsOnlyPermissionBits) {
  // Special bits (set-user-ID 04000, set-group-ID 02000, sticky 01000) are dropped, so 04755
  // becomes 0755 and 03640 becomes 0640; a link lends no mode, giving the requested 0600, and the
  // Always rule ignores the existing mode.
  const struct {
    const char* Name;
    const char* Existing; // "", "file" or "link" (to a file outside)
    mode_t ExistingMode;
    TFileModeRule Rule;
    mode_t Expected;
  } cases[] = {
      {"new file", "", 0, TFileModeRule::KeepExisting, 0600},
      {"set-user-ID file", "file", 04755, TFileModeRule::KeepExisting, 0755},
      {"set-group-ID and sticky file", "file", 03640, TFileModeRule::KeepExisting, 0640},
      {"private by rule", "file", 04755, TFileModeRule::Always, 0600},
      {"link to set-user-ID file", "link", 04755, TFileModeRule::KeepExisting, 0600},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    fs::path target = dir / "folder" / "profile.vxp";
    fs::path outside = dir / "outside.txt";
    fs::create_directories(target.parent_path());
    test::WriteFile(outside, "outside");
    ASSERT_EQ(0, ::chmod(outside.c_str(), c.ExistingMode)) << c.Name;
    if (std::string_view(c.Existing) == "file") {
      fs::copy_file(outside, target);
      ASSERT_EQ(0, ::chmod(target.c_str(), c.ExistingMode)) << c.Name;
    }
    if (std::string_view(c.Existing) == "link")
      fs::create_symlink(outside, target);

    ASSERT_TRUE(WriteFileAtomic(target, "new", nullptr, 0600, c.Rule)) << c.Name;
    EXPECT_TRUE(S_ISREG(ModeOf(target))) << c.Name;
    // Masking with 07777 keeps the special bits, so any set-user-ID bit carried over fails here.
    EXPECT_EQ(c.Expected, ModeOf(target) & 07777) << c.Name;
    EXPECT_EQ("new", test::ReadFile(target)) << c.Name;
    EXPECT_EQ("outside", test::ReadFile(outside)) << c.Name;
    EXPECT_EQ(c.ExistingMode, ModeOf(outside) & 07777) << c.Name;
  }
}

TEST(Files, LinksAreReadOnlyWhenAllowed) {
  test::TempDir dir;
  test::WriteFile(dir / "outside.txt", "outside");
  fs::create_symlink(dir / "outside.txt", dir / "link.txt");
  EXPECT_EQ("outside", ReadFileBytes(dir / "link.txt"));
  std::string error;
  // With links not followed the read fails and says why through error.
  EXPECT_FALSE(ReadFileBytes(dir / "link.txt", 100, &error, TFollowLinks::No).has_value());
  EXPECT_EQ("a symbolic link", error);
  EXPECT_EQ("outside", ReadFileBytes(dir / "outside.txt", 100, nullptr, TFollowLinks::No));
}

// A save killed after creating its temporary file leaves it behind; the
// cleaner recognises exactly what the writer makes and nothing else.
TEST(Files, TemporaryFileOfAKilledSaveIsFoundAndRemoved) {
  test::TempDir dir;
  fs::path target = dir / "profile.vxp";
  test::WriteFile(target, "old");
  for (int attempt = 0; attempt < 2; ++attempt) {
    // KillOnWritesPast(16) sets a 16-byte limit in the child, so the 100-byte save ends it with
    // SIGXFSZ; the return values matter only if the child survives.
    test::TChildEnd end = test::RunInChild([&] {
      test::KillOnWritesPast(16);
      return WriteFileAtomic(target, std::string(100, 'x')) ? 1 : 2;
    });
    ASSERT_EQ(SIGXFSZ, end.Signal);
  }
  EXPECT_EQ("old", test::ReadFile(target));
  std::vector<std::string> names = NamesIn(dir.path());
  // Three names: the untouched target and one leftover from each killed save, which must differ.
  ASSERT_EQ(3u, names.size()) << "two kills, two distinct leftovers";
  for (const std::string& name : names)
    EXPECT_EQ(name != "profile.vxp", IsTempFileOf(name, "profile.vxp")) << name;

  // Not ours: other targets, other endings, a folder of our pattern.
  const char* const keep[] = {".config.ini.tmpAbC123", ".profile.vxp.tmp1234567",
                              ".profile.vxp.tmp-1", "profile.vxp.tmp123", ".profile.vxp.bak"};
  for (const char* name : keep)
    test::WriteFile(dir / name, "mine");
  // A folder matching the pattern is left in place.
  fs::create_directories(dir / ".profile.vxp.tmpDIR");
  test::WriteFile(dir / ".profile.vxp.tmp123456", "older version's leftover");

  // Three removals: the two leftovers of the killed saves and the older leftover.
  EXPECT_EQ(3u, RemoveStaleTempFiles(dir.path(), "profile.vxp"));
  std::vector<std::string> expected(std::begin(keep), std::end(keep));
  expected.push_back(".profile.vxp.tmpDIR");
  expected.push_back("profile.vxp");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(expected, NamesIn(dir.path()));
}

// With the signal ignored, a file-size limit makes the save fail instead of
// killing the game, and nothing is left half-written.
TEST(Files, IgnoredFileSizeSignalTurnsALimitIntoAFailedSave) {
  test::TempDir dir;
  fs::path target = dir / "config.ini";
  test::WriteFile(target, "old");
  test::TChildEnd end = test::RunInChild([&] {
    test::KillOnWritesPast(16);
    IgnoreFileSizeSignal();
    std::string error;
    bool saved = WriteFileAtomic(target, std::string(100, 'x'), &error);
    // The child returns 0 only when the save failed with an error that begins "write failed".
    return !saved && error.find("write failed") == 0 ? 0 : 1;
  });
  EXPECT_EQ(0, end.Signal);
  EXPECT_EQ(0, end.ExitCode);
  EXPECT_EQ("old", test::ReadFile(target));
  // The failed save left neither a changed target nor a temporary file.
  EXPECT_EQ(std::vector<std::string>{"config.ini"}, NamesIn(dir.path()));
}

TEST(Files, AtomicWriteIntoAMissingFolderFailsAndSaysSo) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(WriteFileAtomic(dir / "missing" / "x.ini", "data", &error));
  // A missing parent folder is not created; the call fails and fills error.
  EXPECT_FALSE(error.empty());
}

TEST(Files, ReadRefusesOversizedAndNonRegularFiles) {
  test::TempDir dir;
  test::WriteFile(dir / "big", std::string(100, 'x'));
  std::string error;
  // With a 99-byte limit the 100-byte file is refused, while a 100-byte limit accepts it, so the
  // limit is inclusive.
  EXPECT_FALSE(ReadFileBytes(dir / "big", 99, &error).has_value());
  EXPECT_EQ("file too large", error);
  EXPECT_EQ(std::string(100, 'x'), ReadFileBytes(dir / "big", 100));
  // A directory is refused.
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
  // Names match case-insensitively and give the spelling on disk; a backslash acts as a separator,
  // and "." or ".." are accepted only while the path stays inside; escapes, absolute paths, drive
  // letters, an empty name and a missing file give no result.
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
  // The link lies inside the folder but leads out, so it is refused even though its target exists.
  EXPECT_FALSE(ResolveInside(dir / "song", "link.txt").has_value());
}

TEST(Files, JoinInsideIsLexical) {
  // Lexical only: "/base" need not exist, and the backslash becomes a separator.
  EXPECT_EQ(fs::path("/base/a/b.txt"), JoinInside("/base", "a\\b.txt"));
  EXPECT_FALSE(JoinInside("/base", "../x").has_value());
  EXPECT_FALSE(JoinInside("/base", "/etc/passwd").has_value());
}

TEST(Files, PlainFileNames) {
  // Non-ASCII letters and leading dots are allowed, but not "." or "..", either separator, control
  // characters or an empty name.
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
  // Only files matching "*.txt" in any case; the folder Folder.txt and the dot-named .hidden.txt
  // are left out.
  EXPECT_EQ((std::vector<std::string>{"A.txt", "b.txt", "c.TXT"}), files);
  // Sorted ignoring case (A, b, c, d, Folder), with the dot-named .hidden.txt and .git skipped.
  EXPECT_EQ((std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "d.mp3", "Folder.txt"}), all);
}

TEST(Files, WildcardPatterns) {
  // Matching ignores case and must cover the whole name, so "song.txt.bak" fails "*.txt".
  EXPECT_TRUE(MatchesPattern("Song.TXT", "*.txt"));
  EXPECT_TRUE(MatchesPattern("a", "?"));
  EXPECT_TRUE(MatchesPattern("anything", "*"));
  EXPECT_FALSE(MatchesPattern("song.txt.bak", "*.txt"));
  EXPECT_TRUE(MatchesPattern("aXbXc", "a*b*c"));
  // "?" stands for exactly one character, so "ab" does not match "a?b".
  EXPECT_FALSE(MatchesPattern("ab", "a?b"));
}

TEST(Path, FoldersHangOffTheGameFolderAndKeepNonAsciiNames) {
  TPath path("/opt/Gesänge");
  // Every folder ends in a slash and keeps the non-ASCII letter of the game folder.
  EXPECT_EQ("/opt/Gesänge/", path.GamePath);
  EXPECT_EQ("/opt/Gesänge/Songs/", path.SongPath);
  EXPECT_EQ("/opt/Gesänge/Temp/Online/", path.TempOnlinePath);
  EXPECT_EQ("/opt/Gesänge/Profiles/", path.ProfilesPath);
}

} // namespace
} // namespace vx
