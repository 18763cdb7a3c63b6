#pragma once
// The single application window with its OpenGL 2.1 compatibility context.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace vx {

enum class TWindowSystem { wSystemNone, wSystemSDL, wSystemWinAPI };

struct TWindowResolution {
  int32_t Width = 0;
  int32_t Height = 0;
  bool operator==(const TWindowResolution&) const = default;
};
using AWindowResolution = std::vector<TWindowResolution>;

// Sorts ascending by width, then height, keeping the order of equal entries,
// and drops repeated sizes (SDL2 lists one entry per refresh rate and format).
AWindowResolution SortedUniqueResolutions(AWindowResolution modes);

class TWindowSDL {
public:
  TWindowSDL() = default;
  ~TWindowSDL();
  TWindowSDL(const TWindowSDL&) = delete;
  TWindowSDL& operator=(const TWindowSDL&) = delete;

  std::string AppName;
  bool FullScreen = false;
  int32_t Width = 0;
  int32_t Height = 0;
  // The display the window opens on; the modes and the desktop size are
  // those of this display.
  int32_t DisplayIndex = 0;

  AWindowResolution GetResolutions();
  // The desktop's current size, or 0 x 0 when there is no video.
  TWindowResolution GetDesktopSize();
  // The connected displays' names, the primary first (empty without video).
  std::vector<std::string> DisplayNames();
  // The display the open window is on now (DisplayIndex before it opens).
  int32_t CurrentDisplay() const;
  bool CreateWindow();
  void CloseWindow();

  SDL_Window* SdlWindow() const { return FWindow; }
  // The last failure as SDL reported it.
  const std::string& LastError() const { return FLastError; }

private:
  bool InitVideo();
  void SetCaptionAndIcon();

  SDL_Window* FWindow = nullptr;
  void* FContext = nullptr; // SDL_GLContext
  std::string FLastError;
};

class TWindow {
public:
  TWindow();
  ~TWindow();

  TWindowSystem System() const { return FSystem; }
  void SetSystem(TWindowSystem system);

  std::string AppName() const;
  void SetAppName(const std::string& name);
  bool FullScreen() const;
  void SetFullScreen(bool fullScreen);
  int32_t Width() const;
  void SetWidth(int32_t width);
  int32_t Height() const;
  void SetHeight(int32_t height);
  // No native handle is exposed on this platform.
  uintptr_t Handle() const { return 0; }

  AWindowResolution GetResolutions();
  TWindowResolution GetDesktopSize();
  std::vector<std::string> DisplayNames();
  int32_t DisplayIndex() const;
  void SetDisplayIndex(int32_t index);
  int32_t CurrentDisplay() const;
  // A full-screen window as large as the desktop covers it without a mode
  // change; a window that is not full screen can be resized freely.
  bool CreateMainWindow();

  TWindowSDL* SDL() const { return FWindowSDL.get(); }

private:
  std::unique_ptr<TWindowSDL> FWindowSDL;
  TWindowSystem FSystem = TWindowSystem::wSystemNone;
};

// The game window: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TWindow* Window;

} // namespace vx
