/*
 * Tests TScoring, which judges each sung beat against the song's note, and the
 * TPlayers/TPlayerScore code for the line bonus and rounded totals. Songs are built from the
 * SongNote, Line and Part helpers. Part calls RefreshExtData, which fills the values that scoring
 * and the line bonus read. FakeToneSource plays the pitch detector, handing out a set tone per
 * singer. Most tests call NewNoteCheckPlayer for one beat at a time and inspect the player's score
 * and the sung notes kept in player.Sentence. WholeSongTest instead installs its song, players,
 * game mode and options as the globals that NewNoteCheck reads, and drives a whole song the way
 * the sing screen does.
 */
#include "game/scoring.h"

#include "config/options.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "songs/song.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>

namespace vx {
namespace {

// TypeChar ":" is a normal note, "*" a golden note and "F" a freestyle note, as the tests below
// rely on.
TNote SongNote(const char* type, int32_t start, int32_t length, float tone) {
  TNote note;
  note.TypeChar = type;
  note.BeatStart = start;
  note.BeatLength = length;
  note.Tone = tone;
  return note;
}

TSentence Line(int32_t start, std::vector<TNote> notes) {
  TSentence line;
  line.Start = start;
  line.Notes = std::move(notes);
  return line;
}

// RefreshExtData must run after the lines are set, because it fills the derived values the tests
// read, such as each line's and the part's Value and the part's LastBeat.
TSongPart Part(std::vector<TSentence> lines) {
  TSongPart part;
  part.Sentences = std::move(lines);
  part.RefreshExtData();
  return part;
}

// Sings what it is told, per singer: nothing (silence) unless set.
class FakeToneSource : public TToneSource {
public:
  // Calls counts every query, so a test can prove that no detection took place. A singer with no
  // set tone gets a default result, which counts as silence.
  TDetectedTone DetectTone(int32_t playerNum) override {
    ++Calls;
    auto it = Tones.find(playerNum);
    if (it == Tones.end())
      return {};
    return {true, it->second};
  }
  void Sing(int32_t playerNum, float tone) { Tones[playerNum] = tone; }
  void Silence(int32_t playerNum) { Tones.erase(playerNum); }

  std::map<int32_t, float> Tones;
  int32_t Calls = 0;
};

// The detector reports a tone within its octave.
float WithinOctave(float tone) {
  // fmod keeps the sign of the tone, so negative remainders are moved up by 12. For example, -1
  // becomes 11 and 68 becomes 8.
  float folded = std::fmod(tone, 12.0f);
  return folded < 0 ? folded + 12.0f : folded;
}

// Expected results stay within 6 semitones of the pitch, and exactly 6 above or below is kept as
// is. So 6.5 becomes -5.5, and 1 against 67 becomes 61. At 1e6 float precision allows only a loose
// check: NaN or within range.
TEST(ScoringTest, FoldMovesWholeOctavesToWithinSixSemitones) {
  struct {
    float Tone, Pitch, Expected;
  } cases[] = {
      {13, 0, 1},
      {6, 0, 6},
      {6.5f, 0, -5.5f},
      {-6, 0, -6},
      {-6.5f, 0, 5.5f},
      {0, 50, 48},
      {11, 60, 59},
      {-1, 60, 59},
      {7, 7, 7},
      {1, 67, 61},
      {1e6f, 0, std::nanf("")},
  };
  for (const auto& c : cases) {
    float folded = TScoring::FoldOctave(c.Tone, c.Pitch);
    if (std::isnan(c.Expected))
      EXPECT_TRUE(std::isnan(folded) || std::fabs(folded - c.Pitch) <= 6) << c.Tone;
    else
      EXPECT_FLOAT_EQ(folded, c.Expected) << c.Tone << " to " << c.Pitch;
  }
}

// Infinite and NaN tones must fold to something outside the scoring range. The two calls at the
// float limits only need to return.
TEST(ScoringTest, FoldNeverHangsOnHugeOrInvalidTones) {
  // Stepping an octave at a time would take for ever here.
  const float inf = std::numeric_limits<float>::infinity();
  for (float tone : {inf, -inf, std::nanf("")})
    EXPECT_FALSE(TScoring::IsInScoreRange(TScoring::FoldOctave(tone, 60), 60, gmDifficultyDynamic))
        << tone;
  EXPECT_FLOAT_EQ(TScoring::FoldOctave(1.0e7f + 61, 61), 65); // 10^7 = 4 mod 12
  TScoring::FoldOctave(std::numeric_limits<float>::max(), 60);
  TScoring::FoldOctave(-std::numeric_limits<float>::max(), 60);
}

TEST(ScoringTest, MaximaByDifficulty) {
  // Difficulties 0 to 2 total 10000, of which notes give 8000 and the line bonus gives the
  // remaining 2000. Dynamic (3) is a thousand times larger.
  const int32_t maxima[][2] = {{10000, 8000}, {10000, 8000}, {10000, 8000}, {10000000, 8000000}};
  for (int32_t d = 0; d < 4; ++d) {
    TScoringParams params;
    params.Difficulty = d;
    EXPECT_EQ(TScoring::GetMaxScore(params), maxima[d][0]);
    EXPECT_EQ(TScoring::GetMaxAllNoteScore(params), maxima[d][1]);
  }
}

// One note of pitch 67 (G) lasting 4 beats: each beat is worth a quarter of
// the notes' maximum.
TEST(ScoringTest, PointsAndSnappingByDifficultyAndOffset) {
  // The note's four beats are worth 8000/4 = 2000 each. Easy accepts 2 semitones off, Medium 1 and
  // Hard none, after the offset is rounded. Dynamic pays part of a beat: the cases fit 2000000 ×
  // (1 − d/4)³ for a distance d, so d = 1 gives 0.75³ × 2000000 = 843750. A hit stores the note's
  // pitch, and a miss stores the folded, rounded sung tone.
  struct {
    int32_t Difficulty;
    float Offset;
    double Points;
    float StoredTone;
  } cases[] = {
      {gmDifficultyEasy, 0, 2000, 67},
      {gmDifficultyEasy, 2, 2000, 67},
      {gmDifficultyEasy, -2, 2000, 67},
      {gmDifficultyEasy, 3, 0, 70},
      {gmDifficultyEasy, 2.4f, 2000, 67}, // rounded to 2 before the test
      {gmDifficultyMedium, 1, 2000, 67},
      {gmDifficultyMedium, 2, 0, 69},
      {gmDifficultyMedium, -1, 2000, 67},
      {gmDifficultyHard, 0, 2000, 67},
      {gmDifficultyHard, 1, 0, 68},
      {gmDifficultyHard, 0.4f, 2000, 67},
      {gmDifficultyDynamic, 0, 2000000, 67},
      {gmDifficultyDynamic, 1, 843750, 67},
      {gmDifficultyDynamic, -1, 843750, 67},
      {gmDifficultyDynamic, 0.5f, 1339843.75, 67},
      {gmDifficultyDynamic, 3, 31250, 70},
      {gmDifficultyDynamic, 4, 0, 71},
      {gmDifficultyDynamic, 1.5f, 0.244140625 * 2000000, 68}, // 68.5 rounds to even
      {gmDifficultyEasy, 13, 2000, 67},                       // an octave and a semitone up
  };
  TSongPart song = Part({Line(0, {SongNote(":", 0, 4, 67)})});
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.Difficulty) + " offset " + std::to_string(c.Offset));
    FakeToneSource tones;
    // Only beat 1 is sung, so each sung note starts there and is one beat long.
    tones.Sing(0, WithinOctave(67 + c.Offset));
    TScoring scoring;
    scoring.SetToneSource(&tones);
    TPlayer player;
    scoring.NewNoteCheckPlayer(song, player, 0, 1, c.Difficulty);
    EXPECT_DOUBLE_EQ(player.Score.Score, c.Points);
    EXPECT_EQ(player.Score.ScoreGolden, 0);
    ASSERT_EQ(player.Sentence.size(), 1u);
    ASSERT_EQ(player.Sentence[0].Nuta.size(), 1u);
    const TNote& sung = player.Sentence[0].Nuta[0];
    EXPECT_EQ(sung.Tone, c.StoredTone);
    EXPECT_EQ(sung.BeatStart, 1);
    EXPECT_EQ(sung.BeatLength, 1);
    EXPECT_EQ(sung.ExtData.BeatValue, 1);
  }
}

// The value counts golden beats twice (2 + 2 × 2 = 6), so each normal beat gives 8000/6 to Score
// and each golden beat gives 2 × 8000/6 to ScoreGolden.
TEST(ScoringTest, GoldenBeatsCountTwiceIntoTheGoldenScore) {
  // Value: 2 normal beats + 2 golden beats x 2 = 6.
  TSongPart song = Part({Line(0, {SongNote(":", 0, 2, 60), SongNote("*", 2, 2, 62)})});
  FakeToneSource tones;
  TScoring scoring;
  scoring.SetToneSource(&tones);
  TPlayer player;
  tones.Sing(0, 0);
  scoring.NewNoteCheckPlayer(song, player, 0, 0, gmDifficultyHard);
  tones.Sing(0, 2);
  scoring.NewNoteCheckPlayer(song, player, 0, 2, gmDifficultyHard);
  EXPECT_DOUBLE_EQ(player.Score.Score, 8000.0 / 6);
  EXPECT_DOUBLE_EQ(player.Score.ScoreGolden, 8000.0 / 6 * 2);
  ASSERT_EQ(player.Sentence[0].Nuta.size(), 2u);
  EXPECT_EQ(player.Sentence[0].Nuta[1].ExtData.BeatValue, 2);
}

// Beats on a freestyle note and beats outside any note never ask the detector. A silent beat on a
// scored note adds nothing and creates no sung line.
TEST(ScoringTest, FreestyleBeatsAndSilenceNeitherScoreNorStore) {
  TSongPart song = Part({Line(0, {SongNote("F", 0, 2, 60), SongNote(":", 4, 2, 60)})});
  FakeToneSource tones;
  TScoring scoring;
  scoring.SetToneSource(&tones);
  TPlayer player;
  tones.Sing(0, 0);
  scoring.NewNoteCheckPlayer(song, player, 0, 0, gmDifficultyEasy); // freestyle
  scoring.NewNoteCheckPlayer(song, player, 0, 3, gmDifficultyEasy); // no note
  EXPECT_EQ(tones.Calls, 0) << "no analysis off the scored beats";
  tones.Silence(0);
  scoring.NewNoteCheckPlayer(song, player, 0, 4, gmDifficultyEasy);
  EXPECT_EQ(player.Score.ScoreTotal(), 0);
  EXPECT_TRUE(player.Sentence.empty());
}

// The tested tones (-1, -0.5, NaN, infinity) are detections with no usable tone. Because the notes
// cover every semitone from 48 to 59, any folding would land on one, so a score of 0 proves the
// tone was rejected.
TEST(ScoringTest, ADetectionWithoutAToneNeverScores) {
  // Every note of the octave, so that any folding of the tone would hit one.
  std::vector<TNote> notes;
  for (int32_t i = 0; i < 12; ++i)
    notes.push_back(SongNote(":", i, 1, 48.0f + i));
  TSongPart song = Part({Line(0, notes)});
  for (float tone : {-1.0f, -0.5f, std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity()}) {
    for (int32_t difficulty = 0; difficulty <= 3; ++difficulty) {
      FakeToneSource tones;
      TScoring scoring;
      scoring.SetToneSource(&tones);
      TPlayer player;
      tones.Sing(0, tone);
      for (int32_t beat = 0; beat < 12; ++beat)
        scoring.NewNoteCheckPlayer(song, player, 0, beat, difficulty);
      EXPECT_EQ(player.Score.ScoreTotal(), 0) << tone << " at " << difficulty;
      EXPECT_TRUE(player.Sentence.empty()) << tone << " at " << difficulty;
    }
  }
}

// Freeplay still records the sung note but adds no points.
TEST(ScoringTest, FreeSingingDrawsNotesWithoutPoints) {
  TSongPart song = Part({Line(0, {SongNote(":", 0, 2, 60)})});
  FakeToneSource tones;
  tones.Sing(0, 0);
  TScoring scoring;
  scoring.SetToneSource(&tones);
  scoring.SetFreeplay(true);
  TPlayer player;
  scoring.NewNoteCheckPlayer(song, player, 0, 0, gmDifficultyEasy);
  EXPECT_EQ(player.Score.ScoreTotal(), 0);
  ASSERT_EQ(player.Sentence.size(), 1u);
  EXPECT_EQ(player.Sentence[0].Nuta.size(), 1u);
}

// A compact view of a sung note, so that the defaulted == can compare whole lists.
struct TSung {
  int32_t Start, Length;
  float Tone;
  bool Perfect;
  bool operator==(const TSung&) const = default;
};

std::vector<TSung> SungNotes(const TPlayer& player, size_t line) {
  std::vector<TSung> notes;
  for (const TNote& n : player.Sentence.at(line).Nuta)
    notes.push_back({n.BeatStart, n.BeatLength, n.Tone, n.Perfect});
  return notes;
}

// Sings `tones` (nothing for NaN) at beats 0, 1, 2, ... at Hard.
TPlayer SingBeats(const TSongPart& song, const std::vector<float>& tones) {
  // A new scorer and detector are made per call, so each sequence starts with no sung notes.
  FakeToneSource source;
  TScoring scoring;
  scoring.SetToneSource(&source);
  TPlayer player;
  for (size_t beat = 0; beat < tones.size(); ++beat) {
    if (std::isnan(tones[beat]))
      source.Silence(0);
    else
      source.Sing(0, tones[beat]);
    scoring.NewNoteCheckPlayer(song, player, 0, static_cast<int32_t>(beat), gmDifficultyHard);
  }
  return player;
}

TEST(ScoringTest, SungNotesExtendSplitAndBreak) {
  const float none = std::nanf("");
  // Two notes of pitch 5, two beats each. A sung note is Perfect only when it covers a whole song
  // note at the right pitch, as the half-sung and wrong-pitch cases show.
  TSongPart twoNotes = Part({Line(0, {SongNote(":", 0, 2, 5), SongNote(":", 2, 2, 5)})});
  // One steady tone over two song notes of that pitch: split at the second.
  EXPECT_EQ(SungNotes(SingBeats(twoNotes, {5, 5, 5, 5}), 0),
            (std::vector<TSung>{{0, 2, 5, true}, {2, 2, 5, true}}));
  // A gap of silence breaks the note.
  EXPECT_EQ(SungNotes(SingBeats(twoNotes, {5, none, 5, 5}), 0),
            (std::vector<TSung>{{0, 1, 5, false}, {2, 2, 5, true}}));
  // A change of tone starts a new note.
  EXPECT_EQ(SungNotes(SingBeats(twoNotes, {5, 7, 7, 7}), 0),
            (std::vector<TSung>{{0, 1, 5, false}, {1, 1, 7, false}, {2, 2, 7, false}}));
  // Perfect once set stays set, even when the note is sung on past its end.
  TSongPart shortNote = Part({Line(0, {SongNote(":", 0, 2, 5), SongNote(":", 2, 2, 9)})});
  EXPECT_EQ(SungNotes(SingBeats(shortNote, {5, 5, 5}), 0),
            (std::vector<TSung>{{0, 2, 5, true}, {2, 1, 5, false}}));
}

TEST(ScoringTest, NotesOfALaterLineGrowTheSungLines) {
  TSongPart song = Part({Line(0, {SongNote(":", 0, 1, 5)}), Line(4, {SongNote(":", 4, 1, 5)})});
  TPlayer player = SingBeats(song, {std::nanf(""), std::nanf(""), std::nanf(""), std::nanf(""), 5});
  ASSERT_EQ(player.Sentence.size(), 2u);
  EXPECT_TRUE(player.Sentence[0].Nuta.empty());
  EXPECT_EQ(SungNotes(player, 1), (std::vector<TSung>{{4, 1, 5, true}}));
}

TEST(ScoringTest, LineBonusRatesWhatTheLineWasWorth) {
  // Line 0 is worth 10 of the song's 100.
  TSongPart song =
      Part({Line(0, {SongNote(":", 0, 10, 60)}), Line(20, {SongNote(":", 20, 90, 60)})});
  ASSERT_EQ(song.ExtData.Value, 100);
  TPlayer player;
  player.Sentence.resize(1);
  player.Score.Score = 700;
  TPlayers::CalculateLineBonusOnePlayer(player, song, gmDifficultyMedium, 0);
  EXPECT_TRUE(player.Sentence[0].Sang);
  EXPECT_EQ(player.Sentence[0].LineBonusStage, 7);
  EXPECT_FLOAT_EQ(player.Sentence[0].LineBonusScore, 7.0f / 8 * 2000 / 2);
  EXPECT_DOUBLE_EQ(player.Score.ScoreLine, 875);
  // Once per line; lines the player never reached get nothing.
  TPlayers::CalculateLineBonusOnePlayer(player, song, gmDifficultyMedium, 0);
  TPlayers::CalculateLineBonusOnePlayer(player, song, gmDifficultyMedium, 1);
  EXPECT_DOUBLE_EQ(player.Score.ScoreLine, 875);
}

TEST(ScoringTest, LineBonusIsNotCappedAndSkipsWorthlessLines) {
  TSongPart song = Part({Line(0, {SongNote(":", 0, 10, 60)}), Line(20, {SongNote("F", 20, 9, 60)}),
                         Line(40, {SongNote(":", 40, 10, 60)})});
  TPlayer player;
  player.Sentence.resize(3);
  player.Score.Score = 6000; // more than line 0 is worth: 4000
  TPlayers::CalculateLineBonusOnePlayer(player, song, gmDifficultyEasy, 0);
  EXPECT_EQ(player.Sentence[0].LineBonusStage, 12);
  EXPECT_FLOAT_EQ(player.Sentence[0].LineBonusScore, 12.0f / 8 * 2000 / 2);
  double before = player.Score.ScoreLine;
  TPlayers::CalculateLineBonusOnePlayer(player, song, gmDifficultyEasy, 1);
  EXPECT_TRUE(player.Sentence[1].Sang);
  EXPECT_EQ(player.Score.ScoreLine, before);
}

// Each part is rounded to tens before they are summed. 1234.5 becomes 1230 and 5 becomes 0, while
// 15 and 25 both become 20, so halves go to the even ten.
TEST(ScoringTest, ShownTotalRoundsEachPartToTens) {
  TPlayerScore score;
  score.Score = 1234.5;
  score.ScoreGolden = 5.0;
  score.ScoreLine = 0;
  EXPECT_EQ(score.ScoreI(), 1230);
  EXPECT_EQ(score.ScoreGoldenI(), 0);
  EXPECT_EQ(score.ScoreTotalI(), 1230);
  score.ScoreLine = 15;
  EXPECT_EQ(score.ScoreLineI(), 20);
  score.ScoreLine = 25;
  EXPECT_EQ(score.ScoreLineI(), 20);
  score.Clear();
  EXPECT_EQ(score.ScoreTotal(), 0);
}

// The default count is 6, a negative count becomes 0, and a player index past the count gives
// null. Each AddSentenceAllPlayers call adds one line entry to every player.
TEST(PlayersTest, CountAndLines) {
  TPlayers players;
  EXPECT_EQ(players.Count(), 6);
  players.SetCount(2);
  EXPECT_EQ(players.Count(), 2);
  EXPECT_EQ(players.Player(2), nullptr);
  players.SetCount(-1);
  EXPECT_EQ(players.Count(), 0);
  players.SetCount(3);
  players.AddSentenceAllPlayers();
  players.AddSentenceAllPlayers();
  EXPECT_EQ(players.Player(2)->Sentence.size(), 2u);
  players.RemoveAll();
  EXPECT_EQ(players.Count(), 0);
}

// A whole song driven the way the sing screen drives it: a detection beat
// at a time, a new line list entry when a line is reached, the bonus and
// the pop-up's "score last" when a line ends.
class WholeSongTest : public ::testing::Test {
protected:
  WholeSongTest() {
    FSong.Parts[0] = Part({
        Line(0, {SongNote(":", 0, 4, 60), SongNote(":", 4, 4, 62), SongNote("*", 8, 2, 64)}),
        Line(12, {SongNote(":", 12, 3, 55), SongNote("F", 15, 3, 50), SongNote(":", 18, 5, 67)}),
        Line(25, {SongNote("F", 25, 4, 60)}), // nothing to score on this line
        Line(30, {SongNote("*", 30, 6, 72), SongNote(":", 36, 1, 71), SongNote(":", 37, 7, 69)}),
    });
    FGameMode.SetSingers(2);
    FPlayers.SetCount(2);
    FScoring.SetToneSource(&FTones);
  }
  // Singer 0 sings every note exactly, singer 1 `offset` semitones off.
  void Sing(int32_t difficulty, float offset) {
    // Scoring reads the difficulty from the global options. The loop runs two beats past the last
    // beat so that the final line is ended and rated.
    FOptions.Settings.Difficulty = difficulty;
    const TSongPart& part = FSong.Parts[0];
    for (int32_t beat = 0; beat <= part.ExtData.LastBeat + 2; ++beat) {
      int32_t line = part.GetSentenceNumAtBeat(beat);
      // A new line entry is added for all players once the beat reaches a line they have no entry
      // for yet.
      if (FPlayers.Player(0)->Sentence.size() < static_cast<size_t>(line) + 1)
        FPlayers.AddSentenceAllPlayers();
      float pitch = part.GetNotePitchAtBeat(beat);
      FTones.Sing(0, WithinOctave(pitch));
      FTones.Sing(1, WithinOctave(pitch + offset));
      FScoring.NewNoteCheck(beat);
      EndLinesAt(beat);
    }
  }

  // A line ends on the beat after its last note's final beat, and a freestyle-only line is skipped
  // because it has no value. Setting ScoreLast after the bonus mirrors the sing screen's pop-up.
  void EndLinesAt(int32_t beat) {
    const TSongPart& part = FSong.Parts[0];
    for (int32_t s = 0; s < part.GetSentencesCount(); ++s) {
      const TSentence& line = part.Sentences[static_cast<size_t>(s)];
      if (line.ExtData.Value > 0 &&
          line.Notes.back().BeatStart + line.Notes.back().BeatLength == beat + 1) {
        FPlayers.CalculateLineBonusAllPlayers(s);
        for (int32_t p = 0; p < FPlayers.Count(); ++p)
          FPlayers.Player(p)->ScoreLast = FPlayers.Player(p)->Score.ScoreTotal();
        return;
      }
    }
  }

  const TPlayerScore& ScoreOf(int32_t player) { return FPlayers.Player(player)->Score; }

  TSong FSong;
  TPlayers FPlayers;
  TGameMode FGameMode;
  TOptions FOptions;
  TScoring FScoring;
  FakeToneSource FTones;
  // These point the globals at the fixture's members, so NewNoteCheck, which takes only a beat,
  // scores this song for these players.
  test::ScopedGlobal<TSong> FCurrentSongGlobal{CurrentSong, &FSong};
  test::ScopedGlobal<TPlayers> FPlayersGlobal{Players, &FPlayers};
  test::ScopedGlobal<TGameMode> FGameModeGlobal{GameMode, &FGameMode};
  test::ScopedGlobal<TOptions> FOptionsGlobal{Options, &FOptions};
};

// A perfect singer gets 8000 from notes (normal plus golden) and 2000 from line bonuses at Easy,
// Medium and Hard.
TEST_F(WholeSongTest, PerfectSingingGivesTheMaximumAtEveryDifficulty) {
  for (int32_t difficulty : {0, 1, 2}) {
    FPlayers.RemoveAll();
    FPlayers.SetCount(2);
    Sing(difficulty, 0);
    EXPECT_EQ(ScoreOf(0).ScoreTotalI(), 10000) << difficulty;
    EXPECT_EQ(ScoreOf(0).ScoreI() + ScoreOf(0).ScoreGoldenI(), 8000);
    EXPECT_EQ(ScoreOf(0).ScoreLineI(), 2000);
  }
  FPlayers.RemoveAll();
  FPlayers.SetCount(2);
  Sing(gmDifficultyDynamic, 0);
  EXPECT_EQ(ScoreOf(0).ScoreTotalI(), 10000000);
  // Every sung note lies on its song note and the scored ones are perfect.
  for (const TPlayerSentence& line : FPlayers.Player(0)->Sentence)
    for (const TNote& sung : line.Nuta)
      EXPECT_TRUE(sung.Perfect) << sung.BeatStart;
}

TEST_F(WholeSongTest, ASemitoneOffByDifficulty) {
  struct {
    int32_t Difficulty;
    int32_t Total;
  } cases[] = {{gmDifficultyEasy, 10000},
               {gmDifficultyMedium, 10000},
               {gmDifficultyHard, 0},
               // Notes give 0.421875 of their worth; each line rates 3.375, so 3 of 8.
               {gmDifficultyDynamic, 3375000 + 750000}};
  // Each case starts with fresh players, so no scores carry over from the previous difficulty.
  for (const auto& c : cases) {
    FPlayers.RemoveAll();
    FPlayers.SetCount(2);
    Sing(c.Difficulty, 1);
    EXPECT_EQ(ScoreOf(1).ScoreTotalI(), c.Total) << c.Difficulty;
  }
}

// Two players exist, but with one singer set only player 0 is scored.
TEST_F(WholeSongTest, OnlyTheGamesSingersAreHeard) {
  FGameMode.SetSingers(1);
  Sing(gmDifficultyEasy, 0);
  EXPECT_EQ(ScoreOf(0).ScoreTotalI(), 10000);
  EXPECT_EQ(ScoreOf(1).ScoreTotal(), 0);
}

} // namespace
} // namespace vx
