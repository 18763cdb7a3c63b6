/*
 * Runs a column of settings: each select is added with a binding, which OnShow writes back into it
 * whenever the screen shows. Left, Right, a click and a wheel step all go through StepSelect,
 * which plays the option sound and calls OnSelectStepped only when the select's value changed.
 * Return on the exit interaction, Backspace and Escape lead to Leave, which saves the settings
 * before fading back.
 */
#include "screens/options/options_column.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TOptionsColumnScreen::TOptionsColumnScreen(std::string screenName)
    : TScreen(std::move(screenName)) {}

std::vector<std::string> TOptionsColumnScreen::OptionNames(const std::string& category,
                                                           const std::string& option) {
  std::vector<std::string> names;
  // Empty when there are no options or the setting is unknown; a value without a translation shows
  // its ini name.
  if (Options)
    if (const auto* entry = Options->FindOption(category, option))
      for (const auto& value : entry->Settings)
        names.push_back(value.TranslatedName.empty() ? value.IniName : value.TranslatedName);
  return names;
}

int32_t TOptionsColumnScreen::AddOptionSelect(const TThemeSelect& themeSelect, int32_t& field,
                                              const std::string& category,
                                              const std::string& option) {
  return AddBoundSelect(themeSelect, TSelectBinding::Of(field), OptionNames(category, option));
}

int32_t TOptionsColumnScreen::AddBoundSelect(const TThemeSelect& themeSelect,
                                             const TSelectBinding& binding,
                                             const std::vector<std::string>& optionNames) {
  const int32_t n = AddSelect(themeSelect, binding, optionNames);
  // Remembered so that OnShow can reload the select from its binding.
  FBindings.emplace_back(n, binding);
  return n;
}

void TOptionsColumnScreen::AddExitButton(const TThemeButton& themeButton) {
  AddButton(themeButton);
  // Taken as the last interaction, so it holds only when read straight after AddButton, before
  // anything else is added.
  FExitInteraction = int32_t(Interactions.size()) - 1;
}

int32_t TOptionsColumnScreen::SelectOf(int32_t i) const {
  // Guards both lookups: an interaction that is no select, or a Num outside Selects, gives -1.
  if (i < 0 || size_t(i) >= Interactions.size() || Interactions[size_t(i)].Typ != itSelect)
    return -1;
  const int32_t n = Interactions[size_t(i)].Num;
  return n >= 0 && size_t(n) < Selects.size() ? n : -1;
}

void TOptionsColumnScreen::OnShow(bool fast) {
  Log().Info(ScreenName() + ".OnShow");
  TScreen::OnShow(fast);
  // After the base OnShow, so the bound values, which may have changed on another screen, replace
  // whatever the selects held.
  for (const auto& [n, binding] : FBindings)
    Selects[size_t(n)]->SetSelectedData(binding);
  SetInteraction(0);
}

template <class F> void TOptionsColumnScreen::StepSelect(int32_t i, F step) {
  const int32_t n = SelectOf(i);
  // Not a select: the step runs with no option sound and no change check.
  if (n < 0) {
    step();
    return;
  }
  const int32_t before = Selects[size_t(n)]->SelectOptInt;
  if (Music)
    Music->PlayOption();
  step();
  // Compared with the value before the step, so a step at either end of the list calls no
  // follow-up.
  if (Selects[size_t(n)]->SelectOptInt != before)
    OnSelectStepped(i);
}

bool TOptionsColumnScreen::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Return:
    // Checked before the button case, so the exit button leaves rather than reaching OnButton.
    if (SelInteraction == FExitInteraction)
      return HandleBack();
    if (SelInteraction >= 0 && size_t(SelInteraction) < Interactions.size() &&
        Interactions[size_t(SelInteraction)].Typ == itButton)
      return OnButton(SelInteraction);
    return true;
  case keys::Backspace:
  case keys::Escape: return HandleBack();
  case keys::Up: InteractPrev(); return true;
  case keys::Down: InteractNext(); return true;
  case keys::Right: StepSelect(SelInteraction, [this] { InteractInc(); }); return true;
  case keys::Left: StepSelect(SelInteraction, [this] { InteractDec(); }); return true;
  // Only F4 with left Alt held returns false; every other key returns true.
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

// A click on an arrow and a wheel step change the value as the keys do, so
// they must be followed up as the keys are (the buffer applied, the card's
// inputs reloaded).
bool TOptionsColumnScreen::ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) {
  bool result = true;
  // The base click's result is carried out of the lambda by reference.
  StepSelect(i, [&] { result = TScreen::ParseMouseLeftClick(i, x, y); });
  return result;
}

void TOptionsColumnScreen::ParseMouseScroll(int32_t i, bool up) {
  StepSelect(i, [&] { TScreen::ParseMouseScroll(i, up); });
}

bool TOptionsColumnScreen::HandleBack() {
  Leave();
  return true;
}

void TOptionsColumnScreen::Leave() {
  // A failed save is only logged; the screen is left anyway.
  if (Options && !Options->SaveAll())
    Log().Error(ScreenName() + ": the settings could not be saved to " + Options->GetFileName());
  if (Music)
    Music->PlayBack();
  // Back to the options menu; while it is not built, to the main menu,
  // rather than keeping the player here.
  if (!Screens)
    return;
  if (Screens->ScreenOptions)
    FadeTo(&Screens->ScreenOptions);
  else if (Screens->ScreenMain)
    FadeTo(&Screens->ScreenMain);
  else
    Log().Info(ScreenName() + ": no menu to go back to");
}

} // namespace vx
