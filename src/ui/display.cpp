#include "ui/display.h"

#include "render/graphics.h"

#include <SDL.h>

namespace vx {

void TDisplay::Model() {
  if (ActualScreen)
    ActualScreen->Model();
}

void TDisplay::View() {
  if (FGraphics)
    FGraphics->Clear(0.05f, 0.06f, 0.12f);
  if (ActualScreen)
    ActualScreen->Draw();
  if (FGraphics)
    FGraphics->SwapBuffers();
}

bool TScreens::LoadNextScreen() {
  if (!FWelcome) {
    FWelcome = std::make_unique<TScreen>("TScreenWelcome");
    return true;
  }
  if (!FLoading) {
    FLoading = std::make_unique<TScreen>("TScreenLoading");
    return true;
  }
  return false;
}

void TEventsVocalumen::CheckEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT && OnQuit)
      OnQuit();
  }
}

} // namespace vx
