#pragma once
// The display owns what is on the screen: the current screen, the 0.3 s
// cross-fade to the next one, the overlays drawn over every screen (pop-up,
// help, global particles), the monitors side by side and screenshots. The
// registry creates every screen once, one per call, and frees them.

#include "render/draw_target.h"
#include "ui/element.h"
#include "ui/screen.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace vx {

class TEffects;

// What the display asks of the graphics device; a recording device stands in
// for it in tests.
class TDisplayDevice {
public:
  virtual ~TDisplayDevice() = default;
  virtual void BeginScene() {}
  virtual void EndScene() {}
  // An orthographic projection of the render area, origin top-left.
  // Canvas units of `view` across the current viewport, y down.
  virtual void SetProjection(const TCanvasView& view) = 0;
  virtual void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void ClearToBlack() = 0;
  virtual void DisableDepthTest() = 0;
  // Screen-copy slot 0 holds the screen being left during a fade.
  virtual void CopyScreenToTexture(int32_t slot) = 0;
  virtual void DrawTextureBlend(int32_t slot, float alpha) = 0;
  virtual bool FadeReady() const = 0;
  virtual void SetFadeReady(bool ready) = 0;
  // Writes the window as it was drawn to a JPEG file; false with a reason.
  virtual bool SaveScreenshot(const std::string& fileName, std::string& error) = 0;
  virtual void SwapBuffers() = 0;
};

// The device of the running game: OpenGL through the graphics singleton.
std::unique_ptr<TDisplayDevice> MakeGraphicsDisplayDevice();

// "screenshot0001.jpg" ... : the first number whose file does not exist; past
// 9999 the numbers go on with more digits, so no picture is ever overwritten.
std::string NextScreenshotName(const std::string& folder);

class TDisplay : public TElement {
public:
  TDisplay();
  explicit TDisplay(std::unique_ptr<TDisplayDevice> device);
  ~TDisplay() override;

  // Geometry: the start-up sets the window size and the theme its canvas;
  // ApplyGeometry keeps the drawing routines' metrics in step. Each monitor
  // shows the canvas widened (or heightened) to its shape: CanvasView.
  int32_t FScreens = 1; // monitors side by side
  int32_t ScreenCur = 0;
  int32_t ScreenX = 0;
  int32_t RenderW = 800, RenderH = 600;
  int32_t ScreenW = 1200;
  int32_t ScreenWSingle = 1200;
  int32_t ScreenH = 980;
  float ScreenAspect = 4.0f / 3.0f;
  float ScreenAspectW = 1.0f; // always 1: the canvas is never stretched
  TCanvasView CanvasView;
  void SetGeometry(int32_t screens, int32_t screenWSingle, int32_t screenH);
  // The canvas the theme's layout was made for (800 x 600 unless it says).
  void SetCanvas(int32_t renderW, int32_t renderH);
  void ApplyGeometry();

  PScreen ActualScreen = nullptr;
  PScreen NextScreen = nullptr;
  float LastFade = 0;
  float Fade = 0;
  TRenderPoint Mouse;
  float BackgroundColor = 0;

  TScreen* Current() const { return ActualScreen ? ActualScreen->get() : nullptr; }
  TScreen* Next() const { return NextScreen ? NextScreen->get() : nullptr; }
  bool Fading() const { return NextScreen != nullptr; }
  // Makes a screen current at once, without a fade (start-up).
  void SetCurrent(PScreen screen);
  // Starts the cross-fade to `screen`; asked for during a fade, it starts
  // when the running one ends.
  void RequestFade(PScreen screen);

  bool Model();
  // Draws every monitor; the frame is presented by Present.
  void View(float ax = 0, float ay = 0) override;
  virtual void DrawFrame();
  // Takes a screenshot of the frame just drawn when one was asked for, then
  // shows the frame.
  void Present();
  // Asks for a screenshot of the next frame drawn.
  void PrintScreen() { FScreenshotRequested = true; }
  // Saves the window now; the file's name, or empty (logged) on failure.
  std::string SaveScreenshot();
  std::string ScreenshotsFolder;

  TDisplayDevice& Device() { return *FDevice; }

private:
  void ClearToBlack();
  void SetViewportFor(int32_t screenIndex);
  void SetProjection();
  void ModelScreen();
  void ModelTransition();
  // Both screens of a fade take the frame's step once (the same one once).
  void StepScreens(TScreen* current, TScreen* next);
  void FinishTransition();
  bool ShareParticles() const;
  class TMenuParticles* Top5Particles() const;
  // The pop-up over every screen animates once a frame, shown or not.
  void ModelPopup();
  void AdvanceParticles(TScreen& screen);
  void DrawScreen();
  void DrawTransition(int32_t screenIndex);
  void DrawFadeFrozen(int32_t screenIndex);
  void DrawFadeLive(int32_t screenIndex);
  void DrawPopup();
  void DrawGlobalParticles();

  std::unique_ptr<TDisplayDevice> FDevice;
  bool FScreenshotRequested = false;
  PScreen FQueuedScreen = nullptr;
};

// The registry of every screen, created one per call in the fixed loading
// order. Which class fills a slot is installed by the application (the
// screens live in a layer above this one); a slot without a creator stays
// empty and still counts for the progress.
class TScreens {
public:
  static constexpr int32_t kLoadCount = 44;

  TScreens();
  virtual ~TScreens();

  int32_t FLoadedScreens = 0;
  std::unique_ptr<TScreen> ScreenWelcome, ScreenLoading, ScreenMain, ScreenMode,
      ScreenMicrophoneCount, ScreenPlayerCount, ScreenName, ScreenLevel, ScreenNowPlaying,
      ScreenSong, ScreenSongMenu, ScreenJukebox, ScreenSongLoading, ScreenSing, ScreenScore,
      ScreenTop5, ScreenOptions, ScreenOptionsGame, ScreenOptionsGraphics, ScreenOptionsSound,
      ScreenOptionsLyrics, ScreenOptionsThemes, ScreenOptionsRecord, ScreenOptionsNetwork,
      ScreenColors, ScreenPhones;
  // Never current: drawn over the current screen and asked for input first.
  std::unique_ptr<TElement> ScreenPopup;
  std::unique_ptr<TScreen> ScreenHelp;

  using TScreenCreator = std::function<std::unique_ptr<TScreen>()>;
  using TElementCreator = std::function<std::unique_ptr<TElement>()>;
  // Installs the class of one index of the loading table.
  void SetCreator(int32_t index, TScreenCreator creator);
  void SetPopupCreator(TElementCreator creator) { FPopupCreator = std::move(creator); }
  // The slot an index of the loading table fills (null for the empty ones
  // and for the pop-up, which is no screen).
  PScreen SlotOf(int32_t index);
  // The slot holding `screen`, or null.
  PScreen SlotOf(const TScreen* screen);
  // The screen slot named by its registry name ("ScreenMain"), or null.
  PScreen SlotNamed(const std::string& name);

  bool LoadNextScreen();
  float ScreenLoadingProgress() const { return float(FLoadedScreens) / kLoadCount; }

private:
  std::array<TScreenCreator, kLoadCount> FCreators;
  TElementCreator FPopupCreator;
};

// Published by the application while it runs (null before and after, and
// in tests that do not set them).
extern TDisplay* Display; // the screen switcher
extern TScreens* Screens; // the built screens

} // namespace vx
