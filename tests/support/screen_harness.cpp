/*
 * Builds the game's process-wide subsystems from the shipped data folders, points the vx globals
 * at them, and sends test input through the game's own event routing. TSaved captures every global
 * before the constructor body replaces them, and the destructor writes them back after tearing
 * down screens and text. Press, Type and Mouse queue events on the harness's own event source;
 * routing runs at once unless a fade is on, and otherwise the events wait for the first Frame
 * after it. Frame advances the fake clock by one step and then runs model, view and present.
 */
#include "support/screen_harness.h"

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/files.h"
#include "core/path.h"
#include "core/text.h"
#include "core/vxtime.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/particles.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/shell/game_element_factory.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"

#include <deque>
#include <gtest/gtest.h>

namespace vx::test {

namespace {

// Key presses queued by the test, taken by the routing once per frame like
// the SDL queue.
class TQueueSource : public TEventSource {
public:
  // Poll hands over everything queued and empties the queue, so each event is routed exactly once.
  std::deque<TInputEvent> Queue;
  void Poll(std::vector<TInputEvent>& events) override {
    events.insert(events.end(), Queue.begin(), Queue.end());
    Queue.clear();
  }
};

std::string DataFolder(const char* name) { return (SourceDir() / "data" / name).string() + "/"; }

// The harness owns process-wide state (the text renderer among it): two at
// once would free each other's.
int gAlive = 0;

} // namespace

// Every process-wide value the harness replaces, put back when it goes.
struct TScreenHarness::TSaved {
  // These initializers run when FSaved is made in the constructor's initializer list, before the
  // body changes any global, so they hold the values in force before the harness.
  double TimeSkip = vx::TimeSkip;
  TDrawMetrics Metrics = DrawMetrics();
  TCommandLine* CommandLine = vx::CommandLine;
  TOptions* Options = vx::Options;
  TLanguage* Language = vx::Language;
  TColors* Colors = vx::Colors;
  TTheme* Theme = vx::Theme;
  TSkin* Skin = vx::Skin;
  TElementFactory* ElementFactory = vx::ElementFactory;
  TMusic* Music = vx::Music;
  TTextureManager* Texture = vx::Texture;
  TText* Text = vx::Text;
  TEffects* Effects = vx::Effects;
  TEventsVocalumen* Events = vx::Events;
  TDisplay* Display = vx::Display;
  TScreens* Screens = vx::Screens;
  TPath* Path = vx::Path;
  TSongs* Songs = vx::Songs;
  TCovers* Covers = vx::Covers;
  TempDir Screenshots;
  TempDir CoverCache;
  TQueueSource* Keys = nullptr;
};

TScreenHarness::TScreenHarness(std::vector<std::string> args) : FSaved(std::make_unique<TSaved>()) {
  // The count goes up even when the check fails, and the destructor lowers it, so a later harness
  // starts from zero again.
  if (gAlive++ > 0)
    ADD_FAILURE() << "two screen harnesses at once share the game's globals";
  args.insert(args.begin(), "vocalumen");
  FCommandLine = std::make_unique<TCommandLine>(args);
  // Unqualified names such as CommandLine reach the vx globals because the harness has no member
  // of that name; Options, Theme, Display, Songs and Covers need vx:: because the harness's
  // accessors of those names would hide them.
  CommandLine = FCommandLine.get();
  FOptions = std::make_unique<TOptions>();
  vx::Options = FOptions.get();
  FLanguage = std::make_unique<TLanguage>(DataFolder("Languages"));
  FLanguage->ChangeLanguage("English");
  Language = FLanguage.get();
  FColors = std::make_unique<TColors>();
  FColors->SetThemeColor(FOptions->Settings.Color);
  Colors = FColors.get();
  FTheme = std::make_unique<TTheme>();
  vx::Theme = FTheme.get();
  FTheme->SetFolder(DataFolder("Themes"));
  FTheme->LoadList();
  FTheme->LoadTheme("Lumen", FOptions->Settings.Color);
  FSkin = std::make_unique<TSkin>();
  Skin = FSkin.get();
  FSkin->LoadList(DataFolder("Skins"));
  FSkin->LoadSkin("Lumen");
  FFactory = std::make_unique<TGameElementFactory>();
  ElementFactory = FFactory.get();
  FMusic = std::make_unique<TMusic>();
  FMusic->UseBackend(std::make_unique<TOfflineAudioBackend>());
  FMusic->OnMenuSound = [this](TMenuSound sound) {
    // The names are indexed by the sound's enum value, so their order has to follow TMenuSound.
    static const char* const kNames[] = {"click", "start", "back", "change", "option"};
    FSounds.push_back(kNames[int(sound)]);
  };
  Music = FMusic.get();

  // Pictures are decoded for real and "uploaded" to the recording device, so
  // draws find their textures; the fonts are the ones the build generated.
  FTextureManager = std::make_unique<TTextureManager>(&FTextures);
  // A name and type such as "Button" and "png" are read from GameDir()/Resources/Button.png.
  FTextureManager->ResourceLookup = [](std::string_view name, std::string_view type) {
    std::string file = std::string(name) + "." + std::string(type);
    return ReadFileBytes(GameDir() / "Resources" / Utf8ToPath(file), 64u << 20, nullptr);
  };
  Texture = FTextureManager.get();
  // 4/3 is the ratio of the 800 by 600 geometry set below.
  CreateText(4.0f / 3.0f);
  SetDrawTarget(&FTarget);
  FEffects = std::make_unique<TEffects>();
  vx::Effects = FEffects.get();

  auto device = std::make_unique<TRecordingDisplayDevice>();
  // FDevice is kept before the device moves into the display, which owns it from then on.
  FDevice = device.get();
  FDisplay = std::make_unique<TDisplay>(std::move(device));
  FDisplay->SetGeometry(1, 800, 600);
  FDisplay->ScreenshotsFolder = FSaved->Screenshots.path().string() + "/";
  vx::Display = FDisplay.get();
  FScreens = std::make_unique<TScreens>();
  vx::Screens = FScreens.get();

  FEvents = std::make_unique<TEventsVocalumen>();
  Events = FEvents.get();
  TDisplay* display = FDisplay.get();
  TScreens* screens = FScreens.get();
  FEvents->FindReceiver = [display, screens] {
    return ChooseReceiver(screens->ScreenPopup.get(), screens->ScreenHelp.get(),
                          display->Current());
  };
  FEvents->OnQuitRequested = [this] { FQuit = true; };
  FEvents->OnScreenshot = [display] { display->PrintScreen(); };
  FEvents->HoldEvents = [display] { return display->Fading(); };
  auto keys = std::make_unique<TQueueSource>();
  FSaved->Keys = keys.get();
  FEvents->AddSource(std::move(keys));
  // The fake clock stands still until Frame sets a step.
  TimeSkip = 0;
}

TScreenHarness::~TScreenHarness() {
  --gAlive;
  FScreens.reset(); // screens first: they hold textures and elements
  FreeText();
  SetDrawTarget(nullptr);
  // Globals are put back only after screens and text are gone, so their teardown still sees the
  // harness's objects.
  const TSaved& s = *FSaved;
  vx::TimeSkip = s.TimeSkip;
  DrawMetrics() = s.Metrics;
  vx::CommandLine = s.CommandLine;
  vx::Options = s.Options;
  vx::Language = s.Language;
  vx::Colors = s.Colors;
  vx::Theme = s.Theme;
  vx::Skin = s.Skin;
  vx::ElementFactory = s.ElementFactory;
  vx::Music = s.Music;
  vx::Texture = s.Texture;
  vx::Text = s.Text;
  vx::Effects = s.Effects;
  vx::Events = s.Events;
  vx::Display = s.Display;
  vx::Screens = s.Screens;
  vx::Path = s.Path;
  vx::Songs = s.Songs;
  vx::Covers = s.Covers;
}

void TScreenHarness::UseLibrary(const std::string& songFolder) {
  FPath = std::make_unique<TPath>(GameDir().string());
  FPath->SongPath = WithTrailingDelimiter(songFolder);
  vx::Path = FPath.get();
  FSongs = std::make_unique<TSongs>();
  vx::Songs = FSongs.get();
  FCovers = std::make_unique<TCovers>();
  FCovers->SetPath(FSaved->CoverCache.path().string() + "/");
  vx::Covers = FCovers.get();
}

void TScreenHarness::Show(std::unique_ptr<TScreen>* slot) { FDisplay->SetCurrent(slot); }

TScreen* TScreenHarness::Current() const { return FDisplay->Current(); }

void TScreenHarness::Press(uint32_t key, char32_t character, uint32_t modifiers) {
  TInputEvent event;
  event.Kind = TInputKind::Key;
  event.Key = key;
  event.Character = character;
  event.Modifiers = modifiers;
  // Once queued, a key pressed during a fade waits and is routed by the first Frame after the fade
  // ends.
  FSaved->Keys->Queue.push_back(event);
  if (!FDisplay->Fading())
    FEvents->CheckEvents();
}

void TScreenHarness::Type(const std::string& text) {
  for (char32_t c : DecodeUtf8(text))
    Press(0, c);
}

void TScreenHarness::Mouse(int32_t action, int32_t x, int32_t y) {
  TInputEvent event;
  event.Kind = TInputKind::Mouse;
  event.MouseAction = action;
  event.X = x;
  event.Y = y;
  FSaved->Keys->Queue.push_back(event);
  if (!FDisplay->Fading())
    FEvents->CheckEvents();
}

void TScreenHarness::Frame(double step) {
  // Each frame sets TimeSkip, so the model advances by exactly step seconds.
  TimeSkip = step;
  if (!FDisplay->Fading())
    FEvents->CheckEvents();
  FDisplay->Model();
  FDisplay->View();
  FDisplay->Present();
}

void TScreenHarness::Tick(double seconds, double step) {
  // The 1e-9 margin keeps rounding in t from adding a frame: 0.5 s at 1/60 gives 30 frames even if
  // t sums to just under 0.5.
  for (double t = 0; t < seconds - 1e-9; t += step)
    Frame(step);
}

void TScreenHarness::FinishFade() {
  // 600 default frames of 1/60 s make the 10 s cap; a fade still running after that is left as it
  // is.
  for (int i = 0; i < 600 && FDisplay->Fading(); ++i)
    Frame();
}

} // namespace vx::test
