#include "app/main_app.h"

#include "app/cover_link.h"
#include "app/menu_music_link.h"
#include "audio/music.h"
#include "audio/offline_audio.h"
#include "audio/record.h"
#include "config/language.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/files.h"
#include "core/helper.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/path.h"
#include "core/platform.h"
#include "core/vxtime.h"
#include "game/game.h"
#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
#include "net/netvocalumen.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "render/shaders.h"
#include "render/texture.h"
#include "render/window.h"
#include "screens/browser/songs_display.h"
#include "screens/shell/game_element_factory.h"
#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_registry.h"
#include "screens/sing/sing_draw.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/debug_overlay.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"
#include "ui/input_script.h"
#include "ui/sdl_input.h"

#include <SDL.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <unistd.h>

namespace vx {

namespace {
TMain* gMainApp = nullptr;
const char* const kErrorTitle = "Vocalumen Error";
const char* const kAppName = "Vocalumen 1.1.0";

// Creates a singleton, keeps it and publishes it through its global reference.
template <typename T, typename... Args>
T* Publish(std::unique_ptr<T>& owner, T*& global, Args&&... args) {
  owner = std::make_unique<T>(std::forward<Args>(args)...);
  global = owner.get();
  return global;
}

template <typename T> void Release(std::unique_ptr<T>& owner, T*& global) {
  global = nullptr;
  owner.reset();
}
// Makes every folder; returns those that could not be made.
std::vector<std::string> MakeFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> unmade;
  for (const auto& folder : folders) {
    std::error_code ec;
    fs::create_directories(Utf8ToPath(folder), ec);
    if (ec)
      unmade.push_back("\"" + folder + "\": " + ec.message());
  }
  return unmade;
}
} // namespace

TMain* MainApp() { return gMainApp; }

TMain::TMain(std::vector<std::string> args, std::string gamePath)
    : FArgs(std::move(args)), FGamePath(std::move(gamePath)) {
  if (FArgs.empty())
    FArgs.push_back("vocalumen");
  gMainApp = this;
}

TMain::~TMain() {
  FreeObj();
  if (gMainApp == this)
    gMainApp = nullptr;
}

void TMain::Fail(const std::string& text) {
  Log().Error(text);
  ShowMessage(kErrorTitle, text);
}

int TMain::Run() {
  if (!Start())
    return 1;
  MainLoop();
  // An automated run whose script timed out or could not be read failed.
  const bool scriptFailed = InputScriptFailed();
  FreeObj();
  return scriptFailed ? 2 : 0;
}

bool TMain::InputScriptFailed() const {
  if (!FEvents)
    return false;
  for (const auto& source : FEvents->Sources())
    if (const auto* script = dynamic_cast<const TInputScript*>(source.get()))
      if (script->Failed())
        return true;
  return false;
}

bool TMain::Start() {
  // The folders come first: an installed game keeps even its log in the
  // player's folder. Each run has a log of its own, also when a process runs
  // the game more than once (tests).
  FPath = std::make_unique<TPath>(
      DetectPath(FGamePath.empty() ? PathToUtf8(ExecutablePath().parent_path()) : FGamePath));
  const std::vector<std::string> unmade = MakeFolders(FPath->FoldersToCreate());
  Log().SetFileName(FPath->LogFileName());
  Log().Info("TMain.Run");
  Log().Info(FPath->Describe());
  if (FPath->Mode == TPathMode::Installed &&
      (FPath->ConfigPath.empty() || FPath->StatePath.empty()))
    Log().Error("TMain.Run: no home folder, the player's files go to the current folder");
  for (const auto& folder : unmade)
    Fail("Cannot create the folder " + folder);
  const auto started = std::chrono::steady_clock::now();
  std::srand(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));

  FMutex = std::make_unique<TGlobalMutex>();
  if (!FMutex->Valid() || FMutex->Lock() == -1) {
    ShowMessage(kErrorTitle, "Multi-threading not working");
    FMutex.reset();
    return false;
  }
  FMutex->Unlock();
  SetGlobalMutex(FMutex.get());

  if (!StartUp()) {
    FreeObj();
    return false;
  }
  ShowAndProcessLoadingScreen();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  Log().Info(std::string("TMain.Run: start-up took ") + seconds + " s");
  return true;
}

void TMain::Frame() {
  FMutex->Lock();
  DoFrame();
  FMutex->Unlock();
}

void TMain::Stop() { FreeObj(); }

// Start-up, one step after the other in the game's fixed order. Each step
// returns false when the game cannot go on.
bool TMain::StartUp() {
  CreateCoreServices();
  CreateAudio();
  CreateProfiles();
  CreateThemeAndSkin();
  return StartVideo() && OpenDisplay() && CreateGraphics() && CreateLanguageAndScores() &&
         CreateLibraryAndScreens();
}

void TMain::CreateCoreServices() {
  Publish(FHelper, Helper);
  Publish(FCommandLine, CommandLine, FArgs);
  Publish(FTime, VXTime);
  // Made by Start, before the log.
  Path = FPath.get();
  Publish(FEvents, Events);
  FEvents->OnQuitRequested = [this] { SetDone(); };

  Publish(FOptions, Options);
  FOptions->SetPath(FPath->ConfigPath);
  FOptions->LoadAll();
  ApplySongsFolder();
}

void TMain::CreateAudio() {
  Publish(FGameMode, GameMode);
  // Capture and the echo follow the number of singers of the game mode.
  SetSingerCountSource([] { return GameMode ? GameMode->Singers() : 0; });
  Publish(FMusic, Music);
  FMusic->SetSoundsPath(FPath->SoundPath);
  UseOfflineAudioIfAsked();
  FMusic->Init();
  Publish(FMusicVocalumen, vx::MusicVocalumen);
  ConnectMenuMusic();
  Publish(FRecord, Record);
  ApplyBufferSize();
  ListSoundCards();
  FOptions->InputCountOf = [music = FMusic.get()](int32_t card) {
    return music->GetSoundCardInputCount(card);
  };
  FOptions->LoadSoundCards();
}

// An automated run can sing without sound hardware: the music is rendered
// frame by frame and the microphone hears a recording in step with it.
void TMain::UseOfflineAudioIfAsked() {
  const char* recording = std::getenv(TOfflineAudio::kEnvironmentVariable);
  if (!recording || !*recording)
    return;
  std::string error;
  FOfflineAudio = TOfflineAudio::FromFile(recording, &error);
  if (!FOfflineAudio) {
    Log().Error(std::string("TMain.Run: the offline microphone ") + recording +
                " cannot be read: " + error);
    return;
  }
  FMusic->UseBackend(FOfflineAudio->TakeBackend());
  Log().Info(std::string("TMain.Run: offline sound, the microphone hears ") + recording);
}

void TMain::CreateProfiles() {
  Publish(FProfile, Profile);
  FProfile->SetFolder(FPath->ProfilesPath);
  FProfile->LoadProfiles();
  FOptions->LoadNames();
  AssignProfileNumbers();
}

void TMain::CreateThemeAndSkin() {
  Publish(FSkin, Skin);
  FSkin->LoadList(FPath->SkinsPath);
  Publish(FColors, Colors);
  // The game's factory: it also builds the top-five list.
  FElementFactory = std::make_unique<TGameElementFactory>();
  vx::ElementFactory = FElementFactory.get();
  Publish(FScoring, vx::Scoring);

  Publish(FTheme, Theme);
  FTheme->SetFolder(FPath->ThemePath);
  FColors->OnThemeColorChanged = [theme = FTheme.get()](const THSL& hsl) {
    theme->SelColorHSL = hsl;
  };
  FTheme->LoadList();
  ListThemes();
  FOptions->LoadTheme();
  FSkin->OnThemeChange();
  FOptions->LoadSkin();
  FColors->SetThemeColor(FOptions->Settings.Color);
}

bool TMain::StartVideo() {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    // Without audio the game can still be shown; without video it cannot.
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
      Fail(std::string("Cannot start the video system: ") + SDL_GetError());
      return false;
    }
    Log().Error(std::string("TMain.Run: no audio: ") + SDL_GetError());
  }
  FSdlStarted = true;
  return true;
}

bool TMain::OpenDisplay() {
  Publish(FDisplay, Display);
  Publish(FCg, Cg);
  Publish(FWindow, Window);
  if (FCommandLine->Settings.Direct3D) {
    Log().Info("TMain.Run: the -direct3d window system is not available on this platform, "
               "staying on SDL");
  }
  ListResolutions();
  FOptions->LoadCustomResolution();
  FOptions->LoadResolution();
  ChooseDefaultResolution();
  ApplyResolution();
  return OpenWindow();
}

bool TMain::CreateGraphics() {
  Publish(FGraphics, Graphics);
  FGraphics->SetWindow(FWindow.get());
  FGraphics->SetHandle(FWindow->Handle());
  FGraphics->SetScreenSize(FDisplay->ScreenWSingle, FDisplay->ScreenH);
  if (std::string error = FGraphics->Initialize(); !error.empty()) {
    Fail("Cannot start the graphics device: " + error);
    return false;
  }
  FCg->Initialize();
  CheckQuality();
  return true;
}

bool TMain::CreateLanguageAndScores() {
  Publish(FPlayers, Players);
  Publish(FLanguage, Language, FPath->LanguagesPath);
  ChooseSystemLanguage();
  FOptions->CloseIni();
  ApplyLanguage();

  Publish(FScores, Scores);
  FScores->LoadScoresAllProfiles();
  FOptions->TranslateAll();

  if (FOptions->Settings.SkinNo < 0) {
    Fail("Can't load skin");
    return false;
  }
  ApplySkin();
  return true;
}

bool TMain::CreateLibraryAndScreens() {
  Publish(FNoteMods, NoteMods);
  // Automated runs point the version check elsewhere (or at a closed port).
  const char* service = std::getenv("VX_VERSION_SERVICE");
  Publish(FNetVocalumen, vx::NetVocalumen,
          service && *service ? std::string(service) : TNetVocalumen::kServiceUrl);
  ApplyTheme();

  Publish(FCategoryCovers, CategoryCovers);
  FCategoryCovers->SetFolder(FPath->CoversPath);
  FCategoryCovers->Load();
  Publish(FCovers, Covers);
  FCovers->SetPath(FPath->StatePath);
  FCovers->LoadList();

  Publish(FSongs, Songs);
  // Beside the cover cache: both are the game's own record of the library.
  FSongs->SetIndexFile(
      (FCovers->GetPath().empty() ? std::string() : WithTrailingDelimiter(FCovers->GetPath())) +
      TSongIndex::kFileName);
  Publish(FCatSongs, CatSongs);
  FCatSongs->SetSortOrder(FOptions->Settings.Sorting);
  Publish(FEffects, Effects);
  Publish(FSongsDisplay, SongsDisplay);
  // Also set by the view itself from the published command line; said here
  // so the start-up order cannot lose it.
  if (FCommandLine && FCommandLine->Settings.Quorv)
    FSongsDisplay->FFullCoverTime = 0.4f;
  Publish(FSingDraw, SingDraw);
  InitializeTextures();

  Publish(FScreens, Screens);
  InstallScreenCreators(*FScreens);
  FSkin->Hooks.RecolorScreen = [screens = FScreens.get()](TSkinScreen screen) {
    RecolorScreen(*screens, screen);
  };
  FScreens->LoadNextScreen();
  FScreens->LoadNextScreen();
  ConnectInput();
  ConnectDebugFigures();
  return true;
}

void TMain::ConnectDebugFigures() {
  DebugFiguresSource = [this] {
    TDebugFigures f;
    f.FPSAvg = FStats.FPSAvg;
    f.FPSMin = FStats.FPSMin;
    f.FPSMax = FStats.FPSMax;
    if (FNoteMods)
      f.SingModName = FNoteMods->GetModeName();
    if (FOptions)
      f.TextureFormatName =
          FOptions->IniNameOf("Graphics", "TextureFormat", FOptions->Settings.TextureFormat);
    f.MemoryBytes = ProcessMemoryBytes();
    return f;
  };
}

void TMain::ConnectInput() {
  TDisplay* display = FDisplay.get();
  TScreens* screens = FScreens.get();
  FEvents->FindReceiver = [display, screens] {
    return ChooseReceiver(screens->ScreenPopup.get(), screens->ScreenHelp.get(),
                          display->Current());
  };
  FEvents->OnScreenshot = [display] { display->PrintScreen(); };
  FEvents->HoldEvents = [display] { return display->Fading(); };
  TInputScriptHost host;
  host.CurrentScreen = [display] {
    return display->Current() ? display->Current()->ScreenName() : std::string();
  };
  host.Fading = [display] { return display->Fading(); };
  host.FrameTime = [] { return TimeSkip; };
  // Unset, there is no script and nothing is paid for it.
  auto script = MakeInputScriptFromEnvironment(std::move(host), [this] { SetDone(); });
  FEvents->AddSource(script ? WithoutMouse(MakeSdlEventSource()) : MakeSdlEventSource());
  FEvents->AddSource(std::move(script));
}

void TMain::InitializeTextures() {
  FGraphics->SkinTextureFile = [skin = FSkin.get()](const std::string& name) {
    return skin->GetTextureFileName(name);
  };
  FGraphics->InitializeTextures();
  ConnectCoverCache();
  // A colour change reloads the theme-coloured textures through the skin.
  FSkin->Hooks.ReloadTexture = [](const std::string& file) {
    if (Texture)
      if (TTextureEntry* entry = Texture->FindTextureEntry(file, false))
        Texture->ReloadTextureInDatabase(entry);
  };
  FSkin->Hooks.ReloadAllColored = [] {
    if (Texture)
      Texture->ReloadAllColored();
  };
}

void TMain::ConnectCoverCache() {
  if (TTextureManager* manager = FGraphics->TextureManager(); manager && FCovers)
    vx::ConnectCoverCache(*manager, *FCovers);
}

void TMain::ApplySongsFolder() {
  if (!FOptions->Settings.Songs.empty())
    FPath->SongPath = WithTrailingDelimiter(FOptions->Settings.Songs);
}

void TMain::ApplyBufferSize() {
  int32_t buffer = FOptions->Settings.Buffer;
  if (buffer == 0) {
    FMusic->SetBufferSize(-1);
    return;
  }
  std::string text = FOptions->IniNameOf("Sound", "Buffer", buffer);
  auto value = ParseInt(text);
  FMusic->SetBufferSize(value ? *value : -1);
}

void TMain::ListSoundCards() {
  int count = FMusic->GetSoundCardCount();
  auto& cards = FOptions->Settings.CardList;
  cards.assign(static_cast<size_t>(count < 0 ? 0 : count), TSoundCard{});
  for (size_t i = 0; i < cards.size(); ++i) {
    cards[i].Name = FMusic->GetSoundCardDescription(static_cast<int>(i));
    cards[i].Input = cards[i].ChannelL = cards[i].ChannelR = 0;
    cards[i].Available = true;
  }
}

void TMain::AssignProfileNumbers() {
  auto& s = FOptions->Settings;
  for (size_t i = 0; i < s.ProfileNum.size(); ++i)
    s.ProfileNum[i] = FProfile->GetProfileNumber(s.Name[i]);
}

void TMain::ListThemes() {
  FOptions->ClearSettings("Themes", "Theme");
  for (const auto& theme : FTheme->Themes)
    FOptions->AddSetting("Themes", "Theme", theme.Name, theme.Name);
}

void TMain::ListResolutions() {
  for (const auto& mode : FWindow->GetResolutions())
    FOptions->AddSetting("Graphics", "Resolution", ResolutionText({mode.Width, mode.Height}),
                         ResolutionText({mode.Width, mode.Height}));
}

void TMain::ChooseDefaultResolution() {
  if (FOptions->Settings.Resolution != -1)
    return;
  std::vector<std::string> allowed;
  if (const auto* option = FOptions->FindOption("Graphics", "Resolution"))
    for (const auto& value : option->Settings)
      allowed.push_back(value.IniName);
  TWindowResolution desktop = FWindow->GetDesktopSize();
  std::optional<TScreenSize> desktopSize;
  if (desktop.Width > 0 && desktop.Height > 0)
    desktopSize = TScreenSize{desktop.Width, desktop.Height};
  FOptions->Settings.Resolution = vx::ChooseDefaultResolution(allowed, desktopSize);
}

void TMain::ApplyResolution() {
  std::string stored = FOptions->IniNameOf("Graphics", "Resolution", FOptions->Settings.Resolution);
  if (stored.empty()) {
    // Nothing offered matched: fall back to the desktop size, then 800 x 600.
    TWindowResolution desktop = FWindow->GetDesktopSize();
    stored = desktop.Width > 0 ? ResolutionText({desktop.Width, desktop.Height}) : "800x600";
  }
  TScreenSize size = vx::ApplyResolution(stored, FCommandLine->Settings, FCommandLine->FirstArg());
  // The display also keeps the drawing routines' metrics in step.
  FDisplay->SetGeometry(FOptions->Settings.Screens + 1, size.Width, size.Height);
  FDisplay->ScreenshotsFolder = FPath->ScreenshotsPath;
  FWindow->SetWidth(FDisplay->ScreenW);
  FWindow->SetHeight(size.Height);
}

bool TMain::OpenWindow() {
  FWindow->SetAppName(kAppName);
  FWindow->SetFullScreen(FOptions->Settings.FullScreen == 1);
  if (!FWindow->CreateMainWindow()) {
    std::string reason = FWindow->SDL() ? FWindow->SDL()->LastError() : "no window system";
    Fail("Cannot open the game window: " + reason);
    return false;
  }
  Log().Info("TMain.OpenWindow: " + std::to_string(FWindow->Width()) + "x" +
             std::to_string(FWindow->Height()) +
             (FWindow->FullScreen() ? " full screen" : " windowed"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

void TMain::CheckQuality() {
  QualityReduced = false;
  FOptions->OldSettings = FOptions->Settings;
  int32_t quality = FCg->SetQualityAutoLow(FOptions->Settings.Quality);
  FOptions->Settings.Quality = quality;
  if (quality != FOptions->OldSettings.Quality)
    QualityReduced = true;
}

void TMain::ChooseSystemLanguage() {
  FOptions->Settings.Language =
      FOptions->IndexOfSetting("Game", "Language", FLanguage->GetSystemLanguage());
  FOptions->LoadLanguage();
}

void TMain::ApplyLanguage() {
  FLanguage->ChangeLanguage(FOptions->IniNameOf("Game", "Language", FOptions->Settings.Language));
}

void TMain::ApplySkin() {
  FSkin->LoadSkin(FOptions->IniNameOf("Themes", "Skin", FOptions->Settings.SkinNo));
}

void TMain::ApplyTheme() {
  std::string name = FOptions->IniNameOf("Themes", "Theme", FOptions->Settings.ThemeI);
  if (FCommandLine->Settings.ThemeDebug)
    name += "Debug";
  FTheme->LoadTheme(name, FOptions->Settings.Color);
}

void TMain::ShowAndProcessLoadingScreen() {
  Log().Debug("TMain.ShowAndProcessLoadingScreen begin");
  // Showing the loading screen runs the whole load and starts the fade to
  // the main menu, which the frame loop then completes.
  FDisplay->SetCurrent(&FScreens->ScreenLoading);
  if (auto* popup = dynamic_cast<TScreenPopup*>(FScreens->ScreenPopup.get()))
    popup->RestartGame = [this] { Restart(); };
  FDisplay->Model();
  FDisplay->View();
  FDisplay->Present();
  Log().Debug("TMain.ShowAndProcessLoadingScreen end");
}

void TMain::MainLoop() {
  Log().Info("TMain.MainLoop");
  FStats.Start();
  FPSLimit = 60;
  // SDL2 repeats keys by itself at the desktop's rate; the game handles
  // repeated key events like fresh presses.
  FMutex->Lock();
  FFrameCount = 0;
  while (!FDone)
    DoFrame();
  FMutex->Unlock();
}

void TMain::DoFrame() {
  ++FFrameCount;
  if (FTime)
    FTime->NextFrame();
  if (FOfflineAudio)
    FOfflineAudio->Advance(TimeSkip,
                           [] { return Music && !Music->Finished() ? Music->Position() : -1.0; });
  FStats.Update(TimeSkip, TVXTime::GetTime());
  if (!FDisplay->Fading())
    FEvents->CheckEvents();
  FDisplay->Model();
  FDisplay->View();
  FDisplay->Present();
  FMutex->Unlock();
  SDL_Delay(1);
  FMutex->Lock();
}

void TMain::Restart() {
  if (FOptions)
    FOptions->SaveAll();
  FRestartRequested = true;
  SetDone();
}

std::vector<std::string> TMain::RestartArgs() const { return RestartArguments(FArgs); }

void TMain::FreeObj() {
  if (!FHelper && !FMutex)
    return;
  Log().Info("TMain.FreeObj");
  DebugFiguresSource = nullptr;
  Release(FScreens, Screens);
  Release(FSingDraw, SingDraw);
  Release(FSongsDisplay, SongsDisplay);
  Release(FEffects, Effects);
  Release(FCatSongs, CatSongs);
  Release(FSongs, Songs);
  Release(FCovers, Covers);
  Release(FCategoryCovers, CategoryCovers);
  Release(FNetVocalumen, vx::NetVocalumen);
  Release(FNoteMods, NoteMods);
  Release(FScores, Scores);
  Release(FLanguage, Language);
  Release(FPlayers, Players);
  Release(FGraphics, Graphics);
  Release(FWindow, Window);
  Release(FCg, Cg);
  Release(FDisplay, Display);
  Release(FTheme, Theme);
  Release(FColors, Colors);
  Release(FSkin, Skin);
  Release(FProfile, Profile);
  TMusicVocalumen::SetMenuMusicSource(nullptr);
  Release(FMusicVocalumen, vx::MusicVocalumen);
  FOfflineAudio.reset();
  Release(FMusic, Music);
  Release(FRecord, Record);
  Release(FGameMode, GameMode);
  Release(FOptions, Options);
  Release(FEvents, Events);
  Release(FPath, Path);
  Release(FTime, VXTime);
  Release(FCommandLine, CommandLine);
  Release(FHelper, Helper);
  Release(FScoring, vx::Scoring);
  Release(FElementFactory, vx::ElementFactory);
  SetGlobalMutex(nullptr);
  FMutex.reset();
  if (FSdlStarted) {
    SDL_Quit();
    FSdlStarted = false;
  }
  Log().Info("TMain.FreeObj end");
}

} // namespace vx
