/*
 * Keeps a list of sparkles that spawn at random points inside a box, either ease toward a target
 * or drift by velocity, age from 0 toward 1, and are drawn as quads cut from a 16-frame star
 * strip. Each Add method builds its sparkles through AddEffect, which picks a random size and
 * derives the ageing rate from the fade. UpdateAnimation advances age, position, opacity and size.
 * Draw first drops effects aged past 1 through Optimize, then emits one textured quad for each
 * effect on the current screen. All randomness goes through Random, whose source can be injected.
 */
#include "render/particles.h"

#include "core/vxtime.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/shaders.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace vx {

TEffects* Effects = nullptr;

TEffects::TPerfectLineBoxes TEffects::PerfectLineBoxes;

namespace {

double DefaultRandom() {
  // Seeded once, on first use, and shared by every TEffects that uses the default source.
  static std::mt19937 engine{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(engine);
}

// The time share by which a sparkle closes in on its target. A long frame
// (a hitch) must not throw it past the target.
float EaseShare(double seconds) { return float(std::clamp(seconds, 0.0, 1.0)); }

} // namespace

TEffects::TEffects() : FRandom(DefaultRandom) {}

double TEffects::Random() {
  double value = FRandom ? FRandom() : DefaultRandom();
  // An injected source may stray; keep it a valid draw.
  if (!(value >= 0.0) || value >= 1.0)
    value = 0.0;
  return value;
}

int32_t TEffects::Random(int32_t k) {
  if (k <= 0)
    return 0;
  // The min guards against Random() * k rounding up to k for a draw just below 1; with k = 10 the
  // result is always 0 to 9.
  return std::min(k - 1, int32_t(Random() * k));
}

void TEffects::AddEffect(TEffectType type, int32_t paramI1, int32_t screen, float x, float dx,
                         float x2, float y, float dy, float y2, float a, float da,
                         const TRGB& rgb) {
  TEffect effect;
  effect.Typ = type;
  effect.ParamI1 = paramI1;
  effect.Screen = screen;
  effect.X = x;
  effect.dX = dx;
  effect.X2 = x2;
  effect.Y = y;
  effect.dY = dy;
  effect.Y2 = y2;
  effect.A = a;
  effect.dA = da;
  effect.RGB = rgb;
  // Random(120) gives 0 to 119, so the size runs from 16.0 to 27.9; height starts equal, and both
  // shrink at the same rate of 0 to 0.9 per second.
  effect.WS = float(Random(120)) / 10.0f + 16.0f;
  effect.dW = -float(Random(10)) / 10.0f;
  effect.H = effect.WS;
  effect.dH = effect.dW;
  effect.W = 0;
  effect.Frame = 0;
  // Age per second is the fade divided by the starting opacity, so the age reaches 1 as A reaches
  // 0: a = 0.8 with da = -0.8 gives a one-second life.
  effect.dFrame = -da / a;
  // A sparkle whose age never grows (no fading, or zero opacity that does
  // not fall) would stay in the list for ever.
  if (!(effect.dFrame > 0.0f))
    return;
  if (EffectArray.size() >= kMaxEffects)
    return;
  EffectArray.push_back(effect);
}

void TEffects::AddNoteEffect(int32_t noteNum, bool golden, float x1, float x2, float y1, float y2,
                             float a, float da) {
  if (CountEffects(etNote, noteNum) >= kMaxNoteEffects)
    return;
  TRGB colour = golden ? TRGB{1.0f, 1.0f, 0.35f} : TRGB{1.0f, 1.0f, 1.0f};
  // Spreads the point from x1 up to just under x2 + 1, and likewise for y.
  float x = x1 + float(Random()) * (x2 - x1 + 1);
  float y = y1 + float(Random()) * (y2 - y1 + 1);
  AddEffect(etNote, noteNum, -1, x, 0, -1, y, 0, -1, a, da, colour);
}

void TEffects::AddScoreBarEffect(int32_t screen, float x1, float y1, float x2, float y2,
                                 int32_t playerNum) {
  float cx = (x1 + x2) / 2;
  float x = x1 + float(Random()) * (x2 - x1);
  float y = y1 + float(Random()) * (y2 - y1);
  // The target lies three times as far from the centre line as the start, so sparkles burst
  // sideways: in a box from 0 to 100, x = 80 aims at 170. Vertically they scatter up to 200 either
  // way.
  float targetX = x + (x - cx) * 3;
  float targetY = y + (float(Random()) - 0.5f) * 400;
  TRGB colour{1, 1, 1};
  if (Colors)
    colour = Colors->GetColor("P" + std::to_string(playerNum + 1) + "Darkest");
  AddEffect(etNone, 0, screen, x, 0, targetX, y, 0, targetY, 0.8f, -0.8f, colour);
}

void TEffects::AddPerfectLineSimpleEffectAllFrames(int32_t sentenceNum, int32_t part) {
  if (!PerfectLineBoxes)
    return;
  for (const TPerfectLineBox& box : PerfectLineBoxes(part, sentenceNum))
    AddPerfectLineSparkles(box.Screen, box.X1, box.Y1, box.X2, box.Y2);
}

void TEffects::AddPerfectLineSparkles(int32_t screen, float x1, float y1, float x2, float y2) {
  float cx = (x1 + x2) / 2;
  float cy = (y1 + y2) / 2;
  // Two sparkles per unit of box height, rounded: a box 30 high gives 60. A height of zero or less
  // adds none.
  double count = std::nearbyint(double(y2 - y1) * 2);
  if (!(count > 0))
    return;
  count = std::min(count, double(kMaxEffects));
  for (int32_t i = 0; i < int32_t(count); ++i) {
    float x = x1 + float(Random()) * (x2 - x1);
    float y = y1 + float(Random()) * (y2 - y1);
    float targetX = x + (x - cx) / 2;
    float targetY = y + (y - cy) * 1.2f;
    AddEffect(etLinePerfect, 0, screen, x, 0, targetX, y, 0, targetY, 0.8f, -1.2f, {1, 1, 1});
  }
}

int32_t TEffects::GetRandom(float time, float chance) {
  // No events at all, rather than an endless count, for a rate of zero or
  // less; and never more than a list can take in one go.
  if (!(chance > 0.0f))
    return 0;
  int32_t count = 0;
  // Gaps are uniform on [0, 2/chance) with a mean of 1/chance, so the count averages time *
  // chance; at 4 per second over 0.5 seconds that is two.
  float step = float(Random()) * 2.0f / chance;
  while (step < time && count < int32_t(kMaxEffects)) {
    ++count;
    time -= step;
    step = float(Random()) * 2.0f / chance;
  }
  return count;
}

int32_t TEffects::CountEffects(TEffectType type, int32_t paramI1) const {
  return int32_t(std::count_if(EffectArray.begin(), EffectArray.end(), [&](const TEffect& e) {
    return e.Typ == type && e.ParamI1 == paramI1;
  }));
}

void TEffects::RemoveEffect(int32_t effectNum) {
  if (effectNum < 0 || size_t(effectNum) >= EffectArray.size())
    return;
  EffectArray.erase(EffectArray.begin() + effectNum);
}

void TEffects::Optimize() {
  // Walking backward means an erase never shifts an element that has not been visited yet.
  for (size_t i = EffectArray.size(); i-- > 0;)
    if (EffectArray[i].Frame > 1)
      EffectArray.erase(EffectArray.begin() + ptrdiff_t(i));
}

void TEffects::UpdateAnimation() { UpdateAnimation(TimeSkip); }

void TEffects::UpdateAnimation(double seconds) {
  const float t = float(seconds);
  const float ease = EaseShare(seconds);
  for (TEffect& e : EffectArray) {
    // Once the age reaches 1, the effect's other values stay as they are until Optimize drops it.
    e.Frame += e.dFrame * t;
    if (e.Frame >= 1)
      continue;
    // A target of -1 means none, so the effect moves by velocity; otherwise it closes the share
    // `ease` of the remaining gap.
    e.X = e.X2 != -1 ? e.X + (e.X2 - e.X) * ease : e.X + e.dX * t;
    e.Y = e.Y2 != -1 ? e.Y + (e.Y2 - e.Y) * ease : e.Y + e.dY * t;
    e.A += e.dA * t;
    e.WS += e.dW * t;
    e.H += e.dH * t;
  }
}

int32_t TEffects::StarFrame(float frame) {
  // Age 0 maps to star 15 and age 1 to star 0; age 0.5 gives round(7.5) = 8. Ages above 1, and
  // NaN, give 0.
  float n = std::nearbyint((1.0f - frame) * 15.0f);
  if (!(n >= 0))
    return 0;
  return int32_t(std::min(n, 15.0f));
}

void TEffects::Draw(float alpha) {
  Optimize();
  DrawAllEffects(alpha);
}

void TEffects::DrawAllEffects(float alpha) {
  if (EffectArray.empty())
    return;
  TDrawTarget& target = DrawTarget();
  const TDrawMetrics& screen = DrawMetrics();
  // The glow shader is stopped below only if it started here.
  bool glow = Cg && Cg->StartCg("glow");
  target.SetTexturing(true);
  target.SetBlending(true);
  if (Graphics && Graphics->Tex().NoteStar && Graphics->Tex().NoteStar->HasGraphicsTexture())
    target.BindTexture(uint32_t(Graphics->Tex().NoteStar->GrTexNum));
  for (const TEffect& e : EffectArray) {
    if (e.Screen != -1 && e.Screen != screen.ScreenCur)
      continue;
    TRGBA colour{e.RGB.R, e.RGB.G, e.RGB.B, alpha * e.A};
    // Each star takes 1/16 of the strip. Here u runs from the top to the bottom of the quad and v
    // from left to right.
    float u0 = float(StarFrame(e.Frame)) * 0.0625f;
    float u1 = u0 + 0.0625f;
    // Dividing by the screen aspect keeps stars round on wide screens; W adds extra half-width,
    // which AddEffect sets to 0.
    float w = e.WS / screen.ScreenAspectW + e.W;
    float h = e.H;
    TQuad quad;
    quad[0] = {e.X - w, e.Y - h, 0, u0, 0, colour};
    quad[1] = {e.X - w, e.Y + h, 0, u1, 0, colour};
    quad[2] = {e.X + w, e.Y + h, 0, u1, 1, colour};
    quad[3] = {e.X + w, e.Y - h, 0, u0, 1, colour};
    target.DrawQuad(quad);
  }
  if (glow)
    Cg->StopCg("glow");
}

} // namespace vx
