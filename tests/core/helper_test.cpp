/*
 * Tests the button-layout helper against fixed tables. It checks how many buttons each layout code
 * names and where each button sits in one-line and two-line layouts, with its width and caption.
 * It also checks which neighbour each arrow key moves to, that an unknown code leaves the output
 * untouched, and the power-of-two rounding. Each table pairs an input with its expected result, so
 * a failing row names its input.
 */
#include "core/helper.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Codes must match exactly and are case-sensitive. "1to3", a trailing space, "3To4" and the empty
// string all give 0, the same as any unknown code. "1To6No5" skips one button, so 6 - 1 = 5.
TEST(Helper, ButtonCountOfEveryCode) {
  const std::pair<const char*, int> cases[] = {
      {"1", 1},    {"6", 1},       {"1To2", 2}, {"1To3", 3}, {"1To4", 4}, {"1To5", 5},
      {"1To6", 6}, {"1To6No5", 5}, {"2To3", 2}, {"2To4", 3}, {"2To5", 4}, {"2To6", 5},
      {"3To6", 4}, {"4To6", 3},    {"5To6", 2}, {"3To4", 0}, {"", 0},     {"1to3", 0},
      {"7", 0},    {"0", 0},       {"1To6 ", 0}};
  // The code is printed in quotes so that an empty or space-padded code is visible in a failure
  // message.
  for (auto [code, count] : cases)
    EXPECT_EQ(count, THelper::GetButtonCount(code)) << '"' << code << '"';
}

// One expected one-line layout: the centre X offset of each button by index, the width WS shared
// by all its buttons, and the captions.
struct OneLineRow {
  const char* Code;
  std::vector<float> XS;
  float WS;
  std::vector<std::string> Captions;
};

// Buttons sit symmetrically around 0, and the spacing and width shrink as the count grows. Two
// buttons sit at ±110 and three step by 220. Six step by 130 from -325 with width 105. Y is 400 in
// every layout.
TEST(Helper, OneLineLayouts) {
  const OneLineRow rows[] = {
      {"4", {0}, 160, {"4"}},
      {"5To6", {-110, 110}, 160, {"5", "6"}},
      {"2To4", {-220, 0, 220}, 160, {"2", "3", "4"}},
      {"3To6", {-270, -90, 90, 270}, 130, {"3", "4", "5", "6"}},
      {"1To6No5", {-300, -150, 0, 150, 300}, 115, {"1", "2", "3", "4", "6"}},
      {"1To6", {-325, -195, -65, 65, 195, 325}, 105, {"1", "2", "3", "4", "5", "6"}},
  };
  for (const auto& row : rows) {
    for (size_t n = 0; n < row.XS.size(); ++n) {
      TButtonData1Line data;
      ASSERT_TRUE(THelper::GetButtonData1Line(row.Code, static_cast<int>(n), data));
      EXPECT_FLOAT_EQ(row.XS[n], data.XS) << row.Code << " button " << n;
      EXPECT_FLOAT_EQ(400, data.Y);
      EXPECT_FLOAT_EQ(row.WS, data.WS);
      EXPECT_EQ(row.Captions[n], data.Text);
    }
  }
}

// Each key field holds the index of the button that direction moves to, or -1 when there is none,
// as with a single button.
TEST(Helper, OneLineKeysWrapAroundAndASingleButtonHasNone) {
  TButtonData1Line single;
  ASSERT_TRUE(THelper::GetButtonData1Line("4", 0, single));
  EXPECT_EQ(-1, single.KeyLeft);
  EXPECT_EQ(-1, single.KeyUp);
  EXPECT_EQ(-1, single.KeyRight);
  EXPECT_EQ(-1, single.KeyDown);

  // With two buttons every direction leads to the other one, so button n points at 1 - n.
  for (int n = 0; n < 2; ++n) {
    TButtonData1Line pair;
    ASSERT_TRUE(THelper::GetButtonData1Line("5To6", n, pair));
    EXPECT_EQ(1 - n, pair.KeyLeft);
    EXPECT_EQ(1 - n, pair.KeyUp);
    EXPECT_EQ(1 - n, pair.KeyRight);
    EXPECT_EQ(1 - n, pair.KeyDown);
  }

  TButtonData1Line first, last;
  ASSERT_TRUE(THelper::GetButtonData1Line("1To6", 0, first));
  ASSERT_TRUE(THelper::GetButtonData1Line("1To6", 5, last));
  // Left and up from the first button wrap to the last (5); right and down from the last wrap back
  // to 0.
  EXPECT_EQ(5, first.KeyLeft);
  EXPECT_EQ(5, first.KeyUp);
  EXPECT_EQ(1, first.KeyRight);
  EXPECT_EQ(0, last.KeyRight);
  EXPECT_EQ(0, last.KeyDown);
  EXPECT_EQ(4, last.KeyLeft);
}

// A failed lookup returns false without writing to the output, so the XS and Text values seeded
// before the call survive it.
TEST(Helper, UnknownCodeSetsNothing) {
  TButtonData1Line data;
  data.XS = 12;
  data.Text = "keep";
  EXPECT_FALSE(THelper::GetButtonData1Line("3To4", 0, data));
  EXPECT_FLOAT_EQ(12, data.XS);
  EXPECT_EQ("keep", data.Text);
  TButtonData2Lines two;
  EXPECT_FALSE(THelper::GetButtonData2Lines("", 0, two));
}

// Up to three buttons fit in the first row at Y 400; the rest go to a second row at Y 470. Four
// split 2+2, five split 3+2 and six split 3+3, spaced by 220 as in one row.
TEST(Helper, TwoLineLayouts) {
  struct Row {
    const char* Code;
    std::vector<std::pair<float, float>> Positions;
  };
  const Row rows[] = {
      {"3", {{0, 400}}},
      {"1To2", {{-110, 400}, {110, 400}}},
      {"2To4", {{-220, 400}, {0, 400}, {220, 400}}},
      {"1To4", {{-110, 400}, {110, 400}, {-110, 470}, {110, 470}}},
      {"1To5", {{-220, 400}, {0, 400}, {220, 400}, {-110, 470}, {110, 470}}},
      {"1To6", {{-220, 400}, {0, 400}, {220, 400}, {-220, 470}, {0, 470}, {220, 470}}},
  };
  for (const auto& row : rows) {
    for (size_t n = 0; n < row.Positions.size(); ++n) {
      TButtonData2Lines data;
      ASSERT_TRUE(THelper::GetButtonData2Lines(row.Code, static_cast<int>(n), data));
      EXPECT_FLOAT_EQ(row.Positions[n].first, data.XS) << row.Code << " button " << n;
      EXPECT_FLOAT_EQ(row.Positions[n].second, data.Y) << row.Code << " button " << n;
    }
  }
}

// Returns the smallest power of two at or above the input. Inputs of 0 or below give 1, and
// anything above 1 << 30 stays at 1 << 30 instead of overflowing int32.
TEST(Helper, NearestUp2) {
  const std::pair<int32_t, int32_t> cases[] = {
      {1, 1},      {2, 2},       {3, 4},       {512, 512},         {600, 1024},
      {768, 1024}, {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}, {(1 << 30) + 1, 1 << 30},
      {0, 1},      {-5, 1}};
  for (auto [in, out] : cases)
    EXPECT_EQ(out, THelper::NearestUp2(in)) << in;
}

} // namespace
} // namespace vx
