/*
 * Records each call of the display device in its public lists, and touches OpenGL only when
 * ApplyViewports is set.
 */
#include "support/recording_display_device.h"

#include "support/test_support.h"

#include <epoxy/gl.h>

namespace vx::test {

// The view is recorded before the ApplyViewports check, so tests without a GL context still see
// every projection.
void TRecordingDisplayDevice::SetProjection(const TCanvasView& view) {
  Projections.push_back(view);
  if (!ApplyViewports)
    return;
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(view.Left, view.Right, view.Bottom, view.Top, -10, 10);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void TRecordingDisplayDevice::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  Viewports.push_back({x, y, w, h});
  if (ApplyViewports)
    glViewport(x, y, w, h);
}

void TRecordingDisplayDevice::CopyScreenToTexture(int32_t slot) {
  Calls.push_back("copy " + std::to_string(slot));
}

void TRecordingDisplayDevice::DrawTextureBlend(int32_t, float alpha) {
  BlendAlphas.push_back(alpha);
  Calls.push_back("blend");
}

bool TRecordingDisplayDevice::SaveScreenshot(const std::string& fileName, std::string& error) {
  // A failing screenshot sets the error and records nothing, not even a "screenshot" call.
  if (FailScreenshots) {
    error = "disk full";
    return false;
  }
  Screenshots.push_back(fileName);
  WriteFile(fileName, "jpeg");
  Calls.push_back("screenshot");
  return true;
}

} // namespace vx::test
