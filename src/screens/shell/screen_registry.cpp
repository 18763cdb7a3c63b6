/*
 * Fills the screen registry: each slot number gets a creator that builds its screen class, the
 * pop-up gets its own creator, and the song browsers and loading screen share one set of cover
 * textures. It also maps a skin screen to its registry slot so that a colour change reaches a
 * screen that has been built. Screens are only made when a creator runs, so RecolorScreen skips
 * slots still empty.
 */
#include "screens/shell/screen_registry.h"

#include "screens/browser/cover_textures.h"
#include "screens/browser/screen_jukebox.h"
#include "screens/browser/screen_song.h"
#include "screens/browser/screen_song_menu.h"
#include "screens/browser/song_covers.h"
#include "screens/options/screen_colors.h"
#include "screens/options/screen_options.h"
#include "screens/options/screen_options_game.h"
#include "screens/options/screen_options_graphics.h"
#include "screens/options/screen_options_lyrics.h"
#include "screens/options/screen_options_network.h"
#include "screens/options/screen_options_record.h"
#include "screens/options/screen_options_sound.h"
#include "screens/options/screen_options_themes.h"
#include "screens/phones/screen_phones.h"
#include "screens/score/screen_score.h"
#include "screens/score/screen_top5.h"
#include "screens/setup/screen_level.h"
#include "screens/setup/screen_microphone_count.h"
#include "screens/setup/screen_mode.h"
#include "screens/setup/screen_name.h"
#include "screens/setup/screen_now_playing.h"
#include "screens/setup/screen_player_count.h"
#include "screens/setup/screen_song_loading.h"
#include "screens/shell/screen_help.h"
#include "screens/shell/screen_loading.h"
#include "screens/shell/screen_main.h"
#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_welcome.h"
#include "screens/sing/screen_sing.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "theme/skin.h"
#include "ui/display.h"

namespace vx {

namespace {

// The cover textures both song browser screens draw with, and the loading
// screen makes the first of: one budget for the game. Released with the
// last screen holding them, while the texture manager is still there.
std::shared_ptr<TCoverTextures> SharedCoverTextures() {
  // The custom deleter clears the textures before deleting the object, so freeing happens through
  // the texture manager while it still exists.
  return std::shared_ptr<TCoverTextures>(new TCoverTextures(), [](TCoverTextures* textures) {
    textures->Clear();
    delete textures;
  });
}

std::unique_ptr<TScreen> MakeLoadingScreen(std::shared_ptr<TCoverTextures> coverTextures) {
  auto loading = std::make_unique<TScreenLoading>();
  // Each step returns 0 when the song list or cover cache is not loaded, so the loading screen can
  // run before them.
  loading->RefreshCovers = [](const TScreenLoading::TStepReport& report) {
    return Songs && Covers ? RefreshCoversCache(*Songs, *Covers, report) : 0;
  };
  // The captured shared pointer keeps the textures alive as long as this callback, so preloading
  // fills the same cache the song and jukebox screens read.
  loading->PreloadCovers = [coverTextures](const TScreenLoading::TStepReport& report) {
    return Songs ? vx::PreloadCovers(*Songs, *coverTextures, report) : 0;
  };
  return loading;
}

std::unique_ptr<TScreen> MakeSongScreen(TScreens& screens,
                                        std::shared_ptr<TCoverTextures> coverTextures) {
  auto song = std::make_unique<TScreenSong>(std::move(coverTextures));
  // The song screen's covers may be made while the loading screen shows.
  song->View().LoadingProgress = [&screens](float share) {
    if (auto* loading = dynamic_cast<TScreenLoading*>(screens.ScreenLoading.get()))
      loading->ReportCoverProgress(share);
  };
  return song;
}

} // namespace

void InstallScreenCreators(TScreens& screens) {
  // One shared object for the whole registry; each creator that needs it keeps its own copy, so
  // the textures live until these creators and every screen built from them are gone.
  const std::shared_ptr<TCoverTextures> coverTextures = SharedCoverTextures();
  // Slot numbers are the registry's indices; the numbers not listed get no creator here.
  screens.SetCreator(0, [] { return std::make_unique<TScreenWelcome>(); });
  screens.SetCreator(1, [coverTextures] { return MakeLoadingScreen(coverTextures); });
  screens.SetCreator(9, [] { return std::make_unique<TScreenMain>(); });
  screens.SetCreator(10, [] { return std::make_unique<TScreenMode>(); });
  screens.SetCreator(11, [] { return std::make_unique<TScreenMicrophoneCount>(); });
  screens.SetCreator(12, [] { return std::make_unique<TScreenPlayerCount>(); });
  screens.SetCreator(13, [] { return std::make_unique<TScreenName>(); });
  screens.SetCreator(14, [] { return std::make_unique<TScreenLevel>(); });
  screens.SetCreator(15, [] { return std::make_unique<TScreenNowPlaying>(); });
  // The song screen also needs the registry itself, to reach the loading screen while covers are
  // made.
  screens.SetCreator(16,
                     [&screens, coverTextures] { return MakeSongScreen(screens, coverTextures); });
  screens.SetCreator(17, [] { return std::make_unique<TScreenSongMenu>(); });
  screens.SetCreator(20,
                     [coverTextures] { return std::make_unique<TScreenJukebox>(coverTextures); });
  screens.SetCreator(21, [] { return std::make_unique<TScreenSongLoading>(); });
  screens.SetCreator(22, [] { return std::make_unique<TScreenSing>(); });
  screens.SetCreator(23, [] { return std::make_unique<TScreenScore>(); });
  screens.SetCreator(24, [] { return std::make_unique<TScreenTop5>(); });
  screens.SetCreator(25, [] { return std::make_unique<TScreenPhones>(); });
  screens.SetCreator(33, [] { return std::make_unique<TScreenOptions>(); });
  screens.SetCreator(34, [] { return std::make_unique<TScreenOptionsGame>(); });
  screens.SetCreator(35, [] { return std::make_unique<TScreenOptionsGraphics>(); });
  screens.SetCreator(36, [] { return std::make_unique<TScreenOptionsSound>(); });
  screens.SetCreator(37, [] { return std::make_unique<TScreenOptionsLyrics>(); });
  screens.SetCreator(38, [] { return std::make_unique<TScreenOptionsThemes>(); });
  screens.SetCreator(39, [] { return std::make_unique<TScreenOptionsRecord>(); });
  screens.SetCreator(40, [] { return std::make_unique<TScreenOptionsNetwork>(); });
  screens.SetCreator(41, [] { return std::make_unique<TScreenColors>(); });
  // The pop-up is an element, not a screen, so it has a creator of its own instead of a numbered
  // slot.
  screens.SetPopupCreator([] { return std::make_unique<TScreenPopup>(); });
  screens.SetCreator(43, [] { return std::make_unique<TScreenHelp>(); });
}

namespace {

// Returns the address of the slot, not the screen, so the caller can tell an empty slot from a
// missing mapping.
PScreen SlotOfSkinScreen(TScreens& s, TSkinScreen screen) {
  switch (screen) {
  case TSkinScreen::Loading: return &s.ScreenLoading;
  case TSkinScreen::Main: return &s.ScreenMain;
  case TSkinScreen::Mode: return &s.ScreenMode;
  case TSkinScreen::MicrophoneCount: return &s.ScreenMicrophoneCount;
  case TSkinScreen::PlayerCount: return &s.ScreenPlayerCount;
  case TSkinScreen::Name: return &s.ScreenName;
  case TSkinScreen::Level: return &s.ScreenLevel;
  case TSkinScreen::NowPlaying: return &s.ScreenNowPlaying;
  case TSkinScreen::Song: return &s.ScreenSong;
  case TSkinScreen::SongLoading: return &s.ScreenSongLoading;
  case TSkinScreen::SongMenu: return &s.ScreenSongMenu;
  case TSkinScreen::Jukebox: return &s.ScreenJukebox;
  case TSkinScreen::Sing: return &s.ScreenSing;
  case TSkinScreen::Score: return &s.ScreenScore;
  case TSkinScreen::Top5: return &s.ScreenTop5;
  case TSkinScreen::Options: return &s.ScreenOptions;
  case TSkinScreen::OptionsGame: return &s.ScreenOptionsGame;
  case TSkinScreen::OptionsGraphics: return &s.ScreenOptionsGraphics;
  case TSkinScreen::OptionsSound: return &s.ScreenOptionsSound;
  case TSkinScreen::OptionsLyrics: return &s.ScreenOptionsLyrics;
  case TSkinScreen::OptionsThemes: return &s.ScreenOptionsThemes;
  case TSkinScreen::OptionsRecord: return &s.ScreenOptionsRecord;
  case TSkinScreen::OptionsNetwork: return &s.ScreenOptionsNetwork;
  case TSkinScreen::Colors: return &s.ScreenColors;
  case TSkinScreen::Help: return &s.ScreenHelp;
  // The pop-up has no screen slot; RecolorScreen handles it before calling here.
  case TSkinScreen::Popup: return nullptr;
  }
  // Reached only for a value outside the listed enumerators.
  return nullptr;
}

} // namespace

void RecolorScreen(TScreens& screens, TSkinScreen screen) {
  // The pop-up is recoloured through its element method, and only if it has been built.
  if (screen == TSkinScreen::Popup) {
    if (screens.ScreenPopup)
      screens.ScreenPopup->Recolor();
    return;
  }
  // Null for an unmapped screen, empty slot for a screen not built yet: either way nothing
  // happens.
  if (PScreen slot = SlotOfSkinScreen(screens, screen); slot && *slot)
    (*slot)->onColorChange();
}

} // namespace vx
