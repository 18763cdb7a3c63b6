/*
 * Picks the game's difficulty. On showing, the focus moves to the stored setting, clamped to the
 * four buttons. Confirming stores the choice in the options and the game mode and marks the mode
 * ready. A party then goes to now playing; any other game resets the song selection and goes
 * there. The back key leads to the name screen.
 */
#include "screens/setup/screen_level.h"

#include "config/options.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "screens/browser/screen_song.h"
#include "screens/setup/setup_screen.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>

namespace vx {

TScreenLevel::TScreenLevel() : TScreen("ScreenLevel") {
  Log().Info("TScreenLevel.Create");
  if (!Theme)
    return;
  const TThemeLevel& theme = Theme->Level;
  LoadSetupFrame(*this, theme);
  ButtonEasy = AddButton(theme.ButtonEasy);
  ButtonMedium = AddButton(theme.ButtonMedium);
  ButtonHard = AddButton(theme.ButtonHard);
  ButtonDynamic = AddButton(theme.ButtonDynamic);
  LoadSetupStatics(*this, theme);
  LoadSetupTexts(*this, theme);
  SetInteraction(0);
}

void TScreenLevel::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Log().Info("TScreenLevel.OnShow");
  // A setting from an edited file may lie outside the four difficulties.
  const int32_t difficulty = Options ? Options->Settings.Difficulty : 0;
  // A stored 7 focuses Dynamic; a stored -1 focuses Easy.
  SetInteraction(std::clamp(difficulty, int32_t(gmDifficultyEasy), int32_t(gmDifficultyDynamic)));
}

bool TScreenLevel::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  return ParseSetupKeys(*this, pressedKey, SlotOrNull(&TScreens::ScreenName),
                        [this] { ActionContinue(); });
}

void TScreenLevel::ActionContinue() {
  Log().Info("TScreenLevel.ActionContinue");
  // Any other focus, such as a non-difficulty interaction, does nothing; this also keeps the names
  // table index in range.
  if (SelInteraction < gmDifficultyEasy || SelInteraction > gmDifficultyDynamic)
    return;
  static const char* const kNames[] = {"Easy", "Medium", "Hard", "Dynamic"};
  Log().Info(std::string("TScreenLevel: difficulty ") + kNames[SelInteraction]);
  if (Options)
    Options->Settings.Difficulty = SelInteraction;
  // The mode is read before SetDifficulty and ModeReady are called.
  const bool party = GameMode && GameMode->Mode() == gmModeParty;
  if (GameMode) {
    GameMode->SetDifficulty(TGameModeDifficulty(SelInteraction));
    GameMode->ModeReady();
  }
  PlayStartSound();
  if (party) {
    FadeTo(SlotOrNull(&TScreens::ScreenNowPlaying));
    return;
  }
  if (auto* song = Screens ? dynamic_cast<TScreenSong*>(Screens->ScreenSong.get()) : nullptr)
    song->Reset();
  FadeTo(SlotOrNull(&TScreens::ScreenSong));
}

} // namespace vx
