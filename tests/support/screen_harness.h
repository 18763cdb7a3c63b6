#pragma once
// Everything a screen needs to run without a window or sound card: the
// shipped theme, skin and languages, settings in memory, the offline audio
// backend, textures decoded into a recording texture device, the game's real
// fonts, a display on a recording device and a fake clock. A screen's test
// then reads as a short script of presses, ticks and draws.

#include "support/recording_display_device.h"
#include "support/recording_target.h"
#include "support/recording_texture_device.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {
class TOptions;
class TCommandLine;
class TLanguage;
class TColors;
class TTheme;
class TSkin;
class TElementFactory;
class TMusic;
class TTextureManager;
class TEffects;
class TEventsVocalumen;
class TScreens;
class TDisplay;
class TScreen;
class TPath;
class TSongs;
class TCovers;
} // namespace vx

namespace vx::test {

class TScreenHarness {
public:
  // `args` are command-line switches after the program name.
  explicit TScreenHarness(std::vector<std::string> args = {});
  ~TScreenHarness();
  TScreenHarness(const TScreenHarness&) = delete;
  TScreenHarness& operator=(const TScreenHarness&) = delete;

  TScreens& Registry() { return *FScreens; }
  TDisplay& Display() { return *FDisplay; }
  TRecordingDisplayDevice& Device() { return *FDevice; }
  TRecordingTarget& Target() { return FTarget; }
  TOptions& Options() { return *FOptions; }
  TTheme& Theme() { return *FTheme; }

  // A song library to scan from `songFolder` (empty until the loading screen
  // scans it) and an empty cover cache kept in a temporary folder.
  void UseLibrary(const std::string& songFolder);
  TSongs& Songs() { return *FSongs; }
  TCovers& Covers() { return *FCovers; }

  // Makes the screen in `slot` current at once.
  void Show(std::unique_ptr<TScreen>* slot);
  TScreen* Current() const;

  // One key press (with the character it types and the modifiers held)
  // through the game's routing.
  void Press(uint32_t key, char32_t character = 0, uint32_t modifiers = 0);
  // Each code point of a UTF-8 text as a typed character.
  void Type(const std::string& text);
  // A mouse action at window pixels.
  void Mouse(int32_t action, int32_t x, int32_t y);
  // `frames` frames of `step` seconds each: model, draw, present.
  void Tick(double seconds, double step = 1.0 / 60);
  // One frame of `step` seconds.
  void Frame(double step = 1.0 / 60);
  // Runs frames until the running fade is over (at most 10 s of them).
  void FinishFade();
  // Forgets the quads drawn so far.
  void ClearDrawing() { FTarget.Clear(); }

  // True once a receiver asked the game to end.
  bool QuitRequested() const { return FQuit; }
  // The menu sounds played so far ("click", "start", "back", "change",
  // "option").
  const std::vector<std::string>& Sounds() const { return FSounds; }
  void ClearSounds() { FSounds.clear(); }

private:
  TRecordingTarget FTarget;
  TRecordingTextureDevice FTextures;
  TRecordingDisplayDevice* FDevice = nullptr;
  std::unique_ptr<TCommandLine> FCommandLine;
  std::unique_ptr<TOptions> FOptions;
  std::unique_ptr<TLanguage> FLanguage;
  std::unique_ptr<TColors> FColors;
  std::unique_ptr<TTheme> FTheme;
  std::unique_ptr<TSkin> FSkin;
  std::unique_ptr<TElementFactory> FFactory;
  std::unique_ptr<TMusic> FMusic;
  std::unique_ptr<TTextureManager> FTextureManager;
  std::unique_ptr<TEffects> FEffects;
  std::unique_ptr<TEventsVocalumen> FEvents;
  std::unique_ptr<TDisplay> FDisplay;
  std::unique_ptr<TScreens> FScreens;
  std::unique_ptr<TPath> FPath;
  std::unique_ptr<TSongs> FSongs;
  std::unique_ptr<TCovers> FCovers;
  bool FQuit = false;
  std::vector<std::string> FSounds;
  struct TSaved;
  std::unique_ptr<TSaved> FSaved;
};

} // namespace vx::test
