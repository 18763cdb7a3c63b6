// A video frame decoded, uploaded into the graphics device's texture and
// drawn over the canvas of a real window (Mesa's software renderer under a
// virtual X display in CI), checked by reading the pixels back.

#include "render/video.h"

#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/image.h"
#include "render/window.h"
#include "video_fixtures.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace vx {
namespace {

using TRgb = std::array<int, 3>;

class VideoGL : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      return;
    Window = new TWindow();
    Window->SetAppName("Vocalumen test");
    Window->SetWidth(800);
    Window->SetHeight(600);
    Window->SetFullScreen(false);
    WindowOpened = Window->CreateMainWindow();
  }
  static void TearDownTestSuite() {
    delete Window;
    Window = nullptr;
  }

  void SetUp() override {
    if (!Window)
      VX_SKIP_WITHOUT_GL("no display: run under xvfb-run");
    ASSERT_TRUE(WindowOpened) << Window->SDL()->LastError();
    Graphics = std::make_unique<TGraphics>();
    Graphics->SetWindow(Window);
    Graphics->SetScreenSize(800, 600);
    ASSERT_EQ(Graphics->Initialize(), "");
    std::string error;
    Graphics->SetViewPort(0, 0, 800, 600, error);
    Graphics->SetProjectionMatrix(0, 800, 0, 600);
    SetDrawTarget(nullptr);
  }
  void TearDown() override { Graphics.reset(); }

  static TRgb ReadCanvas(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  static void ExpectNear(TRgb actual, TRgb expected, const std::string& what) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(actual[i], expected[i], 40) << what << " channel " << i;
  }

  static TWindow* Window;
  static bool WindowOpened;
  std::unique_ptr<TGraphics> Graphics;
};

TWindow* VideoGL::Window = nullptr;
bool VideoGL::WindowOpened = false;

// Frame 37 (1.48 s) of the fixture: green below, and 37 = bits 0, 2 and 5
// white in the band across the top (one sixth of the picture).
TEST_F(VideoGL, TheFrameDueFillsTheCanvas) {
  Graphics->ClearBackground(RGB(1, 0, 1));
  TVideo video{nullptr, Graphics.get()};
  ASSERT_TRUE(video.Open(test::VideoFixture("colours.avi")));
  ASSERT_TRUE(video.Seek(1.5f));
  video.Update(1.5f);
  video.View();
  ASSERT_EQ(test::FrameNumberOf(video.Config()), 37);
  for (int bit = 0; bit < 8; ++bit) {
    const int v = (37 >> bit) & 1 ? 255 : 0;
    ExpectNear(ReadCanvas(100 * bit + 50, 50), {v, v, v}, "bit " + std::to_string(bit));
  }
  ExpectNear(ReadCanvas(400, 350), {0, 255, 0}, "middle");
  ExpectNear(ReadCanvas(5, 595), {0, 255, 0}, "bottom left corner");
  ExpectNear(ReadCanvas(795, 595), {0, 255, 0}, "bottom right corner");
  std::string error;
  EXPECT_TRUE(TGraphicsOpenGL::CheckForErrors(error)) << error;

  // The next second's frame replaces it in the same texture.
  const uint32_t texture = video.Drawer().TextureIdx();
  video.Update(2.2f);
  video.View();
  EXPECT_EQ(video.Drawer().TextureIdx(), texture);
  ExpectNear(ReadCanvas(400, 350), {0, 0, 255}, "the third second");

  const char* keep = std::getenv("VX_VIDEO_SCREENSHOT");
  if (keep)
    Graphics->SaveScreenshot(keep, &error);
}

// On a wide screen a 4:3 video loses an eighth at the top and at the bottom:
// of the band of bits (the top sixth) only a strip stays, and sideways the
// blocks keep their places.
TEST_F(VideoGL, AWideScreenCutsTheTopAndBottom) {
  // A 16:9 window shows the canvas widened on both sides; the window's
  // 800 x 600 pixels here show all of that view.
  const TDrawMetrics saved = DrawMetrics();
  DrawMetrics().View = CanvasViewFor(800, 600, 16.0f / 9);
  const TCanvasView& view = DrawMetrics().View;
  Graphics->SetProjectionMatrix(view.Left, view.Right, view.Top, view.Bottom);
  TVideo video{nullptr, Graphics.get()};
  ASSERT_TRUE(video.Open(test::VideoFixture("colours.mp4")));
  video.Seek(0.2f);
  video.Update(0.2f);
  video.View();
  DrawMetrics() = saved;
  // Frame 5: bits 0 and 2. The band's 4 remaining rows of 72 reach 33 units.
  ExpectNear(ReadCanvas(50, 10), {255, 255, 255}, "bit 0");
  ExpectNear(ReadCanvas(150, 10), {0, 0, 0}, "bit 1");
  ExpectNear(ReadCanvas(250, 10), {255, 255, 255}, "bit 2");
  ExpectNear(ReadCanvas(50, 60), {255, 0, 0}, "below the band");
  ExpectNear(ReadCanvas(400, 590), {255, 0, 0}, "bottom");
}

} // namespace
} // namespace vx
