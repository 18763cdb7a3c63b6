/*
 * Shows the colours page of the theme options. It uses the options-theme background and, when the
 * theme names a texture for it, the vignette. Going back plays the back sound and fades to the
 * theme options.
 */
#include "screens/screen_colors.h"

#include "audio/music.h"
#include "core/log.h"
#include "core/singletons.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TScreenColors::TScreenColors() : TScreen("ScreenColors") {
  Log().Info("TScreenColors.Create");
  if (!Theme)
    return;
  const TThemeOptionsThemes& theme = Theme->OptionsThemes;
  // The theme options' settings serve as this screen's basic theme data.
  pBasic = &theme;
  AddBackground(theme.Background);
  // A vignette whose texture name is empty is not added.
  if (!theme.StaticVignette.Tex.empty())
    StaticVignette = AddStatic(theme.StaticVignette);
  SetInteraction(0);
}

bool TScreenColors::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape:
    // The back sound plays before the fade starts.
    if (Music)
      Music->PlayBack();
    if (Screens)
      FadeTo(&Screens->ScreenOptionsThemes);
    return true;
  // With left Alt held this returns false; F4 alone is swallowed.
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

} // namespace vx
