// Background fitting, the blur layer's quality levels, particle emission and
// the sing screen's lead-in bar.

#include "ui/decorative.h"

#include "config/options.h"
#include "render/graphics.h"
#include "theme/theme.h"

#include "render/text.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace vx {
namespace {

TEST(BackgroundFit, CutsTheExcessEvenly) {
  struct {
    int32_t W, H;
    float ScreenAspect;
    float X1, X2, Y1, Y2;
  } cases[] = {
      {1600, 900, 4.0f / 3, 0.125f, 0.875f, 0, 1},         // 16:9 on 4:3: sides cut
      {800, 600, 16.0f / 10, 0, 1, 1.0f / 12, 11.0f / 12}, // 4:3 on 16:10: top, bottom
      {1920, 1080, 16.0f / 9, 0, 1, 0, 1},                 // the same shape: whole
      {600, 800, 4.0f / 3, 0, 1, 0.21875f, 0.78125f},      // upright on 4:3
  };
  for (const auto& c : cases) {
    TDrawObject d;
    d.TexWPix = c.W;
    d.TexHPix = c.H;
    // The texture starts out whole, from 0 to 1 on both axes, before fitting.
    d.TexX2 = d.TexY2 = 1;
    const TCanvasView view = CanvasViewFor(800, 600, c.ScreenAspect);
    FitBackground(d, view);
    // The longer side is cropped evenly: 1600x900 (1.78) on 4:3 (1.33) keeps 1.33 / 1.78 = 0.75 of
    // the width, 0.125 off each side; 600x800 (0.75) on 4:3 keeps 0.75 / 1.33 = 0.5625 of the
    // height, 0.21875 off top and bottom.
    EXPECT_NEAR(d.TexX1, c.X1, 1e-6) << c.W << "x" << c.H;
    EXPECT_NEAR(d.TexX2, c.X2, 1e-6) << c.W << "x" << c.H;
    EXPECT_NEAR(d.TexY1, c.Y1, 1e-6) << c.W << "x" << c.H;
    EXPECT_NEAR(d.TexY2, c.Y2, 1e-6) << c.W << "x" << c.H;
    // The picture covers all the window shows of the canvas.
    EXPECT_FLOAT_EQ(d.X, view.Left);
    EXPECT_FLOAT_EQ(d.Y, view.Top);
    EXPECT_FLOAT_EQ(d.W, view.W());
    EXPECT_FLOAT_EQ(d.H, view.H());
  }
}

TEST(BackgroundFit, PictureWithoutSizeIsLeftAlone) {
  // A zero width or height leaves position, size and texture coordinates exactly as they were.
  for (auto [w, h] : {std::pair{0, 0}, std::pair{1600, 0}, std::pair{0, 900}}) {
    TDrawObject d;
    d.TexWPix = w;
    d.TexHPix = h;
    d.X = 5;
    d.W = 7;
    d.TexX1 = 0.25f;
    d.TexY2 = 0.75f;
    FitBackground(d, TCanvasView{});
    EXPECT_FLOAT_EQ(d.X, 5);
    EXPECT_FLOAT_EQ(d.W, 7);
    EXPECT_FLOAT_EQ(d.TexX1, 0.25f);
    EXPECT_FLOAT_EQ(d.TexY2, 0.75f);
  }
}

// A plain element drawn as a solid quad, for the children of the blur.
std::unique_ptr<TElement> SolidChild() {
  auto child = std::make_unique<TElement>();
  child->ElementData.W = child->ElementData.H = 10;
  child->ElementData.Visible = true;
  return child;
}

TEST(BlurLayer, LowQualityDrawsOnlyTheChildren) {
  test::TUiGlobals globals;
  TOptions options;
  Options = &options;
  Text = nullptr;     // the graphics device frees the text renderer
  // At these quality levels the blur draws nothing of its own, so only the child's single quad
  // reaches the target.
  TGraphics graphics; // never reached at these levels: no window is needed
  Graphics = &graphics;
  for (int32_t quality : {0, 1}) {
    options.Settings.Quality = quality;
    TMenuEffect blur;
    blur.ElementData.Shader = "blurbehind";
    blur.ElementData.Alpha = 1;
    blur.ElementData.Visible = true;
    blur.AddElement(SolidChild());
    // Cleared per level, so each count holds that level's draw alone.
    globals.Target.Clear();
    blur.View(0, 0);
    EXPECT_EQ(globals.Target.Quads.size(), 1u) << quality;
  }
}

TEST(ThemeParticles, ChanceThatCannotEmitEmitsNothing) {
  // Zero, negative and NaN chances all emit nothing.
  for (float chance : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    TThemeEffect e;
    e.Chance = chance;
    TEffects effects;
    EmitThemeParticles(e, 1.0f, effects);
    EXPECT_TRUE(effects.EffectArray.empty()) << chance;
  }
}

TEST(ThemeParticles, EmissionIsCappedPerCall) {
  TThemeEffect e;
  // An infinite chance still adds only the per-call cap, and a second call appends another cap,
  // keeping the particles already there.
  e.Chance = std::numeric_limits<float>::infinity();
  TEffects effects;
  EmitThemeParticles(e, 10.0f, effects);
  EXPECT_EQ(effects.EffectArray.size(), size_t(kMaxThemeParticlesPerCall));
  e.Chance = 1e9f;
  EmitThemeParticles(e, 10.0f, effects);
  EXPECT_EQ(effects.EffectArray.size(), size_t(2 * kMaxThemeParticlesPerCall));
}

TEST(ThemeParticles, ParticlesAreMenuSparklesInTheEffectsRanges) {
  TThemeEffect e;
  e.Chance = 1e6f;
  // X is spread evenly around its base (100 with 20 gives 90 to 110), while the colour's random
  // part only adds (0.5 with 0.25 gives 0.5 to 0.75); a YRandom of 0 keeps Y exact.
  e.X = 100, e.XRandom = 20;
  e.Y = 300, e.YRandom = 0;
  e.ColR = 0.5f, e.ColRRandom = 0.25f;
  TEffects effects;
  EmitThemeParticles(e, 1.0f, effects);
  ASSERT_FALSE(effects.EffectArray.empty());
  for (const TEffect& p : effects.EffectArray) {
    EXPECT_EQ(p.Typ, etMenu);
    EXPECT_GE(p.X, 90);
    EXPECT_LE(p.X, 110);
    EXPECT_FLOAT_EQ(p.Y, 300);
    EXPECT_GE(p.RGB.R, 0.5f);
    EXPECT_LE(p.RGB.R, 0.75f);
  }
}

TEST(ParticlesElement, EffectZeroEmitsNothingButItsParticlesMove) {
  test::TUiGlobals globals;
  TTheme theme;
  TThemeEffect busy;
  busy.Chance = 1e6f;
  // The theme's only effect is numbered 1, so 0 means none and 2 is past the end; both emit
  // nothing, yet the added particle still moves from 100 to 105 over the 0.1 step.
  theme.Effect = {busy};
  Theme = &theme;
  for (int32_t effect : {0, 2}) { // none, and past the theme's list
    TMenuParticles particles;
    particles.ElementData.Effect = effect;
    particles.Particles().AddEffect(etMenu, 0, -1, 100, 50, -1, 100, 0, -1, 1, -0.5f, {1, 1, 1});
    particles.Model(0.1f);
    ASSERT_EQ(particles.Particles().EffectArray.size(), 1u) << effect;
    EXPECT_FLOAT_EQ(particles.Particles().EffectArray[0].X, 105) << effect;
  }
  TMenuParticles particles;
  // Effect 1 is the busy first entry, so this step emits.
  particles.ElementData.Effect = 1;
  particles.Model(0.1f);
  EXPECT_FALSE(particles.Particles().EffectArray.empty());
}

TEST(ParticlesElement, SharedListIsTheOneAdvanced) {
  test::TUiGlobals globals;
  TEffects shared;
  shared.AddEffect(etMenu, 0, -1, 0, 10, -1, 0, 0, -1, 1, -0.5f, {1, 1, 1});
  TMenuParticles particles;
  particles.ShareParticles(&shared);
  particles.Model(1.0f);
  // The shared list is what advances, so its particle moves from 0 to 10; ShareParticles(nullptr)
  // then returns to the element's own list, which is empty.
  EXPECT_FLOAT_EQ(shared.EffectArray.at(0).X, 10);
  particles.ShareParticles(nullptr);
  EXPECT_TRUE(particles.Particles().EffectArray.empty());
}

// --- lead-in bar ---------------------------------------------------------------

class HelpBar : public ::testing::Test {
protected:
  // The bar is 20 from the left, 320 wide, with the next note at beat 100.
  HelpBar() {
    Bar.ElementData.X = 20;
    Bar.ElementData.W = 320;
    Bar.ElementData.ColR = 0.25f;
    Bar.FHasSentence = true;
    Bar.FFirstBeat = 100;
  }
  test::TUiGlobals Globals;
  TMenuHelpBar Bar;
};

TEST_F(HelpBar, LeadInAndPlaceByBeat) {
  struct {
    bool First;
    double Start, Mid;
    bool Drawn;
    double P;
  } cases[] = {
      {false, 95, 90.5, true, 0.05}, // 5 beats of line before the note: 10 of lead-in
      {false, 95, 99.5, true, 0.95}, {false, 95, 89, true, -0.1}, // drawn, but not yet seen
      {false, 50, 85, true, 0.5},                                 // long lines: 30 beats
      {false, 80, 85, true, 0.25},                                // 20 beats
      {true, 95, 85, true, 0.5},                                  // the first line: always 30
      {false, 95, 70, false, 0},  // 30 beats or more before the note
      {false, 95, 100, false, 0}, // the note has come
      {false, 95, 101, false, 0},
  };
  for (const auto& c : cases) {
    Bar.FFirstSentence = c.First;
    Bar.FStartBeat = c.Start;
    Bar.FMidBeat = c.Mid;
    Globals.Target.Clear();
    Bar.ViewBar();
    ASSERT_EQ(Globals.Target.Quads.size(), c.Drawn ? 1u : 0u) << c.Mid;
    if (!c.Drawn)
      continue;
    const TQuad& q = Globals.Target.Quads[0];
    // The 50-wide bar moves across the remaining 270: P 0.05 puts its left edge at 0.05 * 270 + 20
    // = 33.5.
    const float left = float(c.P * (320 - 50) + 20);
    EXPECT_NEAR(q[0].X, left, 1e-3) << c.Mid;
    EXPECT_NEAR(q[2].X, left + 50, 1e-3) << c.Mid;
    EXPECT_FLOAT_EQ(q[0].Y, 496);
    EXPECT_FLOAT_EQ(q[1].Y, 530);
  }
}

TEST_F(HelpBar, FadesFromTransparentLeftToTheRightEdgesOpacity) {
  struct {
    double Mid;
    float Opacity;
  } cases[] = {{99.5, 0.5f}, {90.5, 0.25f}, {92.0, 1.0f}, {95.0, 1.0f}, {99.8, 0.2f}};
  Bar.FStartBeat = 95;
  for (const auto& c : cases) {
    Bar.FMidBeat = c.Mid;
    Globals.Target.Clear();
    Bar.ViewBar();
    const TQuad& q = Globals.Target.Quads.at(0);
    EXPECT_FLOAT_EQ(q[0].Color.A, 0) << c.Mid;
    EXPECT_FLOAT_EQ(q[1].Color.A, 0) << c.Mid;
    EXPECT_NEAR(q[2].Color.A, c.Opacity, 1e-5) << c.Mid;
    EXPECT_NEAR(q[3].Color.A, c.Opacity, 1e-5) << c.Mid;
    EXPECT_FLOAT_EQ(q[2].Color.R, 0.25f);
  }
  // Texturing is switched off for the bar's quad and switched back on afterwards.
  EXPECT_EQ(Globals.Target.Events.front(), "texturing off");
  EXPECT_EQ(Globals.Target.Events.back(), "texturing on");
}

} // namespace
} // namespace vx
