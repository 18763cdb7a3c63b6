// Key-frame timelines, the child tree and hit tests of the animated element,
// run on a fake clock with fixed steps.

#include "ui/element.h"

#include "core/commandline.h"
#include "core/vxtime.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

// Counts finish notifications and the keys it receives.
class TProbe : public TElement {
public:
  // Counters of finished show, hide and select animations; show and hide are counted after the
  // base handler runs.
  int32_t ShowFinished = 0, HideFinished = 0, SelectFinished = 0;
  std::vector<uint32_t> Keys;
  // Queued from inside the hide notification, while the queue is walked.
  bool ShowAgainOnHide = false;

  void OnShowFinish() override {
    TElement::OnShowFinish();
    ++ShowFinished;
  }
  void OnHideFinish() override {
    TElement::OnHideFinish();
    ++HideFinished;
    // Queues more show frames from inside the hide handler, while Model is still walking the
    // animation queue.
    if (ShowAgainOnHide)
      for (int i = 0; i < 3; ++i) // enough to move the queue's storage
        AddAnimationKeyFrame("fade 1", "show", 0, 0.5f);
  }
  void OnSelectFinish() override { ++SelectFinished; }
  bool ParseKeyboard(uint32_t key, char32_t, bool) override {
    Keys.push_back(key);
    return true;
  }
};

// Rest state: y 100, height 40, opaque, visible; 1-second show and hide.
void MakeResting(TElement& e) {
  TElementData& d = e.ElementData;
  d.Name = "probe";
  d.Y = 100;
  d.H = 40;
  d.Alpha = 1;
  d.Visible = true;
  d.Enabled = true;
  d.ShowAnimationTime = 1;
  d.HideAnimationTime = 1;
  // The copy is the rest state that show animations return to.
  e.ElementDataOrig = d;
}

class ElementTimeline : public ::testing::Test {
protected:
  // Runs the fake clock for `seconds` in steps of 0.05 s.
  void Run(TElement& e, double seconds) {
    // The step count is seconds / 0.05 rounded to the nearest whole, so 0.55 gives 11 steps; each
    // step sets the global TimeSkip before Model reads it.
    constexpr double kStep = 0.05;
    for (int n = int(std::lround(seconds / kStep)); n > 0; --n) {
      TimeSkip = kStep;
      e.Model(float(TimeSkip));
    }
  }
  test::TUiGlobals Globals;
};

TEST_F(ElementTimeline, HideThenShowInOneFramePlayOneAfterTheOther) {
  TProbe e;
  MakeResting(e);
  e.AddAnimationKeyFrame("fade", "hide", 0, 1);
  e.AddAnimationKeyFrame("fade 1", "show", 0, 1);
  ASSERT_EQ(e.Animations.size(), 2u);
  // The show queued behind the hide starts at 1.001 s, just after the 1 s hide ends, and starts
  // from the hide's end state of alpha 0.
  EXPECT_FLOAT_EQ(e.Animations[1].AnimationTimeStart, 1.001f);
  EXPECT_FLOAT_EQ(e.Animations[1].AnimationStartElementData.Alpha, 0);

  Run(e, 0.5);
  EXPECT_NEAR(e.ElementData.Alpha, 0.5, 1e-4);
  // Total 1.05 s: the show has run 1.05 - 1.001 = 0.049 s of its 1 s, so alpha is 0.049.
  Run(e, 0.55); // the hide is over, the show has begun
  EXPECT_EQ(e.HideFinished, 1);
  EXPECT_EQ(e.ShowFinished, 0);
  EXPECT_NEAR(e.ElementData.Alpha, 0.049, 1e-3);
  EXPECT_TRUE(e.Visible());
  Run(e, 1.0);
  EXPECT_EQ(e.ShowFinished, 1);
  EXPECT_FLOAT_EQ(e.ElementData.Alpha, 1);
  EXPECT_TRUE(e.Animations.empty());
}

TEST_F(ElementTimeline, FadeShowStartsTransparentAndVisibleWhenItBegins) {
  TProbe e;
  MakeResting(e);
  TElementData& d = e.ElementData;
  d.Visible = false;
  d.HideAnimationType = "fade";
  d.ShowAnimationType = "fade 1";
  d.ShowAnimationDelay = 0.5f;
  e.ElementDataOrig = d;

  e.Show(false);
  // Show sets alpha to 0 at once, but the element stays hidden until its 0.5 s delay is over.
  EXPECT_FLOAT_EQ(d.Alpha, 0);
  Run(e, 0.45);
  EXPECT_FALSE(e.Visible());
  // At 0.75 s the show has run 0.25 s of its 1 s, so alpha is 0.25.
  Run(e, 0.3);
  EXPECT_TRUE(e.Visible());
  EXPECT_NEAR(d.Alpha, 0.25, 1e-4);
  EXPECT_EQ(e.ShowFinished, 0);
  Run(e, 0.8);
  EXPECT_FLOAT_EQ(d.Alpha, 1);
  EXPECT_EQ(e.ShowFinished, 1);
}

TEST_F(ElementTimeline, SlideHideEndsAtTheCentreAndShowGrowsFromIt) {
  TProbe e;
  MakeResting(e);
  TElementData& d = e.ElementData;
  d.HideAnimationType = "slide up & down";
  d.ShowAnimationType = "normal";
  e.ElementDataOrig = d;

  e.Hide(false);
  // The slide shrinks the height to 0 about the middle, so Y moves to 100 + 40 / 2 = 120.
  Run(e, 1.1);
  EXPECT_FLOAT_EQ(d.H, 0);
  EXPECT_FLOAT_EQ(d.Y, 120);
  EXPECT_FALSE(e.Visible());

  e.Show(false);
  // Halfway through the 1 s show the height is back to 20 and Y is at 110, still centred on 120.
  Run(e, 0.5);
  EXPECT_NEAR(d.H, 20, 1e-3);
  EXPECT_NEAR(d.Y, 110, 1e-3);
  Run(e, 0.6);
  EXPECT_FLOAT_EQ(d.H, 40);
  EXPECT_FLOAT_EQ(d.Y, 100);
}

TEST_F(ElementTimeline, ZeroLengthFrameEndsAfterItsDelay) {
  TProbe e;
  MakeResting(e);
  // A zero-length frame still waits out its 0.2 s delay: it is not done at 0.15 s and is done by
  // 0.25 s.
  e.AddAnimationKeyFrame("normal", "select", 0.2f, 0);
  Run(e, 0.15);
  EXPECT_EQ(e.SelectFinished, 0);
  Run(e, 0.1);
  EXPECT_EQ(e.SelectFinished, 1);
  EXPECT_TRUE(e.Animations.empty());
}

TEST_F(ElementTimeline, SlowAnimationsTakeFiveTimesAsLong) {
  TCommandLine commandLine({"vocalumen"});
  commandLine.Settings.SlowAnimations = true;
  CommandLine = &commandLine;
  TProbe e;
  MakeResting(e);
  e.AddAnimationKeyFrame("fade", "hide", 0, 1);
  // The 1 s hide is stretched to 5 s, so one second brings alpha to 0.8 while AnimationTimer still
  // counts the unscaled 1 s; 5.1 s in total finishes it.
  Run(e, 1.0);
  EXPECT_NEAR(e.ElementData.Alpha, 0.8, 1e-4);
  EXPECT_NEAR(e.ElementData.AnimationTimer, 1.0, 1e-4);
  Run(e, 4.1);
  EXPECT_EQ(e.HideFinished, 1);
}

TEST_F(ElementTimeline, QueueingByTypeDelayAndLength) {
  // Each case gives the queue length, then the start and length of the queued frame; "none" queues
  // nothing, and an unknown type is queued with its given times.
  struct {
    const char* Type;
    float Delay, Time;
    size_t Queued;
    float Start, Length;
  } cases[] = {
      {"none", 0, 1, 0, 0, 0},
      {"normal", -5, 1, 1, 0, 1},       // a negative delay starts at once
      {"normal", 0.5f, -2, 1, 0.5f, 0}, // a negative length is no length
      {"something new", 0, 1, 1, 0, 1},
  };
  for (const auto& c : cases) {
    TProbe e;
    MakeResting(e);
    e.AddAnimationKeyFrame(c.Type, "show", c.Delay, c.Time);
    ASSERT_EQ(e.Animations.size(), c.Queued) << c.Type;
    if (c.Queued == 0)
      continue;
    EXPECT_FLOAT_EQ(e.Animations[0].AnimationTimeStart, c.Start) << c.Type;
    EXPECT_FLOAT_EQ(e.Animations[0].AnimationTimeLength, c.Length) << c.Type;
  }
}

TEST_F(ElementTimeline, FinishThatQueuesMoreFramesWhileTheQueueIsWalked) {
  TProbe e;
  MakeResting(e);
  e.ShowAgainOnHide = true;
  e.AddAnimationKeyFrame("fade", "hide", 0, 0.2f);
  e.AddAnimationKeyFrame("fade", "hide", 0, 0.2f);
  // After 0.3 s the first hide is done and its handler has queued three shows behind the second
  // hide: 1 + 3 = 4 frames.
  Run(e, 0.3);
  EXPECT_EQ(e.HideFinished, 1);
  EXPECT_EQ(e.Animations.size(), 4u);
  // The second hide adds three more shows, so six shows finish in all and the element ends opaque
  // and visible.
  Run(e, 4.0);
  EXPECT_EQ(e.HideFinished, 2);
  EXPECT_EQ(e.ShowFinished, 6);
  EXPECT_FLOAT_EQ(e.ElementData.Alpha, 1);
  EXPECT_TRUE(e.Visible());
}

// --- the tree ------------------------------------------------------------------

std::unique_ptr<TProbe> Child(const char* name, float x, float y, float w, float h, float z) {
  // A selectable child with the given box and depth, its rest state copied as in MakeResting.
  auto c = std::make_unique<TProbe>();
  TElementData& d = c->ElementData;
  d.Name = name;
  d.X = x;
  d.Y = y;
  d.W = w;
  d.H = h;
  d.Z = z;
  d.Size = 1;
  d.Selectable = true;
  c->ElementDataOrig = d;
  return c;
}

TEST(ElementTree, RemoveAndFindChildren) {
  TElement parent;
  parent.AddElement(Child("One", 0, 0, 10, 10, 0));
  parent.AddElement(Child("Two", 0, 0, 10, 10, 0));
  // Indices outside 0..size-1, including -1, are ignored.
  for (int32_t index : {-1, 2, 100})
    parent.RemoveElement(index);
  EXPECT_EQ(parent.Elements.size(), 2u);
  EXPECT_EQ(parent.GetElement("missing"), nullptr);
  // Name lookup ignores case: tWO finds Two.
  EXPECT_EQ(parent.GetElement("tWO"), parent.Elements[1].get());
  parent.RemoveElement(0);
  ASSERT_EQ(parent.Elements.size(), 1u);
  EXPECT_EQ(parent.Elements[0]->Name(), "Two");
}

TEST(ElementTree, HitTestTakesTheDeepestChildAboveMinus100) {
  test::TUiGlobals globals;
  TElement parent;
  parent.AddElement(Child("Floor", 0, 0, 100, 100, -100));
  parent.AddElement(Child("Low", 0, 0, 50, 50, -99));
  parent.AddElement(Child("TieFirst", 60, 60, 40, 40, 5));
  parent.AddElement(Child("TieSecond", 60, 60, 40, 40, 5));
  parent.AddElement(Child("Back", 0, 0, 30, 30, -50));
  parent.AddElement(Child("Front", 0, 0, 30, 30, 10));
  // ElementAt takes y before x. Floor, at Z -100, is the only child covering 90,10, and the result
  // there is nullptr, so -100 is left out, while Low at -99 counts. Of two children with equal Z
  // the first added wins. The edge at 60 + 40 = 100 still hits. At 10,10 the greatest Z, Front,
  // beats Back and Low. 101,50 lies outside every box.
  struct {
    float X, Y;
    const char* Found;
  } cases[] = {{90, 10, nullptr},      {40, 40, "Low"},   {80, 80, "TieFirst"},
               {100, 100, "TieFirst"}, {10, 10, "Front"}, {101, 50, nullptr}};
  for (const auto& c : cases) {
    TElement* found = parent.ElementAt(c.Y, c.X);
    if (!c.Found)
      EXPECT_EQ(found, nullptr) << c.X << "," << c.Y;
    else
      EXPECT_EQ(found ? found->Name() : "none", c.Found) << c.X << "," << c.Y;
  }
}

TEST(ElementTree, MouseMoveSelectsAChildAndAClickGoesToTheParent) {
  test::TUiGlobals globals;
  TProbe parent;
  parent.ElementData.Enabled = true;
  parent.AddElement(Child("Left", 0, 0, 100, 100, 0));
  parent.AddElement(Child("Right", 200, 0, 100, 100, 0));
  parent.SelectChild("Left");
  ASSERT_TRUE(parent.IsChildSelected("Left"));

  // Moving over Right moves the selection to it from Left.
  parent.ParseMouse(maMove, 250, 50);
  EXPECT_TRUE(parent.IsChildSelected("Right"));
  EXPECT_FALSE(parent.IsChildSelected("Left"));
  EXPECT_EQ(parent.GetSelectedChildName(), "Right");

  // A left press over a child sends key 13 to the parent's ParseKeyboard, not to the child.
  parent.ParseMouse(maLeftDown, 250, 50);
  EXPECT_EQ(parent.Keys, std::vector<uint32_t>{13});
  auto* right = static_cast<TProbe*>(parent.GetElement("Right"));
  EXPECT_TRUE(right->Keys.empty());
}

} // namespace
} // namespace vx
