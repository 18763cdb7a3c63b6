/*
 * Checks how TSongs scans song folders: the order songs are added in, which entries are passed
 * over, the LoadID and folder fields each song gets, progress reports, a missing root, and which
 * folder's index is kept when several are scanned. Each test builds its tree in a temporary folder
 * with WriteSong. Every file WriteSong writes carries a title, an artist, a tempo and one note
 * line, so it is a complete song the scan accepts; any song missing from a result was left out by
 * the scan rule being tested.
 */
#include "songs/song_index.h"
#include "songs/songs.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

void WriteSong(const fs::path& file, const std::string& title, const std::string& artist = "A") {
  fs::create_directories(file.parent_path());
  test::WriteFile(file, "#TITLE:" + title + "\n#ARTIST:" + artist + "\n#BPM:100\n: 0 1 0 x\n");
}

std::vector<std::string> Titles(const TSongs& songs) {
  std::vector<std::string> out;
  for (const auto& s : songs.Songs)
    out.push_back(s->Header.Title);
  return out;
}

TEST(SongScan, OrderAndSkippedEntries) {
  test::TempDir dir;
  fs::path root = dir / "Songs";
  WriteSong(root / "b.txt", "root-b");
  WriteSong(root / "A.TXT", "root-A");
  WriteSong(root / "Rock" / "x.txt", "rock-x");
  WriteSong(root / "Rock" / "Deep" / "y.txt", "rock-deep-y");
  WriteSong(root / "pop" / "z.txt", "pop-z");
  WriteSong(root / ".hidden" / "h.txt", "hidden");
  WriteSong(root / "notes.md", "not a song file");
  fs::create_directories(root / "broken");
  test::WriteFile(root / "broken" / "no-artist.txt", "#TITLE:lonely\n");
  // A dangling link, a link back to the root that would otherwise be walked without end, and a
  // named pipe must all be passed over without hanging or failing the scan.
  fs::create_symlink(root / "gone.txt", root / "Rock" / "dangling.txt");
  fs::create_directory_symlink(root, root / "Rock" / "loop");
  ASSERT_EQ(::mkfifo((root / "pop" / "pipe.txt").c_str(), 0600), 0);

  TSongs songs;
  songs.LoadSongsFromDir(root.string() + "/");
  // Files of a folder come before its subfolders, and names compare without case (A.TXT before
  // b.txt, pop before Rock). Subfolders are walked depth first. The hidden folder, the .md file,
  // the song without an artist, the links and the pipe are all absent.
  EXPECT_EQ(Titles(songs),
            (std::vector<std::string>{"root-A", "root-b", "pop-z", "rock-x", "rock-deep-y"}));
  // LoadID counts from 1 in scan order.
  for (int i = 0; i < songs.GetCount(); ++i)
    EXPECT_EQ(songs.Songs[i]->Header2.LoadID, i + 1);
  EXPECT_EQ(songs.Songs[3]->Header2.Folder, "Songs"); // the folder holding the song's folder
  EXPECT_EQ(songs.Songs[4]->Header2.Folder, "Rock");
  // Dir is the folder that holds the song file itself.
  EXPECT_EQ(songs.Songs[3]->Header2.Dir, (root / "Rock").string());

  // A second scan appends.
  songs.LoadSongsFromDir(root.string());
  // Five songs from the first scan plus the same five again; the trailing slash in the first call
  // changes nothing that is found.
  EXPECT_EQ(songs.GetCount(), 10);
  songs.Clear();
  EXPECT_EQ(songs.GetCount(), 0);
}

TEST(SongScan, ProgressEveryTenSongs) {
  test::TempDir dir;
  for (int i = 0; i < 25; ++i)
    WriteSong(dir / ("s" + std::to_string(100 + i) + ".txt"), "t" + std::to_string(i));
  TSongs songs;
  std::vector<int32_t> reported;
  songs.SetProgress([&](int32_t count) { reported.push_back(count); });
  songs.LoadSongsFromDir(dir.path().string());
  EXPECT_EQ(songs.GetCount(), 25);
  // 25 songs give reports at 10 and 20 only; the last five bring no report.
  EXPECT_EQ(reported, (std::vector<int32_t>{10, 20}));
  EXPECT_NEAR(TSongs::LoadingProgress(3000), 0.76, 0.01);
  EXPECT_NEAR(TSongs::LoadingProgress(6000), 0.96, 0.01);
}

TEST(SongScan, MissingFolderGivesNothing) {
  test::TempDir dir;
  TSongs songs;
  songs.LoadSongsFromDir((dir / "none").string());
  EXPECT_EQ(songs.GetCount(), 0);
}

TEST(SongScan, SeveralFoldersKeepTheIndexForTheFirstOnly) {
  test::TempDir dir;
  WriteSong(dir / "mine" / "a.txt", "mine-a");
  WriteSong(dir / "bundled" / "Demo" / "d.txt", "demo-d");
  const std::string index = (dir / "songs.index").string();
  const std::vector<std::string> folders{(dir / "mine").string(), (dir / "bundled").string()};

  TSongs first;
  first.SetIndexFile(index);
  first.LoadSongsFromDirs(folders);
  // Songs of the first folder come before those of the second.
  EXPECT_EQ(Titles(first), (std::vector<std::string>{"mine-a", "demo-d"}));
  EXPECT_EQ(index, first.IndexFile());
  TSongIndex saved;
  ASSERT_TRUE(saved.Load(index));
  // The player's folder stays indexed: the second folder did not replace it.
  EXPECT_EQ(fs::canonical(dir / "mine").string(), saved.Root);
  ASSERT_EQ(1u, saved.Entries().size());

  TSongs second;
  second.SetIndexFile(index);
  // This scan finds the index written by the first run. Only the bundled song has to be read from
  // disk, since the index covers the player's folder alone.
  second.LoadSongsFromDirs(folders);
  EXPECT_EQ(Titles(second), (std::vector<std::string>{"mine-a", "demo-d"}));
  EXPECT_EQ(1, second.LastScan().Read); // the bundled song: it has no index
}

} // namespace
} // namespace vx
