// Particle lists with an injected random source and frame time.

#include "render/draw_target.h"
#include "render/particles.h"
#include "support/recording_target.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>

namespace vx {
namespace {

using test::TRecordingTarget;

// Replays a fixed sequence of draws, then repeats the last one.
struct TScriptedRandom {
  // Values queued for successive draws; once the queue is empty, Last is returned for every
  // further draw.
  std::deque<double> Values;
  double Last = 0.5;
  // Returns the next queued value and remembers it, so the last scripted value keeps repeating
  // after the queue runs out.
  double operator()() {
    if (Values.empty())
      return Last;
    Last = Values.front();
    Values.pop_front();
    return Last;
  }
};

// The source lambda holds the scripted state through a shared_ptr, so every copy of the lambda
// made while TEffects is returned draws from the same queue.
TEffects WithRandom(std::deque<double> values, double last = 0.5) {
  TEffects effects;
  auto source = std::make_shared<TScriptedRandom>(TScriptedRandom{std::move(values), last});
  effects.SetRandomSource([source] { return (*source)(); });
  return effects;
}

// Splits a span into equal small updates, as a run of frames would, since one large step behaves
// differently (see the long-frame test).
void Advance(TEffects& effects, double seconds, int steps) {
  for (int i = 0; i < steps; ++i)
    effects.UpdateAnimation(seconds / steps);
}

TEST(EffectsParticles, AddEffectDrawsSizeAndShrinkFromTheRandomSource) {
  // random(120) = 60 -> WS 22.0; random(10) = 9 -> dW -0.9
  TEffects effects = WithRandom({0.5, 0.95});
  // Opacity 0.8 with a fade of -0.4 lasts 2 s, so dFrame is 0.4 / 0.8 = 0.5 and Frame runs from 0
  // to 1 over that life.
  effects.AddEffect(etMenu, 7, 1, 100, 2, -1, 200, 3, -1, 0.8f, -0.4f, {1, 0, 0});
  ASSERT_EQ(effects.EffectArray.size(), 1u);
  const TEffect& e = effects.EffectArray[0];
  EXPECT_FLOAT_EQ(e.WS, 22.0f);
  EXPECT_FLOAT_EQ(e.dW, -0.9f);
  EXPECT_EQ(e.H, e.WS);
  EXPECT_EQ(e.dH, e.dW);
  EXPECT_FLOAT_EQ(e.dFrame, 0.5f);
  EXPECT_EQ(e.Frame, 0.0f);
  EXPECT_EQ(e.ParamI1, 7);
  EXPECT_EQ(e.Screen, 1);
}

// Opacity 0.8 falling by 0.8 per second lasts one second: after 0.99 s the effect remains, and
// after 1.01 s Optimize drops it.
TEST(EffectsParticles, LivesOneSecondAtFadeOfItsOpacity) {
  TEffects effects = WithRandom({});
  effects.AddEffect(etNone, 0, -1, 10, 0, -1, 10, 0, -1, 0.8f, -0.8f, {1, 1, 1});
  Advance(effects, 0.99, 33);
  effects.Optimize();
  EXPECT_EQ(effects.EffectArray.size(), 1u);
  Advance(effects, 0.02, 1);
  effects.Optimize();
  EXPECT_TRUE(effects.EffectArray.empty());
}

// With A 1 and a fade of -2, 0.5 s brings Frame to exactly 1. The assertions expect position and
// opacity to stay unchanged at that point, one more draw, and removal after the next update.
TEST(EffectsParticles, AnEffectAtTheEndIsNeitherMovedNorFaded) {
  TEffects effects = WithRandom({});
  effects.AddEffect(etNone, 0, -1, 10, 5, -1, 10, 0, -1, 1.0f, -2.0f, {1, 1, 1});
  effects.UpdateAnimation(0.5); // Frame 1.0: over, but not past 1
  const TEffect after = effects.EffectArray[0];
  EXPECT_FLOAT_EQ(after.Frame, 1.0f);
  EXPECT_FLOAT_EQ(after.X, 10.0f);
  EXPECT_FLOAT_EQ(after.A, 1.0f);
  // Frame exactly 1 is still drawn once.
  TRecordingTarget target;
  SetDrawTarget(&target);
  effects.Draw(1.0f);
  SetDrawTarget(nullptr);
  EXPECT_EQ(target.Quads.size(), 1u);
  effects.UpdateAnimation(0.1);
  effects.Optimize();
  EXPECT_TRUE(effects.EffectArray.empty());
}

TEST(EffectsParticles, MovesBySpeedOrEasesTowardsItsTarget) {
  TEffects effects = WithRandom({});
  effects.AddEffect(etNone, 0, -1, 0, 10, -1, 50, 0, -1, 1, -0.1f, {1, 1, 1}); // speed
  effects.AddEffect(etNone, 0, -1, 0, 0, 100, 0, 0, -1, 1, -0.1f, {1, 1, 1});  // target
  // A thousand 1 ms steps approximate continuous motion, so the speed case moves 10 units and the
  // eased case follows 1 - e^-t.
  Advance(effects, 1.0, 1000);
  EXPECT_NEAR(effects.EffectArray[0].X, 10.0f, 1e-3);
  EXPECT_FLOAT_EQ(effects.EffectArray[0].Y, 50.0f);
  // Small steps cover 1 - e^-t of the distance.
  EXPECT_NEAR(effects.EffectArray[1].X, 100 * (1 - std::exp(-1.0)), 0.1);
}

TEST(EffectsParticles, ALongFrameNeverThrowsASparklePastItsTarget) {
  TEffects effects = WithRandom({});
  effects.AddEffect(etNone, 0, -1, 0, 0, 100, 0, 0, 40, 1, -0.01f, {1, 1, 1});
  // One 3 s update must leave the eased move between its start and its target on both axes, not
  // past the target.
  effects.UpdateAnimation(3.0); // a three-second hitch
  EXPECT_LE(effects.EffectArray[0].X, 100.0f);
  EXPECT_LE(effects.EffectArray[0].Y, 40.0f);
  EXPECT_GE(effects.EffectArray[0].X, 0.0f);
}

TEST(EffectsParticles, EffectsThatCouldNeverExpireAreNotAdded) {
  TEffects effects = WithRandom({});
  struct {
    float A, dA;
  } never[] = {{0, 0}, {0, 0.5f}, {0.5f, 0}, {0.5f, 0.1f}, {NAN, -1}, {1, NAN}};
  for (auto c : never)
    effects.AddEffect(etNone, 0, -1, 0, 0, -1, 0, 0, -1, c.A, c.dA, {1, 1, 1});
  EXPECT_TRUE(effects.EffectArray.empty());
  // Zero opacity that falls expires at the first update and is kept.
  effects.AddEffect(etNone, 0, -1, 0, 0, -1, 0, 0, -1, 0, -1, {1, 1, 1});
  ASSERT_EQ(effects.EffectArray.size(), 1u);
  effects.UpdateAnimation(0.01);
  effects.Optimize();
  EXPECT_TRUE(effects.EffectArray.empty());
}

TEST(EffectsParticles, TheListIsCapped) {
  TEffects effects = WithRandom({});
  // Adds beyond kMaxEffects are dropped, so the list stops at the cap.
  for (size_t i = 0; i < TEffects::kMaxEffects + 50; ++i)
    effects.AddEffect(etMenu, 0, -1, 0, 0, -1, 0, 0, -1, 1, -1, {1, 1, 1});
  EXPECT_EQ(effects.EffectArray.size(), TEffects::kMaxEffects);
}

TEST(EffectsParticles, NoteEffectsStopAtAThousandPerNote) {
  TEffects effects = WithRandom({});
  for (int i = 0; i < 1010; ++i)
    effects.AddNoteEffect(3, false, 0, 10, 0, 10, 1, -1);
  effects.AddNoteEffect(4, true, 0, 10, 0, 10, 1, -1);
  // The cap counts per note index and per effect kind: note 4 still gets its effect, and etMenu
  // with index 3 counts nothing.
  EXPECT_EQ(effects.CountEffects(etNote, 3), 1000);
  EXPECT_EQ(effects.CountEffects(etNote, 4), 1);
  EXPECT_EQ(effects.CountEffects(etMenu, 3), 0);
  EXPECT_FLOAT_EQ(effects.EffectArray.back().RGB.B, 0.35f); // golden
}

TEST(EffectsParticles, NoteEffectLiesOnTheNote) {
  // x and y draws 0.25 and 0.75; then size draws
  TEffects effects = WithRandom({0.25, 0.75, 0, 0});
  effects.AddNoteEffect(1, false, 100, 199, 20, 29, 1, -2);
  const TEffect& e = effects.EffectArray[0];
  // X spans 100..199 inclusive, so the width used is 100 and X = 100 + 0.25 * 100; Y spans 20..29,
  // giving 10 rows.
  EXPECT_FLOAT_EQ(e.X, 100 + 0.25f * 100);
  EXPECT_FLOAT_EQ(e.Y, 20 + 0.75f * 10);
  EXPECT_EQ(e.X2, -1);
  EXPECT_EQ(e.dX, 0);
  EXPECT_EQ(e.Screen, -1);
}

TEST(EffectsParticles, ScoreBarSparkleFliesOutwardsFromTheBarsMiddle) {
  // Draws just below 1 place the sparkle at X 140 and push its X target 60 further out. The middle
  // draw, 0.5, sets the Y target half of 400 beyond the bar's middle, 400.
  TEffects effects = WithRandom({1.0 - 1e-9, 0.5, 1.0 - 1e-9});
  effects.AddScoreBarEffect(2, 100, 300, 140, 500, 0);
  const TEffect& e = effects.EffectArray[0];
  EXPECT_NEAR(e.X, 140, 1e-3);
  EXPECT_NEAR(e.X2, 140 + 20 * 3, 1e-3);
  EXPECT_NEAR(e.Y, 400, 1e-3);
  EXPECT_NEAR(e.Y2, 400 + 0.5 * 400, 1e-2);
  EXPECT_FLOAT_EQ(e.A, 0.8f);
  EXPECT_FLOAT_EQ(e.dFrame, 1.0f);
  EXPECT_EQ(e.Screen, 2);
}

TEST(EffectsParticles, PerfectLineBurstAroundEveryPerfectFrame) {
  // A static hook supplies the line's boxes and is reset to nullptr afterwards, so other tests do
  // not inherit it; the sentence index must arrive as given.
  TEffects::PerfectLineBoxes = [](int32_t, int32_t sentence) {
    EXPECT_EQ(sentence, 4);
    return std::vector<TPerfectLineBox>{{-1, 0, 0, 100, 10.25f}, {1, 0, 0, 50, 5}};
  };
  TEffects effects = WithRandom({});
  effects.AddPerfectLineSimpleEffectAllFrames(4);
  TEffects::PerfectLineBoxes = nullptr;
  EXPECT_EQ(effects.CountEffects(etLinePerfect, 0), 20 + 10); // round(20.5) = 20
  for (const TEffect& e : effects.EffectArray)
    EXPECT_NEAR(e.dFrame, 1.5f, 1e-6);
  // The last effect comes from the second box, whose first field, 1, becomes its Screen.
  EXPECT_EQ(effects.EffectArray.back().Screen, 1);
}

TEST(EffectsParticles, GetRandomCountsEvents) {
  // With every draw at 0.5, the gap between events is fixed and the counts are exact; a chance or
  // span of zero, or a negative span, gives zero.
  TEffects fixed = WithRandom({}, 0.5); // every step 1 / chance
  EXPECT_EQ(fixed.GetRandom(0, 10), 0);
  EXPECT_EQ(fixed.GetRandom(1.05f, 10), 10);
  EXPECT_EQ(fixed.GetRandom(1, 0), 0);
  EXPECT_EQ(fixed.GetRandom(1, -5), 0);
  // A source stuck at 0 would count for ever; the count stops at the cap.
  TEffects stuck = WithRandom({}, 0.0);
  EXPECT_EQ(stuck.GetRandom(1, 10), int32_t(TEffects::kMaxEffects));
  // Uniform draws: about Chance events per second on average (a little
  // under, as the first gap starts at zero).
  TEffects real;
  long total = 0;
  for (int i = 0; i < 2000; ++i)
    total += real.GetRandom(1, 10);
  EXPECT_NEAR(double(total) / 2000, 9.7, 0.5);
}

// Removing an entry shifts the later ones down in order; an index out of range, too large or
// negative, changes nothing.
TEST(EffectsParticles, RemoveKeepsOrder) {
  TEffects effects = WithRandom({});
  for (int i = 0; i < 3; ++i)
    effects.AddEffect(etNone, i, -1, 0, 0, -1, 0, 0, -1, 1, -1, {1, 1, 1});
  effects.RemoveEffect(1);
  ASSERT_EQ(effects.EffectArray.size(), 2u);
  EXPECT_EQ(effects.EffectArray[0].ParamI1, 0);
  EXPECT_EQ(effects.EffectArray[1].ParamI1, 2);
  effects.RemoveEffect(1);
  EXPECT_EQ(effects.EffectArray.size(), 1u);
  effects.RemoveEffect(5);
  effects.RemoveEffect(-1);
  EXPECT_EQ(effects.EffectArray.size(), 1u);
}

TEST(EffectsParticles, StarFrameRunsDownTheStrip) {
  // Frame 0..1 maps to strip frames 15 down to 0 as round(15 * (1 - Frame)).
  EXPECT_EQ(TEffects::StarFrame(0), 15);
  EXPECT_EQ(TEffects::StarFrame(0.5f), 8); // round(7.5), halves to even
  EXPECT_EQ(TEffects::StarFrame(1), 0);
}

TEST(EffectsParticles, DrawPlacesTheStarQuadsOnTheirMonitor) {
  // The global metrics are set for this draw and reset afterwards, so later tests see the
  // defaults.
  DrawMetrics().ScreenAspectW = 2.0f;
  DrawMetrics().ScreenCur = 1;
  TEffects effects = WithRandom({0, 0}); // WS 16, dW 0
  effects.AddEffect(etNone, 0, -1, 100, 0, -1, 50, 0, -1, 0.5f, -1, {1, 0.5f, 0});
  effects.AddEffect(etNone, 0, 0, 300, 0, -1, 50, 0, -1, 0.5f, -1, {1, 1, 1}); // other monitor
  effects.UpdateAnimation(0.25); // Frame 0.5 -> star 8
  TRecordingTarget target;
  SetDrawTarget(&target);
  effects.Draw(0.5f);
  SetDrawTarget(nullptr);
  DrawMetrics() = TDrawMetrics{};
  ASSERT_EQ(target.Quads.size(), 1u);
  // The half-width is WS 16 divided by ScreenAspectW 2, giving 8, while the height stays 16. S
  // spans strip frame 8 of 16, from 8/16 = 0.5 to 9/16 = 0.5625. Opacity is 0.25 after 0.25 s and
  // is multiplied by the draw alpha of 0.5.
  const TQuad& q = target.Quads[0];
  EXPECT_FLOAT_EQ(q[0].X, 100 - 8);
  EXPECT_FLOAT_EQ(q[2].X, 100 + 8);
  EXPECT_FLOAT_EQ(q[0].Y, 50 - 16);
  EXPECT_FLOAT_EQ(q[1].Y, 50 + 16);
  EXPECT_FLOAT_EQ(q[0].S, 0.5f);
  EXPECT_FLOAT_EQ(q[1].S, 0.5625f);
  EXPECT_FLOAT_EQ(q[2].T, 1.0f);
  EXPECT_FLOAT_EQ(q[0].Color.A, 0.5f * 0.25f);
  EXPECT_FLOAT_EQ(q[0].Color.G, 0.5f);
}

} // namespace
} // namespace vx
