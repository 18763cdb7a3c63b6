#pragma once
// The singers of the current song: their points, the line-bonus pop-up
// state the overlays animate, and what each sang, line by line, for the
// notes view to draw over the song's notes.

#include "songs/song.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TPlayerScore {
  double Score = 0;       // points from normal notes
  double ScoreLine = 0;   // line bonuses
  double ScoreGolden = 0; // points from golden notes

  double ScoreTotal() const { return Score + ScoreGolden + ScoreLine; }
  // Each part rounded to tens on its own (halves to even), as shown.
  int32_t ScoreI() const;
  int32_t ScoreLineI() const;
  int32_t ScoreGoldenI() const;
  int32_t ScoreTotalI() const { return ScoreI() + ScoreGoldenI() + ScoreLineI(); }
  void Clear() { Score = ScoreLine = ScoreGolden = 0; }
};

struct TLineBonusColor {
  float R = 0, G = 0, B = 0, A = 0;
};

// What a singer sang on one line of the song.
struct TPlayerSentence {
  bool Sang = false;          // the line bonus has been worked out
  int32_t LineBonusStage = 0; // the line's rating 0..8
  float LineBonusScore = 0;   // bonus points given for the line
  std::vector<TNote> Nuta;    // sung notes, in time order
};

class TPlayer {
public:
  std::string Name;
  TPlayerScore Score;
  float ScoreBarLast = 0, ScoreBarPercent = 0, ScoreBarPercentTarget = 0;
  float ScoreSMLast = 0, ScoreSMPercent = 0, ScoreSMPercentTarget = 0;
  float LineBonus_PosX = 0, LineBonus_PosY = 0;
  bool LineBonus_Visible = false;
  std::string LineBonus_Text;
  TLineBonusColor LineBonus_Color;
  float LineBonus_TargetX = 0, LineBonus_TargetY = 0;
  float LineBonus_StartX = 0, LineBonus_StartY = 0;
  double ScoreLast = 0; // total when the previous line's pop-up started
  // The part of the song this singer sings (0-based; 1 only in a duet).
  int32_t SongPart = 0;
  std::vector<TPlayerSentence> Sentence; // indexed like the lines of the singer's part

  // A new song: no points, score bars half way.
  void ResetForSong();
};

class TPlayers {
public:
  static constexpr int32_t kDefaultCount = 6;

  TPlayers() : FPlayers(kDefaultCount) {}
  virtual ~TPlayers() = default;

  int32_t Count() const { return static_cast<int32_t>(FPlayers.size()); }
  // Null for a number outside the list.
  TPlayer* Player(int32_t playerNum);
  const TPlayer* Player(int32_t playerNum) const;

  void RemoveAll() { FPlayers.clear(); }
  // Grows with new players or drops the surplus ones from the end.
  void SetCount(int32_t playerCount);
  void AddSentenceAllPlayers();

  // The bonus of line `sentenceNum` of part `part` for every player who
  // sings that part, on the current song at the difficulty of the settings.
  void CalculateLineBonusOfPart(int32_t part, int32_t sentenceNum);

  // The bonus of line `sentenceNum` for every player, on the current song
  // at the difficulty of the settings.
  void CalculateLineBonusAllPlayers(int32_t sentenceNum);
  void CalculateLineBonusAllPlayers(const TSongPart& song, int32_t difficulty, int32_t sentenceNum);
  // The bonus of one line, rated by the points gained since the previous
  // pop-up against what the line is worth.
  static void CalculateLineBonusOnePlayer(TPlayer& player, const TSongPart& song,
                                          int32_t difficulty, int32_t sentenceNum);

private:
  std::vector<TPlayer> FPlayers;
};

// The part of a duet that singer `singer` (0-based) sings in a song of
// `partCount` parts: the first, third and fifth singers part 1, the others
// part 2; `swapped` turns that round. Always part 1 (0) of a song of one part.
int32_t SongPartOfSinger(int32_t singer, int32_t partCount, bool swapped);

// The singers of the round: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TPlayers* Players;

} // namespace vx
