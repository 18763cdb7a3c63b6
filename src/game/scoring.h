#pragma once
// Judges every singer once per detection beat: the tone sung, folded to the
// note's octave, is compared with the note's pitch under the tolerance of
// the difficulty; points are added and the sung note is stored for the
// notes view. A perfect song gives 10000 points (8000 from notes, 2000 from
// line bonuses), 10000000 at Dynamic.

#include "game/record_tone_source.h"

#include <cstdint>

namespace vx {

class TPlayer;
class TPlayers;
class TSongPart;

struct TScoringParams {
  int32_t Difficulty = 0;
  int32_t ScoringMod = 0;
  int32_t NoteMod = 0;
};

class TScoring {
public:
  TScoring() = default;
  virtual ~TScoring() = default;
  TScoring(const TScoring&) = delete;
  TScoring& operator=(const TScoring&) = delete;

  // The game's capture buffers unless set; null means nobody is heard.
  void SetToneSource(TToneSource* source) { FToneSource = source; }
  TToneSource* ToneSource() const { return FToneSource; }
  // Free singing: sung notes are still drawn but no points are given.
  void SetFreeplay(bool freeplay) { FFreeplay = freeplay; }
  bool Freeplay() const { return FFreeplay; }

  // Judges every singer of the game at detection beat `beat` of the current
  // song, at the difficulty of the settings.
  void NewNoteCheck(int32_t beat);
  void NewNoteCheckPlayer(int32_t playerNum, int32_t beat);
  // The same with everything given, as the two above use it.
  void NewNoteCheckPlayer(const TSongPart& song, TPlayer& player, int32_t playerNum, int32_t beat,
                          int32_t difficulty);

  static int32_t GetMaxScore(const TScoringParams& params);
  static int32_t GetMaxAllNoteScore(const TScoringParams& params);

  // The steps of judging one beat, on their own for the tests.
  // Moves `tone` by whole octaves to within 6 semitones of `pitch`.
  static float FoldOctave(float tone, float pitch);
  static bool IsInScoreRange(float tone, float pitch, int32_t difficulty);
  static bool IsInSnapRange(float tone, float pitch, int32_t difficulty);
  static double GetNoteHitFactor(float tone, float pitch, int32_t difficulty);
  // Extends the last sung note of the line or starts a new one.
  static void StoreSungNote(const TSongPart& song, TPlayer& player, int32_t sentenceNum,
                            int32_t beat, float tone);
  static void CheckPerfectNote(const TSongPart& song, TPlayer& player, int32_t sentenceNum);

  // The difficulty setting (Easy when there are no settings), limited to 0..3.
  static int32_t CurrentDifficulty();

private:
  void CheckRapBeat(const TSongPart& song, TPlayer& player, int32_t beat,
                    const TDetectedTone& heard, int32_t difficulty);
  void AddNoteScore(const TSongPart& song, TPlayer& player, int32_t beat, float tone, float pitch,
                    int32_t difficulty) const;

  TRecordToneSource FRecordTones;
  TToneSource* FToneSource = &FRecordTones;
  bool FFreeplay = false;
};

// The scoring rules of the round: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TScoring* Scoring;

} // namespace vx
