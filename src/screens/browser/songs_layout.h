#pragma once
// The geometry of the song browser's two layouts and of its scrolling, as
// plain arithmetic: where a roulette cover sits, how the chessboard divides
// its board, which row must be shown, how the scroll target wraps. Nothing
// here touches a screen, a texture or GL, so the numbers can be checked
// directly.

#include "render/draw_target.h"

#include <cstdint>

namespace vx::songs_layout {

// The theme's cover box the roulette turns around.
struct TCoverBox {
  float X = 300, Y = 190, H = 200;
};

struct TRoulettePlace {
  float Theta = 0;
  float Z = 0; // 1 in front, 0 at the back
  float D = 0; // scale, 1/3 at the back to 1 in front
  float X = 0, Y = 0, W = 0, H = 0;
};

// The place of the visible cover of rank `rank` among `visibleCount` while
// the carousel stands at `songCurrent`.
TRoulettePlace RoulettePlace(int32_t rank, float songCurrent, int32_t visibleCount,
                             const TCoverBox& cover, float aspectW);

// Whether a rectangle shows any part of `view`, the canvas as the window
// shows it (wider than the canvas in a window wider than its shape).
bool OnCanvas(float x, float y, float w, float h, const TCanvasView& view);

// The chessboard's board: its first static's height and widths, and the
// collection's offsets.
struct TChessBoard {
  float H = 0, W = 0, WS = 0;
  float CollectionXS = 0, CollectionY = 0;
};

struct TChessGeometry {
  float Cell = 0;
  int32_t CountW = 1;
  float Left = 0, Top = 0;
};

// Cells, columns and edges for `countH` rows; always at least one column,
// even on a board too small for a cell.
TChessGeometry ChessGeometry(const TChessBoard& board, int32_t countH, float aspectW);

// The first row to show so that the row of `visibleIndex` is in view,
// moving `topLine` as little as possible.
int32_t ChessTopLineFor(int32_t visibleIndex, int32_t countW, int32_t countH, int32_t topLine);

// The depth of cover button `index` of `buttons`: back to front in list
// order, within 0 .. 0.1; 0 for a single button.
float ChessDepth(int32_t index, int32_t buttons);

// Moves the scroll target one step (+1 or -1). When it leaves
// 0 .. visibleCount - 1 it wraps by visibleCount, and `current` moves by the
// same amount so the carousel keeps turning the same way.
void StepTarget(float& target, float& current, int32_t direction, int32_t visibleCount);

// Sets the target to `rank`, wrapped into 0 .. visibleCount - 1 (moving
// `current` by the wrap).
void SetTarget(float& target, float& current, int32_t rank, int32_t visibleCount);

// One frame of the smooth scroll towards the target.
float ApproachScroll(float current, float target, float timeSkip);

// Steps of the chessboard moves for the visible index `v` of `visibleCount`
// entries (0 when the move is not possible).
int32_t ChessUpSteps(int32_t v, int32_t countW);
int32_t ChessDownSteps(int32_t v, int32_t visibleCount, int32_t countW);
int32_t ChessPageUpSteps(int32_t v, int32_t countW, int32_t countH);
int32_t ChessPageDownSteps(int32_t v, int32_t visibleCount, int32_t countW, int32_t countH);

} // namespace vx::songs_layout
