#pragma once
// The application object: creates every subsystem in a fixed order,
// publishing each through its global while it lives, runs the frame loop
// and frees them in the reverse order.

#include "core/startup.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TElementFactory;
class TGlobalMutex;
class TMusicVocalumen;
class TNetVocalumen;
class TScoring;

struct TCompanionStart;

class TMain {
public:
  // `args` is the process's argument vector, the program name first.
  // `gamePath` overrides the executable's folder (tests); empty means "find it".
  explicit TMain(std::vector<std::string> args, std::string gamePath = {});
  ~TMain();

  // The whole life of the game. Returns the process's exit code: 0 after a
  // normal end, non-zero when start-up failed.
  int Run();
  // The same life in steps, for tests and benchmarks that drive frames
  // themselves: Start (false when start-up failed, everything then freed),
  // Frame as often as wanted (the caller holds no lock), Stop.
  bool Start();
  void Frame();
  void Stop();
  void SetDone() { FDone = true; }
  bool Done() const { return FDone; }
  // Saves the settings and ends this copy; the caller then runs the new copy
  // (ExecSelf with RestartArgs) once every device is released.
  void Restart();
  bool RestartRequested() const { return FRestartRequested; }
  std::vector<std::string> RestartArgs() const;

  int32_t FrameCount() const { return FFrameCount; }
  const TFrameStats& FrameStats() const { return FStats; }
  bool QualityReduced = false;

  // The running subsystems (null outside Start ... Stop).
  TMusicVocalumen* MusicVocalumen() const;
  TElementFactory* ElementFactory() const;
  TScoring* Scoring() const;
  TNetVocalumen* NetVocalumen() const;

private:
  bool StartUp();
  void CreateCoreServices();
  void CreateAudio();
  void UseOfflineAudioIfAsked();
  void CreateProfiles();
  void CreateThemeAndSkin();
  bool StartVideo();
  bool OpenDisplay();
  bool CreateGraphics();
  bool CreateLanguageAndScores();
  bool CreateLibraryAndScreens();
  void ConnectInput();
  void ConnectDebugFigures();
  bool InputScriptFailed() const;
  void InitializeTextures();
  void ConnectCoverCache();
  void ApplySongsFolder();
  void ApplyBufferSize();
  void ListSoundCards();
  void ListNewSoundCards();
  void AssignProfileNumbers();
  void ListThemes();
  void ChooseDisplay();
  void ListResolutions();
  void ChooseDefaultResolution();
  void ApplyResolution();
  bool OpenWindow();
  void FollowWindowSize(int32_t width, int32_t height);
  void CheckQuality();
  void ChooseSystemLanguage();
  void ApplyLanguage();
  void ApplySkin();
  void ApplyTheme();
  void ShowAndProcessLoadingScreen();
  void MainLoop();
  void DoFrame();
  void StepCompanion();
  TCompanionStart CompanionStart() const;
  void FreeObj();
  void Fail(const std::string& text);

  std::vector<std::string> FArgs;
  std::string FGamePath;
  bool FDone = false;
  bool FRestartRequested = false;
  bool FSdlStarted = false;
  int32_t FFrameCount = 0;
  size_t FListedPhones = 0; // phone devices the game's device list holds
  TFrameStats FStats;

  std::unique_ptr<TGlobalMutex> FMutex;
  // Made by Start, released whole by FreeObj.
  struct TSubsystems;
  std::unique_ptr<TSubsystems> FSys;
};

// The running application, or null.
TMain* MainApp();

} // namespace vx
