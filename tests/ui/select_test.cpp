// The option chooser: stepping in both modes, the sliding window of names,
// the bound setting and the arrows under the mouse.

#include "ui/select.h"

#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

// The names run name0, name1 and so on, so a test can tell which option a text shows.
std::vector<std::string> Names(int32_t count) {
  std::vector<std::string> names;
  for (int32_t i = 0; i < count; ++i)
    names.push_back("name" + std::to_string(i));
  return names;
}

// Bar 300 wide at (50, 100), options from x 310 (relative to the bar); the
// left arrow at (0, 0) and the right one at (400, 0) of the options, 20 x 20.
TThemeSelect SelectTheme(const std::string& mode, int32_t fields = 5) {
  // Each arrow's plain and D copies get the same position and size, so hit tests do not depend on
  // which copy the select reads.
  TThemeSelect t;
  t.Mode = mode;
  t.Fields = fields;
  t.X = 50;
  t.Y = 100;
  t.W = 300;
  t.H = 30;
  t.SkipX = 10;
  t.ButtonArrowLeft.X = t.ButtonArrowLeft.DX = 0;
  t.ButtonArrowRight.X = t.ButtonArrowRight.DX = 400;
  for (TThemeButton* arrow : {&t.ButtonArrowLeft, &t.ButtonArrowRight}) {
    arrow->W = arrow->DW = 20;
    arrow->H = arrow->DH = 20;
  }
  return t;
}

class Select : public ::testing::Test {
protected:
  test::TUiGlobals Globals;
};

// "normal" wraps at both ends, "slide" stops at them, and with no options both modes stay at 0.
// The second check requires every step to write the bound setting at once.
TEST_F(Select, SteppingByMode) {
  enum TStep { Next, Prev };
  struct {
    const char* Mode;
    int32_t Count, From;
    TStep Step;
    int32_t To;
  } cases[] = {
      {"normal", 3, 2, Next, 0}, // wraps round
      {"normal", 3, 0, Prev, 2}, {"normal", 3, 1, Next, 2},
      {"slide", 10, 9, Next, 9}, // stops at the ends
      {"slide", 10, 0, Prev, 0}, {"slide", 10, 4, Next, 5},
      {"slide", 10, 4, Prev, 3}, {"normal", 0, 0, Next, 0}, // nothing to step through
      {"normal", 0, 0, Prev, 0}, {"slide", 0, 0, Next, 0},
      {"slide", 0, 0, Prev, 0},
  };
  for (const auto& c : cases) {
    int32_t setting = c.From;
    TSelect select(SelectTheme(c.Mode), TSelectBinding::Of(setting), Names(c.Count));
    if (c.Step == Next)
      select.SelectNextOption();
    else
      select.SelectPrevOption();
    EXPECT_EQ(select.SelectOptInt, c.To) << c.Mode << " " << c.Count << " from " << c.From;
    EXPECT_EQ(setting, c.To) << "the setting is written at once";
  }
}

// With 10 names in 5 fields, slide mode shows a window of five names around the choice. Value 4
// starts the window at name2 with the mark on its third text. Value 7 starts it at name5 with mark
// 2. Value 9 stays at name5, the last full window, with mark 4. TextOpt holds the shown texts, and
// TextOptT holds one text per option.
TEST_F(Select, SlideWindowKeepsTheChoiceInView) {
  struct {
    int32_t Value, FirstName, Marked;
  } cases[] = {{0, 0, 0}, {4, 2, 2}, {7, 5, 2}, {9, 5, 4}};
  for (const auto& c : cases) {
    int32_t setting = c.Value;
    TSelect select(SelectTheme("slide", 5), TSelectBinding::Of(setting), Names(10));
    ASSERT_EQ(select.TextOpt.size(), 5u);
    ASSERT_EQ(select.TextOptT.size(), 10u);
    for (int32_t i = 0; i < 5; ++i) {
      const TMenuText& text = *select.TextOpt[size_t(i)];
      EXPECT_EQ(text.FTextLine, std::vector<std::string>{"name" + std::to_string(c.FirstName + i)})
          << "value " << c.Value << " text " << i;
      EXPECT_EQ(text.FSelectBool, i == c.Marked) << "value " << c.Value << " text " << i;
    }
  }
}

// The values -4, 3 and 12 all lie outside three options. They are still written to the setting, no
// text is marked, and Draw runs with each of them. Replacing the names with a single name shrinks
// TextOpt to one text.
TEST_F(Select, ChoicesOutsideTheOptionsIndexNothing) {
  for (const char* mode : {"normal", "slide"}) {
    int32_t setting = 0;
    TSelect select(SelectTheme(mode, 5), TSelectBinding::Of(setting), Names(3));
    for (int32_t value : {-4, 3, 12}) {
      select.SetSelectOpt(value);
      EXPECT_EQ(setting, value);
      for (const auto& text : select.TextOpt)
        EXPECT_FALSE(text->FSelectBool) << mode << " " << value;
      select.Draw();
    }
    select.UpdateSelectedOptions(Names(1));
    EXPECT_EQ(select.TextOpt.size(), 1u);
  }
}

// The binding reads and writes through the vector by index. The 1000 push_backs may move the
// vector's storage, yet stepping from 1 still writes 2 into levels[0].
TEST_F(Select, BindingToAnEntryOfAGrowingListSurvivesItsReallocation) {
  std::vector<int32_t> levels{1, 0};
  const size_t entry = 0;
  TSelectBinding binding{[&levels, entry] { return levels[entry]; },
                         [&levels, entry](int32_t value) { levels[entry] = value; }};
  TSelect select(SelectTheme("normal"), binding, Names(3));
  EXPECT_EQ(select.SelectOptInt, 1);
  for (int32_t i = 0; i < 1000; ++i)
    levels.push_back(i);
  select.SelectNextOption();
  EXPECT_EQ(levels[0], 2);
}

// The options start 310 from the select's left. So x 410 into them hits the right arrow (400 to
// 420), and x 10 hits the left one (0 to 20). A click on the right arrow steps like
// SelectNextOption, and a click on the left steps back.
TEST_F(Select, RightArrowClickStepsLikeTheKeyAndHoverLightsOnlyThatArrow) {
  int32_t clicked = 1, keyed = 1;
  TSelect byMouse(SelectTheme("normal"), TSelectBinding::Of(clicked), Names(3));
  TSelect byKey(SelectTheme("normal"), TSelectBinding::Of(keyed), Names(3));
  const int32_t optionsX = 310; // points relative to the select
  byMouse.ParseMouseLeftClick(optionsX + 410, 10);
  byKey.SelectNextOption();
  EXPECT_EQ(clicked, keyed);
  EXPECT_EQ(clicked, 2);
  byMouse.ParseMouseLeftClick(optionsX + 10, 10);
  EXPECT_EQ(clicked, 1);

  struct {
    int32_t X;
    bool Left, Right;
  } hovers[] = {{optionsX + 410, false, true},
                {optionsX + 10, true, false},
                {optionsX + 200, false, false},
                {optionsX + 420, false, false}}; // the edge is outside
  // Hovering marks only the arrow under the point. x 200 lies between the arrows, and 420 is the
  // right arrow's far edge, which counts as outside.
  for (const auto& h : hovers) {
    byMouse.ParseMouseOver(h.X, 10);
    EXPECT_EQ(byMouse.ButtonLeft->SelectBool, h.Left) << h.X;
    EXPECT_EQ(byMouse.ButtonRight->SelectBool, h.Right) << h.X;
  }
}

// Without focus, the bar and caption use the D colours, 0.3 and 0.1. SetSelect(true) switches the
// bar, TextureSBG and the caption to the plain colours, 0.9 and 0.8, and marks the caption
// selected.
TEST_F(Select, FocusColoursTheBarAndCaption) {
  TThemeSelect t = SelectTheme("normal");
  t.ColR = 0.9f, t.DColR = 0.3f, t.TColR = 0.8f, t.TDColR = 0.1f;
  int32_t setting = 0;
  TSelect select(t, TSelectBinding::Of(setting), Names(2));
  EXPECT_FLOAT_EQ(select.Texture.ColR, 0.3f);
  EXPECT_FLOAT_EQ(select.TextMain->FThemeText.ColR, 0.1f);
  select.SetSelect(true);
  EXPECT_FLOAT_EQ(select.Texture.ColR, 0.9f);
  EXPECT_FLOAT_EQ(select.TextureSBG.ColR, 0.9f);
  EXPECT_FLOAT_EQ(select.TextMain->FThemeText.ColR, 0.8f);
  EXPECT_TRUE(select.TextMain->FSelectBool);
}

TEST_F(Select, TheRectangleReachesTheRightArrowWhereverTheBarLies) {
  int32_t setting = 0;
  TSelect select(SelectTheme("normal"), TSelectBinding::Of(setting), Names(3));
  const TRect r = select.DisplayRect();
  // Bar at x 50, options 460 wide from 310 beyond it: the right arrow at
  // 400 of the options lies inside.
  EXPECT_EQ(r.Left, 50);
  // The right arrow ends 400 + 20 into the options, so the rectangle must reach at least 50 + 310
  // + 420 = 780. Its top and bottom come from the bar, 100 and 100 + 30.
  EXPECT_GE(r.Right, 50 + 310 + 420);
  EXPECT_EQ(r.Top, 100);
  EXPECT_EQ(r.Bottom, 130);
}

// The chosen option's text takes the ST colour, 1, and every other text takes STD, 0.5. With 3
// names in 3 fields, slide mode shows every name from index 0, so after one step the mark moves
// from text 1 to text 2 in both modes.
TEST_F(Select, TheChosenNameStandsOutByColourInBothModes) {
  for (const char* mode : {"normal", "slide"}) {
    int32_t setting = 1;
    TThemeSelect theme = SelectTheme(mode, 3);
    theme.STColR = theme.STColG = theme.STColB = 1;
    theme.STDColR = theme.STDColG = theme.STDColB = 0.5f;
    TSelect select(theme, TSelectBinding::Of(setting), Names(3));
    for (size_t i = 0; i < select.TextOpt.size(); ++i)
      EXPECT_EQ(select.TextOpt[i]->FThemeText.ColR, i == 1 ? 1.0f : 0.5f) << mode << " " << i;
    select.SelectNextOption();
    EXPECT_EQ(select.TextOpt[2]->FThemeText.ColR, 1.0f) << mode;
    EXPECT_EQ(select.TextOpt[1]->FThemeText.ColR, 0.5f) << mode;
  }
}

} // namespace
} // namespace vx
