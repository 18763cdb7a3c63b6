/*
 * Shows the logo and its text on the welcome background. Escape returns false, and any other
 * pressed key fades to the main menu once it exists.
 */
#include "screens/screen_welcome.h"

#include "core/singletons.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TScreenWelcome::TScreenWelcome() : TScreen("ScreenWelcome") {
  if (!Theme)
    return;
  LoadBasic(Theme->Welcome);
  AddStatic(Theme->Welcome.StaticLogo);
  AddText(Theme->Welcome.TextLogo);
}

bool TScreenWelcome::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  if (pressedKey == keys::Escape)
    return false;
  // Nothing happens if the main menu has not been built yet.
  if (Screens && Screens->ScreenMain)
    FadeTo(&Screens->ScreenMain);
  return true;
}

} // namespace vx
