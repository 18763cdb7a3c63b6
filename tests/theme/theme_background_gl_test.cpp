// The shipped theme's main-menu background, resolved through the shipped
// skin, loaded by the texture manager and drawn on a real OpenGL context:
// the grey-scale picture must come out tinted by the theme colour and follow
// another colour. The frame is saved as a screenshot next to the tests.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "render/colors.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/texture.h"
#include "render/texture_convert.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Holds the mean R, G and B over all pixels, plus LumaSpread, the standard deviation of luma,
// which tells a picture from a flat fill.
struct TFrameStats {
  double R = 0, G = 0, B = 0, LumaSpread = 0;
};

// Reads 4 bytes per pixel and ignores alpha; luma uses the weights 0.3, 0.59 and 0.11. For
// example, two pixels of luma 10 and 30 give mean 20, variance 500 - 400 = 100 and spread 10.
TFrameStats Measure(const std::vector<uint8_t>& rgba) {
  TFrameStats s;
  const size_t n = rgba.size() / 4;
  double sumL = 0, sumL2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    s.R += r, s.G += g, s.B += b;
    double l = 0.3 * r + 0.59 * g + 0.11 * b;
    sumL += l, sumL2 += l * l;
  }
  s.R /= n, s.G /= n, s.B /= n;
  double mean = sumL / n;
  // The variance E[l²] - mean² can come out slightly negative through rounding, so it is clamped
  // at 0 before the square root.
  s.LumaSpread = std::sqrt(std::max(0.0, sumL2 / n - mean * mean));
  return s;
}

// Loads the first listed theme and the "Lumen" skin from the source tree's data folder. It then
// installs the fixture's texture manager as the global one for the duration of each test.
class ThemeBackgroundGL : public ::testing::Test {
protected:
  void SetUp() override {
    // Without a context the macro fails or skips and returns from SetUp, and gtest then does not
    // run the test body.
    if (!Context.Ok())
      VX_SKIP_WITHOUT_GL("no OpenGL: " + Context.Error());
    Theme.SetColors(&Colors);
    Theme.SetLanguage(nullptr);
    Theme.SetFolder((test::SourceDir() / "data/Themes").string() + "/");
    Theme.LoadList();
    ASSERT_FALSE(Theme.Themes.empty());
    ASSERT_TRUE(Theme.LoadTheme(Theme.Themes[0].Name, 17));
    Skin.SetOptions(nullptr);
    Skin.LoadList((test::SourceDir() / "data/Skins").string() + "/");
    // When no skin is named "Lumen", GetSkinNumber gives -1 and at() throws instead of indexing
    // out of range, which fails SetUp.
    ASSERT_TRUE(Skin.LoadSkin(Skin.Skin.at(Skin.GetSkinNumber("Lumen")).Name));
    // As a callback, this returns Colors' selected colour at the moment the manager calls it, not
    // the value at SetUp time.
    Manager.ThemeColor = [this] { return Colors.SelColorHSL; };
    // The optional lets the global be installed after Manager exists and be removed in TearDown,
    // before the members are destroyed.
    TextureGlobal.emplace(Texture, &Manager);
    // Drawing goes to the default target and the metrics start from defaults, so state does not
    // carry over between tests; TearDown resets the metrics again.
    SetDrawTarget(nullptr);
    DrawMetrics() = TDrawMetrics{};
  }
  void TearDown() override {
    TextureGlobal.reset();
    DrawMetrics() = TDrawMetrics{};
  }

  // Draws the main menu's background as the screen does: the whole canvas,
  // tinted by the background's colour looked up now.
  std::vector<uint8_t> DrawBackground(int32_t colorNum) {
    // The colour is set before the lookups so that both GetColor and the manager's callback see
    // this index.
    Colors.SetThemeColor(colorNum);
    const TThemeBackground& bg = Theme.Main.Background;
    std::string file = Skin.GetTextureFileName(bg.Tex);
    EXPECT_FALSE(file.empty()) << bg.Tex;
    TDrawObject d = Manager.GetDrawObject(file, bg.Typ, false, 0, -1);
    EXPECT_FALSE(d.Name.empty());
    // bg.Color is a theme-colour name, so the same name gives a different RGB for each index; that
    // difference is what the test compares.
    TRGB tint = Colors.GetColor(bg.Color);
    d.X = 0, d.Y = 0, d.W = 800, d.H = 600;
    d.ColR = tint.R, d.ColG = tint.G, d.ColB = tint.B;
    // The offscreen frame must exist before the GL state and the draw below, so that they apply to
    // it.
    test::TOffscreen frame(800, 600, true);
    EXPECT_TRUE(frame.Complete());
    // Source-alpha blending lets transparent parts of the picture show the cleared frame
    // underneath.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawTextureObject(d);
    // Waits for drawing to finish before the pixels are read back.
    glFinish();
    return frame.Read();
  }

  test::TGLTestContext Context;
  TColors Colors;
  TTheme Theme;
  TSkin Skin;
  test::TGLTextureDevice Device;
  TTextureManager Manager{&Device};
  std::optional<test::ScopedGlobal<TTextureManager>> TextureGlobal;
};

TEST_F(ThemeBackgroundGL, GreyPictureTakesTheThemeColour) {
  ASSERT_TRUE(TColors::IsThemeColor(Theme.Main.Background.Color))
      << "the background must follow the theme colour";

  std::vector<uint8_t> blue = DrawBackground(17); // Cornflower Blue
  TFrameStats b = Measure(blue);
  EXPECT_GT(b.B, b.R * 1.15) << "a blue theme tints the picture blue";
  EXPECT_GT(b.LumaSpread, 6.0) << "a picture, not a flat fill";
  EXPECT_GT(b.B, 20.0) << "not black";

  std::vector<uint8_t> red = DrawBackground(0); // Red
  TFrameStats r = Measure(red);
  EXPECT_GT(r.R, r.B * 1.15) << "a red theme tints the same picture red";

  // The screenshot: the frame rows come bottom-up from the read-back.
  TImage shot(800, 600, 3);
  // Read-back rows run bottom-up, so output row y takes source row 599 - y. Alpha is dropped when
  // copying into the 3-channel image.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* src = &blue[(size_t(599 - y) * 800 + x) * 4];
      uint8_t* dst = shot.Pixel(x, y);
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
  std::string jpeg = EncodeJpeg(shot, 95);
  ASSERT_FALSE(jpeg.empty());
  test::WriteFile(fs::current_path() / "theme_background_screenshot.jpg", jpeg);
  test::WriteFile(fs::current_path() / "theme_background_screenshot.bmp", EncodeBmp(shot));
}

// Lays the main menu's pictures out as its records say (background, statics,
// the four buttons with the first one selected, the legend) so the look of
// the shipped theme can be checked by eye; text needs the fonts and is left
// to the screens.
TEST_F(ThemeBackgroundGL, MainMenuPicturesComposeOneFrame) {
  Colors.SetThemeColor(17);
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Resolves a texture name through the skin, expecting a file, and asks the manager for a draw
  // object of the given type.
  auto picture = [&](const std::string& tex, const std::string& type) {
    std::string file = Skin.GetTextureFileName(tex);
    EXPECT_FALSE(file.empty()) << tex;
    return Manager.GetDrawObject(file, type, false, 0, -1);
  };
  // Copies a static's geometry, depth, colour and alpha, and draws it offset by dx and dy. The
  // texture is requested even when the static is hidden; only the draw depends on Visible.
  auto drawStatic = [&](const TThemeStatic& s, float dx = 0, float dy = 0) {
    TDrawObject d = picture(s.Tex, s.Typ);
    d.X = s.X, d.Y = s.Y, d.W = s.W, d.H = s.H, d.Z = s.Z;
    d.ColR = s.ColR, d.ColG = s.ColG, d.ColB = s.ColB, d.Alpha = s.Alpha;
    if (s.Visible)
      DrawTextureObject(d, dx, dy);
  };
  const TThemeMain& m = Theme.Main;
  TThemeBackground bg = m.Background;
  TDrawObject back = picture(bg.Tex, bg.Typ);
  TRGB tint = Colors.GetColor(bg.Color);
  back.W = 800, back.H = 600, back.ColR = tint.R, back.ColG = tint.G, back.ColB = tint.B;
  DrawTextureObject(back);
  for (const auto& s : m.Static)
    drawStatic(s);
  const TThemeButton* buttons[] = {&m.ButtonSolo, &m.ButtonJukebox, &m.ButtonOptions,
                                   &m.ButtonExit};
  // Only index 0, Solo, is selected. Selected buttons take the S-prefixed geometry, colour,
  // intensity and alpha, the others the D-prefixed ones, and each button's statics are offset by
  // its drawn position.
  for (int i = 0; i < 4; ++i) {
    const TThemeButton& b = *buttons[i];
    bool selected = i == 0;
    TDrawObject d = picture(b.Tex, b.Typ);
    d.X = selected ? b.SX : b.DX, d.Y = selected ? b.SY : b.DY;
    d.W = selected ? b.SW : b.DW, d.H = selected ? b.SH : b.DH;
    TRGB c = Colors.GetColor(selected ? b.SColor : b.DColor);
    d.Int = selected ? b.SInt : b.DInt;
    d.ColR = c.R, d.ColG = c.G, d.ColB = c.B, d.Alpha = selected ? b.SAlpha : b.DAlpha;
    DrawTextureObject(d);
    for (const auto& s : b.Static)
      drawStatic(s, d.X, d.Y);
  }
  for (const auto& s : m.CollectionLegend.Static)
    drawStatic(s, m.CollectionLegend.X, m.CollectionLegend.Y);
  glFinish();
  std::vector<uint8_t> rgba = frame.Read();
  TImage shot(800, 600, 3);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* src = &rgba[(size_t(599 - y) * 800 + x) * 4];
      uint8_t* dst = shot.Pixel(x, y);
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
  // The selected button is brighter than the ones below it.
  auto luma = [&](int x, int y) {
    const uint8_t* p = shot.Pixel(x, y);
    return 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
  };
  // Samples three quarters of the way across Solo, at the vertical middle of both Solo and Exit,
  // using the buttons' X, Y, W and H fields. The selected button must be at least 20 luma
  // brighter.
  const int bx = int(m.ButtonSolo.X + m.ButtonSolo.W * 0.75f);
  EXPECT_GT(luma(bx, int(m.ButtonSolo.Y + m.ButtonSolo.H / 2)),
            luma(bx, int(m.ButtonExit.Y + m.ButtonExit.H / 2)) + 20);
  test::WriteFile(fs::current_path() / "theme_main_menu_pictures.bmp", EncodeBmp(shot));
}

// The score boxes are drawn in red and turned to each player's hue by the
// "colored" texture types: player 1 (azure) must come out blue.
TEST_F(ThemeBackgroundGL, ScoreBoxTakesThePlayerHue) {
  Colors.SetThemeColor(17);
  ASSERT_FALSE(Theme.Score.MenuScore.Collections.empty());
  // Static 0 of the first collection is the card. Appending "1" to its Tex names player 1's
  // picture, and the hue of P1Dark is passed to GetDrawObject so that the red artwork comes out in
  // the player's hue.
  const TThemeStatic& card = Theme.Score.MenuScore.Collections[0].Static.at(0);
  float hue = TColors::RGBToHSL(Colors.GetColor("P1Dark")).H;
  TDrawObject d =
      Manager.GetDrawObject(Skin.GetTextureFileName(card.Tex + "1"), card.Typ, false, 0, hue);
  ASSERT_FALSE(d.Name.empty());
  d.X = 0, d.Y = 0, d.W = 800, d.H = 600;
  test::TOffscreen frame(800, 600, true);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  DrawTextureObject(d);
  glFinish();
  TFrameStats s = Measure(frame.Read());
  EXPECT_GT(s.B, s.R * 1.3) << "player 1's box is blue, not the red it is drawn in";
}

// Draws a screen's pictures from its records the way the screens place them
// (no text: that needs the fonts) and saves the frame for a look by eye.
class TScreenSketch {
public:
  // The sketch holds references only, so the manager, skin and colours must outlive it.
  TScreenSketch(TTextureManager& manager, TSkin& skin, TColors& colors)
      : FManager(manager), FSkin(skin), FColors(colors) {}

  // An unresolved name passes an empty file name on to the manager.
  TDrawObject Picture(const std::string& tex, const std::string& type, float hue = -1) {
    return FManager.GetDrawObject(FSkin.GetTextureFileName(tex), type, false, 0, hue);
  }
  // Fills the whole canvas, tinted by bg.Color as it resolves at the time of the call.
  void Background(const TThemeBackground& bg) {
    TDrawObject d = Picture(bg.Tex, bg.Typ);
    TRGB tint = FColors.GetColor(bg.Color);
    d.W = 800, d.H = 600, d.ColR = tint.R, d.ColG = tint.G, d.ColB = tint.B;
    DrawTextureObject(d);
  }
  // Hidden statics and statics without a texture are skipped before any load. XS, WS and Align are
  // copied as well, and the static's own Hue goes to the manager.
  void Static(const TThemeStatic& s, float dx = 0, float dy = 0) {
    if (!s.Visible || s.Tex.empty())
      return;
    TDrawObject d = Picture(s.Tex, s.Typ, s.Hue);
    d.X = s.X, d.XS = s.XS, d.Y = s.Y, d.W = s.W, d.WS = s.WS, d.H = s.H, d.Align = s.Align;
    d.ColR = s.ColR, d.ColG = s.ColG, d.ColB = s.ColB, d.Alpha = s.Alpha;
    DrawTextureObject(d, dx, dy);
  }
  // A collection's statics are offset by its X + XS and Y on top of dx and dy; an invisible
  // collection draws nothing.
  void Collection(const TThemeCollection& c, float dx = 0, float dy = 0) {
    if (!c.Visible)
      return;
    for (const auto& s : c.Static)
      Static(s, dx + c.X + c.XS, dy + c.Y);
  }
  // Makes the same selected or default choice as the main-menu test, now including XS, WS and
  // Align. The statics follow at the drawn X + XS and Y.
  void Button(const TThemeButton& b, bool selected) {
    if (!b.Visible)
      return;
    TDrawObject d = Picture(b.Tex, b.Typ);
    d.X = selected ? b.SX : b.DX, d.XS = selected ? b.SXS : b.DXS;
    d.Y = selected ? b.SY : b.DY, d.W = selected ? b.SW : b.DW;
    d.WS = selected ? b.SWS : b.DWS, d.H = selected ? b.SH : b.DH, d.Align = b.Align;
    TRGB c = FColors.GetColor(selected ? b.SColor : b.DColor);
    d.Int = selected ? b.SInt : b.DInt;
    d.ColR = c.R, d.ColG = c.G, d.ColB = c.B, d.Alpha = selected ? b.SAlpha : b.DAlpha;
    DrawTextureObject(d);
    for (const auto& s : b.Static)
      Static(s, d.X + d.XS, d.Y);
  }
  // Draws a bar, a value area and two arrows. The area starts W + SkipX past the bar, is 460 wide
  // and uses the select's X and Y as offset; bar and area take the selected or dark colour and
  // alpha. The arrows sit at the same offset and always use their DColor.
  void Select(const TThemeSelect& s, bool selected) {
    TRGB c = FColors.GetColor(selected ? s.Color : s.DColor);
    TDrawObject bar = Picture(s.Tex, "Font Black");
    bar.X = float(s.X), bar.Y = float(s.Y), bar.W = float(s.W), bar.H = float(s.H);
    bar.ColR = c.R, bar.ColG = c.G, bar.ColB = c.B, bar.Alpha = selected ? s.A : s.DA;
    DrawTextureObject(bar);
    TDrawObject area = Picture(s.TexSBG, "Font Black");
    area.X = float(s.W + s.SkipX), area.Y = 0, area.W = 460, area.H = float(s.H);
    area.ColR = c.R, area.ColG = c.G, area.ColB = c.B, area.Alpha = bar.Alpha;
    DrawTextureObject(area, float(s.X), float(s.Y));
    for (const TThemeButton* arrow : {&s.ButtonArrowLeft, &s.ButtonArrowRight}) {
      TDrawObject a = Picture(arrow->Tex, arrow->Typ);
      a.X = arrow->X, a.Y = arrow->Y, a.W = arrow->W, a.H = arrow->H;
      TRGB ac = FColors.GetColor(arrow->DColor);
      a.ColR = ac.R, a.ColG = ac.G, a.ColB = ac.B;
      DrawTextureObject(a, float(s.X + s.W + s.SkipX), float(s.Y));
    }
  }

private:
  TTextureManager& FManager;
  TSkin& FSkin;
  TColors& FColors;
};

// A point of a sketch with the colour drawn there, each channel within
// kProbeTolerance (the pictures are filtered and blended, so not exact).
struct TProbe {
  const char* What;
  float X, Y;
  int R, G, B;
};
// Each channel may differ from the expected value by up to 12 out of 255.
constexpr int kProbeTolerance = 12;

// Truncates each probe position to int, and a position off the canvas stops the remaining probes
// through ASSERT_TRUE. For example, an expected (34, 99, 56) accepts (40, 90, 60) but not (34, 99,
// 70).
void ExpectProbes(const TImage& frame, const char* screen, const std::vector<TProbe>& probes) {
  for (const TProbe& p : probes) {
    const int x = int(p.X), y = int(p.Y);
    ASSERT_TRUE(x >= 0 && x < frame.Width && y >= 0 && y < frame.Height)
        << screen << ": " << p.What << " at (" << x << ", " << y << ") is off the canvas";
    const uint8_t* px = frame.Pixel(x, y);
    const bool near = std::abs(px[0] - p.R) <= kProbeTolerance &&
                      std::abs(px[1] - p.G) <= kProbeTolerance &&
                      std::abs(px[2] - p.B) <= kProbeTolerance;
    EXPECT_TRUE(near) << screen << ": " << p.What << " at (" << x << ", " << y << ") is ("
                      << int(px[0]) << ", " << int(px[1]) << ", " << int(px[2]) << "), not (" << p.R
                      << ", " << p.G << ", " << p.B << ")";
  }
}

// Returns the first static with that name. On a miss it records a non-fatal failure and returns a
// default-constructed static, so the caller's probes still run.
const TThemeStatic& StaticNamed(const std::vector<TThemeStatic>& statics, const std::string& name) {
  for (const auto& s : statics)
    if (s.Name == name)
      return s;
  ADD_FAILURE() << "no static " << name;
  static const TThemeStatic kNone;
  return kNone;
}

TEST_F(ThemeBackgroundGL, ScreensSketchFromTheirRecords) {
  Colors.SetThemeColor(12); // Emerald
  TScreenSketch sketch(Manager, Skin, Colors);
  // Every screen starts with a fresh offscreen frame, then draws its background, its statics and
  // its legend, then the screen's own pictures from own, and is read back as an image.
  auto frameOf = [&](const TThemeBasic& basic, const std::function<void()>& own) {
    test::TOffscreen frame(800, 600, true);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    sketch.Background(basic.Background);
    for (const auto& s : basic.Static)
      sketch.Static(s);
    sketch.Collection(basic.CollectionLegend);
    own();
    glFinish();
    return frame.ReadImage();
  };
  const TTheme& t = Theme;
  TImage options = frameOf(t.OptionsGame, [&] {
    const TThemeSelect* selects[] = {
        &t.OptionsGame.SelectPlayers,  &t.OptionsGame.SelectSongDisplay,
        &t.OptionsGame.SelectLanguage, &t.OptionsGame.SelectTabs,
        &t.OptionsGame.SelectSorting,  &t.OptionsGame.SelectDebug};
    // Only i == 1, SongDisplay, is selected, which matches the probe that expects the second
    // select in the light colour.
    for (int i = 0; i < 6; ++i)
      sketch.Select(*selects[i], i == 1);
    sketch.Button(t.OptionsGame.ButtonExit, false);
  });
  test::WriteFile(fs::current_path() / "theme_sketch_options_game.bmp", EncodeBmp(options));
  {
    // Emerald: the theme's greens over a near-black picture; the selected
    // option (the second) in the light colour, the others in the dark one.
    const TThemeSelect& players = t.OptionsGame.SelectPlayers;
    const TThemeSelect& display = t.OptionsGame.SelectSongDisplay;
    const TThemeButton& exit = t.OptionsGame.ButtonExit;
    const TThemeStatic& header = StaticNamed(t.OptionsGame.Static, "OptionsGameStaticHeaderLine");
    const TThemeCollection& legend = t.OptionsGame.CollectionLegend;
    const TThemeStatic& legendBar = legend.Static.at(0);
    // The vertical middle of the first select's bar, used for the probes along its row.
    const float midY = players.Y + players.H / 2.0f;
    ExpectProbes(
        options, "options",
        {{"background left of the options", players.X / 2.0f, 300, 8, 24, 14},
         {"option bar", players.X + players.W / 2.0f, midY, 34, 99, 56},
         {"selected option bar", display.X + display.W / 2.0f, display.Y + display.H / 2.0f, 58,
          116, 78},
         {"left of the option bar", players.X - 6.0f, midY, 5, 13, 7},
         {"option value area", players.X + players.W + players.SkipX + 230.0f, midY, 34, 99, 56},
         {"exit button", exit.DX + exit.DW / 2, exit.DY + exit.DH / 2, 33, 95, 54},
         {"above the exit button", exit.DX + exit.DW / 2, exit.DY - 6, 7, 19, 10},
         {"header line", header.X + header.W / 2, header.Y + header.H / 2, 206, 210, 207},
         {"legend bar", 400, legend.Y + legendBar.Y + legendBar.H / 2, 13, 16, 14}});
  }

  // The top-left corners of the two score boxes; each collection's statics are drawn relative to
  // them.
  const float places[2][2] = {{18, 130}, {387, 130}};
  TImage score = frameOf(t.Score, [&] {
    for (int box = 0; box < 2; ++box) {
      // A copy, so that Tex and Hue can change without altering the theme; the boxes use
      // collections 1 and 2.
      TThemeCollection c = t.Score.MenuScore.Collections.at(1 + box);
      const int player = box + 1;
      // Statics 0, 2, 3, 4 and 5 get the player number appended to Tex and a hue from the player's
      // colour, "Lightest" for 2 and 3 and "Dark" for the rest. Static 1, the avatar, keeps its
      // own settings.
      for (size_t i : {0u, 2u, 3u, 4u, 5u}) {
        c.Static[i].Tex += std::to_string(player);
        const char* shade = (i == 2 || i == 3) ? "Lightest" : "Dark";
        c.Static[i].Hue =
            TColors::RGBToHSL(Colors.GetColor("P" + std::to_string(player) + shade)).H;
      }
      sketch.Collection(c, places[box][0], places[box][1]);
    }
  });
  test::WriteFile(fs::current_path() / "theme_sketch_score.bmp", EncodeBmp(score));
  {
    // Player 1's card and bar in azure, player 2's in red, the avatar light.
    const TThemeCollection& box = t.Score.MenuScore.Collections.at(1);
    const TThemeStatic& card = box.Static.at(0);
    const TThemeStatic& avatar = box.Static.at(1);
    const TThemeStatic& fill = box.Static.at(4);
    const float cardX = card.X + card.W / 2, cardY = card.Y + card.H / 2;
    // The fill is probed at 80 % of its height, so the sample falls inside the part of the bar
    // drawn in the player's hue.
    const float fillX = fill.X + fill.W / 2, fillY = fill.Y + fill.H * 0.8f;
    ExpectProbes(score, "score",
                 {{"player 1 card", places[0][0] + cardX, places[0][1] + cardY, 17, 45, 62},
                  {"player 2 card", places[1][0] + cardX, places[1][1] + cardY, 58, 21, 18},
                  {"player 1 bar", places[0][0] + fillX, places[0][1] + fillY, 63, 119, 179},
                  {"player 2 bar", places[1][0] + fillX, places[1][1] + fillY, 179, 63, 63},
                  {"player 1 avatar", places[0][0] + avatar.X + avatar.W / 2,
                   places[0][1] + avatar.Y + avatar.H / 2, 235, 237, 238},
                  {"between the cards", (places[0][0] + card.W + places[1][0]) / 2,
                   places[0][1] + cardY, 12, 36, 20}});
  }

  TImage song = frameOf(t.Song, [&] {
    sketch.Collection(t.Song.CollectionInfo);
    for (const auto* s :
         {&t.Song.StaticHardDisk, &t.Song.StaticLyrics, &t.Song.StaticNotes, &t.Song.StaticVideo})
      sketch.Static(*s);
    sketch.Button(t.Song.ButtonLeft, false);
    sketch.Button(t.Song.ButtonRight, false);
    TDrawObject cover = sketch.Picture("SongCover", "plain");
    // The cover is centred horizontally on Cover.X; for example, X 400 and W 200 give left 300 and
    // right 500.
    cover.X = float(t.Song.Cover.X - t.Song.Cover.W / 2), cover.Y = float(t.Song.Cover.Y);
    cover.W = float(t.Song.Cover.W), cover.H = float(t.Song.Cover.H);
    DrawTextureObject(cover);
  });
  test::WriteFile(fs::current_path() / "theme_sketch_song.bmp", EncodeBmp(song));
  {
    // The grey cover picture with sharp edges at its record's place, the
    // arrows either side in the light green, the info panel below.
    const TThemeCover& c = t.Song.Cover;
    const float left = float(c.X - c.W / 2), top = float(c.Y);
    const float right = left + float(c.W), bottom = top + float(c.H);
    const TThemeButton& arrowL = t.Song.ButtonLeft;
    const TThemeButton& arrowR = t.Song.ButtonRight;
    const TThemeStatic& panel = t.Song.CollectionInfo.Static.at(0);
    // Probes 5 pixels inside and outside each edge check that the cover's edges are sharp and sit
    // where the record places them.
    ExpectProbes(song, "song",
                 {{"cover centre", float(c.X), top + c.H / 2.0f, 223, 230, 255},
                  {"cover, inside its top left corner", left + 5, top + 5, 109, 113, 128},
                  {"left of the cover", left - 5, top + 5, 13, 39, 22},
                  {"cover, inside its bottom right corner", right - 5, bottom - 5, 53, 55, 62},
                  {"right of the cover", right + 5, bottom - 5, 24, 69, 39},
                  {"below the cover", float(c.X), bottom + 5, 24, 69, 39},
                  {"left arrow", arrowL.X + arrowL.W / 2, arrowL.Y + arrowL.H / 2, 41, 84, 55},
                  {"right arrow", arrowR.X + arrowR.W / 2, arrowR.Y + arrowR.H / 2, 49, 99, 66},
                  {"info panel", t.Song.CollectionInfo.X + panel.X + panel.W / 2,
                   t.Song.CollectionInfo.Y + panel.Y + panel.H / 2, 23, 34, 27}});
  }
  // The mean over every byte of each frame must exceed 8, which fails a frame left empty.
  for (const TImage* image : {&options, &score, &song}) {
    double sum = 0;
    for (uint8_t v : image->Pixels)
      sum += v;
    EXPECT_GT(sum / double(image->Pixels.size()), 8.0) << "the frame is not empty";
  }
}

} // namespace
} // namespace vx
