#pragma once
// Elements a theme tree may hold besides pictures, texts and buttons: a
// full-screen background, a blur of what is behind, a particle emitter; and
// the lead-in bar the sing screen draws before each lyric line.

#include "render/draw_target.h"
#include "render/particles.h"
#include "render/texture.h"
#include "theme/theme_records.h"
#include "ui/element.h"

#include <memory>

namespace vx {

// Places a picture over all of `view` (what the window shows of the canvas)
// without stretching it: the excess is cut evenly from either the top and
// bottom or the two sides. A picture of no size is left as it is.
void FitBackground(TDrawObject& texture, const TCanvasView& view);

class TMenuBackground : public TElement {
public:
  TDrawObject FTexture;
  float FadeScaleW = 1, FadeScaleH = 1;
  int32_t Effect = 0;

  void Initialize() override;
  void ViewSelf(float ax, float ay) override;
  void Recolor() override;
};

class TMenuEffect : public TElement {
public:
  void ViewSelf(float ax, float ay) override;
};

// Adds the particles a theme effect emits during `timeSkip` seconds to
// `effects`. At most a fixed number per call, so a tiny chance cannot loop
// for ever; a chance of 0 or less, or not a number, emits nothing.
inline constexpr int32_t kMaxThemeParticlesPerCall = 100;
void EmitThemeParticles(const TThemeEffect& effect, float timeSkip, TEffects& effects);

class TMenuParticles : public TElement {
public:
  TMenuParticles();
  // The list drawn and advanced: its own, or one shared during a fade.
  TEffects& Particles() { return FShared ? *FShared : *FEffects; }
  // Shares another list (held by its owner) until ShareParticles(nullptr).
  void ShareParticles(TEffects* shared) { FShared = shared; }

  void ModelSelf(float timeSkip) override;
  void View(float ax, float ay) override;

private:
  std::unique_ptr<TEffects> FEffects;
  TEffects* FShared = nullptr;
};

class TMenuHelpBar : public TElement {
public:
  // Filled by the sing screen every frame from the current lyric line.
  bool FHasSentence = false;
  bool FFirstSentence = false;
  double FMidBeat = 0;
  double FFirstBeat = 0; // the beat of the line's first note
  double FStartBeat = 0; // the line's start beat

  // Draws the bar (sing screen only).
  void ViewBar();
};

} // namespace vx
