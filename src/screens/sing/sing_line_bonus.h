#pragma once
// The singers' running scores as shown on the sing screen and the pop-up
// that rates each finished line: its text and colour from the line's rating,
// its rise and fade, and the box it is drawn in. No drawing here: the sing
// screen's overlay prints what these give.

#include <cstdint>
#include <string>

namespace vx {

class TPlayer;
class TPlayers;
class TSongPart;

// The score a box shows: grouped by three on the Dynamic difficulty (whose
// scores run into millions), else five digits with leading zeros.
std::string SingScoreText(int32_t score, bool dynamic);

// Where a singer's pop-up starts and ends: it rises 45 units above the
// right end of the singer's notes frame.
void PlaceLineBonus(TPlayer& player, float frameX, float frameY, float frameWidth);

// Line `sentenceNum` of `part` has ended and its bonuses were given: the
// pop-up of each singer of that part (`partIndex`, 0-based; 1 only in a
// duet) shows that line's rating. Nothing for a line worth nothing.
void StartLineBonus(const TSongPart& part, TPlayers& players, int32_t singers, int32_t sentenceNum,
                    int32_t partIndex = 0);

// One frame of `timeSkip` seconds: the pop-ups rise and fade over 1.38 s.
void AnimateLineBonus(TPlayers& players, int32_t singers, double timeSkip);

// The pop-up's box for a text `textWidth` wide at (posX, posY): a long text
// widens the box to the left, its right end stays put.
struct TLineBonusBox {
  float X = 0, Width = 0;
  float TextX = 0, TextY = 0;
};
TLineBonusBox LineBonusBox(float posX, float posY, float textWidth);

// Draws `player`'s pop-up while it has not faded away.
void DrawLineBonus(const TPlayer& player);

} // namespace vx
