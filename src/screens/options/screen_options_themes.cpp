/*
 * Builds the theme options screen with selects for theme, skin and colour, and reacts to their
 * steps. A theme step reloads the skin list and resets the skin to the first; a colour step
 * recolours this screen through Colors and Skin at once, and leaving with a changed colour asks
 * Skin for the full recolour. Whether a restart is needed, and what a revert restores, both come
 * from comparing Settings with OldSettings, the settings as they were when the screen was entered.
 * Left Ctrl+C fades to the colours page without renewing that snapshot.
 */
#include "screens/options/screen_options_themes.h"

#include "config/options.h"
#include "core/log.h"
#include "render/colors.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

TScreenOptionsThemes::TScreenOptionsThemes() : TScreenOptionsBase("ScreenOptionsThemes", "9") {
  Log().Info("TScreenOptionsThemes.Create");
  if (!Theme || !Options)
    return;
  try {
    const TThemeOptionsThemes& theme = Theme->OptionsThemes;
    TOptionsSettings& s = Options->Settings;
    BuildBasic(theme);
    FSelectTheme = AddSettingSelect(theme.SelectTheme, s.ThemeI, "Themes", "Theme");
    FSelectSkin = AddSettingSelect(theme.SelectSkin, s.SkinNo, "Themes", "Skin");
    FSelectColor = AddSettingSelect(theme.SelectColor, s.Color, "Themes", "Color");
    AddExitButton(theme.ButtonExit);
    SetInteraction(0);
  } catch (const std::exception& e) {
    // The error is logged and rethrown, so construction still fails.
    Log().Error(std::string("TScreenOptionsThemes.Create ") + e.what());
    throw;
  }
}

bool TScreenOptionsThemes::IsRestartRequired() const {
  if (!Options)
    return false;
  const TOptionsSettings &s = Options->Settings, &old = Options->OldSettings;
  // Colour is left out: it takes effect without a restart.
  return s.ThemeI != old.ThemeI || s.SkinNo != old.SkinNo;
}

// --- stepping ----------------------------------------------------------------------

void TScreenOptionsThemes::StepFocused(int32_t direction) {
  const int32_t focused = FocusedSelect();
  if (focused < 0)
    return;
  // Theme steps take their own path because they also reset the skin.
  if (focused == FSelectTheme) {
    StepTheme(direction);
    return;
  }
  StepFocusedSelect(direction);
  // ApplyColor reads Settings.Color, so it must run after the select has stepped.
  if (focused == FSelectColor)
    ApplyColor();
}

void TScreenOptionsThemes::StepTheme(int32_t direction) {
  const int32_t before = Options->Settings.ThemeI;
  StepFocusedSelect(direction);
  // With one theme the step lands where it started; the skin chosen for it
  // must not be thrown away.
  if (Options->Settings.ThemeI == before)
    return;
  // The skin list is rebuilt for the new theme before the number is reset, since the old number
  // may name no skin of the new theme.
  ReloadSkins();
  Options->Settings.SkinNo = 0;
  // An unset index of -1 becomes a huge size_t and fails this check.
  if (size_t(FSelectSkin) < Selects.size())
    Selects[size_t(FSelectSkin)]->SetSelectOpt(0);
}

void TScreenOptionsThemes::ReloadSkins() {
  if (Skin)
    Skin->OnThemeChange();
  if (size_t(FSelectSkin) < Selects.size())
    Selects[size_t(FSelectSkin)]->UpdateSelectedOptions(OptionNames("Themes", "Skin"));
}

void TScreenOptionsThemes::ChooseColor(int32_t color) {
  if (size_t(FSelectColor) < Selects.size())
    Selects[size_t(FSelectColor)]->SetSelectOpt(color);
  else if (Options)
    Options->Settings.Color = color;
  ApplyColor();
}

void TScreenOptionsThemes::ApplyColor() {
  if (Colors && Options)
    Colors->SetThemeColor(Options->Settings.Color);
  if (Skin)
    Skin->ChangeColorPre();
}

// --- keys and leaving ----------------------------------------------------------------

bool TScreenOptionsThemes::ParseOtherKey(uint32_t pressedKey, char32_t) {
  // True is returned for every key, whether or not it opened the page.
  if (pressedKey == 'c' && (KeyModifiers() & kmLCtrl) != 0)
    OpenColors();
  return true;
}

void TScreenOptionsThemes::OpenColors() {
  if (!Screens || !Screens->ScreenColors)
    return;
  // Coming back from the page is no new visit: the settings at entry stay
  // the ones to compare with, so a pending restart keeps its hint and revert.
  FKeepSnapshotOnce = true;
  FadeTo(&Screens->ScreenColors);
}

void TScreenOptionsThemes::BeforeLeaving() {
  // The full recolour runs only when the colour differs from the one at entry.
  if (Options && Options->Settings.Color != Options->OldSettings.Color && Skin)
    Skin->ChangeColorFull();
}

void TScreenOptionsThemes::ActionRevertChanges() {
  if (Options) {
    TOptionsSettings &s = Options->Settings, &old = Options->OldSettings;
    // Recorded before the overwrite, so the skin list is reloaded only when the theme really moves
    // back.
    const bool themeChanged = s.ThemeI != old.ThemeI;
    s.ThemeI = old.ThemeI;
    if (size_t(FSelectTheme) < Selects.size())
      Selects[size_t(FSelectTheme)]->SetSelectOpt(s.ThemeI);
    if (themeChanged)
      ReloadSkins();
    s.SkinNo = old.SkinNo;
    if (size_t(FSelectSkin) < Selects.size())
      Selects[size_t(FSelectSkin)]->SetSelectOpt(s.SkinNo);
  }
  // The hint is recomputed from the restored settings before the revert is finished.
  UpdateRestartHint();
  FinishRevert();
}

} // namespace vx
