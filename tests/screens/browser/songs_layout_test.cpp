// The browser's geometry: roulette places, the chessboard's cells and rows,
// and the scroll target's wrap.
#include "screens/browser/songs_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx::songs_layout {
namespace {

struct RouletteCase {
  int32_t Count, Rank;
  float Current, Aspect;
  float Z, D, X, Y, W, H;
};

// Worked out by hand from the cover box X 300, Y 190, H 200.
const RouletteCase kRoulette[] = {
    // One cover: always in front, centred on the box.
    {1, 0, 0, 1, 1, 1, 200, 190, 200, 200},
    // Two: the second sits right behind the first, a third of the size.
    {2, 0, 0, 1, 1, 1, 200, 190, 200, 200},
    {2, 1, 0, 1, 0, 1.0f / 3, 266.6667f, 256.6667f, 66.6667f, 66.6667f},
    // Ten round a circle.
    {10, 0, 0, 1, 1, 1, 200, 190, 200, 200},
    {10, 1, 0, 1, 0.904508f, 0.936339f, 410.0016f, 196.3661f, 187.2678f, 187.2678f},
    {10, 5, 0, 1, 0, 1.0f / 3, 266.6667f, 256.6667f, 66.6667f, 66.6667f},
    {10, 9, 0, 1, 0.904508f, 0.936339f, 2.7306f, 196.3661f, 187.2678f, 187.2678f},
    // Between two covers while scrolling.
    {10, 3, 2.5f, 1, 0.975528f, 0.983685f, 314.1024f, 191.6314f, 196.7371f, 196.7371f},
    // A wide screen narrows the covers and the circle.
    {10, 1, 0, 1.25f, 0.904508f, 0.936339f, 388.0013f, 196.3661f, 149.8142f, 187.2678f},
};

TEST(SongsLayout, RoulettePlaces) {
  const TCoverBox box{300, 190, 200};
  for (const RouletteCase& c : kRoulette) {
    SCOPED_TRACE(testing::Message() << "count " << c.Count << " rank " << c.Rank << " current "
                                    << c.Current << " aspect " << c.Aspect);
    const TRoulettePlace p = RoulettePlace(c.Rank, c.Current, c.Count, box, c.Aspect);
    EXPECT_NEAR(p.Z, c.Z, 1e-4);
    EXPECT_NEAR(p.D, c.D, 1e-4);
    EXPECT_NEAR(p.X, c.X, 2e-3);
    EXPECT_NEAR(p.Y, c.Y, 2e-3);
    EXPECT_NEAR(p.W, c.W, 2e-3);
    EXPECT_NEAR(p.H, c.H, 2e-3);
  }
}

TEST(SongsLayout, OnCanvasTakesTouchingRectanglesAndRejectsNaN) {
  const TCanvasView canvas;
  EXPECT_TRUE(OnCanvas(-99, 100, 100, 100, canvas));
  EXPECT_FALSE(OnCanvas(-101, 100, 100, 100, canvas));
  EXPECT_TRUE(OnCanvas(800, 100, 10, 10, canvas));
  EXPECT_FALSE(OnCanvas(800.5f, 100, 10, 10, canvas));
  EXPECT_FALSE(OnCanvas(100, 601, 10, 10, canvas));
  EXPECT_FALSE(OnCanvas(NAN, 100, 10, 10, canvas));
  // A 4:3 canvas in a 16:9 window shows 133 units more on each side.
  const TCanvasView wide = CanvasViewFor(800, 600, 16.0f / 9);
  EXPECT_TRUE(OnCanvas(-200, 100, 100, 100, wide));
  EXPECT_FALSE(OnCanvas(-240, 100, 100, 100, wide));
  EXPECT_TRUE(OnCanvas(900, 100, 10, 10, wide));
  EXPECT_FALSE(OnCanvas(940, 100, 10, 10, wide));
}

TEST(SongsLayout, RightFromTheLastOfTenWrapsTheTargetAndTheCurrentTogether) {
  float target = 9, current = 9;
  StepTarget(target, current, +1, 10);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(current, -1); // dropped by 10: the carousel turns on the same way
  // And back again.
  StepTarget(target, current, -1, 10);
  EXPECT_EQ(target, 9);
  EXPECT_EQ(current, 9);
  // Inside the range nothing wraps.
  StepTarget(target, current, -1, 10);
  EXPECT_EQ(target, 8);
  EXPECT_EQ(current, 9);
}

TEST(SongsLayout, SetTargetWrapsARankPastTheEnd) {
  float target = 3, current = 3.5f;
  SetTarget(target, current, 7, 10);
  EXPECT_EQ(target, 7);
  EXPECT_EQ(current, 3.5f);
  SetTarget(target, current, 10, 10);
  EXPECT_EQ(target, 0);
  EXPECT_EQ(current, -6.5f);
}

TEST(SongsLayout, ScrollApproachesAndNeverOvershoots) {
  EXPECT_FLOAT_EQ(ApproachScroll(0, 10, 0.1f), 7);
  EXPECT_FLOAT_EQ(ApproachScroll(0, 10, 0.5f), 10); // a long frame lands, not past
  EXPECT_FLOAT_EQ(ApproachScroll(4, 4, 0.016f), 4);
}

TEST(SongsLayout, ChessGeometryOfABoard) {
  // Board 460 high, 680 wide, collection at XS 0, Y 50; four rows.
  const TChessGeometry g = ChessGeometry({460, 680, 0, 0, 50}, 4, 1);
  EXPECT_FLOAT_EQ(g.Cell, 100);
  EXPECT_EQ(g.CountW, 6);
  EXPECT_FLOAT_EQ(g.Left, 40);
  EXPECT_FLOAT_EQ(g.Top, 80);
  // More rows, smaller cells, more columns.
  EXPECT_GT(ChessGeometry({460, 680, 0, 0, 50}, 8, 1).CountW, 6);
}

TEST(SongsLayout, ChessBoardsTooSmallForACellStillHaveOneColumn) {
  for (float h : {10.0f, 8.0f, 0.0f, -50.0f, NAN}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(ChessGeometry({h, 680, 0, 0, 50}, 4, 1).CountW, 1);
  }
  // Narrow but tall: one column, not zero.
  EXPECT_EQ(ChessGeometry({460, 50, 0, 0, 50}, 4, 1).CountW, 1);
}

TEST(SongsLayout, ChessTopLineKeepsTheSelectedRowInView) {
  // 40 covers in 6 columns, entry 30 is on row 5: with 4 rows shown the
  // board starts at row 2.
  EXPECT_EQ(ChessTopLineFor(30, 6, 4, 0), 2);
  // Already in view: unchanged.
  EXPECT_EQ(ChessTopLineFor(30, 6, 4, 3), 3);
  // Above the view: the board moves up to it.
  EXPECT_EQ(ChessTopLineFor(4, 6, 4, 3), 0);
  EXPECT_EQ(ChessTopLineFor(13, 6, 4, 3), 2);
}

TEST(SongsLayout, ChessMovesClampAtTheEnds) {
  // 40 visible, 6 x 4 a page.
  EXPECT_EQ(ChessPageDownSteps(37, 40, 6, 4), 2); // two before the last
  EXPECT_EQ(ChessPageDownSteps(39, 40, 6, 4), 0);
  EXPECT_EQ(ChessPageDownSteps(0, 40, 6, 4), 24);
  EXPECT_EQ(ChessPageUpSteps(5, 6, 4), 5);
  EXPECT_EQ(ChessPageUpSteps(30, 6, 4), 24);
  EXPECT_EQ(ChessUpSteps(5, 6), 0);
  EXPECT_EQ(ChessUpSteps(6, 6), 6);
  EXPECT_EQ(ChessDownSteps(33, 40, 6), 6);
  EXPECT_EQ(ChessDownSteps(34, 40, 6), 0);
}

TEST(SongsLayout, ChessDepthIsFiniteForOneButton) {
  EXPECT_EQ(ChessDepth(0, 1), 0);
  EXPECT_FLOAT_EQ(ChessDepth(0, 11), 0);
  EXPECT_FLOAT_EQ(ChessDepth(10, 11), 0.1f);
  EXPECT_FLOAT_EQ(ChessDepth(5, 11), 0.05f);
}

} // namespace
} // namespace vx::songs_layout
