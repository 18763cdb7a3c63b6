#pragma once
// The application object: creates every subsystem in a fixed order, runs
// the frame loop and frees them in a fixed order.

#include "core/startup.h"

#include <memory>
#include <string>
#include <vector>

namespace vx {

class THelper;
class TCommandLine;
class TVXTime;
class TPath;
class TEventsVocalumen;
class TOptions;
class TGameMode;
class TMusic;
class TMusicVocalumen;
class TRecord;
class TProfile;
class TSkin;
class TColors;
class TElementFactory;
class TScoring;
class TTheme;
class TDisplay;
class TCg;
class TWindow;
class TGraphics;
class TPlayers;
class TLanguage;
class TScores;
class TNoteMods;
class TNetVocalumen;
class TCategoryCovers;
class TCovers;
class TSongs;
class TCatSongs;
class TEffects;
class TSongsDisplay;
class TSingDraw;
class TScreens;
class TGlobalMutex;
class TOfflineAudio;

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

  TMusicVocalumen* MusicVocalumen() const { return FMusicVocalumen.get(); }
  TElementFactory* ElementFactory() const { return FElementFactory.get(); }
  TScoring* Scoring() const { return FScoring.get(); }
  TNetVocalumen* NetVocalumen() const { return FNetVocalumen.get(); }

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
  void AssignProfileNumbers();
  void ListThemes();
  void ListResolutions();
  void ChooseDefaultResolution();
  void ApplyResolution();
  bool OpenWindow();
  void CheckQuality();
  void ChooseSystemLanguage();
  void ApplyLanguage();
  void ApplySkin();
  void ApplyTheme();
  void ShowAndProcessLoadingScreen();
  void MainLoop();
  void DoFrame();
  void FreeObj();
  void Fail(const std::string& text);

  std::vector<std::string> FArgs;
  std::string FGamePath;
  bool FDone = false;
  bool FRestartRequested = false;
  bool FSdlStarted = false;
  int32_t FFrameCount = 0;
  TFrameStats FStats;

  std::unique_ptr<TGlobalMutex> FMutex;
  std::unique_ptr<THelper> FHelper;
  std::unique_ptr<TCommandLine> FCommandLine;
  std::unique_ptr<TVXTime> FTime;
  std::unique_ptr<TPath> FPath;
  std::unique_ptr<TEventsVocalumen> FEvents;
  std::unique_ptr<TOptions> FOptions;
  std::unique_ptr<TGameMode> FGameMode;
  std::unique_ptr<TMusic> FMusic;
  // Sound without hardware, when the environment names a recording as the
  // microphone (automated runs).
  std::unique_ptr<TOfflineAudio> FOfflineAudio;
  std::unique_ptr<TMusicVocalumen> FMusicVocalumen;
  std::unique_ptr<TRecord> FRecord;
  std::unique_ptr<TProfile> FProfile;
  std::unique_ptr<TSkin> FSkin;
  std::unique_ptr<TColors> FColors;
  std::unique_ptr<TElementFactory> FElementFactory;
  std::unique_ptr<TScoring> FScoring;
  std::unique_ptr<TTheme> FTheme;
  std::unique_ptr<TDisplay> FDisplay;
  std::unique_ptr<TCg> FCg;
  std::unique_ptr<TWindow> FWindow;
  std::unique_ptr<TGraphics> FGraphics;
  std::unique_ptr<TPlayers> FPlayers;
  std::unique_ptr<TLanguage> FLanguage;
  std::unique_ptr<TScores> FScores;
  std::unique_ptr<TNoteMods> FNoteMods;
  std::unique_ptr<TNetVocalumen> FNetVocalumen;
  std::unique_ptr<TCategoryCovers> FCategoryCovers;
  std::unique_ptr<TCovers> FCovers;
  std::unique_ptr<TSongs> FSongs;
  std::unique_ptr<TCatSongs> FCatSongs;
  std::unique_ptr<TEffects> FEffects;
  std::unique_ptr<TSongsDisplay> FSongsDisplay;
  std::unique_ptr<TSingDraw> FSingDraw;
  // The video player is the sing screen's: it goes with the screens.
  std::unique_ptr<TScreens> FScreens;
};

// The running application, or null.
TMain* MainApp();

} // namespace vx
