/*
 * Gives each settings screen its element tree, selects bound to settings fields, an exit button
 * and the restart hint. Keys, clicks on a select's arrows and wheel steps all go to StepFocused,
 * and the hint is refreshed after each. On a showing without FKeepSnapshotOnce, the selects reload
 * from the settings, the focus goes to the first interaction, and Settings is copied into
 * OldSettings, which IsRestartRequired compares against. Leaving runs BeforeLeaving, then either
 * asks the popup's restart question or saves and fades to the options menu, and then plays the
 * back sound.
 */
#include "screens/options/screen_options_base.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "ui/display.h"
#include "ui/input.h"
#include "ui/menu_text.h"

#include <utility>

namespace vx {

namespace {

constexpr float kHintGap = 5; // between the icon and the hint's text

} // namespace

TScreenOptionsBase::TScreenOptionsBase(std::string screenName, std::string treeSection)
    : TScreen(std::move(screenName)), FTreeSection(std::move(treeSection)) {}

// --- building ------------------------------------------------------------------

void TScreenOptionsBase::BuildBasic(const TThemeBasic& basic) {
  CreateFromTheme(FTreeSection, "");
  // Shown by the display: the first showing must run OnShow.
  ElementData.Visible = false;
  LoadBasic(basic);
}

int32_t TScreenOptionsBase::AddSettingSelect(const TThemeSelect& themeSelect, int32_t& field,
                                             const std::string& category,
                                             const std::string& option) {
  const int32_t index = AddSelect(themeSelect, TSelectBinding::Of(field), category, option);
  // Selects already holds the new select, so this leaves one slot per select. Selects added
  // without this call keep a null slot, and ReloadSelects skips them.
  FBoundFields.resize(Selects.size(), nullptr);
  FBoundFields[size_t(index)] = &field;
  return index;
}

void TScreenOptionsBase::ReloadSelects() {
  for (size_t i = 0; i < FBoundFields.size() && i < Selects.size(); ++i)
    if (FBoundFields[i])
      Selects[i]->SetSelectOpt(*FBoundFields[i]);
}

void TScreenOptionsBase::AddExitButton(const TThemeButton& themeButton) {
  AddButton(themeButton);
  // The button just added is the last interaction; Return compares SelInteraction with this index.
  FButtonExit = int32_t(Interactions.size()) - 1;
}

std::vector<std::string> TScreenOptionsBase::OptionNames(const std::string& category,
                                                         const std::string& option) {
  std::vector<std::string> names;
  if (Options)
    if (const TOptionEntry* entry = Options->FindOption(category, option))
      for (const TOptionSetting& value : entry->Settings)
        names.push_back(value.TranslatedName.empty() ? value.IniName : value.TranslatedName);
  return names;
}

// --- showing and drawing ---------------------------------------------------------

void TScreenOptionsBase::OnShow(bool) {
  // No show animation of the screen element itself: its tree only holds the
  // hint, which has its own.
  Log().Debug("TScreen.OnShow (Name = \"" + ScreenName() + "\")");
  // Read and cleared in one step, so a keep lasts for a single showing.
  const bool keep = std::exchange(FKeepSnapshotOnce, false);
  if (!keep) {
    ReloadSelects();
    SetInteraction(0);
    // This copy is what every restart check of this showing compares against.
    if (Options)
      Options->OldSettings = Options->Settings;
  }
  PlaceRestartHint();
  if (keep)
    UpdateRestartHint();
  else
    SetHintShown(false);
}

void TScreenOptionsBase::Step(float seconds) {
  TScreen::Step(seconds);
  Model(seconds);
}

bool TScreenOptionsBase::Draw() {
  TScreen::Draw();
  View(0, 0);
  return true;
}

void TScreenOptionsBase::PlaceRestartHint() {
  TElement* icon = GetElement("StaticIconRestart");
  auto* text = dynamic_cast<TMenuText*>(GetElement("TextRestart"));
  // A theme without the hint simply shows none.
  if (!icon || !text)
    return;
  // Example: text X 700 and text width 120 put the icon at 700 - 120 - 5 = 575.
  const float x = text->ElementData.X - text->GetTextWidth() - kHintGap;
  icon->ElementData.X = x;
  icon->ElementDataOrig.X = x;
}

void TScreenOptionsBase::SetHintShown(bool shown) {
  for (const char* name : {"StaticIconRestart", "TextRestart"}) {
    TElement* element = GetElement(name);
    if (!element)
      continue;
    // Display stays false while hidden, or showing the screen (which shows
    // every child that may be displayed) would bring the hint back.
    element->ElementData.Display = shown;
    element->ElementDataOrig.Display = shown;
    if (shown)
      element->Show(false);
    else
      element->Hide(false);
  }
}

void TScreenOptionsBase::UpdateRestartHint() { SetHintShown(IsRestartRequired()); }

bool TScreenOptionsBase::RestartHintShown() const {
  const TElement* text = GetElement("TextRestart");
  return text && text->ElementData.Display;
}

// --- keys ------------------------------------------------------------------------

bool TScreenOptionsBase::ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  // Both keys go through ActionBack, so the restart question is asked whichever one is pressed.
  case keys::Escape: ActionBack(); return true;
  case keys::Return:
    // Return acts only on the exit button; on a select it does nothing, since selects change with
    // Left and Right.
    if (SelInteraction == FButtonExit)
      ActionBack();
    return true;
  case keys::Up: InteractPrev(); return true;
  case keys::Down: InteractNext(); return true;
  case keys::Right:
  case keys::Left:
    // Right is +1 and Left is -1; the hint is refreshed afterwards because the step may have
    // changed a setting that needs a restart.
    StepFocused(pressedKey == keys::Right ? 1 : -1);
    UpdateRestartHint();
    return true;
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return ParseOtherKey(pressedKey, charCode);
  }
}

int32_t TScreenOptionsBase::FocusedSelect() const {
  if (SelInteraction < 0 || size_t(SelInteraction) >= Interactions.size())
    return -1;
  const TInteract& it = Interactions[size_t(SelInteraction)];
  return it.Typ == itSelect && size_t(it.Num) < Selects.size() ? it.Num : -1;
}

void TScreenOptionsBase::StepFocusedSelect(int32_t direction) {
  if (FocusedSelect() < 0)
    return;
  PlayOptionSound();
  if (direction > 0)
    InteractInc();
  else
    InteractDec();
}

// --- mouse -------------------------------------------------------------------------

bool TScreenOptionsBase::ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) {
  bool result = true;
  const bool select = i >= 0 && size_t(i) < Interactions.size() &&
                      Interactions[size_t(i)].Typ == itSelect &&
                      size_t(Interactions[size_t(i)].Num) < Selects.size();
  if (select) {
    const TSelect& widget = *Selects[size_t(Interactions[size_t(i)].Num)];
    const TRect r = widget.DisplayRect();
    // ArrowAt takes the click relative to the select's rectangle. A nonzero result is the step;
    // zero (not on an arrow) changes nothing, not even the focus.
    if (const int32_t arrow = widget.ArrowAt(x - r.Left, y - r.Top)) {
      if (i != SelInteraction)
        SetInteraction(i);
      StepFocused(arrow);
    }
  } else {
    result = TScreen::ParseMouseLeftClick(i, x, y);
  }
  // The hint is refreshed after every click, including those the base screen handled.
  UpdateRestartHint();
  return result;
}

void TScreenOptionsBase::ParseMouseScroll(int32_t i, bool up) {
  if (i >= 0 && size_t(i) < Interactions.size() && Interactions[size_t(i)].Typ == itSelect) {
    if (i != SelInteraction)
      SetInteraction(i);
    // Wheel up steps to the previous value (-1), and wheel down to the next (+1).
    StepFocused(up ? -1 : 1);
  }
  UpdateRestartHint();
}

// --- leaving -----------------------------------------------------------------------

TScreenPopup* TScreenOptionsBase::Popup() {
  return Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr;
}

void TScreenOptionsBase::PlayOptionSound() {
  if (Music)
    Music->PlayOption();
}

void TScreenOptionsBase::PlayBackSound() {
  if (Music)
    Music->PlayBack();
}

void TScreenOptionsBase::LeaveToOptionsMenu() {
  if (Options)
    Options->SaveAll();
  if (Screens)
    FadeTo(&Screens->ScreenOptions);
}

void TScreenOptionsBase::ActionBack() {
  // BeforeLeaving runs before the restart check, so any setting it changes counts in that check.
  BeforeLeaving();
  TScreenPopup* popup = Popup();
  // Without a popup screen, a needed restart is not asked about: the settings are saved and the
  // menu comes back.
  if (IsRestartRequired() && popup)
    popup->ShowRestartPopup();
  else
    LeaveToOptionsMenu();
  // The back sound plays in both cases, after the popup is shown or the fade has started.
  PlayBackSound();
}

void TScreenOptionsBase::FinishRevert() {
  PlayBackSound();
  LeaveToOptionsMenu();
}

} // namespace vx
