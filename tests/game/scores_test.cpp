/*
 * Checks how TScores keeps each profile's song results in the profile.vxp file inside that
 * profile's folder, using the INI keys it writes: scoreM1, scoreM1ID, scoreM1CS, scoreM1Part and
 * timesplayedM. The fixture points one TProfile at a temporary Profiles folder and builds one
 * TScores on top of it, so profiles must be created or loaded before scores are added, loaded or
 * saved. Most tests write or record results, then read the saved text or reload it into fresh
 * objects. The checks cover ordering and the five-place limit, rejection of edited entries,
 * section numbering gaps, bytes that are not UTF-8, failed loads and writes, the cross-profile top
 * five and duet parts.
 */
#include "game/scores.h"

#include "config/inifile.h"
#include "core/text.h"
#include "game/check_value.h"
#include "game_test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using test::WriteProfileFile;

// The lines of one valid stored score.
std::string ScoreLines(const std::string& artist, const std::string& title, const std::string& key,
                       int32_t score, uint64_t id) {
  // The check value is built from artist, title, ID and score, so it matches only when all four
  // match what the file holds. For example, key "scoreM1" with score 9000 and id 1 gives
  // "scoreM1=9000", then "scoreM1ID=0000000000000001", then a scoreM1CS line with the check value
  // as 16 hex digits.
  return key + "=" + std::to_string(score) + "\n" + key + "ID=" + TScores::FormatHex64(id) + "\n" +
         key + "CS=" + TScores::FormatHex64(MakeCheckValue(artist, title, id, score)) + "\n";
}

// Keeps the stored order of the level's results, which the tests below show is highest score
// first, so the parts line up with ScoresOf.
std::vector<int32_t> PartsOf(const TProfileSong& song, int32_t level) {
  std::vector<int32_t> parts;
  for (const TProfileSongScore& s : song.Score[level])
    parts.push_back(s.Part);
  return parts;
}

std::vector<int32_t> ScoresOf(const TProfileSong& song, int32_t level) {
  std::vector<int32_t> scores;
  for (const TProfileSongScore& s : song.Score[level])
    scores.push_back(s.Score);
  return scores;
}

// FScores holds the address of FProfile. The folder is set in the constructor body, before any
// test creates or loads a profile, so every profile file lands under the temporary directory.
class ScoresTest : public ::testing::Test {
protected:
  ScoresTest() : FScores(&FProfile) {
    FProfiles = FTemp.path() / "Profiles";
    fs::create_directories(FProfiles);
    FProfile.SetFolder(FProfiles.string());
  }

  // Profiles are read before scores, because score loading fills the songs of profiles that must
  // already exist.
  void Load() {
    FProfile.LoadProfiles();
    FScores.LoadScoresAllProfiles();
  }

  // Clears, reloads, adds and saves as the score screen does.
  void Record(int32_t profile, int32_t level, int32_t score, int32_t part = 0) {
    // Clearing and reloading first means each recording starts from what the last save left on
    // disk, not from memory. All results go to the same song: "Artist", "Title", creator "Me".
    FScores.ClearScoresForProfile(profile);
    FScores.LoadScoresForProfile(profile);
    ASSERT_TRUE(FScores.AddScore(profile, "Artist", "Title", "Me", level, score, part));
    ASSERT_TRUE(FScores.SaveScoresForProfile(profile));
  }

  // Each profile has a folder named after the profile, and that folder holds the single file
  // profile.vxp.
  fs::path FileOf(std::string_view folder) const {
    return FProfiles / std::string(folder) / "profile.vxp";
  }

  TempDir FTemp;
  fs::path FProfiles;
  TProfile FProfile;
  TScores FScores;
};

// Section numbers are padded to five digits, and wider numbers are written in full. Hex is written
// as exactly 16 upper-case digits. Parsing accepts either case but only exactly 16 hex digits, so
// 15 digits, 17 digits, a non-hex letter or a sign all give no value.
TEST(ScoresFormatTest, SectionNamesAndHex) {
  EXPECT_EQ(TScores::SongSectionName(1), "song00001");
  EXPECT_EQ(TScores::SongSectionName(123456), "song123456");
  EXPECT_EQ(TScores::FormatHex64(0xABCDEF0123456789ull), "ABCDEF0123456789");
  EXPECT_EQ(TScores::FormatHex64(1), "0000000000000001");
  EXPECT_EQ(TScores::ParseHex64("abcdef0123456789"), 0xABCDEF0123456789ull);
  EXPECT_FALSE(TScores::ParseHex64("ABCDEF012345678").has_value());
  EXPECT_FALSE(TScores::ParseHex64("ABCDEF01234567890").has_value());
  EXPECT_FALSE(TScores::ParseHex64("ABCDEF012345678G").has_value());
  EXPECT_FALSE(TScores::ParseHex64("-BCDEF0123456789").has_value());
}

// Results recorded as 7000, 9000 and 8000 are stored as scoreM1..scoreM3 in falling order. Level 1
// uses the letter M, and the play count counts all three recordings.
TEST_F(ScoresTest, ScoresAreKeptHighestFirstWithPlayCount) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  Record(0, 1, 7000);
  Record(0, 1, 9000);
  Record(0, 1, 8000);
  std::string text = ReadFile(FileOf("Anna"));
  EXPECT_NE(text.find("scoreM1=9000\n"), std::string::npos);
  EXPECT_NE(text.find("scoreM2=8000\n"), std::string::npos);
  EXPECT_NE(text.find("scoreM3=7000\n"), std::string::npos);
  EXPECT_NE(text.find("timesplayedM=3\n"), std::string::npos);
  EXPECT_NE(text.find("[song00001]\nartist=Artist\ntitle=Title\ncreator=Me\n"), std::string::npos);

  // Emptying the songs in memory before reloading makes the order and the play count below come
  // from the file alone.
  FProfile.Profile[0].Song.clear();
  ASSERT_TRUE(FScores.LoadScoresForProfile(0));
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  EXPECT_EQ(ScoresOf(FProfile.Profile[0].Song[0], 1), (std::vector<int32_t>{9000, 8000, 7000}));
  EXPECT_EQ(FProfile.Profile[0].Song[0].TimesPlayed[1], 3);
}

// After five results the level is full. 4000 is below the fifth place and is dropped, and 5000
// equals the fifth place and is dropped too, yet both still count as plays (5 + 2 = 7). 5001
// displaces the old fifth result, and the new ID shows a new entry took the slot.
TEST_F(ScoresTest, AFullLevelTakesOnlyScoresStrictlyAboveTheFifth) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  for (int32_t score : {5000, 6000, 7000, 8000, 9000})
    Record(0, 0, score);
  Record(0, 0, 4000);
  Record(0, 0, 5000); // equal to the fifth: not taken
  const TProfileSong& song = FProfile.Profile[0].Song[0];
  EXPECT_EQ(ScoresOf(song, 0), (std::vector<int32_t>{9000, 8000, 7000, 6000, 5000}));
  EXPECT_EQ(song.TimesPlayed[0], 7);
  uint64_t fifthID = song.Score[0][4].ID;
  Record(0, 0, 5001);
  EXPECT_EQ(ScoresOf(FProfile.Profile[0].Song[0], 0),
            (std::vector<int32_t>{9000, 8000, 7000, 6000, 5001}));
  EXPECT_NE(FProfile.Profile[0].Song[0].Score[0][4].ID, fifthID);
}

// Of two equal scores, the older one stays in first place, which the unchanged ID shows.
TEST_F(ScoresTest, EqualScoreRanksAfterTheOlderOne) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  Record(0, 2, 8000);
  uint64_t first = FProfile.Profile[0].Song[0].Score[2][0].ID;
  Record(0, 2, 8000);
  EXPECT_EQ(FProfile.Profile[0].Song[0].Score[2][0].ID, first);
}

// Only levels 0 to 4 are accepted, and profile index 3 is refused while only profile 0 exists. No
// song entry is created by any of the refused calls.
TEST_F(ScoresTest, LevelOutsideTheFiveRecordsNothing) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  EXPECT_FALSE(FScores.AddScore(0, "A", "T", "", 5, 100));
  EXPECT_FALSE(FScores.AddScore(0, "A", "T", "", -1, 100));
  EXPECT_FALSE(FScores.AddScore(3, "A", "T", "", 1, 100));
  EXPECT_TRUE(FProfile.Profile[0].Song.empty());
}

// Each result is checked on its own. M2's score was edited after its check value was computed,
// M3's score is not a number and M4's ID is not hex, so those three are dropped. M1 and M5 are
// kept, and the stored play count of 4 is read as it stands.
TEST_F(ScoresTest, EditedOrMalformedScoresAreDroppedAloneWithTheRestKept) {
  std::string text = "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=T\ntimesplayedM=4\n" +
                     ScoreLines("A", "T", "scoreM1", 9000, 1);
  // Edited by hand: 8500 was 8000.
  std::string edited = ScoreLines("A", "T", "scoreM2", 8000, 2);
  edited.replace(edited.find("8000"), 4, "8500");
  text += edited;
  text += "scoreM3=abc\nscoreM3ID=0000000000000003\nscoreM3CS=0000000000000003\n";
  text += "scoreM4=7000\nscoreM4ID=XYZ\nscoreM4CS=0000000000000003\n";
  text += ScoreLines("A", "T", "scoreM5", 6000, 5);
  // Lower-case hex is read too.
  std::string lower = ScoreLines("A", "T", "scoreE1", 100, 0xABCDEFull);
  // The loop also lowers the E, D and C in the key names, giving scoree1, scoree1Id and scoree1cS.
  // The result can reach level 0 only if keys are matched regardless of case.
  for (char& c : lower)
    if (c >= 'A' && c <= 'F')
      c = static_cast<char>(c - 'A' + 'a');
  text += lower;
  WriteProfileFile(FProfiles, "Anna", text);
  Load();
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  const TProfileSong& song = FProfile.Profile[0].Song[0];
  EXPECT_EQ(ScoresOf(song, 1), (std::vector<int32_t>{9000, 6000}));
  EXPECT_EQ(song.TimesPlayed[1], 4);
  EXPECT_EQ(ScoresOf(song, 0), (std::vector<int32_t>{100}));
}

// The song itself still loads, but its Hard level (index 2, letter H) stays empty.
TEST_F(ScoresTest, ScoresOfAnotherSongDoNotPass) {
  // Copied from another song's section, the check value no longer matches.
  WriteProfileFile(FProfiles, "Anna",
                   "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=T\n" +
                       ScoreLines("B", "T", "scoreH1", 9000, 1));
  Load();
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  EXPECT_TRUE(FProfile.Profile[0].Song[0].Score[2].empty());
}

// The fixture is read from the source tree. Saving with nothing changed must leave the bytes
// identical, and a second, independent TProfile/TScores pair must read back the same scores and
// play counts at every level.
TEST_F(ScoresTest, TheFixtureFileLoadsAndSavesUnchanged) {
  fs::path fixture = test::SourceDir() / "tests/game/fixtures/profile.vxp";
  std::string original = ReadFile(fixture);
  ASSERT_FALSE(original.empty());
  WriteProfileFile(FProfiles, "Anna", original);
  Load();
  ASSERT_EQ(FProfile.GetProfilesCount(), 1);
  const TProfileEntry& anna = FProfile.Profile[0];
  ASSERT_EQ(anna.Song.size(), 2u) << "song00004 sits behind a gap and is not read";
  EXPECT_EQ(anna.Song[0].Artist, "Example Artist");
  EXPECT_EQ(anna.Song[0].Creator, "");
  EXPECT_TRUE(anna.Song[1].Imported);
  EXPECT_EQ(ScoresOf(anna.Song[0], 1), (std::vector<int32_t>{9130, 8000}));
  EXPECT_EQ(ScoresOf(anna.Song[1], 4), (std::vector<int32_t>{4000}));

  ASSERT_TRUE(FScores.SaveScoresForProfile(0));
  EXPECT_EQ(ReadFile(FileOf("Anna")), original) << "nothing changed, nothing written";

  TProfile again;
  again.SetFolder(FProfiles.string());
  TScores scores(&again);
  again.LoadProfiles();
  scores.LoadScoresAllProfiles();
  ASSERT_EQ(again.Profile[0].Song.size(), 2u);
  for (size_t s = 0; s < 2; ++s)
    for (int32_t level = 0; level < kScoreLevels; ++level) {
      EXPECT_EQ(ScoresOf(again.Profile[0].Song[s], level), ScoresOf(anna.Song[s], level));
      EXPECT_EQ(again.Profile[0].Song[s].TimesPlayed[level], anna.Song[s].TimesPlayed[level]);
    }
}

// song00002 is missing, so song00003 is not read and only one song loads. The first new song takes
// the free number 2 and the second needs number 3, which "Lost" occupies. After the save, that
// section must sit where the reload finds it as the fourth song, with its score and play count
// intact.
TEST_F(ScoresTest, ASectionBehindAGapIsNeverFilledWithAnotherSongsScores) {
  WriteProfileFile(FProfiles, "Anna",
                   "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=One\n"
                   "[song00003]\nartist=Lost\ntitle=Three\ntimesplayedE=9\n" +
                       ScoreLines("Lost", "Three", "scoreE1", 5000, 3));
  Load();
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  ASSERT_TRUE(FScores.AddScore(0, "B", "Two", "", 0, 100));
  ASSERT_TRUE(FScores.AddScore(0, "C", "New", "", 0, 200));
  ASSERT_TRUE(FScores.SaveScoresForProfile(0));

  FProfile.Profile[0].Song.clear();
  ASSERT_TRUE(FScores.LoadScoresForProfile(0));
  const auto& songs = FProfile.Profile[0].Song;
  ASSERT_EQ(songs.size(), 4u);
  EXPECT_EQ(songs[1].Title, "Two");
  EXPECT_EQ(songs[2].Title, "New");
  EXPECT_EQ(ScoresOf(songs[2], 0), std::vector<int32_t>{200});
  EXPECT_EQ(songs[2].TimesPlayed[0], 1);
  // The song that was in the way kept all of its data.
  EXPECT_EQ(songs[3].Title, "Three");
  EXPECT_EQ(ScoresOf(songs[3], 0), std::vector<int32_t>{5000});
  EXPECT_EQ(songs[3].TimesPlayed[0], 9);
}

// True when the lines of `part` appear in `whole` in the same order.
bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  // Greedy matching: `found` advances only on the next expected line, and any other lines in
  // `whole` are skipped. An empty `part` is always a subsequence.
  size_t found = 0;
  for (const std::string& line : whole)
    if (found < part.size() && line == part[found])
      ++found;
  return found == part.size();
}

// One byte that is not UTF-8 anywhere in the file must not garble the
// names: the scores still match their check values, the song is found
// again and every line the save did not change keeps its bytes.
TEST_F(ScoresTest, AStrayByteChangesNoNameAndNoScore) {
  // These names are given as UTF-8 bytes, so the file is valid UTF-8 apart from the one stray line
  // each case adds.
  const std::string artist = "Sigur R\xC3\xB3s", title = "\xC3\x81g\xC3\xA6tis byrjun",
                    creator = "J\xC3\xB3nsi", name = "Bj\xC3\xB6rk";
  std::vector<std::string> base = {"[profile]",        "name=" + name,   "[song00001]",
                                   "artist=" + artist, "title=" + title, "creator=" + creator,
                                   "timesplayedM=1"};
  std::string scoreLines = ScoreLines(artist, title, "scoreM1", 9000, 77);
  // Drops the final line break so that Split yields no empty last line.
  scoreLines.pop_back();
  for (const std::string& line : Split(scoreLines, '\n'))
    base.push_back(line);

  // In each case the saved file must hold ReadAs in place of Raw. That means a line that is not
  // UTF-8 is read as Windows-1252 and written back as UTF-8, while every other line keeps its
  // bytes.
  const struct {
    const char* Name;
    size_t At;          // index of the stray line in the file
    bool Replaces;      // replaces the line at `At` instead of going before it
    std::string Raw;    // the line with the stray byte
    std::string ReadAs; // that line read as Windows-1252
  } cases[] = {
      {"comment first", 0, false, "; \xE9t\xE9", "; \xC3\xA9t\xC3\xA9"},
      {"unknown key of the profile", 2, false, "colour=gr\xFCn", "colour=gr\xC3\xBCn"},
      {"unknown key of the song", 6, false, "note=\x93x\x94", "note=\xE2\x80\x9Cx\xE2\x80\x9D"},
      {"last line, no line break", base.size(), false, ";\x80", ";\xE2\x82\xAC"},
      {"the artist itself", 3, true, "artist=Sigur R\xF3s", "artist=" + artist},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<std::string> lines = base, expected = base;
    if (c.Replaces) {
      lines[c.At] = c.Raw;
      expected[c.At] = c.ReadAs;
    } else {
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(c.At), c.Raw);
      expected.insert(expected.begin() + static_cast<std::ptrdiff_t>(c.At), c.ReadAs);
    }
    std::string text;
    for (const std::string& line : lines)
      text += line + "\n";
    // The case placed at the end must leave the stray byte on a last line that has no line break.
    if (c.At == base.size())
      text.pop_back();
    // Each case starts from an empty Profiles folder, so no file from an earlier case is read.
    fs::remove_all(FProfiles);
    WriteProfileFile(FProfiles, name, text);

    // Round 1 reads the file and saves one new Hard result. Round 2 rereads it from scratch and
    // must find the original results plus that one, which is why the Hard play count and result
    // count equal round - 1.
    for (int32_t round = 1; round <= 2; ++round) {
      TProfile profiles;
      profiles.SetFolder(FProfiles.string());
      TScores scores(&profiles);
      profiles.LoadProfiles();
      scores.LoadScoresAllProfiles();
      ASSERT_EQ(profiles.GetProfilesCount(), 1);
      const TProfileEntry& entry = profiles.Profile[0];
      EXPECT_EQ(entry.Name, name);
      ASSERT_EQ(entry.Song.size(), 1u) << "round " << round;
      EXPECT_EQ(entry.Song[0].Artist, artist);
      EXPECT_EQ(entry.Song[0].Title, title);
      EXPECT_EQ(entry.Song[0].Creator, creator);
      EXPECT_EQ(entry.Song[0].TimesPlayed[1], 1);
      EXPECT_EQ(ScoresOf(entry.Song[0], 1), std::vector<int32_t>{9000});
      EXPECT_EQ(entry.Song[0].TimesPlayed[2], round - 1);
      EXPECT_EQ(ScoresOf(entry.Song[0], 2), std::vector<int32_t>(round - 1, 9500));
      if (round == 1) {
        // A new result at Hard: the save adds lines and changes none.
        ASSERT_TRUE(scores.AddScore(0, artist, title, creator, 2, 9500));
        ASSERT_TRUE(scores.SaveScoresForProfile(0));
      }
    }
    std::string saved = ReadFile(FProfiles / name / "profile.vxp");
    // Being a subsequence tolerates the lines the save added for the Hard result, but not a
    // changed or reordered original line.
    EXPECT_TRUE(IsSubsequence(expected, Split(saved, '\n'))) << saved;
  }
}

// The far section has the largest int32_t number, so there is no higher number to move "Lost" to.
// The test demands that this section is left byte for byte, that exactly one section keeps Lost's
// data, that number 3 now holds the new song, and that number 4 still holds Next.
TEST_F(ScoresTest, ASectionMovedAsideNeverLandsOnAnotherSong) {
  const std::string far = "[song2147483647]\nartist=Far\ntitle=Away\ntimesplayedH=2\n" +
                          ScoreLines("Far", "Away", "scoreH1", 7000, 5);
  WriteProfileFile(FProfiles, "Anna",
                   "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=One\n" + far +
                       "[song00003]\nartist=Lost\ntitle=Three\ntimesplayedE=9\n" +
                       ScoreLines("Lost", "Three", "scoreE1", 5000, 3) +
                       "[song00004]\nartist=Next\n");
  Load();
  ASSERT_TRUE(FScores.AddScore(0, "B", "Two", "", 0, 100));
  ASSERT_TRUE(FScores.AddScore(0, "C", "New", "", 0, 200));
  ASSERT_TRUE(FScores.SaveScoresForProfile(0));

  std::string text = ReadFile(FileOf("Anna"));
  EXPECT_NE(text.find(far), std::string::npos) << "the highest section is untouched\n" << text;
  std::optional<TIniFile> ini = TIniFile::Load(FileOf("Anna"));
  ASSERT_TRUE(ini);
  std::vector<std::string> lost;
  for (const std::string& section : ini->Sections())
    if (ini->Get(section, "artist") == "Lost")
      lost.push_back(section);
  ASSERT_EQ(lost.size(), 1u) << text;
  EXPECT_EQ(ini->Get(lost[0], "scoreE1"), "5000");
  EXPECT_EQ(ini->Get(lost[0], "timesplayedE"), "9");
  EXPECT_EQ(ini->Get("song00003", "title"), "New");
  EXPECT_EQ(ini->Get("song00004", "artist"), "Next") << "a free number is not one in use";
}

// The profile list is loaded while the file is readable. Only the score load meets a directory in
// place of the file, so that load fails.
TEST_F(ScoresTest, ScoresThatCouldNotBeReadAreNeverSavedOver) {
  std::string text = "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=T\n" +
                     ScoreLines("A", "T", "scoreM1", 9000, 1);
  WriteProfileFile(FProfiles, "Anna", text);
  FProfile.LoadProfiles();
  // The file is unreadable while the scores load...
  fs::rename(FileOf("Anna"), FProfiles / "aside");
  fs::create_directories(FileOf("Anna"));
  EXPECT_FALSE(FScores.LoadScoresForProfile(0));
  fs::remove(FileOf("Anna"));
  // The file is back before the save, so the save can fail only because the failed load is
  // remembered.
  fs::rename(FProfiles / "aside", FileOf("Anna"));
  // ...so a new result must not replace the song it never saw.
  ASSERT_TRUE(FScores.AddScore(0, "Other", "Song", "", 1, 100));
  EXPECT_FALSE(FScores.SaveScoresForProfile(0));
  EXPECT_EQ(ReadFile(FileOf("Anna")), text);
}

// The size limit equals the current file, and adding 9500 makes the new content larger, so writing
// it fails.
TEST_F(ScoresTest, AFailingWriteLeavesTheOldFileIntact) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  Record(0, 1, 9000);
  std::string before = ReadFile(FileOf("Anna"));
  ASSERT_TRUE(FScores.AddScore(0, "Artist", "Title", "Me", 1, 9500));
  bool done;
  {
    // Nothing is reported inside: the test output may be a file too.
    test::ScopedFileSizeLimit full(before.size());
    // The limit is lifted at the closing brace, before any expectation runs.
    done = FScores.SaveScoresForProfile(0);
  }
  EXPECT_FALSE(done);
  EXPECT_EQ(ReadFile(FileOf("Anna")), before);
  // Only profile.vxp may remain in the folder, so anything written on the way must be gone after
  // the failure.
  for (const auto& entry : fs::directory_iterator(FProfiles / "Anna"))
    EXPECT_EQ(entry.path().filename(), "profile.vxp") << "no temporary file left behind";
}

// A leading comment, unknown keys in the profile and song sections and a wholly unknown section
// must all survive a save. Level 3 is written with the letter D.
TEST_F(ScoresTest, UnknownKeysAndSectionsSurviveSaves) {
  WriteProfileFile(FProfiles, "Anna",
                   "; mine\n[profile]\nname=Anna\ncolour=blue\n[song00001]\nartist=Artist\n"
                   "title=Title\ncreator=Me\nnote=keep\n[extra]\na=b\n");
  Load();
  Record(0, 3, 1234567);
  std::string text = ReadFile(FileOf("Anna"));
  for (const char* kept : {"; mine\n", "colour=blue\n", "note=keep\n", "[extra]\na=b\n"})
    EXPECT_NE(text.find(kept), std::string::npos) << kept;
  EXPECT_NE(text.find("scoreD1=1234567\n"), std::string::npos);
}

// Ties keep profile order (profile 0 before 1). The 9999 at level 0 does not count toward level 1.
// The creator is part of the match, so "Other" finds nothing. The return value is the number of
// filled slots, and the fifth slot here holds 0.
TEST_F(ScoresTest, TopFiveAcrossProfilesKeepsProfileOrderForTies) {
  ASSERT_TRUE(FProfile.CreateProfile("A"));
  ASSERT_TRUE(FProfile.CreateProfile("B"));
  ASSERT_TRUE(FProfile.CreateProfile("C"));
  Record(0, 1, 9000);
  Record(1, 1, 9000);
  Record(2, 1, 8500);
  Record(2, 1, 100);
  Record(2, 0, 9999);
  std::array<int32_t, 5> players{}, scores{};
  ASSERT_EQ(FScores.GetTop5("Artist", "Title", "Me", 1, players, scores), 4);
  EXPECT_EQ(scores, (std::array<int32_t, 5>{9000, 9000, 8500, 100, 0}));
  EXPECT_EQ((std::vector<int32_t>(players.begin(), players.begin() + 4)),
            (std::vector<int32_t>{0, 1, 2, 2}));
  EXPECT_EQ(FScores.GetTop5("Artist", "Title", "Other", 1, players, scores), 0);
}

// Seven results across three profiles are cut to the best five. The tied 700s come in profile
// order: 0, then 1.
TEST_F(ScoresTest, TopFiveKeepsOnlyTheBestFive) {
  for (const char* name : {"A", "B", "C"})
    ASSERT_TRUE(FProfile.CreateProfile(name));
  for (int32_t score : {100, 700, 300})
    Record(0, 1, score);
  for (int32_t score : {500, 700})
    Record(1, 1, score);
  for (int32_t score : {200, 600})
    Record(2, 1, score);
  std::array<int32_t, 5> players{}, scores{};
  ASSERT_EQ(FScores.GetTop5("Artist", "Title", "Me", 1, players, scores), 5);
  EXPECT_EQ(scores, (std::array<int32_t, 5>{700, 700, 600, 500, 300}));
  EXPECT_EQ(players, (std::array<int32_t, 5>{0, 1, 2, 1, 0}));
}

// A duet's results are the song's results; each keeps the part it was sung
// in through the file, and the part follows its score when a better result
// pushes it down a place.
TEST_F(ScoresTest, TheDuetPartOfEachResultIsStoredAndFollowsItsScore) {
  // A Part key is written only for parts other than 0. M1 held the part-2 result of 500 before 900
  // took first place, so its Part key must be removed when the 900 result moves in. Parts 1 and 2
  // move down with their scores, and part 7 is stored as 0.
  ASSERT_TRUE(FProfile.CreateProfile("A"));
  ASSERT_TRUE(FProfile.CreateProfile("B"));
  Record(0, 1, 500, 2);
  Record(0, 1, 900, 0); // first place now: the slot's part key must go
  Record(0, 1, 700, 1);
  Record(1, 1, 800, 2);
  Record(1, 1, 100, 7); // no such part: kept as a song of one part

  const std::string text = ReadFile(FileOf("A"));
  EXPECT_EQ(text.find("scoreM1Part"), std::string::npos) << text;
  EXPECT_NE(text.find("scoreM2Part=1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("scoreM3Part=2\n"), std::string::npos) << text;

  TProfile again;
  again.SetFolder(FProfiles.string());
  TScores scores(&again);
  again.LoadProfiles();
  scores.LoadScoresAllProfiles();
  ASSERT_EQ(again.Profile[0].Song.size(), 1u);
  EXPECT_EQ(ScoresOf(again.Profile[0].Song[0], 1), (std::vector<int32_t>{900, 700, 500}));
  EXPECT_EQ(PartsOf(again.Profile[0].Song[0], 1), (std::vector<int32_t>{0, 1, 2}));
  EXPECT_EQ(PartsOf(again.Profile[1].Song[0], 1), (std::vector<int32_t>{2, 0}));

  std::array<int32_t, 5> players{}, best{}, parts{};
  // Passing the parts array makes GetTop5 report each entry's part alongside its player and score.
  ASSERT_EQ(scores.GetTop5("Artist", "Title", "Me", 1, players, best, &parts), 5);
  EXPECT_EQ(best, (std::array<int32_t, 5>{900, 800, 700, 500, 100}));
  EXPECT_EQ(players, (std::array<int32_t, 5>{0, 1, 0, 0, 1}));
  EXPECT_EQ(parts, (std::array<int32_t, 5>{0, 2, 1, 2, 0}));
}

// A file written before duets has no part keys: its results read as results
// of a song of one part, and adding a duet's result leaves them as they were.
TEST_F(ScoresTest, AFileFromBeforeDuetsReadsAsBeforeAndTakesADuetsResult) {
  // The file has no Part keys, so every result reads as part 0, and a save with no change leaves
  // the file byte-identical.
  const std::string old = "[profile]\nname=Anna\n[song00001]\nartist=Artist\ntitle=Title\n"
                          "creator=Me\ntimesplayedM=2\n" +
                          ScoreLines("Artist", "Title", "scoreM1", 9000, 1) +
                          ScoreLines("Artist", "Title", "scoreM2", 4000, 2);
  WriteProfileFile(FProfiles, "Anna", old);
  Load();
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  EXPECT_EQ(ScoresOf(FProfile.Profile[0].Song[0], 1), (std::vector<int32_t>{9000, 4000}));
  EXPECT_EQ(PartsOf(FProfile.Profile[0].Song[0], 1), (std::vector<int32_t>{0, 0}));
  ASSERT_TRUE(FScores.SaveScoresForProfile(0));
  EXPECT_EQ(ReadFile(FileOf("Anna")), old) << "nothing changed, nothing written";

  // 6000 takes second place, and the old 4000 moves to M3 with its original ID and check value.
  // Only the new part-2 result gets a Part key.
  Record(0, 1, 6000, 2);
  const std::string text = ReadFile(FileOf("Anna"));
  EXPECT_NE(text.find(ScoreLines("Artist", "Title", "scoreM1", 9000, 1)), std::string::npos);
  EXPECT_NE(text.find(ScoreLines("Artist", "Title", "scoreM3", 4000, 2)), std::string::npos);
  EXPECT_NE(text.find("scoreM2=6000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("scoreM2Part=2\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("scoreM1Part"), std::string::npos) << text;
  EXPECT_EQ(text.find("scoreM3Part"), std::string::npos) << text;
}

TEST_F(ScoresTest, APartKeyThatNamesNoPartReadsAsASongOfOnePart) {
  // "3" and "two" both read as part 0, while " 2 " reads as 2, so spaces around the number are
  // accepted.
  std::string text = "[profile]\nname=Anna\n[song00001]\nartist=A\ntitle=T\n" +
                     ScoreLines("A", "T", "scoreE1", 300, 1) + "scoreE1Part=3\n" +
                     ScoreLines("A", "T", "scoreE2", 200, 2) + "scoreE2Part=two\n" +
                     ScoreLines("A", "T", "scoreE3", 100, 3) + "scoreE3Part= 2 \n";
  WriteProfileFile(FProfiles, "Anna", text);
  Load();
  ASSERT_EQ(FProfile.Profile[0].Song.size(), 1u);
  EXPECT_EQ(ScoresOf(FProfile.Profile[0].Song[0], 0), (std::vector<int32_t>{300, 200, 100}));
  EXPECT_EQ(PartsOf(FProfile.Profile[0].Song[0], 0), (std::vector<int32_t>{0, 0, 2}));
}

} // namespace
} // namespace vx
