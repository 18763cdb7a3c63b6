/*
 * Checks the song model against hand-written note text: parsed parts with their derived per-note,
 * per-sentence and per-part values, beat lookups, beat and time conversions, and the compact text
 * and storage types. Each parsing test goes through Parsed, which runs TSimFile::ParseParts and
 * then RefreshExtData before the derived values are read. Timing tests set a song's tempo and gap
 * by hand or through ParseHeader, and swap CurrentSong with a ScopedGlobal to reach the overloads
 * that read it.
 */
#include "songs/simfile.h"
#include "songs/song.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

TSongPart Parsed(const std::string& body) {
  TSongPart part = TSimFile::ParseParts(body, false);
  part.RefreshExtData();
  return part;
}

// The table pins NoteValue to BeatValue times length: ':' weighs 1, '*' weighs 2 (4 × 2 = 8) and
// 'F' weighs 0. A zero or negative length gives 0, and the largest int32 length with weight 2 must
// stay at the int32 maximum instead of overflowing.
TEST(SongModel, NoteValues) {
  struct TCase {
    const char* Type;
    int32_t Length;
    int32_t BeatValue, NoteValue;
  } cases[] = {{":", 3, 1, 3},
               {"*", 4, 2, 8},
               {"F", 7, 0, 0},
               {":", 0, 1, 0},
               {"*", -5, 2, 0},
               {"*", std::numeric_limits<int32_t>::max(), 2, std::numeric_limits<int32_t>::max()}};
  for (const auto& c : cases) {
    TNote note;
    note.TypeChar = c.Type;
    note.BeatLength = c.Length;
    note.RefreshExtData();
    EXPECT_EQ(note.ExtData.BeatValue, c.BeatValue) << c.Type << c.Length;
    EXPECT_EQ(note.ExtData.NoteValue, c.NoteValue) << c.Type << c.Length;
  }
}

TEST(SongModel, SentenceAndPartDerivedValues) {
  // Sentence 0 holds notes 2–3 and 4–7, so it ends at beat 7, while its Finish is 11, one before
  // the break at 12. Its Value is 1×2 + 2×4 = 10, and its lowest pitch is the golden note's -3.
  // The last sentence has no break after it, so its Finish equals its last beat, 32.
  TSongPart part = Parsed(": 2 2 5 a\n* 4 4 -3 b\n- 12\nF 14 2 7 c\n- 20\n- 30\n: 31 2 1 d\n");
  ASSERT_EQ(part.GetSentencesCount(), 4);
  struct TExpect {
    int32_t First, Last, Finish;
    float Lowest;
    double Value;
    bool Singable;
  } expected[] = {{2, 7, 11, -3, 10, true},
                  {14, 15, 19, 7, 0, false}, // freestyle only
                  {20, 20, 29, 0, 0, false}, // no notes at all
                  {31, 32, 32, 1, 2, true}};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const auto& x = part.Sentences[i].ExtData;
    EXPECT_EQ(x.FirstBeat, expected[i].First);
    EXPECT_EQ(x.LastBeat, expected[i].Last);
    EXPECT_EQ(x.Finish, expected[i].Finish);
    EXPECT_FLOAT_EQ(x.LowestPitch, expected[i].Lowest);
    EXPECT_DOUBLE_EQ(x.Value, expected[i].Value);
    EXPECT_EQ(x.Singable, expected[i].Singable);
  }
  // The part's first beat comes from sentence 0 and its last from sentence 3. Its Value is 10 + 2
  // = 12, and only sentences 0 and 3 count as singable.
  EXPECT_EQ(part.ExtData.FirstBeat, 2);
  EXPECT_EQ(part.ExtData.LastBeat, 32);
  EXPECT_DOUBLE_EQ(part.ExtData.Value, 12);
  EXPECT_EQ(part.ExtData.SingableSentencesCount, 2);
}

TEST(SongModel, BeatQueries) {
  // A note covers Start to Start + Length − 1, so beat 3 is still on note 2–3, and beat 16 is past
  // the freestyle note 14–15. Beats in a gap belong to the sentence they fall in. A beat past the
  // end maps to the last sentence (2), and one before the start maps to the first (0).
  TSongPart part = Parsed(": 2 2 5 a\n* 4 4 0 b\n- 12\nF 14 2 7 c\n- 20\n: 22 2 3 d\n");
  struct TCase {
    int32_t Beat;
    bool Note, Golden, Free;
    float Pitch;
    int32_t Value, Sentence;
  } cases[] = {
      {0, false, false, false, 0, 0, 0},  {2, true, false, false, 5, 1, 0},
      {3, true, false, false, 5, 1, 0},   {5, true, true, false, 0, 2, 0}, // pitch 0 golden
      {8, false, false, false, 0, 0, 0},  {11, false, false, false, 0, 0, 0},
      {15, true, false, true, 7, 0, 1},   {16, false, false, false, 0, 0, 1},
      {23, true, false, false, 3, 1, 2},  {100, false, false, false, 0, 0, 2},
      {-50, false, false, false, 0, 0, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Beat);
    EXPECT_EQ(part.IsNoteAtBeat(c.Beat), c.Note);
    EXPECT_EQ(part.IsGoldenAtBeat(c.Beat), c.Golden);
    EXPECT_EQ(part.IsFreeStyleAtBeat(c.Beat), c.Free);
    EXPECT_FLOAT_EQ(part.GetNotePitchAtBeat(c.Beat), c.Pitch);
    EXPECT_EQ(part.GetBeatValueAtBeat(c.Beat), c.Value);
    EXPECT_EQ(part.GetSentenceNumAtBeat(c.Beat), c.Sentence);
  }
}

TEST(SongModel, NoSentenceLineGivesOneSentence) {
  // With no '-' line, every note falls into one sentence that starts at 0 and finishes at 6 + 3 −
  // 1 = 8.
  TSongPart part = Parsed(": 3 2 1 a\n: 6 3 1 b\n");
  ASSERT_EQ(part.GetSentencesCount(), 1);
  EXPECT_EQ(part.Sentences[0].Start, 0);
  EXPECT_EQ(part.Sentences[0].ExtData.Finish, 8);
}

TEST(SongModel, EmptyPartQueries) {
  TSongPart part;
  part.RefreshExtData();
  EXPECT_EQ(part.GetSentenceNumAtBeat(10), 0);
  EXPECT_FALSE(part.IsNoteAtBeat(0));
  EXPECT_EQ(part.ExtData.Value, 0);
}

TEST(SongTiming, Conversions) {
  TSong song;
  // At a tempo of 1200 with a 1000 ms gap, beat 20 lies 20 × 60 / 1200 = 1 s after the gap, so at
  // 2 s. GetMidBeat takes time already past the gap, so 3 s minus 1 s gives 2 × 1200 / 60 = 40
  // beats.
  song.Header.BPM = {TBPM{1200, 0}};
  song.Header.GAP = 1000;
  EXPECT_FLOAT_EQ(GetTimeFromBeat(song, 20), 2.0f);
  EXPECT_DOUBLE_EQ(GetMidBeat(song, 3.0 - song.Header.GAP / 1000), 40.0);
  EXPECT_DOUBLE_EQ(SecondsForBeats(480, 480), 60);
  EXPECT_DOUBLE_EQ(BeatsForSeconds(60, 480), 480);

  {
    test::ScopedGlobal current(CurrentSong, &song);
    EXPECT_FLOAT_EQ(GetTimeFromBeat(20), 2.0f);
    EXPECT_DOUBLE_EQ(GetMidBeat(2.0), 40.0);
  }
  test::ScopedGlobal none(CurrentSong, nullptr);
  EXPECT_EQ(GetTimeFromBeat(20), 0);
  EXPECT_EQ(GetMidBeat(2.0), 0);
}

// A negative tempo is read as written (times four) and the conversions
// apply their formulas to it: later beats lie before the gap.
TEST(SongTiming, NegativeTempoFollowsTheFormulas) {
  TSong song;
  // Because it starts at true, the assertion below passes only if ParseHeader writes false.
  bool error = true;
  song.Header = TSimFile::ParseHeader("#TITLE:Backwards\n#ARTIST:Tape\n#BPM:-120\n#GAP:1000\n"
                                      ": 0 4 3 la\n",
                                      error);
  ASSERT_FALSE(error);
  ASSERT_EQ(song.Header.BPM.size(), 1u);
  EXPECT_EQ(song.Header.BPM[0].BPM, -480);
  EXPECT_EQ(SongTempo(song), -480);
  // The 1 s gap plus 20 × 60 / (−480) = −2.5 s gives −1.5 s. Likewise 3 s × (−480) / 60 = −24
  // beats.
  EXPECT_FLOAT_EQ(GetTimeFromBeat(song, 20), 1.0f - 2.5f);
  EXPECT_DOUBLE_EQ(GetMidBeat(song, 3.0), -24.0);
  EXPECT_DOUBLE_EQ(SecondsForBeats(480, -480), -60);
  EXPECT_DOUBLE_EQ(BeatsForSeconds(60, -480), -480);
}

TEST(SongTiming, UnusableTempoNeverGivesInfinityOrNaN) {
  // The list covers zero, negative, NaN, infinite and denormal tempos. Dividing by 1e-320 would
  // already overflow to infinity, yet every result here must stay finite.
  for (double bpm : {0.0, -480.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e-320}) {
    SCOPED_TRACE(bpm);
    TSong song;
    song.Header.BPM = {TBPM{bpm, 0}};
    song.Header.GAP = 500;
    float time = GetTimeFromBeat(song, 100);
    double beat = GetMidBeat(song, 10);
    EXPECT_TRUE(std::isfinite(time));
    EXPECT_TRUE(std::isfinite(beat));
    EXPECT_TRUE(std::isfinite(SecondsForBeats(100, bpm)));
  }
  TSong noTempo;
  EXPECT_EQ(GetTimeFromBeat(noTempo, 100), 0);
  EXPECT_EQ(GetMidBeat(noTempo, 10), 0);
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// Note and line texts: short ones in place, long ones on the heap, and every
// change between the two keeps the text.
TEST(ShortText, KeepsEveryTextThroughCopiesMovesAndReassignment) {
  const std::string longText(40, 'x');
  const std::string texts[] = {"", ":", "F", "fifteen chars!!", "sixteen chars!!!", longText};
  for (const std::string& first : texts)
    for (const std::string& second : texts) {
      SCOPED_TRACE(first + " then " + second);
      TShortText text = first;
      EXPECT_EQ(text, first);
      TShortText copy = text;
      text = second;
      EXPECT_EQ(text, second);
      EXPECT_EQ(copy, first);
      TShortText moved = std::move(copy);
      EXPECT_EQ(moved, first);
      moved = std::move(text);
      EXPECT_EQ(moved, second);
      // The view points into the object's own storage, so the assignment has to read it before
      // releasing or reusing that storage.
      moved = moved.View().substr(moved.size() / 2); // a part of itself
      EXPECT_EQ(moved, second.substr(second.size() / 2));
      const TShortText& self = moved;
      moved = self;
      EXPECT_EQ(moved, second.substr(second.size() / 2));
      EXPECT_EQ(std::string(moved), second.substr(second.size() / 2));
    }
  TRareText rare;
  EXPECT_TRUE(rare.empty());
  rare = longText;
  TRareText rareCopy = rare;
  rare = "";
  EXPECT_EQ(rareCopy, longText);
  EXPECT_TRUE(rare.empty());
}

// A long song keeps a few dozen bytes per line and note: each vector is
// allocated at its final size, and the records stay small.
TEST(SongModel, PartsAreStoredWithoutSlack) {
  // The two notes before the first '-' line form sentence 0, so 300 break lines give 301
  // sentences. Sentence k ≥ 1 holds (k − 1) % 7 notes, so sentence 6 has 5 notes and index 4
  // exists.
  std::string file = ": 0 1 2 pre\n: 1 1 2 lude\n";
  for (int line = 0; line < 300; ++line) {
    file += "- " + std::to_string(line * 10) + "\n";
    for (int note = 0; note < line % 7; ++note)
      file += "* " + std::to_string(line * 10 + note) + " 1 4 syllable\n";
  }
  TSongPart part = TSimFile::ParseParts(file, false);
  ASSERT_EQ(part.Sentences.size(), 301u);
  EXPECT_EQ(part.Sentences.capacity(), part.Sentences.size());
  EXPECT_EQ(part.Sentences[0].Notes.size(), 2u);
  for (const TSentence& sentence : part.Sentences)
    EXPECT_EQ(sentence.Notes.capacity(), sentence.Notes.size());
  EXPECT_EQ(part.Sentences[6].Notes.at(4).Text, "syllable");
  EXPECT_LE(sizeof(TNote), 80u);
  EXPECT_LE(sizeof(TSentence), 80u);
}

} // namespace
} // namespace vx
