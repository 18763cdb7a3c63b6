#include "render/graphics.h"

#include "render/window.h"

#include <SDL.h>
#include <epoxy/gl.h>

namespace vx {

std::string TGraphics::Initialize() {
  if (!FWindow || !FWindow->SDL() || !FWindow->SDL()->SdlWindow())
    return "no window";
  glDisable(GL_DEPTH_TEST);
  glViewport(0, 0, FWindow->Width(), FWindow->Height());
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 800, 600, 0, -1, 100);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  return {};
}

void TGraphics::Clear(float r, float g, float b) {
  glClearColor(r, g, b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
}

void TGraphics::SwapBuffers() {
  if (FWindow && FWindow->SDL() && FWindow->SDL()->SdlWindow())
    SDL_GL_SwapWindow(FWindow->SDL()->SdlWindow());
}

} // namespace vx
