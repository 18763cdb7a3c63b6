// The scan's index of song headers: a warm scan must give the same songs as
// reading every file, read again only what changed, and shrug off a damaged
// or hostile index.
#include "songs/song_index.h"
#include "songs/songs.h"

#include "core/files.h"
#include "core/log.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Every field of a song the game uses before it is sung, bit for bit (floats
// compared by their bits so NaN equals NaN).
void ExpectSameSong(const TSong& a, const TSong& b) {
  const TSongHeader& x = a.Header;
  const TSongHeader& y = b.Header;
  const std::string what = a.Header2.Dir + "/" + a.Header2.FileName;
  EXPECT_EQ(x.ID, y.ID) << what;
  EXPECT_EQ(x.SongID, y.SongID) << what;
  EXPECT_EQ(std::tie(x.Artist, x.Album, x.Title, x.Genre, x.Language, x.LanguageOrig),
            std::tie(y.Artist, y.Album, y.Title, y.Genre, y.Language, y.LanguageOrig))
      << what;
  EXPECT_EQ(std::tie(x.Year, x.Length, x.Creator, x.Edition, x.Version, x.Lyrics, x.Notes),
            std::tie(y.Year, y.Length, y.Creator, y.Edition, y.Version, y.Lyrics, y.Notes))
      << what;
  EXPECT_EQ(std::tie(x.Cover, x.MP3, x.Background, x.PreviewMP3, x.Video),
            std::tie(y.Cover, y.MP3, y.Background, y.PreviewMP3, y.Video))
      << what;
  EXPECT_EQ(std::bit_cast<uint64_t>(x.PreviewStart), std::bit_cast<uint64_t>(y.PreviewStart));
  EXPECT_EQ(std::bit_cast<uint32_t>(x.VideoGAP), std::bit_cast<uint32_t>(y.VideoGAP));
  EXPECT_EQ(std::bit_cast<uint32_t>(x.Start), std::bit_cast<uint32_t>(y.Start));
  EXPECT_EQ(std::bit_cast<uint64_t>(x.GAP), std::bit_cast<uint64_t>(y.GAP));
  EXPECT_EQ(std::tie(x.VideoLoaded, x.VideoDecoder, x.NotesGAP, x.Finish, x.Relative, x.Resolution),
            std::tie(y.VideoLoaded, y.VideoDecoder, y.NotesGAP, y.Finish, y.Relative, y.Resolution))
      << what;
  EXPECT_EQ(std::tie(x.VersionText, x.Audio, x.Vocals, x.Instrumental, x.MedleyStartBeat,
                     x.MedleyEndBeat, x.Tags, x.ProvidedBy, x.PartNames, x.Duet),
            std::tie(y.VersionText, y.Audio, y.Vocals, y.Instrumental, y.MedleyStartBeat,
                     y.MedleyEndBeat, y.Tags, y.ProvidedBy, y.PartNames, y.Duet))
      << what;
  ASSERT_EQ(x.BPM.size(), y.BPM.size()) << what;
  for (size_t i = 0; i < x.BPM.size(); ++i) {
    EXPECT_EQ(std::bit_cast<uint64_t>(x.BPM[i].BPM), std::bit_cast<uint64_t>(y.BPM[i].BPM));
    EXPECT_EQ(x.BPM[i].StartBeat, y.BPM[i].StartBeat);
  }
  EXPECT_EQ(std::tie(a.Header2.Dir, a.Header2.FileName, a.Header2.Folder, a.Header2.LoadID,
                     a.Header2.CoverExists),
            std::tie(b.Header2.Dir, b.Header2.FileName, b.Header2.Folder, b.Header2.LoadID,
                     b.Header2.CoverExists))
      << what;
  // The scan reads no notes either way.
  EXPECT_EQ(a.Parts[0].GetSentencesCount(), b.Parts[0].GetSentencesCount());
}

void ExpectSameSongs(const TSongs& a, const TSongs& b) {
  ASSERT_EQ(a.GetCount(), b.GetCount());
  for (int32_t i = 0; i < a.GetCount(); ++i)
    ExpectSameSong(*a.Songs[size_t(i)], *b.Songs[size_t(i)]);
}

// Odd headers on purpose: every kind of field, missing ones, numbers that do
// not read, files that are no songs.
std::string GeneratedSong(std::mt19937& random, int i) {
  std::string text = "#TITLE:Title " + std::to_string(i) + "\n#ARTIST:Artist " +
                     std::to_string(random() % 50) + "\n";
  const char* optional[] = {"#ALBUM:Some Album\n",
                            "#GENRE:Rock\n",
                            "#LANGUAGE:Englisch\n",
                            "#YEAR:19x9\n",
                            "#YEAR:1984\n",
                            "#EDITION:\n",
                            "#COVER:cover.jpg\n",
                            "#COVER:none.jpg\n",
                            "#VIDEO:clip.avi\n",
                            "#VIDEOGAP:1,5\n",
                            "#START:12.25\n",
                            "#END:93000\n",
                            "#RELATIVE:yes\n",
                            "#RESOLUTION:8\n",
                            "#PREVIEWSTART:30\n",
                            "#NOTESGAP:-20\n",
                            "#CREATOR:\xC3\xA9t\xC3\xA9\n",
                            "#BPM:nan\n",
                            "#GAP:1e400\n",
                            "#ID:77\n",
                            "#VERSION:1.1.0\n",
                            "#AUDIO:audio.ogg\n",
                            "#VOCALS:vocals.ogg\n",
                            "#INSTRUMENTAL:instrumental.ogg\n",
                            "#MEDLEYSTARTBEAT:16\n#MEDLEYENDBEAT:64\n",
                            "#TAGS:Party, Duet\n",
                            "#PROVIDEDBY:somebody\n",
                            "#P1:Ann\n#P2:Bo\n",
                            "#DUETSINGERP1:Cy\n"};
  for (const char* line : optional)
    if (random() % 3 == 0)
      text += line;
  text += "#BPM:" + std::to_string(60 + random() % 200) +
          "\n#GAP:" + std::to_string(random() % 9000) + "\n: 0 4 3 la\n- 6\n* 8 2 5 lo\n";
  // Every third song a duet: its second voice is known from the index too.
  if (i % 3 == 0)
    text += "P2\n: 0 4 7 la\n";
  return text + "E\n";
}

// Every file and folder below `root` (and `root`) an hour old, so the index
// may trust their times (a time close to the scan is not trusted).
void Backdate(const fs::path& root) {
  const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : fs::recursive_directory_iterator(root))
    fs::last_write_time(entry.path(), old);
  fs::last_write_time(root, old);
}

// `body` with the checksum the format ends with, so that what is checked
// next is the content itself.
std::string Signed(std::string body) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : body) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  for (int i = 0; i < 8; ++i)
    body.push_back(char((hash >> (8 * i)) & 0xFF));
  return body;
}

class SongIndex : public ::testing::Test {
protected:
  SongIndex() { test::WriteFile(Root / "cover.jpg", "x"); }

  fs::path Song(const std::string& name, const std::string& text) {
    fs::create_directories((Root / name).parent_path());
    test::WriteFile(Root / name, text);
    return Root / name;
  }
  // A scan through the index, and a scan that reads every file.
  void ScanBoth(TSongs& indexed, TSongs& fresh) {
    indexed.SetIndexFile(IndexFile());
    indexed.LoadSongsFromDir(Root.string());
    fresh.LoadSongsFromDir(Root.string());
  }
  std::string IndexFile() const { return (Dir / TSongIndex::kFileName).string(); }
  // Collects the log's error lines while the test runs.
  std::vector<std::string> Errors() {
    std::lock_guard lock(FLinesMutex);
    return FErrors;
  }
  void SetUp() override {
    Log().SetLineObserver([this](std::string_view line) {
      if (line.find("ERROR") != std::string_view::npos) {
        std::lock_guard lock(FLinesMutex);
        FErrors.emplace_back(line);
      }
    });
  }
  void TearDown() override { Log().SetLineObserver({}); }

  test::TempDir Dir;
  fs::path Root = Dir / "Songs";

private:
  std::mutex FLinesMutex;
  std::vector<std::string> FErrors;
};

TEST_F(SongIndex, AWarmScanGivesTheSongsAFreshOneDoes) {
  // The bundled songs, and a generated set with every kind of header field.
  const fs::path bundled = test::SourceDir() / "data" / "Songs";
  fs::copy(bundled, Root / "Bundled", fs::copy_options::recursive);
  // One song in each of its folders.
  const int songs = 60 + int(std::count_if(fs::directory_iterator(bundled), {},
                                           [](const auto& entry) { return entry.is_directory(); }));
  std::mt19937 random(7);
  for (int i = 0; i < 60; ++i) {
    fs::path file = Song("Gen/" + std::to_string(i) + "/song.txt", GeneratedSong(random, i));
    if (i % 4 == 0)
      fs::copy_file(Root / "cover.jpg", file.parent_path() / "cover.jpg");
  }
  Song("Gen/not-a-song.txt", "#TITLE:no artist\n");
  Backdate(Root);

  TSongs cold, fresh;
  ScanBoth(cold, fresh);
  EXPECT_EQ(cold.LastScan().Read, songs + 1);
  ASSERT_TRUE(fs::exists(IndexFile()));
  ExpectSameSongs(cold, fresh);

  TSongs warm, fresh2;
  ScanBoth(warm, fresh2);
  // Nothing is read again, the file that is no song included.
  EXPECT_EQ(warm.LastScan().FromIndex, songs + 1);
  EXPECT_EQ(warm.LastScan().Read, 0);
  EXPECT_EQ(warm.LastScan().FoldersListed, 0);
  EXPECT_EQ(warm.GetCount(), songs);
  ExpectSameSongs(warm, fresh2);
  EXPECT_TRUE(Errors().empty());
}

TEST_F(SongIndex, OnlyChangedAndNewFilesAreReadAndRemovedOnesDrop) {
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n");
  Song("b/song.txt", "#TITLE:B\n#ARTIST:X\n");
  Song("c/song.txt", "#TITLE:C\n#ARTIST:X\n");
  Song("d/song.txt", "#TITLE:D\n#ARTIST:X\n");
  Backdate(Root);
  TSongs first;
  first.SetIndexFile(IndexFile());
  first.LoadSongsFromDir(Root.string());
  ASSERT_EQ(first.GetCount(), 4);

  // Same size, new time: the title is read anew.
  const auto bTime = fs::last_write_time(Root / "b/song.txt");
  Song("b/song.txt", "#TITLE:b\n#ARTIST:X\n");
  fs::last_write_time(Root / "b/song.txt", bTime + std::chrono::seconds(5));
  // Same time, new size.
  const auto cTime = fs::last_write_time(Root / "c/song.txt");
  Song("c/song.txt", "#TITLE:C2\n#ARTIST:X\n");
  fs::last_write_time(Root / "c/song.txt", cTime);
  fs::remove_all(Root / "d");
  Song("e/song.txt", "#TITLE:E\n#ARTIST:X\n");

  TSongs second, fresh;
  ScanBoth(second, fresh);
  EXPECT_EQ(second.LastScan().FromIndex, 1);
  EXPECT_EQ(second.LastScan().Read, 3);
  EXPECT_EQ(second.LastScan().Dropped, 1);
  ExpectSameSongs(second, fresh);
  std::vector<std::string> titles;
  for (const auto& song : second.Songs)
    titles.push_back(song->Header.Title);
  EXPECT_EQ(titles, (std::vector<std::string>{"A", "b", "C2", "E"}));

  // The new index holds exactly what is there now.
  TSongIndex index;
  ASSERT_TRUE(index.Load(IndexFile()));
  EXPECT_EQ(index.Count(), 4u);
}

TEST_F(SongIndex, AFolderIsListedAgainOnlyWhenItsTimeChanged) {
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n#COVER:cover.jpg\n");
  Song("b/song.txt", "#TITLE:B\n#ARTIST:X\n#COVER:Cover.JPG\n");
  test::WriteFile(Root / "a" / "cover.jpg", "x");
  test::WriteFile(Root / "b" / "cover.jpg", "x");
  Backdate(Root);
  TSongs first;
  first.SetIndexFile(IndexFile());
  first.LoadSongsFromDir(Root.string());
  EXPECT_EQ(first.LastScan().FoldersListed, 3); // the song folder, a and b
  TSongs second, fresh2;
  ScanBoth(second, fresh2);
  EXPECT_EQ(second.LastScan().FoldersListed, 0);
  EXPECT_TRUE(second.Songs[1]->Header2.CoverExists);
  ExpectSameSongs(second, fresh2);

  // A cover removed and a song added: only the folders whose time changed
  // are listed, and the cover's absence is seen without the song file
  // changing.
  fs::remove(Root / "b" / "cover.jpg");
  Song("c/song.txt", "#TITLE:C\n#ARTIST:X\n");
  TSongs third, fresh3;
  ScanBoth(third, fresh3);
  EXPECT_EQ(third.LastScan().FoldersListed, 3); // the song folder, b and c
  EXPECT_EQ(third.LastScan().Read, 1);
  ASSERT_EQ(third.GetCount(), 3);
  EXPECT_FALSE(third.Songs[1]->Header2.CoverExists);
  ExpectSameSongs(third, fresh3);

  // Times as fresh as the scan are not trusted: a change in the same tick
  // would not show in them.
  TSongs fourth;
  fourth.SetIndexFile(IndexFile());
  fourth.LoadSongsFromDir(Root.string());
  EXPECT_EQ(fourth.LastScan().FoldersListed, 3);
  EXPECT_EQ(fourth.LastScan().Read, 1); // c/song.txt, fresh too
  Backdate(Root);
  TSongs fifth, fresh5;
  ScanBoth(fifth, fresh5); // new times: listed and read once more
  TSongs sixth, fresh6;
  ScanBoth(sixth, fresh6);
  EXPECT_EQ(sixth.LastScan().FoldersListed, 0);
  EXPECT_EQ(sixth.LastScan().Read, 0);
  ExpectSameSongs(sixth, fresh6);
}

TEST_F(SongIndex, ADamagedIndexIsLoggedAndIgnored) {
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n#BPM:120\n");
  Song("b/song.txt", "#TITLE:B\n#ARTIST:Y\n#COVER:c.jpg\n");
  TSongs first;
  first.SetIndexFile(IndexFile());
  first.LoadSongsFromDir(Root.string());
  const std::string good = test::ReadFile(IndexFile());
  ASSERT_GT(good.size(), 40u);

  const std::string body = good.substr(0, good.size() - 8);
  std::string flipped = good;
  flipped[flipped.size() / 2] ^= 0x20;
  std::string hugeText = body; // the root's length field, after magic, version and counts
  hugeText[20] = char(0xFF), hugeText[21] = char(0xFF), hugeText[22] = char(0xFF);
  std::string manyEntries = body;
  manyEntries[12] = char(0xFF), manyEntries[13] = char(0xFF), manyEntries[14] = char(0xFF);
  // The first entry's flags byte follows the root, the scan time, and the
  // entry's name, size and time.
  std::string badFlag = body;
  const size_t entries = 24 + size_t(uint8_t(body[20])) + 8;
  const size_t flags = entries + 4 + size_t(uint8_t(body[entries])) + 16;
  ASSERT_LT(flags, badFlag.size());
  ASSERT_EQ(badFlag[flags], 1);
  badFlag[flags] = 7;
  const std::map<std::string, std::string> damaged = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"checksum only", good.substr(0, good.size() - 1)},
      {"garbage", std::string(5000, '\x7f')},
      {"flipped byte", flipped},
      {"huge length", Signed(hugeText)},
      {"more entries than bytes", Signed(manyEntries)},
      {"unknown flags", Signed(badFlag)},
      {"signed but cut short", Signed(body.substr(0, body.size() - 3))},
      {"an older version", Signed(std::string("VXSONGIX\x01\0\0\0", 12) + body.substr(12))},
  };
  for (const auto& [what, bytes] : damaged) {
    test::WriteFile(IndexFile(), bytes);
    const size_t errorsBefore = Errors().size();
    TSongs songs, fresh;
    ScanBoth(songs, fresh);
    EXPECT_EQ(songs.LastScan().Read, 2) << what;
    ExpectSameSongs(songs, fresh);
    ASSERT_GT(Errors().size(), errorsBefore) << what;
    EXPECT_NE(Errors().back().find("TSongIndex.Load ignores"), std::string::npos) << what;
    // The scan wrote a good index in its place.
    TSongIndex index;
    EXPECT_TRUE(index.Load(IndexFile())) << what;
  }
}

TEST_F(SongIndex, NamesThatLeadOutsideTheSongFolderRejectTheIndex) {
  for (const char* name : {"../outside/song.txt", "/etc/passwd", "a/../../x.txt", "a//b.txt",
                           "./a.txt", "", "a/\n.txt"})
    EXPECT_FALSE(TSongIndex::IsSafeName(name)) << name;
  for (const char* name : {"a.txt", "Rock/Deep/y.txt", "..a/b..txt", "\xC3\xA9t\xC3\xA9.txt"})
    EXPECT_TRUE(TSongIndex::IsSafeName(name)) << name;

  // A well-formed index whose entry names a file beside the song folder.
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n");
  test::WriteFile(Dir / "outside.txt", "#TITLE:Outside\n#ARTIST:X\n");
  TSongIndex hostile;
  hostile.Root = PathToUtf8(fs::canonical(Root));
  TSongIndexEntry entry;
  entry.Name = "../outside.txt";
  entry.Header.Title = "Outside";
  entry.Header.Artist = "X";
  hostile.Add(entry);
  test::WriteFile(IndexFile(), hostile.Serialize());
  std::string why;
  EXPECT_FALSE(TSongIndex::Parse(hostile.Serialize(), &why));
  EXPECT_NE(why.find("outside"), std::string::npos) << why;

  TSongs songs;
  songs.SetIndexFile(IndexFile());
  songs.LoadSongsFromDir(Root.string());
  ASSERT_EQ(songs.GetCount(), 1);
  EXPECT_EQ(songs.Songs[0]->Header.Title, "A");
  ASSERT_FALSE(Errors().empty());
  EXPECT_NE(Errors().back().find("leads outside"), std::string::npos) << Errors().back();
}

TEST_F(SongIndex, ASaveRemovesTheTemporaryFileOfOneCutShort) {
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n");
  const fs::path stale = Dir / ".songs.index.tmpAB12cd";
  test::WriteFile(stale, "half an index");
  TSongs songs;
  songs.SetIndexFile(IndexFile());
  songs.LoadSongsFromDir(Root.string());
  EXPECT_FALSE(fs::exists(stale));
  EXPECT_TRUE(TSongIndex().Load(IndexFile()));
}

TEST_F(SongIndex, AnIndexOfAnotherSongFolderIsNotUsed) {
  Song("a/song.txt", "#TITLE:A\n#ARTIST:X\n");
  TSongs first;
  first.SetIndexFile(IndexFile());
  first.LoadSongsFromDir(Root.string());
  // Another folder with a file of the same name, size and time.
  fs::path other = Dir / "Other";
  fs::create_directories(other / "a");
  test::WriteFile(other / "a" / "song.txt", "#TITLE:Z\n#ARTIST:X\n");
  fs::last_write_time(other / "a" / "song.txt", fs::last_write_time(Root / "a" / "song.txt"));
  TSongs second;
  second.SetIndexFile(IndexFile());
  second.LoadSongsFromDir(other.string());
  ASSERT_EQ(second.GetCount(), 1);
  EXPECT_EQ(second.Songs[0]->Header.Title, "Z");
  EXPECT_EQ(second.LastScan().Read, 1);
}

TEST(SongIndexFormat, RoundTripKeepsEveryValueAndRejectsTrailingBytes) {
  TSongIndex index;
  index.Root = "/songs";
  index.ScanTime = 9'000'000'000;
  index.AddFolder({"", 6'000'000'000, {"a.txt"}, {"x"}});
  index.AddFolder({"x", 8'000'000'000, {"y.txt"}, {}});
  TSongIndexEntry song;
  song.Name = "x/y.txt";
  song.Size = 1234567890123ull;
  song.MTime = -5;
  song.Header.Artist = std::string("a\0b", 3);
  song.Header.PreviewStart = NAN;
  song.Header.GAP = -0.0;
  song.Header.BPM = {{480.5, 0}, {-1, 3.5f}};
  song.Header.Relative = true;
  song.CoverExists = true;
  index.Add(song);
  TSongIndexEntry junk;
  junk.Name = "junk.txt";
  junk.IsSong = false;
  index.Add(junk);

  const std::string bytes = index.Serialize();
  auto back = TSongIndex::Parse(bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->Serialize(), bytes);
  EXPECT_EQ(back->Root, "/songs");
  ASSERT_NE(back->Find("x/y.txt", song.Size, -5), nullptr);
  EXPECT_EQ(back->Find("x/y.txt", song.Size, -4), nullptr);
  EXPECT_EQ(back->Find("x/y.txt", song.Size + 1, -5), nullptr);
  EXPECT_TRUE(std::isnan(back->Find("x/y.txt", song.Size, -5)->Header.PreviewStart));
  EXPECT_TRUE(back->Find("x/y.txt", song.Size, -5)->CoverExists);
  EXPECT_FALSE(back->Find("junk.txt", 0, 0)->IsSong);
  ASSERT_NE(back->FindFolder("", 6'000'000'000), nullptr);
  EXPECT_EQ(back->FindFolder("", 6'000'000'000)->Folders, std::vector<std::string>{"x"});
  // Within two seconds of the scan a time is not trusted.
  EXPECT_EQ(back->FindFolder("x", 8'000'000'000), nullptr);
  EXPECT_FALSE(TSongIndex::Parse(bytes + "x"));
}

} // namespace
} // namespace vx
