#pragma once
// The graphics device, shader effects, colours, particles and video.
// Foundation stage: the device clears and presents frames on the window's
// OpenGL context; the rest exists and does nothing yet.

#include <cstdint>
#include <string>

namespace vx {

class TWindow;

class TGraphics {
public:
  TGraphics() = default;
  virtual ~TGraphics() = default;
  void SetHandle(uintptr_t handle) { FHandle = handle; }
  void SetWindow(TWindow* window) { FWindow = window; }
  // Empty on success, otherwise the reason.
  std::string Initialize();
  void InitializeTextures() {}
  void Clear(float r, float g, float b);
  void SwapBuffers();

private:
  uintptr_t FHandle = 0;
  TWindow* FWindow = nullptr;
};

class TCg {
public:
  TCg() = default;
  virtual ~TCg() = default;
  void Initialize() {}
  // The highest quality the graphics card supports at or below `quality`.
  int32_t SetQualityAutoLow(int32_t quality) { return quality < 0 ? 0 : (quality > 4 ? 4 : quality); }
};

class TColors {
public:
  TColors() = default;
  virtual ~TColors() = default;
  void SetThemeColor(int32_t color) { FThemeColor = color; }

private:
  int32_t FThemeColor = 0;
};

class TEffects {
public:
  TEffects() = default;
  virtual ~TEffects() = default;
};

class TVideo {
public:
  TVideo() = default;
  virtual ~TVideo() = default;
};

} // namespace vx
