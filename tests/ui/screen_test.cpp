/*
 * Tests the screen's focus handling, its draw-order sort and its mouse handling. Buttons are added
 * to a TScreen, focus is moved by index, by a step or by a direction key, and each test checks
 * SelInteraction together with every button's SelectBool. The mouse tests run in a fixture that
 * replaces the shared draw metrics with one 800 x 600 canvas and restores them afterwards, so
 * ParseMouse, InteractAt and WindowToRender work on known sizes. TKeyScreen records the keys that
 * clicks are turned into, which shows a left click arriving as Enter (13) and a right click as
 * Escape (27).
 */
#include "ui/screen.h"

#include "render/draw_target.h"
#include "ui/display.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx {
namespace {

// Copies each coordinate into its plain, S and D fields alike, so the button's rectangle is the
// same whichever of those copies the screen reads.
TThemeButton ButtonAt(float x, float y, float w, float h, float z = 0) {
  TThemeButton b;
  b.X = b.SX = b.DX = x;
  b.Y = b.SY = b.DY = y;
  b.W = b.SW = b.DW = w;
  b.H = b.SH = b.DH = h;
  b.Z = b.SZ = b.DZ = z;
  b.Visible = true;
  return b;
}

// A screen that counts the Enter and Escape keys it gets.
class TKeyScreen : public TScreen {
public:
  // Records every key and reports it as handled; the character and the flag are ignored, because
  // the tests only compare key codes.
  bool ParseKeyboard(uint32_t key, char32_t, bool) override {
    Keys.push_back(key);
    return true;
  }
  std::vector<uint32_t> Keys;
};

// Reads each button's SelectBool in building order, giving a vector that can be compared against
// one holding a single expected true.
std::vector<bool> SelectedButtons(const TScreen& screen) {
  std::vector<bool> selected;
  for (const auto& b : screen.Button)
    selected.push_back(b->SelectBool);
  return selected;
}

// Each case builds one button per entry, spaced 100 apart, sets their Selectable flags, focuses
// Start and steps once. The expected index must then be the only button with SelectBool set. The
// last two cases show that when no other button can take focus, the focus stays where
// SetInteraction put it, even on a button that is not selectable.
TEST(ScreenFocus, NextAndPreviousWrapAndSkipUnselectableButtons) {
  struct TCase {
    const char* Name;
    std::vector<bool> Selectable;
    int32_t Start;
    bool Forward;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"last wraps to first", {true, true, true}, 2, true, 0},
      {"first wraps to last", {true, true, true}, 0, false, 2},
      {"middle skipped forward", {true, false, true}, 0, true, 2},
      {"middle skipped backward", {true, false, true}, 2, false, 0},
      {"all unselectable stays put", {false, false, false}, 1, true, 1},
      {"only itself selectable", {false, true, false}, 1, false, 1},
  };
  for (const TCase& c : cases) {
    TScreen screen;
    for (size_t i = 0; i < c.Selectable.size(); ++i)
      screen.AddButton(ButtonAt(float(i) * 100, 0, 90, 40));
    for (size_t i = 0; i < c.Selectable.size(); ++i)
      screen.Button[i]->Selectable = c.Selectable[i];
    screen.SetInteraction(c.Start);
    if (c.Forward)
      screen.InteractNext();
    else
      screen.InteractPrev();
    EXPECT_EQ(screen.SelInteraction, c.Expected) << c.Name;
    std::vector<bool> expected(c.Selectable.size(), false);
    expected[size_t(c.Expected)] = true;
    EXPECT_EQ(SelectedButtons(screen), expected) << c.Name;
  }
}

// The first button's KeyDown names the index that ikDown moves to. A target of -1, a target past
// the three buttons, a direction other than down, or an unknown key code each leave focus on
// button 0. ikPrevious from 0 wraps round to the last button, 2.
TEST(ScreenFocus, DirectionKeysFollowTheThemeTargetsAndIgnoreBadOnes) {
  struct TCase {
    const char* Name;
    int32_t KeyDownTarget;
    int32_t Key;
    int32_t Expected;
  };
  const TCase cases[] = {
      {"down to 2", 2, ikDown, 2},           {"no target (-1)", -1, ikDown, 0},
      {"target past the end", 7, ikDown, 0}, {"left has no target", 2, ikLeft, 0},
      {"unknown direction", 2, 42, 0},       {"previous wraps", 2, ikPrevious, 2},
  };
  for (const TCase& c : cases) {
    TScreen screen;
    TThemeButton first = ButtonAt(0, 0, 10, 10);
    first.KeyDown = c.KeyDownTarget;
    screen.AddButton(first);
    screen.AddButton(ButtonAt(0, 20, 10, 10));
    screen.AddButton(ButtonAt(0, 40, 10, 10));
    screen.InteractKey(c.Key);
    EXPECT_EQ(screen.SelInteraction, c.Expected) << c.Name;
  }
}

// The Limit variants stop at the first and last button instead of wrapping. Adding a button moves
// the focus back to index 0, even when index 2 was focused before.
TEST(ScreenFocus, LimitsDoNotWrapAndAddingAWidgetFocusesTheFirst) {
  TScreen screen;
  for (int i = 0; i < 3; ++i)
    screen.AddButton(ButtonAt(0, float(i) * 20, 10, 10));
  screen.SetInteraction(2);
  screen.InteractNextLimit();
  EXPECT_EQ(screen.SelInteraction, 2);
  screen.SetInteraction(0);
  screen.InteractPrevLimit();
  EXPECT_EQ(screen.SelInteraction, 0);
  screen.SetInteraction(2);
  screen.AddButton(ButtonAt(0, 80, 10, 10));
  EXPECT_EQ(screen.SelInteraction, 0);
  EXPECT_EQ(SelectedButtons(screen), (std::vector<bool>{true, false, false, false}));
  // Stepping on a screen without a select changes nothing.
  screen.InteractInc();
  screen.InteractDec();
  // An index past the end focuses nothing.
  screen.SetInteraction(9);
  EXPECT_EQ(SelectedButtons(screen), (std::vector<bool>{false, false, false, false}));
}

// The float first field is the depth. The expected order is ascending depth: -1.0, 0.0, the two
// 0.5 entries in their listed order, then 0.6, 0.7 and 2.0. The sort must therefore keep equal
// depths stable, and the entry of type 9 is sorted like any other.
TEST(ScreenDrawOrder, SplitsAtHalfAndKeepsEqualDepthsInBuildingOrder) {
  std::vector<TObjectSorted> list = {
      {0.6f, 0, 0}, // static, in front part
      {0.5f, 1, 0}, // button, back part
      {0.5f, 1, 1}, // button of equal depth: after the first
      {-1.0f, 3, 0}, {2.0f, 2, 0}, {0.7f, 0, 1}, {0.0f, 9, 0},
  };
  SortDrawList(list);
  std::vector<std::pair<int32_t, int32_t>> order;
  for (const auto& o : list)
    order.push_back({o.Typ, o.Index});
  std::vector<std::pair<int32_t, int32_t>> expected = {{3, 0}, {9, 0}, {1, 0}, {1, 1},
                                                       {0, 0}, {0, 1}, {2, 0}};
  EXPECT_EQ(order, expected);
}

class ScreenMouse : public ::testing::Test {
protected:
  // Saves the shared draw metrics and sets one 800 x 600 monitor at aspect 1, so window pixels map
  // one to one onto the canvas. The destructor puts the saved copy back, so later tests see the
  // original metrics.
  ScreenMouse() {
    TDrawMetrics& m = DrawMetrics();
    Saved = m;
    m.ScreenW = 800;
    m.ScreenWSingle = 800;
    m.ScreenH = 600;
    m.Screens = 1;
    m.ScreenAspectW = 1;
  }
  ~ScreenMouse() override { DrawMetrics() = Saved; }
  TDrawMetrics Saved;
};

// The point (150, 220) lies inside the second button (x 100 to 300, y 200 to 250), so moving there
// focuses index 1. The left press that follows reaches TKeyScreen as key 13.
TEST_F(ScreenMouse, MovingOverAButtonFocusesItAndAClickSendsEnter) {
  TKeyScreen screen;
  screen.AddButton(ButtonAt(100, 100, 200, 50));
  screen.AddButton(ButtonAt(100, 200, 200, 50));
  screen.Enable();
  EXPECT_TRUE(screen.ParseMouse(maMove, 150, 220));
  EXPECT_EQ(screen.SelInteraction, 1);
  EXPECT_TRUE(screen.ParseMouse(maLeftDown, 150, 220));
  EXPECT_EQ(screen.Keys, (std::vector<uint32_t>{13}));
  // A click outside every widget reaches nothing.
  screen.ParseMouse(maLeftDown, 790, 590);
  EXPECT_EQ(screen.Keys.size(), 1u);
  // The right button is Escape.
  screen.ParseMouse(maRightDown, 10, 10);
  EXPECT_EQ(screen.Keys.back(), 27u);
}

// Both later buttons cover (75, 75) together with the first. The button at depth 0.9 wins over the
// one at 0.1, and of the two 0.9 buttons the earlier one, index 1, wins. Once index 1 is made
// unselectable, index 2 takes the point.
TEST_F(ScreenMouse, TheDeeperButtonWinsAndAScreenWithoutWidgetsTakesAClickAsEnter) {
  TKeyScreen screen;
  screen.AddButton(ButtonAt(0, 0, 100, 100, 0.1f));
  screen.AddButton(ButtonAt(50, 50, 100, 100, 0.9f));
  screen.AddButton(ButtonAt(50, 50, 100, 100, 0.9f)); // equal depth: the earlier stays
  // A button takes its depth when it is first drawn.
  for (auto& b : screen.Button)
    b->ViewOld(0, 0);
  EXPECT_EQ(screen.InteractAt(75, 75), 1);
  screen.Button[1]->Selectable = false;
  EXPECT_EQ(screen.InteractAt(75, 75), 2);

  TKeyScreen empty;
  // A screen with no buttons still takes a left press and turns it into Enter.
  empty.ParseMouse(maLeftDown, 10, 10);
  EXPECT_EQ(empty.Keys, (std::vector<uint32_t>{13}));
}

// Two monitors of 1280 sit side by side. An x value is taken within its own monitor and scaled to
// the 800 canvas, so 640 gives 400 on either monitor, and y 360 of 720 gives 300 of 600. A window
// width of 0 yields x 0.
TEST_F(ScreenMouse, WindowPixelsFoldOntoTheCanvasOfEachMonitor) {
  TDrawMetrics& m = DrawMetrics();
  m.ScreenW = 2560;
  m.ScreenWSingle = 1280;
  m.ScreenH = 720;
  m.Screens = 2;
  EXPECT_EQ(WindowToRender(640, 360).X, 400);
  EXPECT_EQ(WindowToRender(1280 + 640, 360).X, 400); // the second monitor
  EXPECT_EQ(WindowToRender(640, 360).Y, 300);
  m.ScreenW = 0; // before the window exists
  EXPECT_EQ(WindowToRender(640, 360).X, 0);
}

} // namespace
} // namespace vx
