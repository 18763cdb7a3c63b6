/*
 * Tests for the reader and loader of the song text format. TSimFile::ParseParts turns note lines
 * into sentences and notes, which the tests compare through a flattened summary.
 * TSimFile::ParseHeader reads the #KEY:value lines and reports a missing artist or title through
 * its error flag. The text encoding is decided from the whole file, and that decision holds for
 * both passes. TSong::LoadFromFile and LoadFromFileHeaderOnly are then run on real files in a
 * temporary folder to check tempo and timing, the folder fields, and how cover names are matched
 * to files.
 */
#include "core/text.h"
#include "songs/simfile.h"
#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

const std::string kHead = "#TITLE:T\n#ARTIST:A\n#BPM:300\n#GAP:1000\n";

// A note reduced to plain fields, so whole parts compare with the defaulted == and print on a
// mismatch.
struct TNoteSummary {
  std::string Type;
  int32_t Start, Length;
  float Tone;
  std::string Text;
  bool operator==(const TNoteSummary&) const = default;
};

// Sentences as (start, notes).
using TPartSummary = std::vector<std::pair<int32_t, std::vector<TNoteSummary>>>;

// Keeps the parsed order of sentences and notes; a sentence with no notes still gives an entry
// with an empty list.
TPartSummary Summarise(const TSongPart& part) {
  TPartSummary out;
  for (const TSentence& s : part.Sentences) {
    std::vector<TNoteSummary> notes;
    for (const TNote& n : s.Notes)
      notes.push_back({n.TypeChar, n.BeatStart, n.BeatLength, n.Tone, n.Text});
    out.emplace_back(s.Start, notes);
  }
  return out;
}

std::ostream& operator<<(std::ostream& os, const TNoteSummary& n) {
  return os << "{" << n.Type << " " << n.Start << " " << n.Length << " " << n.Tone << " '" << n.Text
            << "'}";
}

struct TPartCase {
  const char* Name;
  std::string Body;
  TPartSummary Expected;
};

TEST(SimFileParts, ByteFixtures) {
  // Each body is parsed without relative mode. LF, CRLF and CR-only line ends give the same parts,
  // a missing final line break still keeps the last note, and E does not end the parse. A note
  // line is split on single spaces into type, start, length, pitch and text. An extra space before
  // the start therefore leaves an empty field and the line is dropped, while the text keeps its
  // own spaces.
  const std::vector<TPartCase> cases = {
      {"lf",
       ": 0 2 5 Hel\n: 2 2 7 lo\n- 6\n* 8 4 9 world\nE\n",
       {{0, {{":", 0, 2, 5, "Hel"}, {":", 2, 2, 7, "lo"}}}, {6, {{"*", 8, 4, 9, "world"}}}}},
      {"crlf",
       ": 0 2 5 Hel\r\n: 2 2 7 lo\r\n- 6\r\n* 8 4 9 world\r\nE\r\n",
       {{0, {{":", 0, 2, 5, "Hel"}, {":", 2, 2, 7, "lo"}}}, {6, {{"*", 8, 4, 9, "world"}}}}},
      {"cr only",
       ": 0 2 5 Hel\r: 2 2 7 lo\r- 6\r* 8 4 9 world\rE\r",
       {{0, {{":", 0, 2, 5, "Hel"}, {":", 2, 2, 7, "lo"}}}, {6, {{"*", 8, 4, 9, "world"}}}}},
      {"no final line break",
       ": 0 2 5 a\n- 4\nF 5 1 -3 tail",
       {{0, {{":", 0, 2, 5, "a"}}}, {4, {{"F", 5, 1, -3, "tail"}}}}},
      {"sentence without space",
       ": 0 1 0 a\n-120\n: 121 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}}}, {120, {{":", 121, 1, 0, "b"}}}}},
      {"sentence with space",
       ": 0 1 0 a\n- 120\n: 121 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}}}, {120, {{":", 121, 1, 0, "b"}}}}},
      {"end marker does not stop",
       ": 0 1 0 a\nE\n: 2 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}, {":", 2, 1, 0, "b"}}}}},
      {"missing pitch skipped", ": 0 1\n: 2 1 3 ok\n", {{0, {{":", 2, 1, 3, "ok"}}}}},
      {"four fields give empty text", ": 0 1 3\n", {{0, {{":", 0, 1, 3, ""}}}}},
      {"text keeps its spaces", ": 0 1 3  two words \n", {{0, {{":", 0, 1, 3, " two words "}}}}},
      {"double space makes empty start", ":  0 1 3 x\n", {}},
      {"unreadable numbers skipped", ": a 1 3 x\n: 1 b 3 x\n: 1 1 c x\n: 1 1 1.5 x\n", {}},
      {"two sentence lines in a row",
       ": 0 1 0 a\n- 4\n- 8\n: 9 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}}}, {4, {}}, {8, {{":", 9, 1, 0, "b"}}}}},
      {"unreadable sentence start",
       ": 0 1 0 a\n- x\n: 9 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}}}, {0, {{":", 9, 1, 0, "b"}}}}},
      {"offset ignored without relative mode",
       ": 0 1 0 a\n- 4 10\n: 2 1 0 b\n",
       {{0, {{":", 0, 1, 0, "a"}}}, {4, {{":", 2, 1, 0, "b"}}}}},
      {"header lines ignored", "#TITLE:x\n: 0 1 0 a\n", {{0, {{":", 0, 1, 0, "a"}}}}},
      {"empty file", "", {}},
      {"blank lines only", "\n\r\n\r\r", {}},
      {"huge beat numbers saturate",
       ": 2147483647 2147483647 0 a\n",
       {{0, {{":", 2147483647, 2147483647, 0, "a"}}}}},
      {"number out of range skipped", ": 99999999999 1 0 a\n", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // A line with a missing or unreadable number, a fractional pitch, or a value beyond the 32-bit
    // range is dropped whole, while INT32_MAX itself is kept. An unreadable sentence start gives
    // 0, and a second number on a sentence line is ignored outside relative mode.
    EXPECT_EQ(Summarise(TSimFile::ParseParts(c.Body, false)), c.Expected);
  }
}

TEST(SimFileParts, RelativeModeMovesLaterBeats) {
  std::string body = ": 0 2 0 a\n- 4 10\n: 2 1 0 b\n- 3 5\n: 1 1 0 c\n";
  // In relative mode a sentence start is its number plus the offset so far, and its second number
  // then raises the offset. "- 4 10" gives start 0+4 = 4 and offset 10, so b at 2 lands on 12. "-
  // 3 5" gives 3+10 = 13 and offset 15, so c at 1 lands on 16.
  TPartSummary expected = {
      {0, {{":", 0, 2, 0, "a"}}}, {4, {{":", 12, 1, 0, "b"}}}, {13, {{":", 16, 1, 0, "c"}}}};
  EXPECT_EQ(Summarise(TSimFile::ParseParts(body, true)), expected);
}

struct THeaderCase {
  const char* Name;
  std::string Lines;
  std::function<void(const TSongHeader&)> Check;
};

TEST(SimFileHeader, Tags) {
  const std::vector<THeaderCase> cases = {
      {"decimal comma bpm", "#BPM:300,5\n",
       [](const TSongHeader& h) {
         ASSERT_EQ(h.BPM.size(), 1u);
         // The stored tempo is four times the file's value, and a comma serves as the decimal
         // mark: 300,5 gives 300.5 × 4 = 1202.
         EXPECT_DOUBLE_EQ(h.BPM[0].BPM, 1202);
         EXPECT_EQ(h.BPM[0].StartBeat, 0);
       }},
      {"unreadable bpm gives one zero entry", "#BPM:fast\n",
       [](const TSongHeader& h) {
         ASSERT_EQ(h.BPM.size(), 1u);
         // An unreadable tempo still adds one entry, with tempo 0.
         EXPECT_EQ(h.BPM[0].BPM, 0);
       }},
      {"decimal out of range keeps the earlier value",
       "#PREVIEWSTART:12,5\n#PREVIEWSTART:1e400\n#GAP:250\n#GAP:-1e400\n"
       "#VIDEOGAP:2\n#VIDEOGAP:1,5e999\n#END:5000\n#END:1e400\n",
       [](const TSongHeader& h) {
         // Each key's later value overflows the double range and is ignored, so the first value
         // stays.
         EXPECT_EQ(h.PreviewStart, 12.5);
         EXPECT_EQ(h.GAP, 250);
         EXPECT_EQ(h.VideoGAP, 2);
         EXPECT_EQ(h.Finish, 5000);
       }},
      {"decimal out of range alone keeps the default", "#PREVIEWSTART:+1e400\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.PreviewStart, -1); }},
      {"bpm out of range is an unreadable bpm", "#BPM:100\n#BPM:1e400\n",
       [](const TSongHeader& h) {
         ASSERT_EQ(h.BPM.size(), 1u);
         // The overflowing tempo does replace the earlier 100, but as 0, the same as an unreadable
         // tempo.
         EXPECT_EQ(h.BPM[0].BPM, 0);
       }},
      {"later tag wins", "#BPM:100\n#BPM:200\n",
       [](const TSongHeader& h) { EXPECT_DOUBLE_EQ(h.BPM.at(0).BPM, 800); }},
      {"defaults", "",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.Genre, "Unknown");
         EXPECT_EQ(h.Language, "Unknown");
         EXPECT_EQ(h.Edition, "Unknown");
         EXPECT_EQ(h.PreviewStart, -1);
         EXPECT_EQ(h.Resolution, 4);
         EXPECT_TRUE(h.Lyrics);
         EXPECT_TRUE(h.Notes);
         EXPECT_FALSE(h.Relative);
         EXPECT_TRUE(h.BPM.empty());
         EXPECT_EQ(h.GAP, 0);
       }},
      {"texts taken only when not empty", "#GENRE:\n#EDITION:  \n#LANGUAGE:\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.Genre, "Unknown");
         EXPECT_EQ(h.Edition, "Unknown");
         EXPECT_EQ(h.Language, "Unknown");
       }},
      {"language spelling", "#LANGUAJE:Englisch\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Language, "English"); }},
      {"ids below one are zero", "#ID:-5\n#SONGID:7\n",
       [](const TSongHeader& h) {
         // A negative ID reads as 0, while a positive SONGID is kept.
         EXPECT_EQ(h.ID, 0);
         EXPECT_EQ(h.SongID, 7);
       }},
      {"unreadable number keeps earlier value", "#YEAR:1999\n#YEAR:soon\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Year, 1999); }},
      {"flags", "#LYRICS:No\n#NOTES:maybe\n#RELATIVE:YES\n",
       [](const TSongHeader& h) {
         EXPECT_FALSE(h.Lyrics);
         // YES is taken without regard to case, No clears the flag, and a value that is neither
         // leaves the flag at its default.
         EXPECT_TRUE(h.Notes);
         EXPECT_TRUE(h.Relative);
       }},
      {"end rounds half to even", "#END:2500,5\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Finish, 2500); }},
      {"decimals", "#START:1,5\n#VIDEOGAP:-0.25\n#PREVIEWSTART:42.5\n#GAP:1234,5\n",
       [](const TSongHeader& h) {
         // Both comma and point work as the decimal mark. END rounds half to even, so 2500,5 gives
         // a Finish of 2500.
         EXPECT_FLOAT_EQ(h.Start, 1.5f);
         EXPECT_FLOAT_EQ(h.VideoGAP, -0.25f);
         EXPECT_DOUBLE_EQ(h.PreviewStart, 42.5);
         EXPECT_DOUBLE_EQ(h.GAP, 1234.5);
       }},
      {"value is trimmed, key is not", "#MP3:  song.mp3 \t\n# COVER:c.jpg\n",
       [](const TSongHeader& h) {
         // Spaces and tabs around a value are trimmed, but a space after # makes the key unknown,
         // so Cover stays empty.
         EXPECT_EQ(h.MP3, "song.mp3");
         EXPECT_EQ(h.Cover, "");
       }},
      {"value keeps later colons", "#ALBUM:a:b\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Album, "a:b"); }},
      {"line without colon skipped", "#CREATOR\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Creator, ""); }},
      {"zero resolution is not taken", "#RESOLUTION:0\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Resolution, 4); }},
      {"infinite numbers are not taken", "#GAP:inf\n#BPM:nan\n#START:1e999\n",
       [](const TSongHeader& h) {
         // inf and the 1e999 overflow are refused for GAP and START, and nan for BPM gives the
         // tempo-0 entry.
         EXPECT_EQ(h.GAP, 0);
         EXPECT_EQ(h.BPM.at(0).BPM, 0);
         EXPECT_EQ(h.Start, 0);
       }},
      {"value cut at 1000 characters", "#ALBUM:" + std::string(1200, 'x') + "\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.Album.size(), 1000u); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts true, so the check proves that ParseHeader clears it when both artist and title are
    // present.
    bool error = true;
    TSongHeader h = TSimFile::ParseHeader("#TITLE:T\n#ARTIST:A\n" + c.Lines, error);
    EXPECT_FALSE(error);
    c.Check(h);
  }
}

TEST(SimFileHeader, MissingArtistOrTitleIsAnError) {
  for (std::string body :
       {"#TITLE:T\n", "#ARTIST:A\n", "#artist:A\n#TITLE:T\n", "#ARTIST:  \n#TITLE:T\n"}) {
    // Keys match with case, so a lower-case #artist counts as missing. An artist made only of
    // spaces is empty after trimming.
    SCOPED_TRACE(body);
    bool error = false;
    TSimFile::ParseHeader(body, error);
    EXPECT_TRUE(error);
  }
}

TEST(SimFileText, EncodingByContent) {
  bool error;
  // Windows-1252: 0xE9 is e acute, 0x80 the euro sign.
  auto cp = TSimFile::ParseHeader("#TITLE:Caf\xE9 \x80\n#ARTIST:A\n", error);
  // Bytes that do not form valid UTF-8 are read as Windows-1252 and converted, and a leading byte
  // order mark is dropped by the header pass and the notes pass alike.
  EXPECT_EQ(cp.Title, "Caf\xC3\xA9 \xE2\x82\xAC");
  auto utf8 = TSimFile::ParseHeader("#TITLE:Caf\xC3\xA9\n#ARTIST:A\n: 0 1 0 \xC3\xBC\n", error);
  EXPECT_EQ(utf8.Title, "Caf\xC3\xA9");
  auto bom = TSimFile::ParseHeader("\xEF\xBB\xBF#TITLE:T\n#ARTIST:A\n", error);
  EXPECT_EQ(bom.Title, "T");
  EXPECT_FALSE(error);
  auto part = TSimFile::ParseParts("\xEF\xBB\xBF: 0 1 0 \xC3\xBC\n", false);
  EXPECT_EQ(part.Sentences.at(0).Notes.at(0).Text, "\xC3\xBC");

  // The whole file decides: a valid UTF-8 title in a file with a stray
  // Windows-1252 byte further down is read as Windows-1252 too.
  auto mixed = TSimFile::ParseHeader("#TITLE:\xC3\xA9\n#ARTIST:A\n: 0 1 0 \xE9\n", error);
  EXPECT_EQ(mixed.Title, "\xC3\x83\xC2\xA9");
  auto ascii = TSimFile::ParseParts("#TITLE:T\n: 0 1 0 caf\xE9\n", false);
  // A file that is plain ASCII apart from one such byte is converted too, in the notes pass as
  // well.
  EXPECT_EQ(ascii.Sentences.at(0).Notes.at(0).Text, "caf\xC3\xA9");
  // A byte order mark with broken bytes after it: UTF-8, broken bytes replaced.
  auto repaired = TSimFile::ParseHeader("\xEF\xBB\xBF#TITLE:a\xFF"
                                        "b\n#ARTIST:A\n",
                                        error);
  EXPECT_EQ(repaired.Title, "a\xEF\xBF\xBD"
                            "b");
  // With a byte order mark the file is kept as UTF-8, and the broken byte is replaced so the title
  // still validates.
  EXPECT_TRUE(IsValidUtf8(repaired.Title));
}

TEST(SimFileHeader, OnlyLinesThatStartWithHashAreHeaderLines) {
  bool error;
  auto h = TSimFile::ParseHeader(
      ": 0 1 0 #TITLE:no\r#TITLE:cr\r\n#ARTIST:x # y\n  #GENRE:indented\n#", error);
  // A header line needs # at the very start of the line, so the # inside the note line and the
  // indented #GENRE are ignored. A lone CR ends a line, a # later in a value is kept, and a bare #
  // with no colon is skipped.
  EXPECT_EQ(h.Title, "cr");
  EXPECT_EQ(h.Artist, "x # y");
  EXPECT_EQ(h.Genre, "Unknown");
  EXPECT_FALSE(error);
}

TEST(SongLoad, ExampleFileGolden) {
  test::TempDir dir;
  auto songDir = dir / "Rock" / "Band - Song";
  std::filesystem::create_directories(songDir);
  test::WriteFile(songDir / "song.txt",
                  "#TITLE:Song\r\n#ARTIST:Band\r\n#BPM:300\r\n#GAP:1000\r\n: 0 2 5 Hel\r\n"
                  ": 2 2 7 lo\r\n- 6\r\n* 8 4 9 world\r\nE\r\n");
  TSong song;
  ASSERT_TRUE(song.LoadFromFile((songDir / "song.txt").string()));
  song.RefreshExtData();
  // 300 in the file is stored as 1200 per minute, which is 20 beats per second.
  EXPECT_DOUBLE_EQ(song.Header.BPM.at(0).BPM, 1200);
  EXPECT_DOUBLE_EQ(song.Header.GAP, 1000);
  ASSERT_EQ(song.Parts[0].GetSentencesCount(), 2);
  EXPECT_EQ(song.Parts[0].Sentences[0].Start, 0);
  EXPECT_EQ(song.Parts[0].Sentences[0].GetNotesCount(), 2);
  EXPECT_EQ(song.Parts[0].Sentences[1].Start, 6);
  ASSERT_EQ(song.Parts[0].Sentences[1].GetNotesCount(), 1);
  EXPECT_TRUE(song.Parts[0].Sentences[1].Notes[0].Golden());
  EXPECT_EQ(song.Header2.Dir, songDir.string());
  EXPECT_EQ(song.Header2.FileName, "song.txt");
  // Beat 20 is one second at 20 beats per second, plus the 1000 ms GAP: 2.0 s.
  EXPECT_FLOAT_EQ(GetTimeFromBeat(song, 20), 2.0f);
  // GetMidBeat applies no gap: 3.0 s × 20 = 60, and taking the 1 s GAP off first gives 2.0 × 20 =
  // 40.
  EXPECT_DOUBLE_EQ(GetMidBeat(song, 3.0), 60.0);
  EXPECT_DOUBLE_EQ(GetMidBeat(song, 3.0 - song.Header.GAP / 1000), 40.0);
}

TEST(SongLoad, HeaderOnlyFolderAndCover) {
  test::TempDir dir;
  auto songDir = dir / "Rock" / "Band - Song";
  std::filesystem::create_directories(songDir / "art");
  test::WriteFile(songDir / "art" / "Front.JPG", "x");
  std::filesystem::create_directories(songDir / "folder.jpg");
  test::WriteFile(dir / "outside.jpg", "x");
  std::filesystem::create_symlink(dir / "outside.jpg", songDir / "escape.jpg");
  std::filesystem::create_symlink(songDir / "art" / "Front.JPG", songDir / "inside.jpg");
  // Covers are found only inside the song folder. Backslashes work as separators and case is
  // ignored. A path climbing out, an absolute path, a folder named like an image, an empty or
  // missing name, and a link leading outside all give no cover, while a link that stays inside
  // counts.
  struct TCase {
    std::string Cover;
    bool Exists;
  } cases[] = {{"art\\front.jpg", true},     {"art/Front.JPG", true},
               {"../../outside.jpg", false}, {(dir / "outside.jpg").string(), false},
               {"folder.jpg", false},        {"", false},
               {"missing.jpg", false},       {"escape.jpg", false},
               {"inside.jpg", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cover);
    test::WriteFile(songDir / "song.TXT", "#TITLE:S\n#ARTIST:B\n#COVER:" + c.Cover + "\n");
    TSong song;
    ASSERT_TRUE(song.LoadFromFileHeaderOnly((songDir / "song.TXT").string()));
    // Folder names the folder above the song's own folder.
    EXPECT_EQ(song.Header2.Folder, "Rock");
    EXPECT_EQ(song.Header2.CoverExists, c.Exists);
    // A header-only load still gives a first part, but with no sentences.
    EXPECT_TRUE(song.Parts[0].Sentences.empty());
  }
}

// Names in a song file match the folder's files without regard to case in
// every alphabet, not only A to Z; accents still count.
TEST(SongLoad, NamesMatchWithoutCaseInEveryAlphabet) {
  test::TempDir dir;
  auto songDir = dir / "Folk" / "Choir - Seasons";
  std::filesystem::create_directories(songDir / "Bilder");
  const std::string ete = "\xC3\xA9t\xC3\xA9.png";                 // lower-case e acute
  const std::string arger = "Bilder/\xC3\xA4rger.jpg";             // lower-case a umlaut
  const std::string leto = "\xD0\x9B\xD0\x95\xD0\xA2\xD0\x9E.jpg"; // Cyrillic capitals
  for (const std::string& name : {ete, arger, leto})
    test::WriteFile(songDir / name, "x");
  struct TCase {
    std::string Cover;    // as the song file writes it
    std::string Expected; // the file found, relative to the song folder; empty for none
  } cases[] = {
      {"\xC3\x89T\xC3\x89.PNG", ete},
      {"\xC3\x89t\xC3\xA9.png", ete},
      {"BILDER\\\xC3\x84RGER.JPG", arger},
      {"\xD0\xBB\xD0\xB5\xD1\x82\xD0\xBE.JPG", leto},
      {"ETE.PNG", ""}, // an accent is not a case
      {"\xC3\xA8t\xC3\xA8.png", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Cover);
    test::WriteFile(songDir / "seasons.txt", "#TITLE:Seasons\n#ARTIST:Choir\n#COVER:" + c.Cover +
                                                 "\n#BPM:200\n: 0 2 4 sum\n: 2 2 6 mer\n");
    TSong song;
    ASSERT_TRUE(song.LoadFromFileHeaderOnly((songDir / "seasons.txt").string()));
    EXPECT_EQ(song.Header2.CoverExists, !c.Expected.empty());
    // ResolveFile gives the full path of the matching file with its spelling on disk, or an empty
    // string when nothing matches.
    EXPECT_EQ(song.ResolveFile(song.Header.Cover),
              c.Expected.empty() ? "" : (songDir / c.Expected).string());
  }
}

TEST(SongLoad, UnreadableFileFails) {
  test::TempDir dir;
  TSong song;
  EXPECT_FALSE(song.LoadFromFileHeaderOnly((dir / "none.txt").string()));
  EXPECT_FALSE(song.LoadFromFile((dir / "none.txt").string()));
  EXPECT_FALSE(song.LoadFromFile(dir.path().string())); // a folder
}

} // namespace
} // namespace vx
