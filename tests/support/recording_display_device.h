#pragma once
// A display device that writes down what the display asks of the graphics
// card (captures, blends, viewports, screenshots, buffer swaps) and draws
// nothing.

#include "ui/display.h"

#include <string>
#include <vector>

namespace vx::test {

class TRecordingDisplayDevice : public TDisplayDevice {
public:
  struct TViewport {
    int32_t X, Y, W, H;
  };

  // Everything in order: "clear", "copy <slot>", "blend", "screenshot", "swap".
  std::vector<std::string> Calls;
  std::vector<float> BlendAlphas;
  std::vector<TViewport> Viewports;
  std::vector<std::string> Screenshots; // file names written
  bool Ready = false;
  bool FailScreenshots = false;
  // Also hands each viewport and the canvas's projection (y down) to
  // OpenGL, for tests that draw on a real context over several monitors.
  bool ApplyViewports = false;

  void SetProjection(const TCanvasView& view) override;
  std::vector<TCanvasView> Projections;
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearToBlack() override { Calls.push_back("clear"); }
  void DisableDepthTest() override {}
  void CopyScreenToTexture(int32_t slot) override;
  void DrawTextureBlend(int32_t slot, float alpha) override;
  bool FadeReady() const override { return Ready; }
  void SetFadeReady(bool ready) override { Ready = ready; }
  // Writes a placeholder file, so screenshot names are taken as on disk.
  bool SaveScreenshot(const std::string& fileName, std::string& error) override;
  void SwapBuffers() override { Calls.push_back("swap"); }
};

} // namespace vx::test
