#include "app/main_app.h"

#include "app/companion_link.h"
#include "app/cover_link.h"
#include "app/menu_music_link.h"
#include "audio/music.h"
#include "audio/offline_audio.h"
#include "audio/phone_mics.h"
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
#include "core/published.h"
#include "core/vxtime.h"
#include "game/game.h"
#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
#include "net/companion/companion_clock.h"
#include "net/netvocalumen.h"
#include "render/asset_scale.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "render/shaders.h"
#include "render/text.h"
#include "render/texture.h"
#include "render/window.h"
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
#include "ui/sdl_pad.h"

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

// Every subsystem the game runs on, each published through its global while
// it lives. They are made in the start-up's order, step by step, and go in
// the reverse order of this list when the whole is released: the screens
// first, the element factory and the scoring rules last.
struct TMain::TSubsystems {
  TPublishedObject<TElementFactory> ElementFactory{vx::ElementFactory};
  TPublishedObject<TScoring> Scoring{vx::Scoring};
  TPublishedObject<THelper> Helper{vx::Helper};
  TPublishedObject<TCommandLine> CommandLine{vx::CommandLine};
  TPublishedObject<TVXTime> VXTime{vx::VXTime};
  TPublishedObject<TPath> Path{vx::Path};
  TPublishedObject<TEventsVocalumen> Events{vx::Events};
  TPublishedObject<TOptions> Options{vx::Options};
  TPublishedObject<TGameMode> GameMode{vx::GameMode};
  TPublishedObject<TRecord> Record{vx::Record};
  // Phones that sing: capture devices after the sound cards, fed by the
  // companion's server.
  std::shared_ptr<TPhoneMicrophones> PhoneMics =
      std::make_shared<TPhoneMicrophones>(companion::SteadySeconds());
  TPublishedObject<TMusic> Music{vx::Music};
  // Sound without hardware, when the environment names a recording as the
  // microphone (automated runs).
  std::unique_ptr<TOfflineAudio> OfflineAudio;
  TPublishedObject<TMusicVocalumen> MusicVocalumen{vx::MusicVocalumen};
  TPublishedObject<TProfile> Profile{vx::Profile};
  TPublishedObject<TSkin> Skin{vx::Skin};
  TPublishedObject<TColors> Colors{vx::Colors};
  TPublishedObject<TTheme> Theme{vx::Theme};
  TPublishedObject<TDisplay> Display{vx::Display};
  TPublishedObject<TCg> Cg{vx::Cg};
  TPublishedObject<TWindow> Window{vx::Window};
  TPublishedObject<TGraphics> Graphics{vx::Graphics};
  TPublishedObject<TPlayers> Players{vx::Players};
  TPublishedObject<TLanguage> Language{vx::Language};
  TPublishedObject<TScores> Scores{vx::Scores};
  TPublishedObject<TNoteMods> NoteMods{vx::NoteMods};
  TPublishedObject<TNetVocalumen> NetVocalumen{vx::NetVocalumen};
  TPublishedObject<TCategoryCovers> CategoryCovers{vx::CategoryCovers};
  TPublishedObject<TCovers> Covers{vx::Covers};
  TPublishedObject<TSongs> Songs{vx::Songs};
  TPublishedObject<TCatSongs> CatSongs{vx::CatSongs};
  TPublishedObject<TEffects> Effects{vx::Effects};
  TPublishedObject<TSingDraw> SingDraw{vx::SingDraw};
  // The video player is the sing screen's: it goes with the screens.
  TPublishedObject<TScreens> Screens{vx::Screens};
  // The phones' queue and server read the songs and the screens read it:
  // it goes first.
  std::unique_ptr<TCompanionLink> Companion;
};

TMain* MainApp() { return gMainApp; }

TMusicVocalumen* TMain::MusicVocalumen() const {
  return FSys ? FSys->MusicVocalumen.get() : nullptr;
}
TElementFactory* TMain::ElementFactory() const {
  return FSys ? FSys->ElementFactory.get() : nullptr;
}
TScoring* TMain::Scoring() const { return FSys ? FSys->Scoring.get() : nullptr; }
TNetVocalumen* TMain::NetVocalumen() const { return FSys ? FSys->NetVocalumen.get() : nullptr; }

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
  if (!FSys || !FSys->Events)
    return false;
  for (const auto& source : FSys->Events->Sources())
    if (const auto* script = dynamic_cast<const TInputScript*>(source.get()))
      if (script->Failed())
        return true;
  return false;
}

bool TMain::Start() {
  // The folders come first: an installed game keeps even its log in the
  // player's folder. Each run has a log of its own, also when a process runs
  // the game more than once (tests).
  FSys = std::make_unique<TSubsystems>();
  FSys->Path.Create(
      DetectPath(FGamePath.empty() ? PathToUtf8(ExecutablePath().parent_path()) : FGamePath));
  const std::vector<std::string> unmade = MakeFolders(FSys->Path->FoldersToCreate());
  Log().SetFileName(FSys->Path->LogFileName());
  Log().Info("TMain.Run");
  Log().Info(FSys->Path->Describe());
  if (FSys->Path->Mode == TPathMode::Installed &&
      (FSys->Path->ConfigPath.empty() || FSys->Path->StatePath.empty()))
    Log().Error("TMain.Run: no home folder, the player's files go to the current folder");
  for (const auto& folder : unmade)
    Fail("Cannot create the folder " + folder);
  const auto started = std::chrono::steady_clock::now();
  std::srand(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count()));

  FMutex = std::make_unique<TGlobalMutex>();
  if (!FMutex->Valid() || FMutex->Lock() == -1) {
    ShowMessage(kErrorTitle, "Multi-threading not working");
    FMutex.reset();
    FSys.reset();
    return false;
  }
  FMutex->Unlock();
  SetGlobalMutex(FMutex.get());

  if (!StartUp()) {
    FreeObj();
    return false;
  }
  ShowAndProcessLoadingScreen();
  FSys->Companion = std::make_unique<TCompanionLink>();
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
  FSys->Helper.Create();
  FSys->CommandLine.Create(FArgs);
  FSys->VXTime.Create();
  // The folders were made (and published) by Start, before the log.
  FSys->Events.Create();
  FSys->Events->OnQuitRequested = [this] { SetDone(); };

  FSys->Options.Create();
  FSys->Options->SetPath(FSys->Path->ConfigPath);
  FSys->Options->LoadAll();
  ApplySongsFolder();
}

void TMain::CreateAudio() {
  FSys->GameMode.Create();
  // Capture and the echo follow the number of singers of the game mode.
  SetSingerCountSource([] { return GameMode ? GameMode->Singers() : 0; });
  FSys->Music.Create();
  FSys->Music->SetSoundsPath(FSys->Path->SoundPath);
  UseOfflineAudioIfAsked();
  FSys->Music->UsePhoneMicrophones(FSys->PhoneMics);
  FSys->Music->Init();
  FSys->MusicVocalumen.Create();
  ConnectMenuMusic();
  FSys->Record.Create();
  ApplyBufferSize();
  ListSoundCards();
  FSys->Options->InputCountOf = [music = FSys->Music.get()](int32_t card) {
    return music->GetSoundCardInputCount(card);
  };
  FSys->Options->LoadSoundCards();
}

// An automated run can sing without sound hardware: the music is rendered
// frame by frame and the microphone hears a recording in step with it.
void TMain::UseOfflineAudioIfAsked() {
  const char* recording = std::getenv(TOfflineAudio::kEnvironmentVariable);
  if (!recording || !*recording)
    return;
  std::string error;
  FSys->OfflineAudio = TOfflineAudio::FromFile(recording, &error);
  if (!FSys->OfflineAudio) {
    Log().Error(std::string("TMain.Run: the offline microphone ") + recording +
                " cannot be read: " + error);
    return;
  }
  FSys->Music->UseBackend(FSys->OfflineAudio->TakeBackend());
  Log().Info(std::string("TMain.Run: offline sound, the microphone hears ") + recording);
}

void TMain::CreateProfiles() {
  FSys->Profile.Create();
  FSys->Profile->SetFolder(FSys->Path->ProfilesPath);
  FSys->Profile->LoadProfiles();
  FSys->Options->LoadNames();
  AssignProfileNumbers();
}

void TMain::CreateThemeAndSkin() {
  FSys->Skin.Create();
  FSys->Skin->LoadList(FSys->Path->SkinsPath);
  FSys->Colors.Create();
  // The game's factory: it also builds the top-five list.
  FSys->ElementFactory.Create<TGameElementFactory>();
  FSys->Scoring.Create();

  FSys->Theme.Create();
  FSys->Theme->SetFolder(FSys->Path->ThemePath);
  FSys->Colors->OnThemeColorChanged = [theme = FSys->Theme.get()](const THSL& hsl) {
    theme->SelColorHSL = hsl;
  };
  FSys->Theme->LoadList();
  ListThemes();
  FSys->Options->LoadTheme();
  FSys->Skin->OnThemeChange();
  FSys->Options->LoadSkin();
  FSys->Colors->SetThemeColor(FSys->Options->Settings.Color);
}

bool TMain::StartVideo() {
  if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_AUDIO | SDL_INIT_VIDEO) < 0) {
    // Without audio the game can still be shown (the sound engine says why it
    // plays silently); without video it cannot.
    const std::string audioError = SDL_GetError();
    if (SDL_Init(SDL_INIT_TIMER | SDL_INIT_VIDEO) < 0) {
      Fail(std::string("Cannot start the video system: ") + SDL_GetError());
      return false;
    }
    Log().Info("TMain.StartVideo: the sound system did not start: " + audioError);
  }
  FSdlStarted = true;
  return true;
}

bool TMain::OpenDisplay() {
  FSys->Display.Create();
  FSys->Cg.Create();
  FSys->Window.Create();
  if (FSys->CommandLine->Settings.Direct3D) {
    Log().Info("TMain.Run: the -direct3d window system is not available on this platform, "
               "staying on SDL");
  }
  ChooseDisplay();
  ListResolutions();
  FSys->Options->LoadCustomResolution();
  FSys->Options->LoadResolution();
  ChooseDefaultResolution();
  ApplyResolution();
  return OpenWindow();
}

// The display the game was on last time, when it is still connected.
void TMain::ChooseDisplay() {
  FSys->Options->LoadDisplay();
  const std::string& stored = FSys->Options->Settings.Display;
  const std::vector<std::string> names = FSys->Window->DisplayNames();
  const TDisplayChoice choice = vx::ChooseDisplay(stored, names);
  if (choice.FellBack)
    Log().Info("TMain.ChooseDisplay: the display \"" + stored + "\" is not connected (" +
               std::to_string(names.size()) + " displays), opening on the primary one");
  FSys->Window->SetDisplayIndex(choice.Index);
  // Saved with the other settings: the display the window is on by then.
  FSys->Options->CurrentDisplay = [window = FSys->Window.get()] {
    return std::to_string(window->CurrentDisplay());
  };
}

bool TMain::CreateGraphics() {
  FSys->Graphics.Create();
  FSys->Graphics->SetWindow(FSys->Window.get());
  FSys->Graphics->SetHandle(FSys->Window->Handle());
  FSys->Graphics->SetScreenSize(FSys->Display->ScreenWSingle, FSys->Display->ScreenH);
  if (std::string error = FSys->Graphics->Initialize(); !error.empty()) {
    Fail("Cannot start the graphics device: " + error);
    return false;
  }
  FSys->Cg->Initialize();
  CheckQuality();
  return true;
}

bool TMain::CreateLanguageAndScores() {
  FSys->Players.Create();
  FSys->Language.Create(FSys->Path->LanguagesPath);
  ChooseSystemLanguage();
  FSys->Options->CloseIni();
  ApplyLanguage();

  FSys->Scores.Create();
  FSys->Scores->LoadScoresAllProfiles();
  FSys->Options->TranslateAll();

  if (FSys->Options->Settings.SkinNo < 0) {
    Fail("Can't load skin");
    return false;
  }
  ApplySkin();
  return true;
}

bool TMain::CreateLibraryAndScreens() {
  FSys->NoteMods.Create();
  FSys->NetVocalumen.Create(FSys->Options->Settings.VersionService);
  ApplyTheme();

  FSys->CategoryCovers.Create();
  FSys->CategoryCovers->SetFolder(FSys->Path->CoversPath);
  FSys->CategoryCovers->Load();
  FSys->Covers.Create();
  FSys->Covers->SetPath(FSys->Path->StatePath);
  FSys->Covers->LoadList();

  FSys->Songs.Create();
  // Beside the cover cache: both are the game's own record of the library.
  FSys->Songs->SetIndexFile((FSys->Covers->GetPath().empty()
                                 ? std::string()
                                 : WithTrailingDelimiter(FSys->Covers->GetPath())) +
                            TSongIndex::kFileName);
  FSys->CatSongs.Create();
  FSys->CatSongs->SetSortOrder(FSys->Options->Settings.Sorting);
  FSys->Effects.Create();
  FSys->SingDraw.Create();
  InitializeTextures();

  FSys->Screens.Create();
  InstallScreenCreators(*FSys->Screens);
  FSys->Skin->Hooks.RecolorScreen = [screens = FSys->Screens.get()](TSkinScreen screen) {
    RecolorScreen(*screens, screen);
  };
  FSys->Screens->LoadNextScreen();
  FSys->Screens->LoadNextScreen();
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
    if (FSys->NoteMods)
      f.SingModName = FSys->NoteMods->GetModeName();
    if (FSys->Options)
      f.TextureFormatName = FSys->Options->IniNameOf("Graphics", "TextureFormat",
                                                     FSys->Options->Settings.TextureFormat);
    f.MemoryBytes = ProcessMemoryBytes();
    return f;
  };
}

namespace {

// While a song is sung a controller's Start pauses it (the sing screen's
// pause key); on every other screen, and on the pause menu itself, Start
// confirms like Return.
std::function<uint32_t()> ControllerStartKey(TDisplay* display, TScreens* screens) {
  return [display, screens] {
    const TElement* popup = screens->ScreenPopup.get();
    const bool popupOpen = popup && popup->Visible();
    const TScreen* current = display->Current();
    const bool singing = current && current->ScreenName() == "ScreenSing";
    return singing && !popupOpen ? keys::Space : keys::Return;
  };
}

} // namespace

void TMain::ConnectInput() {
  TDisplay* display = FSys->Display.get();
  TScreens* screens = FSys->Screens.get();
  FSys->Events->FindReceiver = [display, screens] {
    return ChooseReceiver(screens->ScreenPopup.get(), screens->ScreenHelp.get(),
                          display->Current());
  };
  FSys->Events->OnScreenshot = [display] { display->PrintScreen(); };
  FSys->Events->OnWindowResized = [this](int32_t width, int32_t height) {
    FollowWindowSize(width, height);
  };
  FSys->Events->HoldEvents = [display] { return display->Fading(); };
  TInputScriptHost host;
  host.CurrentScreen = [display] {
    return display->Current() ? display->Current()->ScreenName() : std::string();
  };
  host.Fading = [display] { return display->Fading(); };
  host.FrameTime = [] { return TimeSkip; };
  const bool controllers = StartGameControllers(FSys->Path->ConfigPath + "gamecontrollerdb.txt");
  if (controllers)
    host.Pad = MakeSdlScriptPad();
  // Unset, there is no script and nothing is paid for it.
  auto script = MakeInputScriptFromEnvironment(std::move(host), [this] { SetDone(); });
  if (script && controllers) {
    // The script's controller must reach a window that the X server of an
    // automated run may never give the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  }
  auto sdl = MakeSdlEventSource(ControllerStartKey(display, screens));
  FSys->Events->AddSource(script ? WithoutMouse(std::move(sdl)) : std::move(sdl));
  FSys->Events->AddSource(std::move(script));
}

void TMain::InitializeTextures() {
  FSys->Graphics->SkinTextureFile = [skin = FSys->Skin.get()](const std::string& name) {
    return skin->GetTextureFileName(name);
  };
  FSys->Graphics->InitializeTextures();
  ConnectCoverCache();
  // A colour change reloads the theme-coloured textures through the skin.
  FSys->Skin->Hooks.ReloadTexture = [](const std::string& file) {
    if (Texture)
      if (TTextureEntry* entry = Texture->FindTextureEntry(file, false))
        Texture->ReloadTextureInDatabase(entry);
  };
  FSys->Skin->Hooks.ReloadAllColored = [] {
    if (Texture)
      Texture->ReloadAllColored();
  };
}

void TMain::ConnectCoverCache() {
  if (TTextureManager* manager = FSys->Graphics->TextureManager(); manager && FSys->Covers)
    vx::ConnectCoverCache(*manager, *FSys->Covers);
}

void TMain::ApplySongsFolder() {
  if (!FSys->Options->Settings.Songs.empty())
    FSys->Path->SongPath = WithTrailingDelimiter(FSys->Options->Settings.Songs);
}

void TMain::ApplyBufferSize() {
  int32_t buffer = FSys->Options->Settings.Buffer;
  if (buffer == 0) {
    FSys->Music->SetBufferSize(-1);
    return;
  }
  std::string text = FSys->Options->IniNameOf("Sound", "Buffer", buffer);
  auto value = ParseInt(text);
  FSys->Music->SetBufferSize(value ? *value : -1);
}

void TMain::ListSoundCards() {
  int count = FSys->Music->GetSoundCardCount();
  auto& cards = FSys->Options->Settings.CardList;
  cards.assign(static_cast<size_t>(count < 0 ? 0 : count), TSoundCard{});
  for (size_t i = 0; i < cards.size(); ++i) {
    cards[i].Name = FSys->Music->GetSoundCardDescription(static_cast<int>(i));
    cards[i].Input = cards[i].ChannelL = cards[i].ChannelR = 0;
    cards[i].Available = true;
  }
}

// Devices that came while the game runs (phones) join the list at the places
// the sound engine gave them; one remembered from an earlier run keeps its
// singers.
void TMain::ListNewSoundCards() {
  auto& cards = FSys->Options->Settings.CardList;
  const int32_t count = FSys->Music->GetSoundCardCount();
  for (int32_t i = 0; i < count; ++i) {
    const std::string name = FSys->Music->GetSoundCardDescription(i);
    if (size_t(i) < cards.size() && cards[size_t(i)].Available && cards[size_t(i)].Name == name)
      continue;
    TSoundCard card;
    card.Name = name;
    auto remembered =
        std::find_if(cards.begin() + std::min<ptrdiff_t>(i, ptrdiff_t(cards.size())), cards.end(),
                     [&](const TSoundCard& c) { return !c.Available && c.Name == name; });
    if (remembered != cards.end()) {
      card = *remembered;
      cards.erase(remembered);
    }
    card.Available = true;
    cards.insert(cards.begin() + std::min<ptrdiff_t>(i, ptrdiff_t(cards.size())), card);
    Log().Info("TMain: capture device " + std::to_string(i) + " \"" + name + "\" came" +
               (card.ChannelL || card.ChannelR ? ", singers as remembered" : ""));
  }
}

void TMain::AssignProfileNumbers() {
  auto& s = FSys->Options->Settings;
  for (size_t i = 0; i < s.ProfileNum.size(); ++i)
    s.ProfileNum[i] = FSys->Profile->GetProfileNumber(s.Name[i]);
}

void TMain::ListThemes() {
  FSys->Options->ClearSettings("Themes", "Theme");
  for (const auto& theme : FSys->Theme->Themes)
    FSys->Options->AddSetting("Themes", "Theme", theme.Name, theme.Name);
}

void TMain::ListResolutions() {
  std::vector<TScreenSize> modes;
  for (const auto& mode : FSys->Window->GetResolutions())
    modes.push_back({mode.Width, mode.Height});
  const TWindowResolution desktop = FSys->Window->GetDesktopSize();
  std::optional<TScreenSize> desktopSize;
  if (desktop.Width > 0 && desktop.Height > 0)
    desktopSize = TScreenSize{desktop.Width, desktop.Height};
  for (const TScreenSize& size : ResolutionChoices(modes, desktopSize))
    FSys->Options->AddSetting("Graphics", "Resolution", ResolutionText(size), ResolutionText(size));
}

void TMain::ChooseDefaultResolution() {
  if (FSys->Options->Settings.Resolution != -1)
    return;
  std::vector<std::string> allowed;
  if (const auto* option = FSys->Options->FindOption("Graphics", "Resolution"))
    for (const auto& value : option->Settings)
      allowed.push_back(value.IniName);
  TWindowResolution desktop = FSys->Window->GetDesktopSize();
  std::optional<TScreenSize> desktopSize;
  if (desktop.Width > 0 && desktop.Height > 0)
    desktopSize = TScreenSize{desktop.Width, desktop.Height};
  FSys->Options->Settings.Resolution = vx::ChooseDefaultResolution(allowed, desktopSize);
}

void TMain::ApplyResolution() {
  std::string stored =
      FSys->Options->IniNameOf("Graphics", "Resolution", FSys->Options->Settings.Resolution);
  if (stored.empty()) {
    // Nothing offered matched: fall back to the desktop size, then 800 x 600.
    TWindowResolution desktop = FSys->Window->GetDesktopSize();
    stored = desktop.Width > 0 ? ResolutionText({desktop.Width, desktop.Height}) : "800x600";
  }
  TScreenSize size =
      vx::ApplyResolution(stored, FSys->CommandLine->Settings, FSys->CommandLine->FirstArg());
  // The display also keeps the drawing routines' metrics in step.
  FSys->Display->SetGeometry(FSys->Options->Settings.Screens + 1, size.Width, size.Height);
  FSys->Display->ScreenshotsFolder = FSys->Path->ScreenshotsPath;
  FSys->Window->SetWidth(FSys->Display->ScreenW);
  FSys->Window->SetHeight(size.Height);
  // The skin's pictures load after the window opens, at its pixel scale.
  FSys->Skin->PictureScale = AssetScaleForHeight(size.Height);
}

bool TMain::OpenWindow() {
  FSys->Window->SetAppName(kAppName);
  FSys->Window->SetFullScreen(FSys->Options->Settings.FullScreen == 1 &&
                              !FSys->CommandLine->Settings.Windowed);
  if (!FSys->Window->CreateMainWindow()) {
    std::string reason =
        FSys->Window->SDL() ? FSys->Window->SDL()->LastError() : "no window system";
    Fail("Cannot open the game window: " + reason);
    return false;
  }
  Log().Info("TMain.OpenWindow: " + std::to_string(FSys->Window->Width()) + "x" +
             std::to_string(FSys->Window->Height()) +
             (FSys->Window->FullScreen() ? " full screen" : " windowed"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  return true;
}

// A windowed game dragged to a new size: the canvas, the viewport and the
// projection follow (the display sets them each frame from its geometry).
// The stored resolution stays: it is what the game opens with next time.
void TMain::FollowWindowSize(int32_t width, int32_t height) {
  if (width == FSys->Display->ScreenWSingle && height == FSys->Display->ScreenH)
    return;
  Log().Info("TMain.FollowWindowSize: " + std::to_string(width) + "x" + std::to_string(height));
  const int32_t oldHeight = FSys->Display->ScreenH;
  FSys->Display->SetGeometry(FSys->Options->Settings.Screens + 1, width, height);
  FSys->Window->SetWidth(FSys->Display->ScreenW);
  FSys->Window->SetHeight(height);
  FSys->Graphics->SetScreenSize(FSys->Display->ScreenWSingle, FSys->Display->ScreenH);
  const float aspect = float(FSys->Display->ScreenWSingle) / float(height);
  // Text is printed through the global each time: a new set of fonts for
  // the new height is safe between frames.
  if (AssetScaleForHeight(height) != AssetScaleForHeight(oldHeight))
    CreateText(aspect, height);
  else if (Text)
    Text->SetDisplayAspect(aspect);
}

void TMain::CheckQuality() {
  QualityReduced = false;
  FSys->Options->OldSettings = FSys->Options->Settings;
  int32_t quality = FSys->Cg->SetQualityAutoLow(FSys->Options->Settings.Quality);
  FSys->Options->Settings.Quality = quality;
  if (quality != FSys->Options->OldSettings.Quality)
    QualityReduced = true;
}

void TMain::ChooseSystemLanguage() {
  FSys->Options->Settings.Language =
      FSys->Options->IndexOfSetting("Game", "Language", FSys->Language->GetSystemLanguage());
  FSys->Options->LoadLanguage();
}

void TMain::ApplyLanguage() {
  FSys->Language->ChangeLanguage(
      FSys->Options->IniNameOf("Game", "Language", FSys->Options->Settings.Language));
}

void TMain::ApplySkin() {
  FSys->Skin->LoadSkin(FSys->Options->IniNameOf("Themes", "Skin", FSys->Options->Settings.SkinNo));
}

void TMain::ApplyTheme() {
  std::string name = FSys->Options->IniNameOf("Themes", "Theme", FSys->Options->Settings.ThemeI);
  if (FSys->CommandLine->Settings.ThemeDebug)
    name += "Debug";
  FSys->Theme->SetWindowAspect(FSys->Display->ScreenAspect);
  FSys->Theme->LoadTheme(name, FSys->Options->Settings.Color);
  FSys->Display->SetCanvas(FSys->Theme->CanvasW(), FSys->Theme->CanvasH());
}

void TMain::ShowAndProcessLoadingScreen() {
  Log().Debug("TMain.ShowAndProcessLoadingScreen begin");
  // Showing the loading screen runs the whole load and starts the fade to
  // the main menu, which the frame loop then completes.
  FSys->Display->SetCurrent(&FSys->Screens->ScreenLoading);
  if (auto* popup = dynamic_cast<TScreenPopup*>(FSys->Screens->ScreenPopup.get()))
    popup->RestartGame = [this] { Restart(); };
  FSys->Display->Model();
  FSys->Display->View();
  FSys->Display->Present();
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
  if (FSys->VXTime)
    FSys->VXTime->NextFrame();
  if (FSys->OfflineAudio)
    FSys->OfflineAudio->Advance(
        TimeSkip, [] { return Music && !Music->Finished() ? Music->Position() : -1.0; });
  FStats.Update(TimeSkip, TVXTime::GetTime());
  if (!FSys->Display->Fading())
    FSys->Events->CheckEvents();
  StepCompanion();
  FSys->Display->Model();
  FSys->Display->View();
  FSys->Display->Present();
  FMutex->Unlock();
  SDL_Delay(1);
  FMutex->Lock();
}

// Phones On: the queue, the service and the server run, and are pumped
// once a frame; Off: they stop.
void TMain::StepCompanion() {
  // Before the screens step: the sing screen's detection hears the phones'
  // voices up to now.
  FSys->PhoneMics->Pump();
  // A phone device made since the last frame joins the game's devices.
  if (const size_t phones = FSys->PhoneMics->DeviceCount(); phones != FListedPhones) {
    FListedPhones = phones;
    if (FSys->Music->AddNewCaptureDevices() > 0)
      ListNewSoundCards();
  }
  if (!FSys->Companion)
    return;
  const TScreen* sing = FSys->Screens ? FSys->Screens->ScreenSing.get() : nullptr;
  const bool playing = sing && (FSys->Display->Current() == sing || FSys->Display->Next() == sing);
  FSys->Companion->Step(
      FSys->Options->Settings.Phones == 1, [this] { return CompanionStart(); }, playing);
}

TCompanionStart TMain::CompanionStart() const {
  TCompanionStart start;
  const TPath& path = *FSys->Path;
  start.QueueFile = Utf8ToPath(path.ConfigPath) / "queue.json";
  start.Server.Port = FSys->Options->Settings.PhonesPort;
  start.Server.DataFolder = Utf8ToPath(path.ConfigPath);
  start.Server.PageFolder = Utf8ToPath(path.GamePath) / "Companion";
  // A chosen address is both where the server listens and what the phones
  // are shown; else every interface, shown by the first LAN address.
  const std::string& chosen = FSys->Options->Settings.PhonesAddress;
  if (!chosen.empty())
    start.Server.Address = chosen;
  start.Server.Addresses = {chosen.empty() ? LanAddress() : chosen};
  auto hex = [colors = FSys->Colors.get()](const char* name) {
    const TRGB c = colors->GetColor(name);
    return HexColor(c.R, c.G, c.B);
  };
  // The page's background is the theme's darkest shade, as behind the help
  // bar: light text stays readable on it.
  start.Colors = {hex("ColorDarkest"), hex("ColorLight"), hex("TextLight")};
  for (const auto& song : FSys->Songs->Songs)
    start.Songs.push_back(song.get());
  start.SongFolders = path.SongFolders();
  if (Covers)
    start.CoverCache = Utf8ToPath(Covers->FullName());
  start.Microphones = FSys->PhoneMics.get();
  return start;
}

void TMain::Restart() {
  if (FSys && FSys->Options)
    FSys->Options->SaveAll();
  FRestartRequested = true;
  SetDone();
}

std::vector<std::string> TMain::RestartArgs() const { return RestartArguments(FArgs); }

void TMain::FreeObj() {
  if (!FSys && !FMutex)
    return;
  Log().Info("TMain.FreeObj");
  // The next start opens on the display the window was on at the end.
  if (FSys && FSys->Options && FSys->Window && FSys->Window->SDL() &&
      FSys->Window->SDL()->SdlWindow())
    FSys->Options->SaveDisplay();
  // The hooks read the subsystems: they go first.
  DebugFiguresSource = nullptr;
  TMusicVocalumen::SetMenuMusicSource(nullptr);
  FSys.reset();
  SetGlobalMutex(nullptr);
  FMutex.reset();
  if (FSdlStarted) {
    SDL_Quit();
    FSdlStarted = false;
  }
  Log().Info("TMain.FreeObj end");
}

} // namespace vx
