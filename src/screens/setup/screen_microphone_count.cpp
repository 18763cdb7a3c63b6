/*
 * Asks how many microphones are used. Each showing rebuilds the number buttons in a layout chosen
 * by whether the game is a party. Choosing a number sets both the microphones and the singers to
 * it. A party then asks for the player count; other games set players to the same number and go to
 * name entry. The back key leads to the mode screen.
 */
#include "screens/setup/screen_microphone_count.h"

#include "core/log.h"
#include "game/game_mode.h"
#include "screens/setup/setup_screen.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

namespace {

bool PartyMode() { return GameMode && GameMode->Mode() == gmModeParty; }

} // namespace

TScreenMicrophoneCount::TScreenMicrophoneCount() : TScreen("ScreenMicrophoneCount") {
  Log().Info("TScreenMicrophoneCount.Create");
  if (!Theme)
    return;
  try {
    const TThemeMicrophoneCount& theme = Theme->MicrophoneCount;
    LoadSetupFrame(*this, theme);
    LoadSetupStatics(*this, theme);
    LoadSetupTexts(*this, theme);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenMicrophoneCount.Create ") + e.what());
    throw;
  }
}

// A party gets one button layout, any other game the other; the names are layout keys for
// RebuildOneLineButtons.
std::string TScreenMicrophoneCount::LayoutFor(bool party) { return party ? "1To3" : "1To6No5"; }

void TScreenMicrophoneCount::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // The buttons are rebuilt on every showing because the mode may differ from the last visit.
  if (Theme)
    RebuildOneLineButtons(*this, Theme->MicrophoneCount.ButtonCount, LayoutFor(PartyMode()));
}

bool TScreenMicrophoneCount::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  return ParseSetupKeys(*this, pressedKey, SlotOrNull(&TScreens::ScreenMode), [this] { Choose(); });
}

void TScreenMicrophoneCount::Choose() {
  const std::optional<int32_t> count = FocusedButtonNumber(*this);
  // Nothing happens when the focus is not on a number button or there is no game mode.
  if (!count || !GameMode)
    return;
  GameMode->SetMicrophones(*count);
  GameMode->SetSingers(GameMode->Microphones());
  if (PartyMode()) {
    FadeTo(SlotOrNull(&TScreens::ScreenPlayerCount));
    return;
  }
  // Outside a party there is one player per microphone.
  GameMode->SetPlayers(GameMode->Microphones());
  FadeTo(SlotOrNull(&TScreens::ScreenName));
}

} // namespace vx
