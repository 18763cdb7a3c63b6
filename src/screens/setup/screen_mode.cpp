/*
 * First step of setting up a game, with three buttons built from the theme's mode section: normal,
 * party and tournament. Return passes the focused button to Choose. For normal or party, Choose
 * stores the mode in GameMode and fades to the microphone count screen. The tournament button only
 * shows the popup's not-available message. Backspace and Escape fade back to the main screen, and
 * the arrow keys move the focus.
 */
#include "screens/setup/screen_mode.h"

#include "core/log.h"
#include "game/game_mode.h"
#include "screens/shell/screen_popup.h"
#include "screens/setup/setup_screen.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

TScreenMode::TScreenMode() : TScreen("ScreenMode") {
  Log().Info("TScreenMode.Create");
  if (!Theme)
    return;
  try {
    const TThemeMode& theme = Theme->Mode;
    LoadSetupFrame(*this, theme);
    ButtonNormal = AddButton(theme.ButtonNormal);
    ButtonParty = AddButton(theme.ButtonParty);
    ButtonTournament = AddButton(theme.ButtonTournament);
    LoadSetupStatics(*this, theme);
    LoadSetupTexts(*this, theme);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenMode.Create ") + e.what());
    // The error is logged with the screen's name, then rethrown so the caller still sees the
    // failure.
    throw;
  }
}

bool TScreenMode::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  // Only presses act; a key release is reported as handled and does nothing.
  if (!pressedDown)
    return true;
  if (IsQuitKey(pressedKey))
    return false;
  if (IsReturnKey(pressedKey)) {
    Choose();
    return true;
  }
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape:
    PlayBackSound();
    FadeTo(SlotOrNull(&TScreens::ScreenMain));
    break;
  case keys::Up:
  case keys::Left: InteractPrev(); break;
  case keys::Down:
  case keys::Right: InteractNext(); break;
  default: break;
  }
  return true;
}

void TScreenMode::Choose() {
  if (SelInteraction == ButtonTournament) {
    auto* popup = Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr;
    if (popup)
      popup->ShowOptionNotAvailable();
    return;
  }
  // Focus on anything other than the normal or party button chooses nothing.
  if (SelInteraction != ButtonNormal && SelInteraction != ButtonParty)
    return;
  if (GameMode)
    GameMode->SetMode(SelInteraction == ButtonParty ? gmModeParty : gmModeNormal);
  PlayStartSound();
  FadeTo(SlotOrNull(&TScreens::ScreenMicrophoneCount));
}

} // namespace vx
