/*
 * Passes the song menu's, song selection's and jukebox's choices to the sing screen. The modes and
 * the return screen go to the registry's ScreenSing only when it implements TSingModeTarget. The
 * legend shown follows the SongDisplay setting.
 */
#include "screens/sing/sing_start.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "ui/display.h"

namespace vx {

bool FadeToIfBuilt(TScreen& from, PScreen screen, const std::string& /*owner*/,
                   const std::string& /*what*/) {
  // Every screen is registered: the fade always starts.
  from.FadeTo(screen);
  return true;
}

namespace {

TSingModeTarget* SingScreen() {
  // A missing registry, or a sing screen that does not implement TSingModeTarget, gives null, so
  // both setters below then do nothing.
  return Screens ? dynamic_cast<TSingModeTarget*>(Screens->ScreenSing.get()) : nullptr;
}

} // namespace

void ApplySingModes(const TSingModes& modes) {
  if (TSingModeTarget* sing = SingScreen())
    sing->SetSingModes(modes);
}

void ApplyScreenAfterQuit(int32_t screenNum) {
  if (TSingModeTarget* sing = SingScreen())
    sing->SetScreenAfterQuit(screenNum);
}

void ShowLegendOfDisplay(TScreen& screen, int32_t chessLegend) {
  // Without settings the roulette counts as in use; any SongDisplay other than 0 shows the
  // chessboard legend instead.
  const bool roulette = !Options || Options->Settings.SongDisplay == 0;
  auto show = [&screen](int32_t index, bool visible) {
    // An index of -1, or one past the collection, leaves that legend as it is.
    if (index >= 0 && size_t(index) < screen.Collection.size())
      screen.Collection[size_t(index)]->FThemeCollection.Visible = visible;
  };
  show(screen.CollectionLegend, roulette);
  show(chessLegend, !roulette);
}

} // namespace vx
