// Buttons, texts and statics: selection looks moving at 8 units a second,
// text wrapping and stretching, text fading and picture colours.

#include "render/draw_target.h"
#include "render/image.h"
#include "theme/skin.h"
#include "ui/menu_button.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include "core/vxtime.h"
#include "render/text.h"
#include "render/texture.h"
#include "support/test_support.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace vx {
namespace {

// A texture device that hands out names and keeps nothing.
class TNullDevice : public TTextureDevice {
public:
  // Each GenerateTexture returns the current value and then increments it, so one device hands out
  // 7, 8, 9 and so on and never repeats a name.
  uint32_t Next = 7;
  uint32_t GenerateTexture() override { return Next++; }
  void UpdateTexture(const TTextureEntry&) override {}
  void UploadTexture(int32_t, int32_t, TPixelFormat, const uint8_t*, bool) override {}
  void DeleteTexture(uint32_t) override {}
  // The 64 x 32 and 32 x 32 pictures these tests write are far below this limit.
  int32_t MaxTextureSize() const override { return 4096; }
};

// Members are built in declaration order and destroyed in reverse, so Globals records the widgets'
// globals before SetUp repoints them and puts them back only after the objects they point at are
// gone.
class Widgets : public ::testing::Test {
protected:
  // Each test gets a fresh 64 x 32 three-channel BMP in its own temporary directory, and the
  // texture, skin and text globals point at this fixture's objects.
  void SetUp() override {
    Picture = (Dir / "picture.bmp").string();
    test::WriteFile(Picture, EncodeBmp(TImage(64, 32, 3)));
    Texture = &Manager;
    Skin = &SkinList; // a name with an extension is its own file
    Text = Printer.get();
  }
  // One frame of `seconds` on the fake clock.
  static void Tick(double seconds) { TimeSkip = seconds; }

  test::TUiGlobals Globals;
  test::TempDir Dir;
  std::string Picture;
  TNullDevice Device;
  // Device is declared before Manager, so it exists when its address is taken here and is
  // destroyed after Manager.
  TTextureManager Manager{&Device};
  TSkin SkinList;
  std::unique_ptr<TText> Printer = test::TinyText();
};

// The S values are what the tests expect once selected and the D values once deselected: selecting
// moves X from 10 to 30 and width from 120 to 120 at size 1.5.
TThemeButton GrowingButton(const std::string& picture) {
  TThemeButton b;
  b.Tex = picture;
  b.DX = 10, b.SX = 30;
  b.DY = 100, b.SY = 90;
  b.DW = 100, b.SW = 120;
  b.DH = 20, b.SH = 30;
  b.DSize = 1, b.SSize = 1.5f;
  b.DInt = 0.5f, b.SInt = 1;
  b.DAlpha = 0.4f, b.SAlpha = 1;
  b.DColR = 0.2f, b.SColR = 0.9f;
  return b;
}

// At 8 units a second, a tick of 0.0625 moves the look halfway, so X goes 10, 20, 30 over two
// frames, an eighth of a second in all; the red channel switches at once on SetSelect, without a
// frame.
TEST_F(Widgets, ButtonReachesItsSelectedLookInAnEighthOfASecondAndBack) {
  TMenuButton button(GrowingButton(Picture));
  const TDrawObject& d = button.DrawObject;
  button.SetSelect(true);
  EXPECT_FLOAT_EQ(d.ColR, 0.9f);
  Tick(0.0625);
  button.ViewOld(0, 0);
  EXPECT_FLOAT_EQ(d.X, 20); // half way
  button.ViewOld(0, 0);
  EXPECT_FLOAT_EQ(d.X, 30);
  EXPECT_FLOAT_EQ(d.W, 120);
  EXPECT_FLOAT_EQ(d.Int, 1);
  EXPECT_FLOAT_EQ(d.Alpha, 1);
  // Drawn 1.5 times as large, grown about its vertical centre.
  const TQuad& q = Globals.Target.Quads.back();
  // 120 wide drawn at size 1.5 gives 180; height 30 grows to 45, so keeping the centre at 105 puts
  // the top at 82.5.
  EXPECT_FLOAT_EQ(test::QuadWidth(q), 180);
  EXPECT_FLOAT_EQ(q[0].Y, 90 - 7.5f);
  EXPECT_FLOAT_EQ(q[0].Color.A, 1);
  const TRect r = button.DisplayRectOld();
  // The top 82.5 and bottom 127.5 both round half to even, to 82 and 128.
  EXPECT_EQ(r.Top, 82); // 82.5 rounds to even
  EXPECT_EQ(r.Bottom, 128);

  button.SetSelect(false);
  EXPECT_FLOAT_EQ(d.ColR, 0.2f);
  // 0.05 s at 8 a second is 0.4 of the way back, so X is 30 - 0.4 * 20 = 22; the next step of 0.8
  // overshoots, and the test expects it to stop at the deselected values.
  Tick(0.05);
  button.ViewOld(0, 0);
  EXPECT_FLOAT_EQ(d.X, 22); // 0.6 of the way
  Tick(0.1);
  button.ViewOld(0, 0);
  EXPECT_FLOAT_EQ(d.X, 10);
  EXPECT_FLOAT_EQ(d.Alpha, 0.4f);
  EXPECT_FLOAT_EQ(d.Size, 1);
}

// The last quad is the glyph and the one before it is its shadow at 0.7 of the text opacity; two
// rounds check that the fade works again after a full cycle.
TEST_F(Widgets, ButtonTextFadesBetweenItsTwoOpacitiesEveryTime) {
  TThemeButton b = GrowingButton(Picture);
  TThemeText t;
  t.Text = "x";
  t.Size = t.SelectSize = t.DeselectSize = 20;
  t.SA = 1;
  t.DA = 0.5f;
  b.Text.push_back(t);
  TMenuButton button(b);
  Tick(0.0625);
  for (int round = 0; round < 2; ++round) {
    for (bool selected : {true, false}) {
      button.SetSelect(selected);
      button.ViewOld(0, 0);
      button.ViewOld(0, 0);
      const auto& quads = Globals.Target.Quads;
      ASSERT_GE(quads.size(), 2u);
      const float a = selected ? 1 : 0.5f;
      EXPECT_FLOAT_EQ(quads.back()[0].Color.A, a) << round;
      EXPECT_FLOAT_EQ(quads[quads.size() - 2][0].Color.A, a * 0.7f) << "shadow " << round;
    }
  }
}

// Each row gives the expected alphas and quad count after one half-fade frame; while selected,
// only the main picture is drawn.
TEST_F(Widgets, SecondPictureShowsOverTheFirstOnlyWhenDeselected) {
  const std::string second = (Dir / "second.bmp").string();
  test::WriteFile(second, EncodeBmp(TImage(32, 32, 3)));
  TThemeButton b = GrowingButton(Picture);
  b.Tex2 = second;
  b.Alpha = 0.8f;
  TMenuButton button(b);
  Tick(0.0625);
  struct {
    bool Selected;
    float MainAlpha, SecondAlpha;
    size_t Quads;
  } cases[] = {{false, 0.8f, 1, 2}, {true, 1, 0, 1}, {false, 1, 1, 2}};
  for (const auto& c : cases) {
    button.SetSelect(c.Selected);
    Globals.Target.Clear();
    button.ViewOld(0, 0);
    EXPECT_FLOAT_EQ(button.DrawObject.Alpha, c.MainAlpha) << c.Selected;
    EXPECT_FLOAT_EQ(button.DrawObject2.Alpha, c.SecondAlpha) << c.Selected;
    EXPECT_EQ(Globals.Target.Quads.size(), c.Quads) << c.Selected;
  }
}

// Each character measures 10, so widths can be traced by hand: "aaaa" with its leading space needs
// 50, which overflows 45 and leaves an empty first line.
TEST(TextWrapping, LinesByWidth) {
  const auto measure = [](std::string_view s) { return 10.0f * float(s.size()); };
  struct {
    const char* Text;
    float Width;
    std::vector<std::string> Lines;
  } cases[] = {
      {"aa bb\rcc", 70, {"aa bb", "cc"}},            // a carriage return breaks
      {"aa bb cc", 65, {"aa bb", "cc"}},             // room for two words
      {"aaaaaaaaaa b", 50, {"", "aaaaaaaaaa", "b"}}, // too wide for any line
      {"aaaa", 45, {"", "aaaa"}},                    // the space counts before it
      {"aaaa", 50, {"aaaa"}},                        // exactly fits
      {"aa  bb", 200, {"aa bb"}},                    // runs of spaces
      {"aa\r\rbb", 200, {"aa", "", "bb"}},
      {"", 50, {""}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WrapTextLines(c.Text, c.Width, measure), c.Lines) << c.Text;
}

TEST_F(Widgets, TextLinesByWrappingStyle) {
  Text->SetFont(0);
  Text->SetSize(20);
  // This is the width of "x x " plus one unit, so "x x" fits in it but "x x x" does not, whatever
  // the font scale is.
  const float room = 2 * (Text->GetWidth("x") + Text->GetWidth(" ")) + 1;
  struct {
    int32_t Style;
    float W;
    std::vector<std::string> Lines;
  } cases[] = {
      {0, room, {"x x x"}},
      {1, room, {"x x", "x"}},
      {2, room, {"x x x"}},
      {1, 0, {"before"}}, // no room at all: the lines stay
  };
  for (const auto& c : cases) {
    TMenuText text;
    text.ElementData.WStyle = c.Style;
    text.ElementData.Size = 20;
    text.ElementData.W = c.W;
    text.FTextLine = {"before"};
    text.SetText("x x x");
    EXPECT_EQ(text.FTextLine, c.Lines) << c.Style;
  }
}

// Only a ratio is compared, so the glyph size in pixels does not matter; stretching both boxes to
// fill them would give 0.25 instead of 0.5.
TEST_F(Widgets, StretchTextTwiceAsWideAsItsBoxIsDrawnAtHalfWidth) {
  Text->SetSize(20);
  const float full = Text->GetWidth("xx");
  const auto glyphWidth = [&](float boxWidth) {
    TMenuText text;
    TElementData& d = text.ElementData;
    d.WStyle = 2;
    d.Size = 20;
    d.W = boxWidth;
    d.Alpha = 1;
    d.Visible = true;
    text.SetText("xx");
    Globals.Target.Clear();
    text.View(0, 0);
    return test::QuadWidth(Globals.Target.Quads.at(0));
  };
  EXPECT_FLOAT_EQ(glyphWidth(full / 2) / glyphWidth(full * 2), 0.5f);
}

// Transparent and BA Colored pictures are drawn white, and only Plain takes the theme's colour.
TEST_F(Widgets, StaticColourByPictureType) {
  struct {
    const char* Typ;
    float R, G, B;
  } cases[] = {{"Transparent", 1, 1, 1}, {"BA Colored", 1, 1, 1}, {"Plain", 0.2f, 0.4f, 0.6f}};
  for (const auto& c : cases) {
    TThemeStatic s;
    s.Tex = Picture;
    s.Typ = c.Typ;
    s.W = 50;
    s.H = 20;
    s.ColR = 0.2f, s.ColG = 0.4f, s.ColB = 0.6f;
    TMenuStatic picture(s);
    Globals.Target.Clear();
    picture.ViewOld(0, 0);
    ASSERT_EQ(Globals.Target.Quads.size(), 1u) << c.Typ;
    const TRGBA& colour = Globals.Target.Quads[0][0].Color;
    EXPECT_FLOAT_EQ(colour.R, c.R) << c.Typ;
    EXPECT_FLOAT_EQ(colour.G, c.G) << c.Typ;
    EXPECT_FLOAT_EQ(colour.B, c.B) << c.Typ;
  }
}

// Initialize is called again after the texture name changes, and the second View must draw no quad
// at all.
TEST_F(Widgets, AStaticWhoseTextureCannotBeFoundShowsNothingNotItsOldPicture) {
  TMenuStatic picture;
  picture.ElementData.Tex = Picture;
  picture.ElementData.W = 50;
  picture.ElementData.H = 20;
  picture.ElementData.Visible = true;
  picture.Initialize();
  Globals.Target.Clear();
  picture.View(0, 0);
  ASSERT_EQ(Globals.Target.Quads.size(), 1u) << "the picture is drawn while it is found";

  picture.ElementData.Tex.clear(); // the new theme names none the skin knows
  picture.Initialize();
  Globals.Target.Clear();
  picture.View(0, 0);
  EXPECT_TRUE(Globals.Target.Quads.empty()) << "the old picture is still shown";
}

// A 4:3 layout in a 16:9 window: a picture across the canvas's whole width
// (a vignette, a legend bar) reaches the window's sides; any other keeps its
// place, and neither is moved for the next frame.
TEST_F(Widgets, AStaticAcrossTheCanvasSpansTheWholeWindow) {
  const TDrawMetrics saved = DrawMetrics();
  // The window is 600 * 16 / 9 = 1066.67 canvas units wide, so 266.67 units are left over, 400 / 3
  // on each side.
  DrawMetrics().View = CanvasViewFor(800, 600, 16.0f / 9);
  struct TCase {
    float X, W, Left, Right;
  } cases[] = {{0, 800, -400.0f / 3, 800 + 400.0f / 3},
               {-10, 820, -400.0f / 3, 800 + 400.0f / 3},
               {100, 600, 100, 700},
               {0, 700, 0, 700}};
  for (const TCase& c : cases) {
    TThemeStatic s;
    s.Tex = Picture;
    s.X = c.X;
    s.Y = 568;
    s.W = c.W;
    s.H = 32;
    TMenuStatic picture(s);
    Globals.Target.Clear();
    picture.ViewOld(0, 0);
    ASSERT_EQ(Globals.Target.Quads.size(), 1u);
    float left = 1e9f, right = -1e9f;
    for (const TQuadVertex& v : Globals.Target.Quads[0]) {
      left = std::min(left, v.X);
      right = std::max(right, v.X);
    }
    EXPECT_NEAR(left, c.Left, 0.01) << c.X << " " << c.W;
    EXPECT_NEAR(right, c.Right, 0.01) << c.X << " " << c.W;
    // The widening happens only in the drawn quad, and the stored X and W keep their theme values.
    EXPECT_FLOAT_EQ(picture.FDrawObject.X, c.X);
    EXPECT_FLOAT_EQ(picture.FDrawObject.W, c.W);
  }
  // The metrics are put back here as well as by Globals at teardown.
  DrawMetrics() = saved;
}

TEST_F(Widgets, StaticRectangleOfOddSizesStaysOrderedAndFinite) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct {
    float X, W, Size;
    int32_t Left, Right;
  } cases[] = {
      {100, 50, 1, 100, 150},       {100, -50, 1, 50, 100}, // reversed edges are swapped
      {100.5f, 50.5f, 1, 100, 150},                         // halves to even
      {100, nan, 1, 0, 0},                                  // not a number gives no rectangle
      {100, 50, nan, 0, 0},         {1e20f, 50, 1, 1000000000, 1000000050}, // held in range
  };
  for (const auto& c : cases) {
    TMenuStatic picture;
    picture.FDrawObject.X = c.X;
    picture.FDrawObject.W = c.W;
    picture.FDrawObject.Size = c.Size;
    const TRect r = picture.DisplayRectOld();
    EXPECT_EQ(r.Left, c.Left) << c.X << " " << c.W;
    EXPECT_EQ(r.Right, c.Right) << c.X << " " << c.W;
  }
}

} // namespace
} // namespace vx
