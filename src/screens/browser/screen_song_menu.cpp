#include "screens/browser/screen_song_menu.h"

#include "config/language.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "theme/theme.h"
#include "ui/input.h"

#include <exception>

namespace vx {

namespace {

constexpr int32_t kButtons = 3;

std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

bool NormalMode() { return !GameMode || GameMode->Mode() == gmModeNormal; }

} // namespace

TScreenSongMenu::TScreenSongMenu() : TScreen("ScreenSongMenu") {
  Log().Info("TScreenSongMenu.Create");
  if (!Theme)
    return;
  try {
    const TThemeSongMenu& theme = Theme->SongMenu;
    LoadBasic(theme);
    for (int32_t i = 0; i < kButtons; ++i)
      MenuButtons.push_back(AddButton(theme.Button[size_t(i)]));
    TextDownload = AddText(theme.TextDownload);
    StaticDownload = AddStatic(theme.StaticDownload);
    StaticDownloadProgress = AddStatic(theme.StaticDownloadProgress);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenSongMenu.Create ") + e.what());
    throw;
  }
}

void TScreenSongMenu::Show(TSongMenuOwner& owner, int32_t mode) {
  SetInteraction(0);
  Visible = true;
  FOwner = &owner;
  Mode = mode == kModeJukebox ? kModeJukebox : kModeSong;
  OnShow(false);
}

void TScreenSongMenu::Offer(int32_t n, bool offered, const std::string& caption) {
  if (n < 0 || size_t(n) >= MenuButtons.size())
    return;
  TMenuButton& button = *Button[size_t(MenuButtons[size_t(n)])];
  // A button not offered is neither drawn nor reachable by keys or pointer.
  button.FThemeButton.Visible = offered;
  button.Selectable = offered;
  if (!button.Text.empty())
    button.Text.front()->SetTextOld(offered ? caption : std::string());
}

void TScreenSongMenu::OnShow(bool fast) {
  TScreen::OnShow(fast);
  if (Mode == kModeJukebox) {
    Offer(0, true, T("SING_JUKEBOX_MENU_PLAY"));
    Offer(1, false, "");
    Offer(2, false, "");
  } else {
    // Free singing and the top five belong to a normal game; a party round
    // has its song to sing and nothing else.
    const bool normal = NormalMode();
    Offer(0, true, T("SING_SONG_MENU_SING"));
    Offer(1, normal, T("SING_SONG_MENU_FREEPLAY"));
    Offer(2, normal, T("Top5"));
  }
  SetInteraction(0);
}

const std::string& TScreenSongMenu::Caption(int32_t n) const {
  static const std::string kNone;
  if (n < 0 || size_t(n) >= MenuButtons.size())
    return kNone;
  const TMenuButton& button = *Button[size_t(MenuButtons[size_t(n)])];
  return button.Text.empty() ? kNone : button.Text.front()->FTextFull;
}

bool TScreenSongMenu::Offered(int32_t n) const {
  return n >= 0 && size_t(n) < MenuButtons.size() &&
         Button[size_t(MenuButtons[size_t(n)])]->Selectable;
}

bool TScreenSongMenu::Draw() {
  DrawBG();
  DrawFGSorted(0);
  return true;
}

bool TScreenSongMenu::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape: Visible = false; return true;
  case keys::Return: return Act();
  case keys::Up: InteractPrev(); return true;
  case keys::Down: InteractNext(); return true;
  case 'q': return !CtrlHeld();
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

bool TScreenSongMenu::ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) {
  return TScreen::ParseMouseLeftClick(i, x, y);
}

bool TScreenSongMenu::Act() {
  if (!FOwner)
    return true;
  // The jukebox offers its play button only.
  if (Mode == kModeJukebox ? SelInteraction == 0 : SelInteraction >= 0 && SelInteraction < kButtons)
    FOwner->OnSongMenuChoice(SelInteraction);
  return true;
}

} // namespace vx
