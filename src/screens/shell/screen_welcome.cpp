/*
 * Builds the splash screen from the theme's welcome section: vignette, statics, texts, logo and
 * logo text. Return or Escape starts the loading screen and fades to it.
 */
#include "screens/shell/screen_welcome.h"

#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TScreenWelcome::TScreenWelcome() : TScreen("ScreenWelcome") {
  if (!Theme)
    return;
  const TThemeWelcome& theme = Theme->Welcome;
  pBasic = &theme;
  // No background: the screen base clears the frame to grey for this screen.
  if (!theme.StaticVignette.Tex.empty())
    StaticVignette = AddStatic(theme.StaticVignette);
  for (const TThemeStatic& s : theme.Static)
    AddStatic(s);
  for (const TThemeText& t : theme.Text)
    AddText(t);
  FStaticLogo = AddStatic(theme.StaticLogo);
  FTextLogo = AddText(theme.TextLogo);
  // The logo text is emptied after it is built, so it starts blank.
  Text[size_t(FTextLogo)]->SetTextOld("");
}

bool TScreenWelcome::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown || (pressedKey != keys::Return && pressedKey != keys::Escape))
    return true;
  if (Screens) {
    // The next screen is loaded first, so the loading slot exists when the fade is aimed at it.
    Screens->LoadNextScreen();
    if (Screens->ScreenLoading)
      FadeTo(&Screens->ScreenLoading);
  }
  if (Display && Display->Current())
    Display->Current()->Show(true);
  if (Skin)
    Skin->ChangeVignettePower(0.9f);
  FadeOut = true;
  return true;
}

} // namespace vx
