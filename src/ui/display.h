#pragma once
// The display (current screen, cross-fades, drawing of every monitor), the
// screen registry, the screen base class, input events and the element factory.
// Foundation stage: one screen is current and drawn; events handle quitting.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TGraphics;

class TScreen {
public:
  explicit TScreen(std::string name) : FName(std::move(name)) {}
  virtual ~TScreen() = default;
  const std::string& Name() const { return FName; }
  virtual void Show(bool /*fast*/) {}
  virtual void ShowFinish() {}
  virtual void Hide() {}
  virtual void Model() {}
  virtual void Draw() {}
  // False asks the game to end.
  virtual bool ParseInput(uint32_t /*key*/, char32_t /*character*/, bool /*pressed*/) {
    return true;
  }

private:
  std::string FName;
};

class TDisplay {
public:
  TDisplay() = default;
  virtual ~TDisplay() = default;

  // Screen geometry, set by the start-up from the chosen resolution.
  int32_t ScreenWSingle = 800;
  int32_t ScreenH = 600;
  float ScreenAspect = 4.0f / 3.0f;
  float ScreenAspectW = 1.0f;
  int32_t ScreenW = 800;
  int32_t Screens = 1;

  TScreen* ActualScreen = nullptr;
  TScreen* NextScreen = nullptr;

  void SetGraphics(TGraphics* graphics) { FGraphics = graphics; }
  void Model();
  void View();

private:
  TGraphics* FGraphics = nullptr;
};

class TScreens {
public:
  TScreens() = default;
  virtual ~TScreens() = default;
  // Creates the next screen of the load order; false when all exist.
  bool LoadNextScreen();
  TScreen* ScreenWelcome() const { return FWelcome.get(); }
  TScreen* ScreenLoading() const { return FLoading.get(); }

private:
  std::unique_ptr<TScreen> FWelcome;
  std::unique_ptr<TScreen> FLoading;
};

class TEventsVocalumen {
public:
  TEventsVocalumen() = default;
  virtual ~TEventsVocalumen() = default;
  // Called when the user or the system asks the game to end.
  std::function<void()> OnQuit;
  // Polls and dispatches every pending event.
  void CheckEvents();
};

class TElementFactory {
public:
  TElementFactory() = default;
  virtual ~TElementFactory() = default;
};

} // namespace vx
