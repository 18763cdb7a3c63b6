/*
 * Party step that chooses how many take part. On each showing the buttons are rebuilt from the
 * layout for the current singer count, so every offered count is above the number of singers and
 * at most six. Choose stores the focused button's number as the player count and, in a party,
 * fades to the name screen. ParseSetupKeys is given the microphone count screen as its way back.
 */
#include "screens/setup/screen_player_count.h"

#include "core/log.h"
#include "game/game_mode.h"
#include "screens/setup/setup_screen.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

TScreenPlayerCount::TScreenPlayerCount() : TScreen("ScreenPlayerCount") {
  Log().Info("TScreenPlayerCount.Create");
  if (!Theme)
    return;
  try {
    const TThemePlayerCount& theme = Theme->PlayerCount;
    LoadSetupFrame(*this, theme);
    LoadSetupStatics(*this, theme);
    LoadSetupTexts(*this, theme);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenPlayerCount.Create ") + e.what());
    throw;
  }
}

std::string TScreenPlayerCount::LayoutFor(int32_t singers) {
  switch (singers) {
  // One singer offers counts 2 through 6. Any singer count outside 1..4, including the 0 used when
  // there is no game mode, gives no buttons.
  case 1: return "2To6";
  case 2: return "3To6";
  case 3: return "4To6";
  case 4: return "5To6";
  default: return "";
  }
}

void TScreenPlayerCount::OnShow(bool fast) {
  TScreen::OnShow(fast);
  if (Theme)
    RebuildOneLineButtons(*this, Theme->PlayerCount.ButtonCount,
                          LayoutFor(GameMode ? GameMode->Singers() : 0));
}

bool TScreenPlayerCount::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  return ParseSetupKeys(*this, pressedKey, SlotOrNull(&TScreens::ScreenMicrophoneCount),
                        [this] { Choose(); });
}

void TScreenPlayerCount::Choose() {
  const std::optional<int32_t> count = FocusedButtonNumber(*this);
  if (!count || !GameMode)
    return;
  GameMode->SetPlayers(*count);
  if (GameMode->Mode() == gmModeParty)
    FadeTo(SlotOrNull(&TScreens::ScreenName));
}

} // namespace vx
