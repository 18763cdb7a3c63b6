/*
 * Checks which debug overlay rows each level shows (none at 0, one at 1, four at 2, nine at 3),
 * how values are formatted and rounded, where each row is placed at a given scale, and the player
 * row with and without players.
 */
#include "ui/debug_overlay.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(DebugOverlay, RowsByLevelWithTheirValuesAndPlaces) {
  TDebugFigures f;
  f.FPSAvg = 59.5; // halves to even
  f.FPSMin = 30.4;
  f.FPSMax = 60.6;
  f.MemoryBytes = 10 * 1024 + 1000;
  f.SongTime = 12.345;
  f.CurrentSentence = 4;
  EXPECT_TRUE(DebugOverlayRows(0, f, 1).empty());
  EXPECT_EQ(DebugOverlayRows(1, f, 1).size(), 1u);
  EXPECT_EQ(DebugOverlayRows(2, f, 1).size(), 4u);
  auto rows = DebugOverlayRows(3, f, 1.5f);
  ASSERT_EQ(rows.size(), 9u);
  EXPECT_EQ(rows[0].Value, "60");
  EXPECT_EQ(rows[0].Suffix, "(min: 30 max: 61)");
  // The value column sits at 70 divided by the scale.
  EXPECT_FLOAT_EQ(rows[0].ValueX, 70 / 1.5f);
  EXPECT_TRUE(rows[0].Right);
  // 10 * 1024 + 1000 = 11240 bytes, about 10.98 KB, is shown as whole kilobytes, 10 KB.
  EXPECT_EQ(rows[3].Value, "10 KB");
  // Song time is shown with two decimals: 12.345 gives 12.35.
  EXPECT_EQ(rows[4].Value, "12.35");
  EXPECT_EQ(rows[6].Value, "4");
  // Without players the row says so, left-aligned at its own place.
  EXPECT_EQ(rows[7].Value, "no players");
  EXPECT_FALSE(rows[7].Right);
  for (size_t i = 0; i < rows.size(); ++i)
    EXPECT_FLOAT_EQ(rows[i].Y, 20.0f * float(i));
  f.PlayerSentences = 7;
  EXPECT_EQ(DebugOverlayRows(3, f, 1)[7].Value, "6");
}

} // namespace
} // namespace vx
