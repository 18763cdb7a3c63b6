/*
 * Holds what both browser screens share: cover textures, a model and a view bound to them, and the
 * song menu drawn on top while visible. Step advances the model, then updates the view.
 */
#include "screens/browser/screen_song_browser.h"

#include "core/vxtime.h"
#include "songs/songs.h"
#include "ui/display.h"

namespace vx {

namespace {

std::shared_ptr<TCoverTextures> OrOwn(std::shared_ptr<TCoverTextures> textures) {
  return textures ? std::move(textures) : std::make_shared<TCoverTextures>();
}

} // namespace

TScreenSongBrowser::TScreenSongBrowser(std::string screenName,
                                       std::shared_ptr<TCoverTextures> coverTextures)
    : TScreen(std::move(screenName)), FCoverTextures(OrOwn(std::move(coverTextures))),
      FView(*this, *this, FModel, *FCoverTextures) {}

TScreenSongBrowser::~TScreenSongBrowser() = default;

TScreenSongMenu* TScreenSongBrowser::SongMenu() const {
  if (!Screens || !Screens->ScreenSongMenu)
    return nullptr;
  return dynamic_cast<TScreenSongMenu*>(Screens->ScreenSongMenu.get());
}

bool TScreenSongBrowser::SongMenuVisible() const {
  const TScreenSongMenu* menu = SongMenu();
  return menu && menu->Visible;
}

void TScreenSongBrowser::RebuildCovers() {
  // Old cover buttons go before new ones are made, then scrolling restarts.
  FView.RemoveButtons();
  FView.CreateButtons();
  FModel.ResetScroll();
}

void TScreenSongBrowser::Step(float seconds) {
  FModel.Step(seconds);
  FView.Update();
}

bool TScreenSongBrowser::Draw() {
  const bool result = TScreen::Draw();
  if (TScreenSongMenu* menu = SongMenu(); menu && menu->Visible)
    menu->Draw();
  return result;
}

} // namespace vx
