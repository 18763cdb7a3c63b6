// The song-file conventions collections use beyond the basic format: duets,
// relative beats, the newer header keys and rap notes.

#include "songs/simfile.h"
#include "songs/song.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Every body is appended to this header so that it parses as a song file; the expected strings
// hold only beats, lengths and pitches.
const std::string kHead = "#TITLE:T\n#ARTIST:A\n#BPM:300\n#GAP:1000\n";

// A part as "start:type beat length pitch text|..." per line, lines joined by " / ".
std::string Describe(const TSongPart& part) {
  // A line that starts at beat 2 and holds one ':' note at beat 3, length 1, pitch 0, text "b"
  // becomes "2::3,1,0b". The first colon follows the line start and the second is the note's type.
  // The pitch is cast to int so that it prints as a number.
  std::string out;
  for (const TSentence& line : part.Sentences) {
    if (!out.empty())
      out += " / ";
    out += std::to_string(line.Start) + ":";
    for (size_t i = 0; i < line.Notes.size(); ++i) {
      const TNote& n = line.Notes[i];
      out += (i ? "|" : "") + n.TypeChar.str() + std::to_string(n.BeatStart) + "," +
             std::to_string(n.BeatLength) + "," + std::to_string(int(n.Tone)) + n.Text.str();
    }
  }
  return out;
}

// Gives one string per part, in the order the reader returned them, so a whole duet can be
// compared with a single vector.
std::vector<std::string> DescribeAll(const std::vector<TSongPart>& parts) {
  std::vector<std::string> out;
  for (const TSongPart& part : parts)
    out.push_back(Describe(part));
  return out;
}

struct TDuetCase {
  const char* Name;
  std::string Body;
  // The size of this vector also gives the expected Duet flag: two entries mean a duet.
  std::vector<std::string> Parts; // one entry per part read
};

// The cases cover the part-switch lines. Only exact "P1" or "P2" lines, with optional spaces
// before the digit and trailing spaces, tabs or CR, switch parts. A later switch back to a part
// appends to that part's current line, not to a new one.
TEST(DuetReader, SwitchLinesSplitTheNotesIntoParts) {
  const std::vector<TDuetCase> cases = {
      {"P1 and P2",
       "P1\n: 0 1 0 a\n- 2\n: 3 1 0 b\nP2\n: 0 1 5 c\n- 2\n: 3 1 5 d\n",
       {"0::0,1,0a / 2::3,1,0b", "0::0,1,5c / 2::3,1,5d"}},
      {"P 1 and P 2 with trailing spaces and a tab",
       "P 1  \n: 0 1 0 a\nP 2 \t\n: 0 1 5 c\n",
       {"0::0,1,0a", "0::0,1,5c"}},
      {"switches closed by CR LF",
       "P1\r\n: 0 1 0 a\r\nP2\r\n: 0 1 5 c\r\n",
       {"0::0,1,0a", "0::0,1,5c"}},
      {"lines before any switch belong to part 1",
       ": 0 1 0 a\nP2\n: 4 1 5 c\nP1\n: 8 1 0 b\n",
       {"0::0,1,0a|:8,1,0b", "0::4,1,5c"}},
      {"parts that overlap in time stay apart",
       "P1\n: 0 8 0 long\nP2\n: 4 8 7 over\n",
       {"0::0,8,0long", "0::4,8,7over"}},
      {"a switch inside a line of notes",
       ": 0 1 0 a\n: 2 1 0 b\nP2\n: 1 1 5 c\n- 4\n: 5 1 5 d\nP1\n: 4 1 0 e\n",
       {"0::0,1,0a|:2,1,0b|:4,1,0e", "0::1,1,5c / 4::5,1,5d"}},
      {"only part 2 is a song of one part",
       "P2\n: 0 1 5 c\n- 2\n: 3 1 5 d\n",
       {"0::0,1,5c / 2::3,1,5d"}},
      {"a part 2 without notes is no part", "P1\n: 0 1 0 a\nP2\n- 4\n", {"0::0,1,0a"}},
      {"other P lines are unknown lines",
       "P3\n: 0 1 0 a\nP12\nPx\nP1 x\n P2\np2\nP\n: 2 1 0 b\n",
       {"0::0,1,0a|:2,1,0b"}},
      {"no switch at all", ": 0 1 0 a\n- 2\n: 3 1 0 b\n", {"0::0,1,0a / 2::3,1,0b"}},
  };
  for (const TDuetCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The false flag reads beats as absolute. The relative tests below pass true for bodies
    // written in relative beats.
    EXPECT_EQ(DescribeAll(TSimFile::ParseAllParts(kHead + c.Body, false)), c.Parts);
    bool error = false;
    // Duet follows the number of parts actually read, not the switch lines. "only part 2" and "a
    // part 2 without notes" both read one part, so both give false here.
    EXPECT_EQ(TSimFile::ParseHeader(kHead + c.Body, error).Duet, c.Parts.size() == 2);
    // The part-1 reader gives part 1 of the same reading.
    EXPECT_EQ(Describe(TSimFile::ParseParts(kHead + c.Body, false)), c.Parts.front());
  }
}

struct THeaderCase {
  const char* Name;
  std::string Lines;
  std::function<void(const TSongHeader&)> Check;
};

void CheckHeaders(const std::vector<THeaderCase>& cases) {
  for (const THeaderCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Starts as true so that the check below proves ParseHeader cleared the flag rather than
    // leaving it untouched.
    bool error = true;
    const TSongHeader header = TSimFile::ParseHeader(kHead + c.Lines, error);
    EXPECT_FALSE(error);
    c.Check(header);
  }
}

TEST(DuetReader, PartNamesFromEitherSpelling) {
  using TNames = std::array<std::string, 2>;
  // A #P1 or #P2 name wins over the DUETSINGER spelling in either order. A name byte that is not
  // valid UTF-8 is stored converted to UTF-8.
  CheckHeaders({
      {"no names", "",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.PartNames, (TNames{"", ""}));
       }},
      {"P1 and P2", "#P1:Ann\n#P2:Bo\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.PartNames, (TNames{"Ann", "Bo"}));
       }},
      {"older names", "#DUETSINGERP1:Cy\n#DUETSINGERP2:Di\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.PartNames, (TNames{"Cy", "Di"}));
       }},
      {"P1 wins over the older name before it", "#DUETSINGERP1:Cy\n#P1:Ann\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.PartNames[0], "Ann"); }},
      {"P1 wins over the older name after it", "#P1:Ann\n#DUETSINGERP1:Cy\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.PartNames[0], "Ann"); }},
      {"one part named", "#P2:Bo\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.PartNames, (TNames{"", "Bo"}));
       }},
      {"names in 8-bit text", "#P1:Jos\xE9\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.PartNames[0], "Jos\xC3\xA9"); }},
  });
}

// AUDIO replaces MP3 whatever their order, unless AUDIO is empty. A dotted VERSION keeps its text
// while the numeric Version stays 0.
TEST(NewerHeaders, AudioStemsMedleyTagsAndVersions) {
  CheckHeaders({
      {"AUDIO alone names the music", "#AUDIO:song.ogg\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.MP3, "song.ogg");
         EXPECT_EQ(h.Audio, "song.ogg");
       }},
      {"AUDIO wins over an MP3 before it", "#MP3:old.mp3\n#AUDIO:new.ogg\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.MP3, "new.ogg"); }},
      {"AUDIO wins over an MP3 after it", "#AUDIO:new.ogg\n#MP3:old.mp3\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.MP3, "new.ogg"); }},
      {"an empty AUDIO leaves the MP3", "#MP3:old.mp3\n#AUDIO:\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.MP3, "old.mp3");
         EXPECT_EQ(h.Audio, "");
       }},
      {"MP3 alone as before", "#MP3:old.mp3\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.MP3, "old.mp3");
         EXPECT_EQ(h.Audio, "");
       }},
      {"stems", "#VOCALS:voice.ogg\n#INSTRUMENTAL:band.ogg\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.Vocals, "voice.ogg");
         EXPECT_EQ(h.Instrumental, "band.ogg");
         EXPECT_EQ(h.MP3, "");
       }},
      {"medley, tags, provider",
       "#MEDLEYSTARTBEAT:120\n#MEDLEYENDBEAT:480\n#TAGS:Party, Duet\n#PROVIDEDBY:a site\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.MedleyStartBeat, 120);
         EXPECT_EQ(h.MedleyEndBeat, 480);
         EXPECT_EQ(h.Tags, "Party, Duet");
         EXPECT_EQ(h.ProvidedBy, "a site");
       }},
      {"unreadable medley beats keep 0", "#MEDLEYSTARTBEAT:soon\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.MedleyStartBeat, 0); }},
      {"dotted version kept as text", "#VERSION:1.0.0\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.VersionText, "1.0.0");
         EXPECT_EQ(h.Version, 0);
       }},
      {"another dotted version", "#VERSION:1.1.0\n",
       [](const TSongHeader& h) { EXPECT_EQ(h.VersionText, "1.1.0"); }},
      {"whole-number version as before", "#VERSION:3\n",
       [](const TSongHeader& h) {
         EXPECT_EQ(h.Version, 3);
         EXPECT_EQ(h.VersionText, "3");
       }},
      {"unknown keys skipped", "#FUTUREKEY:x\n#P3:Cy\n",
       [](const TSongHeader& h) {
         // #P3 is an unknown key and fills neither part name.
         EXPECT_EQ(h.PartNames, (std::array<std::string, 2>{"", ""}));
         EXPECT_EQ(h.Title, "T");
       }},
  });
}

TEST(RapNotes, AreReadWithTheirValueAndCountWhateverThePitch) {
  // 'R' is rap and 'G' is golden rap. All four notes share pitch 5, so any difference in value
  // comes from the note type alone.
  const std::string body = ": 0 2 5 sung\nR 2 2 5 spo\nG 4 2 5 ken\n* 6 1 5 gold\n";
  TSongPart part = TSimFile::ParseParts(kHead + body, false);
  // Fills in ExtData, which the value checks below read.
  part.RefreshExtData();
  EXPECT_EQ(Describe(part), "0::0,2,5sung|R2,2,5spo|G4,2,5ken|*6,1,5gold");
  const auto& notes = part.Sentences.at(0).Notes;
  ASSERT_EQ(notes.size(), 4u);
  EXPECT_EQ(notes[1].ExtData.BeatValue, 1);
  EXPECT_EQ(notes[2].ExtData.BeatValue, 2);
  EXPECT_TRUE(notes[1].Rap() && notes[2].Rap());
  EXPECT_FALSE(notes[0].Rap() || notes[3].Rap());
  EXPECT_TRUE(notes[2].Golden() && !notes[1].Golden());
  // Each note scores its length times its beat value. sung 2×1, R 2×1, G 2×2 and gold 1×2 give 10.
  EXPECT_EQ(part.ExtData.Value, 2 + 2 + 4 + 2);
  // Beat 1 lies inside the sung note at 0..2. Beats 2 and 5 fall inside the R note (2..4) and the
  // G note (4..6).
  EXPECT_FALSE(part.IsRapAtBeat(1));
  EXPECT_TRUE(part.IsRapAtBeat(2));
  EXPECT_TRUE(part.IsRapAtBeat(5));
  // The G note counts as golden as well as rap.
  EXPECT_TRUE(part.IsGoldenAtBeat(4));
}

// The same song written with absolute beats and with relative ones.
const char* const kAbsolute = ": 0 2 3 one\n: 3 1 3 two\n- 5\n: 6 2 5 three\n- 9\n"
                              ": 10 4 7 four\n: 15 1 7 five\n";
// "- 5 6" ends the line at beat 5 and makes 6 the base for what follows, so "three" at 0 becomes
// 6. "- 3 4" then ends the line at 6+3=9 and moves the base to 6+4=10, so "four" and "five" become
// 10 and 15, matching kAbsolute.
const char* const kRelative = ": 0 2 3 one\n: 3 1 3 two\n- 5 6\n: 0 2 5 three\n- 3 4\n"
                              ": 0 4 7 four\n: 5 1 7 five\n";

TEST(RelativeFiles, AreReadAsTheSameSongWrittenAbsolute) {
  test::TempDir dir;
  const fs::path absolute = dir / "absolute.txt";
  const fs::path relative = dir / "relative.txt";
  test::WriteFile(absolute, kHead + kAbsolute);
  // Only this header key makes LoadFromFile read the notes as relative.
  test::WriteFile(relative, kHead + "#RELATIVE:yes\n" + kRelative);
  TSong a, r;
  ASSERT_TRUE(a.LoadFromFile(absolute.string()));
  ASSERT_TRUE(r.LoadFromFile(relative.string()));
  EXPECT_TRUE(r.Header.Relative);
  EXPECT_EQ(Describe(r.Parts.at(0)), Describe(a.Parts.at(0)));
  EXPECT_EQ(Describe(a.Parts.at(0)),
            "0::0,2,3one|:3,1,3two / 5::6,2,5three / 9::10,4,7four|:15,1,7five");
}

// P1 keeps base 8 across the P2 lines. P1's "- 4 4" ends its line at 8+4=12 with new base 12, so e
// sits at 12. P2's "- 6 10" gives d at 10+1=11.
TEST(RelativeFiles, EachPartOfARelativeDuetKeepsItsOwnBase) {
  const std::string body = "P1\n: 0 2 0 a\n- 4 8\n: 0 2 0 b\n"
                           "P2\n: 2 2 5 c\n- 6 10\n: 1 2 5 d\n"
                           "P1\n- 4 4\n: 0 1 0 e\n";
  EXPECT_EQ(
      DescribeAll(TSimFile::ParseAllParts(kHead + body, true)),
      (std::vector<std::string>{"0::0,2,0a / 4::8,2,0b / 12::12,1,0e", "0::2,2,5c / 6::11,2,5d"}));
}

TEST(DuetSong, LoadsBothPartsWithTheirValuesAndNames) {
  test::TempDir dir;
  const fs::path file = dir / "duet.txt";
  test::WriteFile(file, kHead + "#P1:Ann\n#DUETSINGERP2:Bo\nP1\n: 0 4 0 a\n- 6\n* 8 2 0 b\n"
                                "P2\n: 2 4 7 c\nE\n");
  TSong song;
  ASSERT_TRUE(song.LoadFromFile(file.string()));
  song.RefreshExtData();
  ASSERT_TRUE(song.IsDuet());
  EXPECT_TRUE(song.Header.Duet);
  EXPECT_EQ(song.PartName(0, "Part 1"), "Ann");
  EXPECT_EQ(song.PartName(1, "Part 2"), "Bo");
  // Part 1 is a normal note of length 4 (4×1) plus a golden one of length 2 (2×2).
  EXPECT_EQ(song.Parts[0].ExtData.Value, 4 + 4);
  EXPECT_EQ(song.Parts[1].ExtData.Value, 4);
  // An index past the parts falls back to part 1, so a caller never gets a reference outside
  // Parts.
  EXPECT_EQ(&song.PartAt(7), &song.Parts[0]) << "a part the song lacks is part 1";

  // The same file read as a song of one part afterwards leaves one part.
  test::WriteFile(file, kHead + ": 0 4 0 a\n");
  // Reloading the same TSong must drop the earlier part 2 and the duet flag. PartName then returns
  // the given fallback.
  ASSERT_TRUE(song.LoadFromFile(file.string()));
  EXPECT_FALSE(song.IsDuet());
  EXPECT_FALSE(song.Header.Duet);
  EXPECT_EQ(song.PartName(1, "Part 2"), "Part 2");
}

} // namespace
} // namespace vx
