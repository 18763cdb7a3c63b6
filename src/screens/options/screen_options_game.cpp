/*
 * Builds the game settings column from the theme and binds five selects to their settings fields.
 * Only a changed language needs a restart. Reverting puts back only the language, shows it on its
 * select, refreshes the hint and leaves through FinishRevert.
 */
#include "screens/options/screen_options_game.h"

#include "config/options.h"
#include "core/log.h"
#include "theme/theme.h"

#include <exception>

namespace vx {

TScreenOptionsGame::TScreenOptionsGame() : TScreenOptionsBase("ScreenOptionsGame", "7") {
  Log().Info("TScreenOptionsGame.Create");
  if (!Theme || !Options)
    return;
  try {
    const TThemeOptionsGame& theme = Theme->OptionsGame;
    TOptionsSettings& s = Options->Settings;
    BuildBasic(theme);
    FSelectSongDisplay =
        AddSettingSelect(theme.SelectSongDisplay, s.SongDisplay, "Game", "SongDisplay");
    FSelectLanguage = AddSettingSelect(theme.SelectLanguage, s.Language, "Game", "Language");
    FSelectTabs = AddSettingSelect(theme.SelectTabs, s.Tabs, "Game", "Tabs");
    FSelectSorting = AddSettingSelect(theme.SelectSorting, s.Sorting, "Game", "Sorting");
    FSelectDebug = AddSettingSelect(theme.SelectDebug, s.Debug, "Game", "Debug");
    AddExitButton(theme.ButtonExit);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenOptionsGame.Create ") + e.what());
    throw;
  }
}

bool TScreenOptionsGame::IsRestartRequired() const {
  return Options && Options->Settings.Language != Options->OldSettings.Language;
}

void TScreenOptionsGame::ActionRevertChanges() {
  if (Options) {
    Options->Settings.Language = Options->OldSettings.Language;
    // A select index of -1 turns into a huge size_t, so a screen built without a theme skips the
    // select.
    if (size_t(FSelectLanguage) < Selects.size())
      Selects[size_t(FSelectLanguage)]->SetSelectOpt(Options->Settings.Language);
  }
  // Language now equals the snapshot, so this hides the hint.
  UpdateRestartHint();
  FinishRevert();
}

} // namespace vx
