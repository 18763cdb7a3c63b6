/*
 * Shows the five best stored results for the current song at the current difficulty, and then
 * sends the game on to its next screen. Each showing clears every profile's results, reloads them
 * from disk, sets the song and difficulty texts, and then has the "TopFiveList" element rebuild
 * its rows. Leaving clears the results again. ActionContinue disables the screen and fades only
 * once per showing. NextScreen picks the target from the game mode and the sing screen's quit
 * state.
 */
#include "screens/score/screen_top5.h"

#include "config/language.h"
#include "config/options.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "game/scores.h"
#include "screens/score/screen_score.h"
#include "screens/score/top5_menu.h"
#include "screens/sing/screen_sing.h"
#include "songs/song.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"
#include "ui/menu_text.h"

#include <exception>

namespace vx {

namespace {

// Falls back to the key itself when no language is loaded, so texts still show something.
std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

// Writes the text only when the named element exists and is a TMenuText; any other element is left
// as it is.
void SetElementText(const TElement& tree, std::string_view name, const std::string& text) {
  if (auto* element = dynamic_cast<TMenuText*>(tree.GetElement(name)))
    element->SetText(text);
}

} // namespace

TScreenTop5::TScreenTop5() : TScreen("ScreenTop5") {
  Log().Debug("TScreenTop5.Create");
  if (!Theme)
    return;
  try {
    LoadBasic(Theme->Top5);
    // Builds the screen's element tree, including "TopFiveList", from the theme section given
    // here.
    CreateFromTheme("6", "");
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenTop5.Create ") + e.what());
    // The failure is logged under this screen's name and then rethrown, so whoever builds the
    // screen still sees it.
    throw;
  }
  // The tree starts invisible; Show makes it visible.
  ElementData.Visible = false;
}

TMenuTop5* TScreenTop5::List() const { return dynamic_cast<TMenuTop5*>(GetElement("TopFiveList")); }

void TScreenTop5::Show(bool fast) {
  // Hiding first, without animation, lets TScreen::Show begin every element's show animation
  // again.
  Hide(true);
  TScreen::Show(fast);
}

void TScreenTop5::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Log().Info("TScreenTop5.OnShow");
  // Every profile's results from disk, with those the score screen just saved.
  if (Scores) {
    // Clearing before loading keeps results already in memory from being listed twice alongside
    // the freshly read ones.
    Scores->ClearScoresAllProfiles();
    Scores->LoadScoresAllProfiles();
  }
  // The texts and then the rows are filled after the reload, because both read the results just
  // loaded.
  SetTexts();
  if (TMenuTop5* list = List())
    list->SetPlayersData();
}

void TScreenTop5::OnHideStart(bool fast) {
  TScreen::OnHideStart(fast);
  // The results are read afresh by whoever needs them next (this screen and
  // the score screen both load from disk), so they are not kept meanwhile.
  if (Scores)
    Scores->ClearScoresAllProfiles();
}

void TScreenTop5::SetTexts() {
  const TSongHeader* h = CurrentSong ? &CurrentSong->Header : nullptr;
  // With no current song the line is empty; otherwise it reads, for example, "Artist - Title".
  SetElementText(*this, "TextArtistTitle", h ? h->Artist + " - " + h->Title : std::string());
  // Without options this counts as difficulty 0.
  const int32_t difficulty = Options ? Options->Settings.Difficulty : 0;
  SetElementText(*this, "TextDifficulty",
                 T("SING_DIFFICULTY") + ": " + T(DifficultyKey(difficulty)));
}

void TScreenTop5::Step(float seconds) {
  TScreen::Step(seconds);
  Model(seconds);
}

bool TScreenTop5::Draw() {
  TScreen::Draw();
  View(0, 0);
  return true;
}

// --- keys and leaving ----------------------------------------------------------

bool TScreenTop5::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  // Ctrl matters only for the h, s and i debug keys below.
  const bool ctrl = CtrlHeld();
  TElement* list = GetElement("TopFiveList");
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Return:
  case keys::Escape:
  case keys::KPEnter: ActionContinue(); return true;
  // With left Alt held this returns false, the same value the main menu returns when Exit is
  // confirmed; F4 alone is swallowed.
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  case 'h':
    if (ctrl && list)
      list->Hide(false);
    return true;
  case 's':
    if (ctrl && list)
      list->Show(false);
    return true;
  case 'i':
    if (ctrl)
      DebugElements();
    return true;
  default: return true;
  }
}

PScreen TScreenTop5::NextScreen() const {
  if (!Screens)
    return nullptr;
  // In a party, the round after this one goes to its singers; once NextRound reports no more
  // rounds, the game goes back to the main menu.
  if (GameMode && GameMode->Mode() == gmModeParty)
    return GameMode->NextRound() ? &Screens->ScreenNowPlaying : &Screens->ScreenMain;
  const auto* sing = dynamic_cast<const TScreenSing*>(Screens->ScreenSing.get());
  // A sing screen left with ScreenAfterQuit 1 came from the jukebox, so the game goes back there;
  // anything else goes to the song selection.
  if (sing && sing->State.ScreenAfterQuit == 1)
    return &Screens->ScreenJukebox;
  return &Screens->ScreenSong;
}

void TScreenTop5::ActionContinue() {
  // Disabled until the next showing has finished: repeated keys during the
  // fade do nothing.
  if (!ElementData.Enabled)
    return;
  Disable();
  PScreen target = NextScreen();
  // The slot exists but holds no screen yet, so the main menu takes its place. If that slot is
  // empty as well, the check below stops the fade.
  if (target && !*target) {
    Log().Info("TScreenTop5: the screen to go to is not available; back to the main menu");
    target = &Screens->ScreenMain;
  }
  if (target && *target)
    FadeTo(target);
}

} // namespace vx
