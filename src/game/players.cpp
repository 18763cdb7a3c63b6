/*
 * Keeps each singer's score state for a song and awards line bonuses. The integer score getters
 * turn raw scores into multiples of ten through ToIntChecked. ResetForSong sets both bars back to
 * the middle. When a line ends, CalculateLineBonusOfPart picks the singers of that part.
 * CalculateLineBonusOnePlayer compares the points gained since ScoreLast with the line's share of
 * the note score, and turns that ratio into a bonus stage and points added to ScoreLine.
 * AddSentenceAllPlayers must have added the line's entry first, or no bonus is given.
 */
#include "game/players.h"

#include "core/log.h"
#include "core/numbers.h"
#include "game/scoring.h"
#include "songs/song.h"

#include <cmath>

namespace vx {

TPlayers* Players = nullptr;

namespace {

int32_t RoundToTens(double value) { return ToIntChecked(value / 10.0) * 10; }

} // namespace

int32_t TPlayerScore::ScoreI() const { return RoundToTens(Score); }
int32_t TPlayerScore::ScoreLineI() const { return RoundToTens(ScoreLine); }
int32_t TPlayerScore::ScoreGoldenI() const { return RoundToTens(ScoreGolden); }

void TPlayer::ResetForSong() {
  Score.Clear();
  ScoreLast = 0;
  ScoreBarPercent = ScoreBarPercentTarget = 0.5f;
  ScoreSMPercent = ScoreSMPercentTarget = 0.5f;
}

TPlayer* TPlayers::Player(int32_t playerNum) {
  return playerNum >= 0 && playerNum < Count() ? &FPlayers[static_cast<size_t>(playerNum)]
                                               : nullptr;
}

const TPlayer* TPlayers::Player(int32_t playerNum) const {
  return playerNum >= 0 && playerNum < Count() ? &FPlayers[static_cast<size_t>(playerNum)]
                                               : nullptr;
}

void TPlayers::SetCount(int32_t playerCount) {
  // Allows at most 64 players, and a negative count gives none. Resizing keeps the existing
  // players.
  FPlayers.resize(static_cast<size_t>(Clamp(playerCount, 0, 64)));
}

void TPlayers::AddSentenceAllPlayers() {
  for (TPlayer& player : FPlayers)
    player.Sentence.emplace_back();
}

void TPlayers::CalculateLineBonusAllPlayers(int32_t sentenceNum) {
  CalculateLineBonusOfPart(0, sentenceNum);
}

void TPlayers::CalculateLineBonusOfPart(int32_t part, int32_t sentenceNum) {
  if (!CurrentSong)
    return;
  const TSongPart& song = CurrentSong->PartAt(part);
  const int32_t difficulty = TScoring::CurrentDifficulty();
  for (TPlayer& player : FPlayers)
    if (player.SongPart == part || !CurrentSong->IsDuet())
      CalculateLineBonusOnePlayer(player, song, difficulty, sentenceNum);
}

int32_t SongPartOfSinger(int32_t singer, int32_t partCount, bool swapped) {
  if (partCount < 2 || singer < 0)
    return 0;
  // Example with two parts: singer 1 gets part 1, or part 0 when swapped; singer 0 gets the other
  // part.
  return (singer % 2 == 1) != swapped ? 1 : 0;
}

void TPlayers::CalculateLineBonusAllPlayers(const TSongPart& song, int32_t difficulty,
                                            int32_t sentenceNum) {
  for (TPlayer& player : FPlayers)
    CalculateLineBonusOnePlayer(player, song, difficulty, sentenceNum);
}

void TPlayers::CalculateLineBonusOnePlayer(TPlayer& player, const TSongPart& song,
                                           int32_t difficulty, int32_t sentenceNum) {
  if (sentenceNum < 0 || static_cast<size_t>(sentenceNum) >= player.Sentence.size() ||
      sentenceNum >= song.GetSentencesCount())
    return;
  TPlayerSentence& sung = player.Sentence[static_cast<size_t>(sentenceNum)];
  // Sang keeps the same line from earning a bonus twice.
  if (sung.Sang)
    return;
  TScoringParams params;
  params.Difficulty = difficulty;
  const int32_t maxScore = TScoring::GetMaxScore(params);
  const int32_t maxNoteScore = TScoring::GetMaxAllNoteScore(params);
  // Sang is set before the worth check, so a line worth nothing is still marked as sung.
  sung.Sang = true;

  const double total = player.Score.ScoreTotal();
  const float gained = static_cast<float>(total - player.ScoreLast);
  // The line's maximum is the note score scaled by the line's value over the song's value.
  const float lineMax = static_cast<float>(
      maxNoteScore * song.Sentences[static_cast<size_t>(sentenceNum)].ExtData.Value /
      song.ExtData.Value);
  // A line worth nothing (or a song worth nothing) earns no bonus.
  if (!(lineMax > 0.0f) || !std::isfinite(lineMax) || song.ExtData.SingableSentencesCount <= 0) {
    Log().Warn("Players.CalculateLineBonusOnePlayer: MaxScoreForLine=0, Exitting");
    return;
  }
  // Example: lineMax 1000 and 750 gained give rating 6 and stage floor(6.001) = 6. With maxScore
  // 10000, a note maximum of 9000 and 10 singable lines, the bonus is 6/8 × 1000 / 10 = 75. The
  // 0.001 keeps a ratio just below a whole stage, from float error, from losing that stage.
  const float rating = std::nearbyint(8.0f * (gained / lineMax));
  sung.LineBonusStage = TruncChecked(
      std::floor((total - player.ScoreLast) * 8.0 / static_cast<double>(lineMax) + 0.001));
  sung.LineBonusScore =
      static_cast<float>(static_cast<double>(rating) / 8.0 * (maxScore - maxNoteScore) /
                         song.ExtData.SingableSentencesCount);
  player.Score.ScoreLine += sung.LineBonusScore;
}

} // namespace vx
