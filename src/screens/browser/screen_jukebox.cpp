#include "screens/browser/screen_jukebox.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "screens/browser/song_preview.h"
#include "screens/sing/sing_start.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"

#include <exception>

namespace vx {

TScreenJukebox::TScreenJukebox(std::shared_ptr<TCoverTextures> coverTextures)
    : TScreenSongBrowser("ScreenJukebox", std::move(coverTextures)) {
  Log().Info("TScreenJukebox.Create");
  // Row by row only: paging and Shift sorting belong to the song screen.
  FullChessKeys = false;
  if (!Theme)
    return;
  try {
    const TThemeJukebox& theme = Theme->Jukebox;
    LoadBasic(theme);
    AddSongInformation(theme);
    CollectionLegendChessboard = AddCollection(theme.CollectionLegendChessboard);
    // The jukebox record has no board of its own: it borrows the song screen's.
    CollectionInfo = AddCollection(Theme->Song.CollectionInfo);
    CollectionChessboard = AddCollection(Theme->Song.CollectionChessboard);
    ButtonLeft = AddButton(theme.ButtonLeft);
    ButtonRight = AddButton(theme.ButtonRight);
    ButtonCover = AddButton(theme.ButtonCover);
    View().ButtonCoverStart = int32_t(Button.size());
    ElementData.Visible = false;
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenJukebox.Create ") + e.what());
    throw;
  }
}

const TThemeCover& TScreenJukebox::CoverTheme() const {
  static const TThemeCover kDefault;
  return Theme ? Theme->Jukebox.Cover : kDefault;
}

void TScreenJukebox::RecreateSongs() {
  Log().Info("TScreenJukebox.RecreateSongs");
  if (CatSongs && Songs) {
    // The list's categories follow the setting, as its filter does: opened
    // before the song screen, the jukebox must not build a list without the
    // category entries the filter then shows alone.
    CatSongs->SetUseTabs(Options && Options->Settings.Tabs == 1);
    CatSongs->Rebuild(*Songs);
  }
  RebuildCovers();
}

void TScreenJukebox::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Log().Info("TScreenJukebox.OnShow");
  if (Music)
    Music->Stop();
  if (TScreenSongMenu* menu = SongMenu())
    menu->Visible = false;
  RestartPreview(Selected());
  Model().Shown();
  View().RebuildSongInformation();
  ShowLegendOfDisplay(*this, CollectionLegendChessboard);
}

void TScreenJukebox::OnShowFinish() {
  TScreen::OnShowFinish();
  FPSLimit = 60;
}

bool TScreenJukebox::OnEscape() {
  if (Music) {
    Music->Stop();
    Music->PlayBack();
  }
  if (Screens)
    FadeTo(&Screens->ScreenMain);
  return true;
}

void TScreenJukebox::OnSongConfirmed() {
  if (TScreenSongMenu* menu = SongMenu())
    menu->Show(*this, TScreenSongMenu::kModeJukebox);
}

void TScreenJukebox::OnSongMenuChoice(int32_t n) {
  if (n == 0)
    PlayJukebox();
}

void TScreenJukebox::PlayJukebox() {
  // The sing screen goes on through this screen's songs and hands the last
  // one back.
  ApplySingModes(TSingModes::JukeboxPlay(&Model()));
  if (GameMode)
    GameMode->SetSingers(0);
  if (CatSongs)
    CatSongs->Selected = Selected();
  if (Music)
    Music->Stop();
  if (Screens)
    FadeToIfBuilt(*this, &Screens->ScreenSing, "TScreenJukebox", "sing");
}

} // namespace vx
