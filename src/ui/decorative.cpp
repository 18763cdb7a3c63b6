/*
 * Decorative menu elements drawn around the real widgets: a background picture cropped to fill the
 * visible canvas, a blur that redraws the frame through shaders, a particle emitter driven by the
 * theme's effect records, and a bar that sweeps toward the next sung line. Each type overrides
 * only the element hooks it needs.
 */
#include "ui/decorative.h"

#include "config/options.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/shaders.h"
#include "theme/theme.h"
#include "ui/widget_support.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <random>

namespace vx {

namespace {

// Uniform in [0, 1) for particle emission.
double Random01() {
  // The engine is seeded once from std::random_device on the first call and is shared by every
  // later call.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// Without loaded options, quality reads as 0, which turns the blur off.
int32_t Quality() { return Options ? Options->Settings.Quality : 0; }

// One blur pass: the frame so far, copied and drawn back through `shader`.
void BlurPass(std::string_view shader, float alpha) {
  const TCanvasView& v = DrawMetrics().View;
  // The copy goes into texture 2, so each pass draws back the result of the pass before it.
  Graphics->CopyScreenToTexture(2, v.Left, v.Top, v.W(), v.H());
  widget::StartShader(shader);
  Graphics->DrawTextureBlendState(2, alpha, 1, v.Left, v.Top, v.W(), v.H());
  widget::StopShader(shader);
}

} // namespace

// --- background ----------------------------------------------------------------

void FitBackground(TDrawObject& texture, const TCanvasView& view) {
  if (texture.TexWPix <= 0 || texture.TexHPix <= 0 || !(view.W() > 0) || !(view.H() > 0))
    return;
  texture.X = view.Left;
  texture.Y = view.Top;
  texture.W = view.W();
  texture.H = view.H();
  texture.TexX1 = texture.TexY1 = 0;
  texture.TexX2 = texture.TexY2 = 1;
  // For example, a 4:3 picture (1.333) in a 16:9 view (1.778) gives r = 0.75, so TexY runs from
  // 0.125 to 0.875 and an eighth is cut off the top and the bottom.
  const float picture = float(texture.TexWPix) / float(texture.TexHPix);
  const float shown = view.W() / view.H();
  if (shown >= picture) {
    const float r = picture / shown;
    texture.TexY1 = 0.5f - r / 2;
    texture.TexY2 = 0.5f + r / 2;
  } else {
    const float r = shown / picture;
    texture.TexX1 = 0.5f - r / 2;
    texture.TexX2 = 0.5f + r / 2;
  }
}

void TMenuBackground::Initialize() {
  ElementData.W = 800;
  ElementData.H = 600;
  ElementData.TexType = "rgb colored";
  Effect = 0;
  // The copy is taken after the fixed 800 by 600 size and the texture type are set, so the saved
  // copy includes them.
  ElementDataOrig = ElementData;
  FTexture = widget::LoadPicture(widget::SkinTextureFile(ElementData.Tex), "rgb colored", -1);
}

void TMenuBackground::ViewSelf(float ax, float ay) {
  // The place and look follow the element every frame, so its key frames
  // show; the texture rectangle of the fit stays.
  widget::PlaceFromElement(FTexture, ElementData);
  // The picture fills whatever the window shows, cut to keep its shape.
  FitBackground(FTexture, DrawMetrics().View);
  FadeScaleW = FadeScaleH = 1;
  if (Graphics && Graphics->System == 0)
    glDisable(GL_DEPTH_TEST);
  DrawTextureObject(FTexture, ax, ay);
}

void TMenuBackground::Recolor() {
  TElement::Recolor();
  FTexture.ColR = ElementData.ColR;
  FTexture.ColG = ElementData.ColG;
  FTexture.ColB = ElementData.ColB;
}

// --- blur ----------------------------------------------------------------------

void TMenuEffect::ViewSelf(float, float) {
  if (ElementData.Shader != "blurbehind" || !Graphics)
    return;
  const int32_t quality = Quality();
  if (quality < 2)
    return;
  // Quality 2 does one combined pass; quality 3 and above splits the blur into an x pass followed
  // by a y pass.
  if (quality == 2) {
    BlurPass("blurbehind", ElementData.Alpha);
    return;
  }
  BlurPass("blurbehindx", ElementData.Alpha);
  BlurPass("blurbehindy", ElementData.Alpha);
}

// --- particles -----------------------------------------------------------------

void EmitThemeParticles(const TThemeEffect& e, float timeSkip, TEffects& effects) {
  if (!(e.Chance > 0) || !(timeSkip > 0))
    return;
  // Each call spends a random share of timeSkip. A particle is emitted while the budget exceeds a
  // fresh draw of Random01() / Chance, which lies below 0.5 when Chance is 2, and the loop stops
  // after kMaxThemeParticlesPerCall emissions.
  double budget = Random01() * timeSkip;
  for (int32_t n = 0; n < kMaxThemeParticlesPerCall; ++n) {
    const double step = Random01() / e.Chance;
    if (budget <= Random01() / e.Chance)
      return;
    // XRandom spreads x evenly around X: with X at 400 and XRandom at 100, x falls in [350, 450).
    const float x = float(Random01() * e.XRandom + (e.X - e.XRandom / 2.0));
    const float dx = float(Random01() * e.dXRandom + e.dX);
    const float y = float(Random01() * e.YRandom + (e.Y - e.YRandom / 2.0));
    const float dy = float(Random01() * e.dYRandom + e.dY);
    TRGB colour;
    colour.R = float(Random01() * e.ColRRandom + e.ColR);
    colour.G = float(Random01() * e.ColGRandom + e.ColG);
    colour.B = float(Random01() * e.ColBRandom + e.ColB);
    effects.AddEffect(etMenu, 0, -1, x, dx, e.X2, y, dy, e.Y2, e.A, e.dA, colour);
    budget -= step;
  }
}

TMenuParticles::TMenuParticles() : FEffects(std::make_unique<TEffects>()) {}

void TMenuParticles::ModelSelf(float timeSkip) {
  TElement::ModelSelf(timeSkip);
  const int32_t effect = ElementData.Effect;
  // Effect is a 1-based index into Theme->Effect; 0, or any value past the end of the list, emits
  // nothing, but existing particles still animate.
  if (Theme && effect >= 1 && effect <= int32_t(Theme->Effect.size()))
    EmitThemeParticles(Theme->Effect[size_t(effect - 1)], timeSkip, Particles());
  Particles().UpdateAnimation(timeSkip);
}

void TMenuParticles::View(float, float) { Particles().Draw(ElementData.Alpha); }

// --- help bar ------------------------------------------------------------------

void TMenuHelpBar::ViewBar() {
  constexpr double kBarWidth = 50, kTop = 496, kBottom = 530;
  constexpr double kLongest = 30, kShortest = 10;
  const double first = FFirstBeat, mid = FMidBeat;
  // The bar is drawn only when a sentence exists and the first beat lies less than 30 beats ahead
  // of mid.
  if (!FHasSentence || !(first - mid > 0 && first - mid < kLongest))
    return;
  const double leadIn =
      FFirstSentence ? kLongest : std::clamp(first - FStartBeat, kShortest, kLongest);
  // p is how far mid has moved through the lead-in: with first at 100, mid at 90 and a lead-in of
  // 20, p is 0.5, which gives full opacity.
  const double p = (mid - (first - leadIn)) / leadIn;
  const TElementData& e = ElementData;
  const float left = float(p * (e.W - kBarWidth) + e.X);
  const float right = left + float(kBarWidth);
  // The bar fades in over the first fifth of the sweep and out over the last tenth.
  const float opacity = float(p < 0.5 ? std::min(p * 5, 1.0) : std::min((1 - p) * 10, 1.0));
  const TRGBA clear{e.ColR, e.ColG, e.ColB, 0};
  const TRGBA lit{e.ColR, e.ColG, e.ColB, opacity};
  const float top = float(kTop), bottom = float(kBottom);
  TQuad quad;
  quad[0] = {left, top, 0, 0, 0, clear};
  quad[1] = {left, bottom, 0, 0, 0, clear};
  quad[2] = {right, bottom, 0, 0, 0, lit};
  quad[3] = {right, top, 0, 0, 0, lit};
  TDrawTarget& target = DrawTarget();
  // Texturing is switched off for the flat gradient quad and switched back on for whatever is
  // drawn next.
  target.SetTexturing(false);
  target.DrawQuad(quad);
  target.SetTexturing(true);
}

} // namespace vx
