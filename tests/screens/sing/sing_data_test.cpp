// The sing screen's score boxes: placed by the singers' notes frames and
// showing each singer's running score.
#include "game/players.h"
#include "screens/sing/sing_data.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "theme/theme.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Each test gets a fresh harness and its own player list; PlayersGlobal points the global Players
// at ThePlayers, which is where the score boxes take each singer's score from.
class SingData : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  TPlayers ThePlayers;
  // Declared after ThePlayers so the object it points the global at already exists; members are
  // destroyed in reverse order, so this wrapper goes before ThePlayers does.
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};

  // No bounds check: i must be below Collections().size(), which the first test asserts is at
  // least 6.
  const TMenuCollection& Box(const TMenuSingData& data, size_t i) { return *data.Collections()[i]; }
  // Yields the box's first text in full, or an empty string when the box has no text, so a missing
  // score fails the comparison instead of reading past the vector.
  std::string ScoreOf(const TMenuSingData& data, size_t i) {
    return Box(data, i).Text.empty() ? "" : Box(data, i).Text[0]->FTextFull;
  }
};

TEST_F(SingData, FourSingersBoxesSitOverTheirFramesInTwoColumns) {
  TMenuSingData data(Game.Theme().Sing.SingData);
  ASSERT_GE(data.Collections().size(), 6u);
  ThePlayers.SetCount(4);
  ThePlayers.Player(0)->Score.Score = 10000000;
  ThePlayers.Player(2)->Score.Score = 1230;
  data.Initialize(1, 4, 3);
  data.View();
  // Frames at (20, 270), (20, 450), (410, 270), (410, 450), layout 1.
  const float expected[][2] = {{37, 110}, {37, 290}, {427, 110}, {427, 290}};
  // Each box sits 17 right of its frame and 160 above it, e.g. frame (20, 270) gives (37, 110);
  // the score static at 303 is the frame width less 67, as the wide-canvas test spells out.
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(Box(data, i).FThemeCollection.Visible) << i;
    EXPECT_FLOAT_EQ(expected[i][0], Box(data, i).FThemeCollection.X) << i;
    EXPECT_FLOAT_EQ(expected[i][1], Box(data, i).FThemeCollection.Y) << i;
    EXPECT_FLOAT_EQ(303, Box(data, i).Static[0]->FDrawObject.X) << i;
    EXPECT_FLOAT_EQ(140, Box(data, i).Static[0]->FDrawObject.WS) << i; // Dynamic widens
  }
  EXPECT_FALSE(Box(data, 4).FThemeCollection.Visible);
  // Scores group thousands with dots; a singer whose score was never set shows a bare 0.
  EXPECT_EQ("10.000.000", ScoreOf(data, 0));
  EXPECT_EQ("1.230", ScoreOf(data, 2));
  EXPECT_EQ("0", ScoreOf(data, 1));
}

TEST_F(SingData, OneSingersBoxShowsFiveDigitsAboveTheFrame) {
  TMenuSingData data(Game.Theme().Sing.SingData);
  ThePlayers.SetCount(1);
  ThePlayers.Player(0)->Score.Score = 1230;
  data.Initialize(1, 1, 0);
  data.View();
  EXPECT_FLOAT_EQ(37, Box(data, 0).FThemeCollection.X);
  EXPECT_FLOAT_EQ(290, Box(data, 0).FThemeCollection.Y);
  // 693 is 760 less 67: the lone frame spans the 800-unit canvas less 20 at each side.
  EXPECT_FLOAT_EQ(693, Box(data, 0).Static[0]->FDrawObject.X);
  EXPECT_FLOAT_EQ(Game.Theme().Sing.SingData.Collections[0].Static[0].WS,
                  Box(data, 0).Static[0]->FDrawObject.WS);
  // With one singer the score is zero-padded to five digits, so 1230 reads 01230.
  EXPECT_EQ("01230", ScoreOf(data, 0));
  for (size_t i = 1; i < data.Collections().size(); ++i)
    EXPECT_FALSE(Box(data, i).FThemeCollection.Visible) << i;
}

// On a 16:9 canvas (1067 units) the frames are wider: each box still ends
// at its frame's right end, and three singers' boxes spread along the top.
TEST_F(SingData, OnAWideCanvasTheBoxesFollowTheirFrames) {
  Game.Display().SetGeometry(1, 1280, 720);
  Game.Display().SetCanvas(1067, 600);
  TMenuSingData data(Game.Theme().Sing.SingData);
  ThePlayers.SetCount(4);
  data.Initialize(1, 4, 1);
  data.View();
  // Frames 503.5 wide at X 20 and 543.5.
  const float expectedX[] = {37, 37, 560.5f, 560.5f};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(expectedX[i], Box(data, i).FThemeCollection.X) << i;
    EXPECT_FLOAT_EQ(503.5f - 67, Box(data, i).Static[0]->FDrawObject.X) << i;
  }
  data.Initialize(1, 1, 1);
  data.View();
  EXPECT_FLOAT_EQ(1027 - 67, Box(data, 0).Static[0]->FDrawObject.X);
  ThePlayers.SetCount(3);
  data.Initialize(1, 3, 1);
  data.View();
  for (size_t i = 0; i < 3; ++i) // 20 + 37 + (1027 - 180) / 2 n
    EXPECT_FLOAT_EQ(57 + 423.5f * float(i), Box(data, i).FThemeCollection.X) << i;
}

TEST_F(SingData, SixSingersTakeTheSmallLayoutAndNoFrameMeansNoBox) {
  TMenuSingData data(Game.Theme().Sing.SingData);
  ThePlayers.SetCount(6);
  data.Initialize(1, 6, 1);
  data.View();
  EXPECT_FLOAT_EQ(37, Box(data, 0).FThemeCollection.X);
  EXPECT_FLOAT_EQ(80, Box(data, 0).FThemeCollection.Y); // 200 - 120
  EXPECT_FLOAT_EQ(427, Box(data, 5).FThemeCollection.X);
  // Zero singers leaves every box hidden, the six singers' boxes included.
  data.Initialize(1, 0, 1);
  data.View();
  for (size_t i = 0; i < data.Collections().size(); ++i)
    EXPECT_FALSE(Box(data, i).FThemeCollection.Visible) << i;
}

} // namespace
} // namespace vx
