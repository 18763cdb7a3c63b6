// Keys and mouse shared by the song selection screen and the jukebox.
#include "screens/screen_song_browser.h"

namespace vx {

// Every key is accepted and ignored.
bool TScreenSongBrowser::ParseKeyboard(uint32_t, char32_t, bool) { return true; }
bool TScreenSongBrowser::ParseMouse(int32_t action, int32_t x, int32_t y) {
  // Mouse actions go to the plain screen handling.
  return TScreen::ParseMouse(action, x, y);
}
void TScreenSongBrowser::ParseMouseOver(int32_t, float, float) {}
bool TScreenSongBrowser::ParseMouseLeftClick(int32_t, int32_t, int32_t) { return true; }
bool TScreenSongBrowser::ConfirmSelection() { return true; }
void TScreenSongBrowser::StepWithParticle(bool) {}
void TScreenSongBrowser::AddArrowParticle(bool, float, float, float, float) {}
// No key counts as a filter key.
bool TScreenSongBrowser::IsFilterKey(uint32_t, char32_t) { return false; }
void TScreenSongBrowser::ParseSortAndChessKeys(uint32_t) {}

} // namespace vx
