/*
 * Holds the song menu's mode: Show picks the jukebox mode for screen number 1 and the song mode
 * otherwise, and marks the menu visible.
 */
#include "screens/screen_song_menu.h"

namespace vx {

TScreenSongMenu::TScreenSongMenu() : TScreen("ScreenSongMenu") {}
void TScreenSongMenu::Show(int32_t screenNum) {
  Mode = screenNum == 1 ? kModeJukebox : kModeSong;
  Visible = true;
}
void TScreenSongMenu::OnShow(bool fast) { TScreen::OnShow(fast); }
// Nothing is drawn; the call reports success.
bool TScreenSongMenu::Draw() { return true; }
bool TScreenSongMenu::ParseKeyboard(uint32_t, char32_t, bool) { return true; }
bool TScreenSongMenu::ParseMouseLeftClick(int32_t, int32_t, int32_t) { return true; }

} // namespace vx
