// The running score's text and the pop-up that rates each finished line.
#include "game/players.h"
#include "screens/sing/sing_line_bonus.h"
#include "songs/song.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Dynamic text puts a dot every three digits from the right, so 10000000 reads 10.000.000 and 999
// gets none; the other form pads with zeros to five digits, 1230 giving 01230.
TEST(SingScore, DynamicScoresAreGroupedAndOthersHaveFiveDigits) {
  const struct {
    int32_t Score;
    bool Dynamic;
    const char* Text;
  } cases[] = {{10000000, true, "10.000.000"}, {999, true, "999"},  {1230, true, "1.230"},
               {1230, false, "01230"},         {0, false, "00000"}, {10000, false, "10000"}};
  for (const auto& c : cases)
    EXPECT_EQ(c.Text, SingScoreText(c.Score, c.Dynamic)) << c.Score;
}

// One singable line worth something, one worth nothing.
TSongPart TwoLines() {
  TSongPart part;
  TNote note;
  note.BeatLength = 2;
  part.AddNote(note);
  part.AddSentence(TSentence());
  part.RefreshExtData();
  return part;
}

TEST(LineBonus, TheRatingGivesTextAndColourAndARatingOffTheScaleKeepsTheText) {
  const TSongPart part = TwoLines();
  ASSERT_GT(part.Sentences[0].ExtData.Value, 0);
  TPlayers players;
  players.SetCount(1);
  TPlayer& p = *players.Player(0);
  p.Sentence.resize(2);
  PlaceLineBonus(p, 20, 450, 760);
  p.Score.Score = 1234;
  const struct {
    int32_t Stage;
    const char* Text;
  } cases[] = {{0, "POPUP_AWFUL"}, {4, "POPUP_NOTBAD"}, {8, "POPUP_PERFECT"}, {9, "POPUP_PERFECT"}};
  for (const auto& c : cases) {
    p.Sentence[0].LineBonusStage = c.Stage;
    StartLineBonus(part, players, 1, 0);
    EXPECT_EQ(c.Text, p.LineBonus_Text) << c.Stage;
    EXPECT_FLOAT_EQ(float(8 - c.Stage) / 8, p.LineBonus_Color.R);
    EXPECT_FLOAT_EQ(float(c.Stage) / 10, p.LineBonus_Color.G);
    EXPECT_FLOAT_EQ(0.92f, p.LineBonus_Color.A);
    EXPECT_TRUE(p.LineBonus_Visible);
    EXPECT_FLOAT_EQ(670, p.LineBonus_PosX);
    EXPECT_FLOAT_EQ(368, p.LineBonus_PosY);
  }
  EXPECT_DOUBLE_EQ(1234, p.ScoreLast);
}

TEST(LineBonus, ALineWorthNothingStartsNoPopUp) {
  const TSongPart part = TwoLines();
  ASSERT_EQ(0, part.Sentences[1].ExtData.Value);
  TPlayers players;
  players.SetCount(1);
  TPlayer& p = *players.Player(0);
  p.Sentence.resize(2);
  p.Score.Score = 500;
  StartLineBonus(part, players, 1, 1);
  StartLineBonus(part, players, 1, 7); // no such line
  EXPECT_FALSE(p.LineBonus_Visible);
  EXPECT_DOUBLE_EQ(0, p.ScoreLast);
}

TEST(LineBonus, APopUpRisesFortyOneUnitsAndIsGoneAfterOnePointThirtyEightSeconds) {
  const TSongPart part = TwoLines();
  TPlayers players;
  players.SetCount(1);
  TPlayer& p = *players.Player(0);
  p.Sentence.resize(1);
  PlaceLineBonus(p, 20, 450, 760);
  StartLineBonus(part, players, 1, 0);
  double t = 0;
  // The five-second cap ends the loop if the pop-up never hides.
  while (p.LineBonus_Visible && t < 5) {
    AnimateLineBonus(players, 1, 0.01);
    t += 0.01;
  }
  EXPECT_NEAR(1.38, t, 0.011);
  EXPECT_NEAR(368 - 41.4, p.LineBonus_PosY, 0.5);
  EXPECT_FLOAT_EQ(670, p.LineBonus_PosX);
}

TEST(LineBonus, ALongTextWidensTheBoxToTheLeft) {
  // A text 120 wide gets a box of 132, more than the 100 a short text gets, so the box keeps its
  // right edge at 600 and starts at 468; the text is centred in it, 468 + 66 − 60.
  const TLineBonusBox wide = LineBonusBox(500, 300, 120);
  EXPECT_FLOAT_EQ(132, wide.Width);
  EXPECT_FLOAT_EQ(468, wide.X);
  EXPECT_FLOAT_EQ(468 + 66 - 60, wide.TextX);
  EXPECT_FLOAT_EQ(312, wide.TextY);
  const TLineBonusBox narrow = LineBonusBox(500, 300, 40);
  EXPECT_FLOAT_EQ(100, narrow.Width);
  EXPECT_FLOAT_EQ(500, narrow.X);
}

} // namespace
} // namespace vx
