// The canvas each monitor shows: the theme's canvas widened (or heightened)
// to the window's shape, and the pointer mapped onto it.

#include "render/draw_target.h"
#include "ui/element.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(CanvasView, TheWindowsShapeWidensOrHeightensTheCanvasEvenly) {
  struct {
    const char* Shape;
    float CanvasW, Aspect;
    TCanvasView Expected;
  } cases[] = {
      {"4:3 on 4:3", 800, 4.0f / 3, {0, 0, 800, 600}},
      {"4:3 on 16:9", 800, 16.0f / 9, {-133.333f, 0, 933.333f, 600}},
      {"4:3 on 16:10", 800, 1.6f, {-80, 0, 880, 600}},
      {"4:3 on 21:9", 800, 21.0f / 9, {-300, 0, 1100, 600}},
      {"4:3 on 5:4", 800, 1.25f, {0, -20, 800, 620}},
      // 1067 is a hair wider than 16:9: a tenth of a unit above and below.
      {"16:9 on 16:9", 1067, 16.0f / 9, {0, -0.0938f, 1067, 600.0938f}},
      {"16:9 on 21:9", 1067, 21.0f / 9, {-166.5f, 0, 1233.5f, 600}},
      {"16:10 on 16:10", 960, 1.6f, {0, 0, 960, 600}},
      {"no shape", 800, 0, {0, 0, 800, 600}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    const TCanvasView v = CanvasViewFor(c.CanvasW, 600, c.Aspect);
    EXPECT_NEAR(v.Left, c.Expected.Left, 0.01);
    EXPECT_NEAR(v.Top, c.Expected.Top, 0.01);
    EXPECT_NEAR(v.Right, c.Expected.Right, 0.01);
    EXPECT_NEAR(v.Bottom, c.Expected.Bottom, 0.01);
    // Never stretched: the view has the window's shape.
    if (c.Aspect > 0)
      EXPECT_NEAR(v.W() / v.H(), c.Aspect, 1e-4);
  }
}

TEST(CanvasView, ThePointerLandsOnTheWidenedCanvas) {
  TDrawMetrics& m = DrawMetrics();
  const TDrawMetrics saved = m;
  m.ScreenW = m.ScreenWSingle = 1920;
  m.ScreenH = 1080;
  m.Screens = 1;
  m.View = CanvasViewFor(800, 600, 16.0f / 9);
  EXPECT_EQ(WindowToRender(0, 0).X, -133);
  EXPECT_EQ(WindowToRender(960, 540).X, 400);
  EXPECT_EQ(WindowToRender(960, 540).Y, 300);
  EXPECT_EQ(WindowToRender(1919, 1079).X, 933);
  // A 5:4 window shows the canvas with room above and below.
  m.ScreenW = m.ScreenWSingle = 1280;
  m.ScreenH = 1024;
  m.View = CanvasViewFor(800, 600, 1.25f);
  EXPECT_EQ(WindowToRender(640, 0).Y, -20);
  EXPECT_EQ(WindowToRender(640, 512).Y, 300);
  m = saved;
}

} // namespace
} // namespace vx
