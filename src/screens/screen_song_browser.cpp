/*
 * Base of the song browsing screens: it registers itself with the shared songs display under its
 * screen number and removes itself on destruction. The text, static, song-menu and draw hooks give
 * neutral answers here: no text and no song menu.
 */
#include "screens/screen_song_browser.h"

#include "core/singletons.h"
#include "screens/songs_display.h"

namespace vx {

TScreenSongBrowser::TScreenSongBrowser(std::string screenName, int32_t screenNum)
    : TScreen(std::move(screenName)), FScreenNum(screenNum) {
  if (SongsDisplay)
    SongsDisplay->Attach(screenNum, this);
}

TScreenSongBrowser::~TScreenSongBrowser() {
  if (SongsDisplay)
    SongsDisplay->Detach(FScreenNum, this);
}

void TScreenSongBrowser::SetText(int32_t, const std::string&) {}
const std::string& TScreenSongBrowser::TextOf(int32_t) const {
  static const std::string kNone;
  // Every index gives an empty text.
  return kNone;
}
void TScreenSongBrowser::SetStaticVisible(int32_t, bool) {}
TScreenSongMenu* TScreenSongBrowser::SongMenu() const { return nullptr; }
bool TScreenSongBrowser::SongMenuVisible() const { return false; }
bool TScreenSongBrowser::Draw() { return TScreen::Draw(); }

} // namespace vx
