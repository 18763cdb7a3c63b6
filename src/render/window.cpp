/*
 * Drives the one game window through SDL2. TWindowSDL starts SDL's video subsystem before each
 * query. It lists a display's modes and its desktop size, and it creates the window with its
 * OpenGL context. TWindow forwards settings and queries to TWindowSDL only while the SDL system is
 * selected, and without one its getters return empty or zero values and its setters do nothing.
 * The settings are plain fields that CreateWindow reads, so they must be set before
 * CreateMainWindow; once the window exists they no longer affect it.
 */
#include "render/window.h"

#include "render/window_icon.h"

#include <SDL.h>
#include <algorithm>

namespace vx {

TWindow* Window = nullptr;

// Sorting puts equal sizes next to each other, which std::unique needs because it only drops
// adjacent duplicates by operator==. For example, 1920x1080, 1280x720 and 1920x1080 become
// 1280x720 and 1920x1080.
AWindowResolution SortedUniqueResolutions(AWindowResolution modes) {
  std::stable_sort(modes.begin(), modes.end(), [](const auto& a, const auto& b) {
    return a.Width != b.Width ? a.Width < b.Width : a.Height < b.Height;
  });
  modes.erase(std::unique(modes.begin(), modes.end()), modes.end());
  return modes;
}

TWindowSDL::~TWindowSDL() {
  if (FContext)
    SDL_GL_DeleteContext(FContext);
  if (FWindow)
    SDL_DestroyWindow(FWindow);
}

bool TWindowSDL::InitVideo() {
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0) {
    FLastError = SDL_GetError();
    return false;
  }
  return true;
}

AWindowResolution TWindowSDL::GetResolutions() {
  AWindowResolution result;
  if (!InitVideo())
    return result;
  // SDL returns a negative count on failure, so the loop runs zero times and an empty list comes
  // back.
  int count = SDL_GetNumDisplayModes(DisplayIndex);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode mode{};
    // A mode SDL fails to report, or one with no size, is skipped and does not fail the whole
    // list.
    if (SDL_GetDisplayMode(DisplayIndex, i, &mode) == 0 && mode.w > 0 && mode.h > 0)
      result.push_back({mode.w, mode.h});
  }
  return SortedUniqueResolutions(std::move(result));
}

TWindowResolution TWindowSDL::GetDesktopSize() {
  // Either failure gives 0 x 0, so CreateWindow's comparison then never matches a real requested
  // size.
  if (!InitVideo())
    return {};
  SDL_DisplayMode mode{};
  if (SDL_GetDesktopDisplayMode(DisplayIndex, &mode) != 0)
    return {};
  return {mode.w, mode.h};
}

std::vector<std::string> TWindowSDL::DisplayNames() {
  std::vector<std::string> names;
  if (!InitVideo())
    return names;
  // A negative count on failure leaves the list empty.
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    const char* name = SDL_GetDisplayName(i);
    // A missing name still takes an empty entry, so entry i of the result stays display i.
    names.emplace_back(name ? name : "");
  }
  return names;
}

int32_t TWindowSDL::CurrentDisplay() const {
  if (!FWindow)
    return DisplayIndex;
  const int index = SDL_GetWindowDisplayIndex(FWindow);
  // SDL reports a negative index on failure, and the configured display is used instead.
  return index >= 0 ? index : DisplayIndex;
}

void TWindowSDL::SetCaptionAndIcon() {
  SDL_SetWindowTitle(FWindow, AppName.c_str());
  SDL_ClearError();
  // A bitmap SDL cannot read leaves the desktop's default icon.
  const std::string bitmap = WindowIconBmp();
  SDL_Surface* icon =
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bitmap.data(), static_cast<int>(bitmap.size())), 1);
  if (!icon)
    return;
  SDL_SetWindowIcon(FWindow, icon);
  SDL_FreeSurface(icon);
}

bool TWindowSDL::CreateWindow() {
  if (FWindow)
    return true; // one window for the whole run
  if (!InitVideo())
    return false;
  // Immediate-mode quads and fixed-function state: a 2.1 compatibility context.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!FullScreen)
    flags |= SDL_WINDOW_RESIZABLE;
  else if (TWindowResolution{Width, Height} == GetDesktopSize())
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP; // no mode change: TVs keep their picture
  else
    flags |= SDL_WINDOW_FULLSCREEN;
  // The same centred value serves for x and y, so the window opens centred on DisplayIndex.
  const int position = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(DisplayIndex));
  FWindow = SDL_CreateWindow(AppName.c_str(), position, position, Width, Height, flags);
  if (!FWindow) {
    FLastError = SDL_GetError();
    return false;
  }
  FContext = SDL_GL_CreateContext(FWindow);
  // When the context fails, the window is destroyed again so FWindow stays null and a later call
  // can retry.
  if (!FContext) {
    FLastError = SDL_GetError();
    SDL_DestroyWindow(FWindow);
    FWindow = nullptr;
    return false;
  }
  SetCaptionAndIcon();
  return true;
}

// SDL_Quit shuts down every SDL subsystem, not only video.
void TWindowSDL::CloseWindow() { SDL_Quit(); }

// FSystem starts as wSystemNone, so this call always creates the TWindowSDL.
TWindow::TWindow() { SetSystem(TWindowSystem::wSystemSDL); }

TWindow::~TWindow() = default;

// Switching to WinAPI discards the SDL object with its settings, and switching back builds a fresh
// one with default fields. wSystemNone keeps whatever object exists.
void TWindow::SetSystem(TWindowSystem system) {
  if (system == FSystem)
    return;
  FSystem = system;
  if (system == TWindowSystem::wSystemSDL && !FWindowSDL)
    FWindowSDL = std::make_unique<TWindowSDL>();
  else if (system == TWindowSystem::wSystemWinAPI)
    FWindowSDL.reset();
}

std::string TWindow::AppName() const { return FWindowSDL ? FWindowSDL->AppName : std::string(); }
void TWindow::SetAppName(const std::string& name) {
  if (FWindowSDL)
    FWindowSDL->AppName = name;
}
bool TWindow::FullScreen() const { return FWindowSDL && FWindowSDL->FullScreen; }
void TWindow::SetFullScreen(bool fullScreen) {
  if (FWindowSDL)
    FWindowSDL->FullScreen = fullScreen;
}
int32_t TWindow::Width() const { return FWindowSDL ? FWindowSDL->Width : 0; }
void TWindow::SetWidth(int32_t width) {
  if (FWindowSDL)
    FWindowSDL->Width = width;
}
int32_t TWindow::Height() const { return FWindowSDL ? FWindowSDL->Height : 0; }
void TWindow::SetHeight(int32_t height) {
  if (FWindowSDL)
    FWindowSDL->Height = height;
}

std::vector<std::string> TWindow::DisplayNames() {
  return FWindowSDL ? FWindowSDL->DisplayNames() : std::vector<std::string>{};
}
int32_t TWindow::DisplayIndex() const { return FWindowSDL ? FWindowSDL->DisplayIndex : 0; }
void TWindow::SetDisplayIndex(int32_t index) {
  if (FWindowSDL)
    FWindowSDL->DisplayIndex = index;
}
int32_t TWindow::CurrentDisplay() const { return FWindowSDL ? FWindowSDL->CurrentDisplay() : 0; }

AWindowResolution TWindow::GetResolutions() {
  return FWindowSDL ? FWindowSDL->GetResolutions() : AWindowResolution{};
}

TWindowResolution TWindow::GetDesktopSize() {
  return FWindowSDL ? FWindowSDL->GetDesktopSize() : TWindowResolution{};
}

// Returns false both without an SDL object and when creation fails; only a failed creation leaves
// a reason in SDL()->LastError().
bool TWindow::CreateMainWindow() { return FWindowSDL && FWindowSDL->CreateWindow(); }

} // namespace vx
