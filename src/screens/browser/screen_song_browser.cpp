#include "screens/browser/screen_song_browser.h"

#include "core/vxtime.h"
#include "screens/browser/screen_song_menu.h"
#include "screens/browser/songs_display.h"
#include "ui/display.h"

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

TScreenSongMenu* TScreenSongBrowser::SongMenu() const {
  if (!Screens || !Screens->ScreenSongMenu)
    return nullptr;
  return dynamic_cast<TScreenSongMenu*>(Screens->ScreenSongMenu.get());
}

bool TScreenSongBrowser::SongMenuVisible() const {
  const TScreenSongMenu* menu = SongMenu();
  return menu && menu->Visible;
}

bool TScreenSongBrowser::Draw() {
  if (SongsDisplay)
    SongsDisplay->Model(FScreenNum, float(TimeSkip));
  const bool result = TScreen::Draw();
  if (TScreenSongMenu* menu = SongMenu(); menu && menu->Visible)
    menu->Draw();
  return result;
}

} // namespace vx
