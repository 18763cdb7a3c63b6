/*
 * Judges what each singer sang on one detection beat. NewNoteCheck walks the game's singers,
 * NewNoteCheckPlayer picks the player's part of the current song and the set difficulty, and the
 * full overload runs the steps: hear a tone, round it (except at Dynamic), fold it into the note's
 * octave, add points when in score range, snap it when in snap range, then store the sung note and
 * check it for perfect. Rap beats take their own path, which scores at the note's own pitch.
 * Points go to the player's golden or normal total.
 */
#include "game/scoring.h"

#include "config/options.h"
#include "core/numbers.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "songs/song.h"

#include <cmath>

namespace vx {

TScoring* Scoring = nullptr;

namespace {

// The limits and tolerances of one difficulty; tolerances are distances in semitones between the
// tone heard and the note's pitch.
struct TDifficultyRules {
  int32_t MaxScore;
  int32_t MaxNoteScore;
  double ScoreTolerance; // semitones
  double SnapTolerance;  // semitones
};

// Indexed by difficulty 0..3 in this order, so a row may not be moved or dropped without changing
// every difficulty after it.
constexpr TDifficultyRules kRules[] = {
    {10000, 8000, 2.0, 2},       // Easy
    {10000, 8000, 1.0, 1},       // Medium
    {10000, 8000, 0.0, 0},       // Hard
    {10000000, 8000000, 4.0, 1}, // Dynamic
};

// Every tolerance allows this much more, so that float pitches that are
// whole semitones apart compare as they should.
constexpr double kToleranceSlack = 0.01;

// Out-of-range difficulties take the nearest row: -1 judges as Easy, 7 as Dynamic.
const TDifficultyRules& RulesOf(int32_t difficulty) { return kRules[Clamp(difficulty, 0, 3)]; }

// Example at Medium (tolerance 1): tone 61 against pitch 60 gives distance 1, within 1.01; tone 62
// gives 2 and is out.
bool IsWithin(float tone, float pitch, double tolerance) {
  return std::fabs(static_cast<double>(pitch) - static_cast<double>(tone)) <=
         tolerance + kToleranceSlack;
}

bool ValidSentence(const TSongPart& song, int32_t sentenceNum) {
  return sentenceNum >= 0 && sentenceNum < song.GetSentencesCount();
}

// Whether a note of the song begins at `beat` in this line; used to stop a sung note from running
// on into the next song note.
bool SongNoteStartsAt(const TSongPart& song, int32_t sentenceNum, int32_t beat) {
  if (!ValidSentence(song, sentenceNum))
    return false;
  for (const TNote& note : song.Sentences[static_cast<size_t>(sentenceNum)].Notes)
    if (note.BeatStart == beat)
      return true;
  return false;
}

// The last sung note of the line is extended only when it has the same whole tone, ends exactly at
// `beat`, and no song note starts there. Example: a sung note at beat 10 of length 3 ends at 13,
// so the same tone at beat 13 extends it to length 4. The end is summed in 64 bits so that a huge
// start and length cannot overflow.
bool ContinuesLastNote(const TSongPart& song, const TPlayer& player, int32_t sentenceNum,
                       int32_t beat, float tone) {
  if (sentenceNum < 0 || static_cast<size_t>(sentenceNum) >= player.Sentence.size())
    return false;
  const std::vector<TNote>& sung = player.Sentence[static_cast<size_t>(sentenceNum)].Nuta;
  if (sung.empty())
    return false;
  const TNote& last = sung.back();
  return last.Tone == tone && static_cast<int64_t>(last.BeatStart) + last.BeatLength == beat &&
         !SongNoteStartsAt(song, sentenceNum, beat);
}

// Grows the player's line list so `sentenceNum` exists (callers pass it non-negative) and appends
// a one-beat note; golden beats carry beat value 2.
void AddSungNote(const TSongPart& song, TPlayer& player, int32_t sentenceNum, int32_t beat,
                 float tone) {
  if (player.Sentence.size() < static_cast<size_t>(sentenceNum) + 1)
    player.Sentence.resize(static_cast<size_t>(sentenceNum) + 1);
  TNote note;
  note.TypeChar = ":";
  note.BeatStart = beat;
  note.BeatLength = 1;
  note.Tone = tone;
  note.ExtData.BeatValue = song.IsGoldenAtBeat(beat) ? 2 : 1;
  player.Sentence[static_cast<size_t>(sentenceNum)].Nuta.push_back(std::move(note));
}

} // namespace

// No settings at all judge as Easy (0).
int32_t TScoring::CurrentDifficulty() {
  return Options ? Clamp(Options->Settings.Difficulty, 0, 3) : 0;
}

int32_t TScoring::GetMaxScore(const TScoringParams& params) {
  return RulesOf(params.Difficulty).MaxScore;
}

int32_t TScoring::GetMaxAllNoteScore(const TScoringParams& params) {
  return RulesOf(params.Difficulty).MaxNoteScore;
}

// Example: tone 75 against pitch 60 is 15 above, so ceil(9 / 12) = 1 octave comes off, giving 63;
// tone 40 is 20 below, so ceil(14 / 12) = 2 octaves go on, giving 64. The result always lies
// within 6 semitones of `pitch`.
float TScoring::FoldOctave(float tone, float pitch) {
  // Whole octaves at once: a loop of single steps would run for ages (or
  // for ever) on a huge or infinite tone.
  float distance = tone - pitch;
  if (distance > 6.0f)
    tone -= 12.0f * std::ceil((distance - 6.0f) / 12.0f);
  distance = tone - pitch;
  if (distance < -6.0f)
    tone += 12.0f * std::ceil((-6.0f - distance) / 12.0f);
  return tone;
}

bool TScoring::IsInScoreRange(float tone, float pitch, int32_t difficulty) {
  return IsWithin(tone, pitch, RulesOf(difficulty).ScoreTolerance);
}

bool TScoring::IsInSnapRange(float tone, float pitch, int32_t difficulty) {
  return IsWithin(tone, pitch, RulesOf(difficulty).SnapTolerance);
}

// Only Dynamic scales points by closeness: a cube falling from 1 at distance 0 to 0 at 4
// semitones. Example: distance 2 gives 0.5³ = 0.125. The negated test also returns 0 when the
// distance is not a number.
double TScoring::GetNoteHitFactor(float tone, float pitch, int32_t difficulty) {
  if (difficulty != gmDifficultyDynamic)
    return 1.0;
  double distance = std::fabs(static_cast<double>(tone) - static_cast<double>(pitch));
  if (!(distance < 4.0))
    return 0.0;
  double closeness = 1.0 - distance / 4.0;
  return closeness * closeness * closeness;
}

// Without a game mode nobody is counted as singing, so nothing is judged.
void TScoring::NewNoteCheck(int32_t beat) {
  int32_t singers = GameMode ? GameMode->Singers() : 0;
  for (int32_t playerNum = 0; playerNum < singers; ++playerNum)
    NewNoteCheckPlayer(playerNum, beat);
}

// The player's SongPart chooses which part of a duet is judged.
void TScoring::NewNoteCheckPlayer(int32_t playerNum, int32_t beat) {
  TPlayer* player = Players ? Players->Player(playerNum) : nullptr;
  if (!CurrentSong || !player)
    return;
  NewNoteCheckPlayer(CurrentSong->PartAt(player->SongPart), *player, playerNum, beat,
                     CurrentDifficulty());
}

void TScoring::NewNoteCheckPlayer(const TSongPart& song, TPlayer& player, int32_t playerNum,
                                  int32_t beat, int32_t difficulty) {
  // Only beats inside a normal or rap note are judged; freestyle notes give nothing.
  if (!song.IsNoteAtBeat(beat) || song.IsFreeStyleAtBeat(beat))
    return;
  if (!FToneSource)
    return;
  TDetectedTone heard = FToneSource->DetectTone(playerNum);
  // Handled before the tone checks below, because a rap beat counts even a voiced sound with no
  // tone found.
  if (song.IsRapAtBeat(beat)) {
    CheckRapBeat(song, player, beat, heard, Clamp(difficulty, 0, 3));
    return;
  }
  // A detection without a tone (negative, or no number at all) is nothing
  // sung: folded into the note's octave it would score as B.
  if (!heard.Found || !(heard.Tone >= 0) || !std::isfinite(heard.Tone))
    return;
  difficulty = Clamp(difficulty, 0, 3);
  const int32_t sentenceNum = song.GetSentenceNumAtBeat(beat);
  float tone = heard.Tone;
  // Rounding to a whole semitone makes the tolerances compare whole steps; Dynamic keeps the
  // fraction so that the hit factor can grade it.
  if (difficulty != gmDifficultyDynamic)
    tone = std::nearbyint(tone);
  const float pitch = song.GetNotePitchAtBeat(beat);
  tone = FoldOctave(tone, pitch);
  // Scoring is judged on the tone before snapping. Example at Easy: tone 62 against pitch 60
  // scores and is drawn at 60; at Medium it neither scores nor snaps and is drawn at 62.
  if (IsInScoreRange(tone, pitch, difficulty))
    AddNoteScore(song, player, beat, tone, pitch, difficulty);
  if (IsInSnapRange(tone, pitch, difficulty))
    tone = std::nearbyint(pitch);
  StoreSungNote(song, player, sentenceNum, beat, tone);
  CheckPerfectNote(song, player, sentenceNum);
}

// On a rap note any voice counts, whatever its pitch: what was sung is
// drawn on the note itself.
void TScoring::CheckRapBeat(const TSongPart& song, TPlayer& player, int32_t beat,
                            const TDetectedTone& heard, int32_t difficulty) {
  // Either a found tone or a voiced sound is enough.
  if (!heard.Found && !heard.Voiced)
    return;
  const float pitch = song.GetNotePitchAtBeat(beat);
  // Passing the pitch as the tone gives distance 0, so the hit factor is 1 even at Dynamic.
  AddNoteScore(song, player, beat, pitch, pitch, difficulty);
  const int32_t sentenceNum = song.GetSentenceNumAtBeat(beat);
  StoreSungNote(song, player, sentenceNum, beat, std::nearbyint(pitch));
  CheckPerfectNote(song, player, sentenceNum);
}

void TScoring::AddNoteScore(const TSongPart& song, TPlayer& player, int32_t beat, float tone,
                            float pitch, int32_t difficulty) const {
  // A part without a positive value gives no points; the test also keeps the division below away
  // from zero.
  if (FFreeplay || !(song.ExtData.Value > 0))
    return;
  TScoringParams params;
  params.Difficulty = difficulty;
  // Example at Medium with a song value of 400: 8000 / 400 = 20 points for a beat of value 1, 40
  // for a beat of value 2.
  double points = GetMaxAllNoteScore(params) / song.ExtData.Value * song.GetBeatValueAtBeat(beat) *
                  GetNoteHitFactor(tone, pitch, difficulty);
  if (song.IsGoldenAtBeat(beat))
    player.Score.ScoreGolden += points;
  else
    player.Score.Score += points;
}

// Beats outside every line store nothing. The tone is rounded first so that continuation compares
// whole tones.
void TScoring::StoreSungNote(const TSongPart& song, TPlayer& player, int32_t sentenceNum,
                             int32_t beat, float tone) {
  if (sentenceNum < 0)
    return;
  const float wholeTone = std::nearbyint(tone);
  if (ContinuesLastNote(song, player, sentenceNum, beat, wholeTone))
    ++player.Sentence[static_cast<size_t>(sentenceNum)].Nuta.back().BeatLength;
  else
    AddSungNote(song, player, sentenceNum, beat, wholeTone);
}

// Marks the last sung note perfect when a song note of the line has the same start, the same
// length and the same rounded tone. It runs on every judged beat, so the mark appears on the beat
// where the lengths first match; nothing here clears it.
void TScoring::CheckPerfectNote(const TSongPart& song, TPlayer& player, int32_t sentenceNum) {
  if (!ValidSentence(song, sentenceNum) ||
      static_cast<size_t>(sentenceNum) >= player.Sentence.size())
    return;
  std::vector<TNote>& sung = player.Sentence[static_cast<size_t>(sentenceNum)].Nuta;
  if (sung.empty())
    return;
  TNote& last = sung.back();
  for (const TNote& note : song.Sentences[static_cast<size_t>(sentenceNum)].Notes) {
    if (note.BeatStart == last.BeatStart && note.BeatLength == last.BeatLength &&
        std::nearbyint(note.Tone) == last.Tone) {
      last.Perfect = true;
      return;
    }
  }
}

} // namespace vx
