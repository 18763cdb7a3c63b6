/*
 * Plain geometry for the browser's layouts: roulette covers sit on a circle by the angle of their
 * rank from the scroll position, the chessboard divides its board into square cells and scrolls by
 * whole rows, and the scroll target wraps around the visible count. No function keeps state;
 * callers pass positions and counts in and store the results.
 */
#include "screens/browser/songs_layout.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vx::songs_layout {

// Rank r sits (r - songCurrent) / count of a full turn round: rank 0 at songCurrent 0 gives Theta
// 0, Z 1 and D 1, full size in front; half a turn gives Theta pi, Z 0 and D 1/3. The sine spreads
// covers sideways around cover.X.
TRoulettePlace RoulettePlace(int32_t rank, float songCurrent, int32_t visibleCount,
                             const TCoverBox& cover, float aspectW) {
  TRoulettePlace p;
  const float count = float(std::max(visibleCount, 1));
  p.Theta = (float(rank) - songCurrent) * 2 * std::numbers::pi_v<float> / count;
  p.Z = (std::cos(p.Theta) + 1) / 2;
  p.D = (2 * p.Z + 1) / 3;
  p.H = cover.H * p.D;
  p.W = p.H / aspectW;
  p.X = p.D * std::sin(p.Theta) * count * cover.H * 0.185f / aspectW + cover.X - p.W / 2;
  p.Y = (cover.H - p.H) * 0.5f + cover.Y;
  return p;
}

bool OnCanvas(float x, float y, float w, float h, const TCanvasView& view) {
  // Written so that NaN places count as off the canvas.
  return x + w >= view.Left && x <= view.Right && y + h >= view.Top && y <= view.Bottom;
}

TChessGeometry ChessGeometry(const TChessBoard& board, int32_t countH, float aspectW) {
  TChessGeometry g;
  // The height less a margin of 10, shared by the rows plus half a cell: H 410 with 4 rows gives
  // 400 / 4.5, about 88.9.
  g.Cell = (board.H - 10) / (float(std::max(countH, 1)) + 0.5f);
  const float usable = aspectW * board.W + board.WS - 10 - g.Cell / 2;
  // A board of 10 units or less has no room for a cell; one column still
  // keeps every index arithmetic defined.
  const float columns = g.Cell > 0 ? std::floor(usable / g.Cell) : 1;
  // The upper bound and the comparisons keep a huge, infinite or NaN column count from reaching
  // the int conversion.
  g.CountW = columns >= 1 && columns < 1e6f ? int32_t(columns) : 1;
  g.Left = (usable - float(g.CountW) * g.Cell) / 2 + g.Cell / 4 + board.CollectionXS + 5;
  g.Top = g.Cell / 4 + board.CollectionY + 5;
  return g;
}

int32_t ChessTopLineFor(int32_t visibleIndex, int32_t countW, int32_t countH, int32_t topLine) {
  const int32_t row = std::max(visibleIndex, 0) / std::max(countW, 1);
  const int32_t r = row - topLine;
  const int32_t rows = std::max(countH, 1);
  // With 6 columns, 4 rows and topLine 0, index 30 is row 5; r = 5 is at least 4, so the top line
  // becomes 2 and rows 2 to 5 show.
  if (r >= rows)
    return topLine + r - rows + 1;
  if (r < 0)
    return topLine + r;
  return topLine;
}

float ChessDepth(int32_t index, int32_t buttons) {
  if (buttons <= 1)
    return 0;
  return float(index) / float(buttons - 1) / 10;
}

void StepTarget(float& target, float& current, int32_t direction, int32_t visibleCount) {
  target += float(direction);
  if (visibleCount <= 0)
    return;
  const float count = float(visibleCount);
  // With 10 visible, target 9 stepped by +1 becomes 0 while current 9 becomes -1, so the scroll
  // still runs upwards.
  if (target > count - 1) {
    target -= count;
    current -= count;
  } else if (target < 0) {
    target += count;
    current += count;
  }
}

void SetTarget(float& target, float& current, int32_t rank, int32_t visibleCount) {
  target = float(rank);
  if (visibleCount > 0) {
    // Wrapped twice because % keeps the sign of a negative rank: rank -1 of 10 gives 9.
    const int32_t wrapped = ((rank % visibleCount) + visibleCount) % visibleCount;
    const float shift = float(wrapped - rank);
    target += shift;
    current += shift;
  }
}

float ApproachScroll(float current, float target, float timeSkip) {
  // Covers seven times timeSkip of the remaining distance each frame; a frame of 1/7 second or
  // longer lands on the target.
  return current + (target - current) * std::min(1.0f, timeSkip * 7);
}

int32_t ChessUpSteps(int32_t v, int32_t countW) { return v - countW >= 0 ? countW : 0; }

int32_t ChessDownSteps(int32_t v, int32_t visibleCount, int32_t countW) {
  return v + countW < visibleCount ? countW : 0;
}

int32_t ChessPageUpSteps(int32_t v, int32_t countW, int32_t countH) {
  // Never past the first entry: from index 5 with 24 cells a page, 5 steps reach index 0.
  return std::max(0, std::min(countW * countH, v));
}

int32_t ChessPageDownSteps(int32_t v, int32_t visibleCount, int32_t countW, int32_t countH) {
  return std::max(0, std::min(countW * countH, visibleCount - v - 1));
}

} // namespace vx::songs_layout
