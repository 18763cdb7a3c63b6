/*
 * Pairs screen slot numbers with factories for the screen classes. Each lambda makes a new
 * instance every time it is called. The popup is registered through its own creator rather than a
 * number. The numbers are the registry's slot keys; slots not named here get no creator from this
 * function.
 */
#include "screens/screen_registry.h"

#include "screens/screen_help.h"
#include "screens/screen_jukebox.h"
#include "screens/screen_level.h"
#include "screens/screen_loading.h"
#include "screens/screen_main.h"
#include "screens/screen_microphone_count.h"
#include "screens/screen_mode.h"
#include "screens/screen_name.h"
#include "screens/screen_now_playing.h"
#include "screens/screen_options_lyrics.h"
#include "screens/screen_options_network.h"
#include "screens/screen_options_record.h"
#include "screens/screen_options_sound.h"
#include "screens/screen_player_count.h"
#include "screens/screen_popup.h"
#include "screens/screen_sing.h"
#include "screens/screen_song.h"
#include "screens/screen_song_loading.h"
#include "screens/screen_song_menu.h"
#include "screens/screen_welcome.h"
#include "ui/display.h"

namespace vx {

void InstallScreenCreators(TScreens& screens) {
  // A slot given a creator twice keeps whichever SetCreator stores; each number appears only once
  // here.
  screens.SetCreator(0, [] { return std::make_unique<TScreenWelcome>(); });
  screens.SetCreator(1, [] { return std::make_unique<TScreenLoading>(); });
  screens.SetCreator(9, [] { return std::make_unique<TScreenMain>(); });
  screens.SetCreator(10, [] { return std::make_unique<TScreenMode>(); });
  screens.SetCreator(11, [] { return std::make_unique<TScreenMicrophoneCount>(); });
  screens.SetCreator(12, [] { return std::make_unique<TScreenPlayerCount>(); });
  screens.SetCreator(13, [] { return std::make_unique<TScreenName>(); });
  screens.SetCreator(14, [] { return std::make_unique<TScreenLevel>(); });
  screens.SetCreator(15, [] { return std::make_unique<TScreenNowPlaying>(); });
  screens.SetCreator(16, [] { return std::make_unique<TScreenSong>(); });
  screens.SetCreator(17, [] { return std::make_unique<TScreenSongMenu>(); });
  screens.SetCreator(20, [] { return std::make_unique<TScreenJukebox>(); });
  screens.SetCreator(21, [] { return std::make_unique<TScreenSongLoading>(); });
  screens.SetCreator(22, [] { return std::make_unique<TScreenSing>(); });
  screens.SetCreator(36, [] { return std::make_unique<TScreenOptionsSound>(); });
  screens.SetCreator(37, [] { return std::make_unique<TScreenOptionsLyrics>(); });
  screens.SetCreator(39, [] { return std::make_unique<TScreenOptionsRecord>(); });
  screens.SetCreator(40, [] { return std::make_unique<TScreenOptionsNetwork>(); });
  // The popup has no slot number; it has its own setter.
  screens.SetPopupCreator([] { return std::make_unique<TScreenPopup>(); });
  screens.SetCreator(43, [] { return std::make_unique<TScreenHelp>(); });
}

} // namespace vx
