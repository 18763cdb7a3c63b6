/*
 * Builds the contents of the modal pop-up and carries out the player's answer. Each Show... call
 * goes through Open (mode, icon, title, message), sets one to three buttons, shows the box and
 * picks the default button. ActionEnter hides the box and either acts at once or stores a named
 * action in FAction, which OnHideFinish takes and passes to RunAction. FMode decides how the
 * selected button is read, FOnYes holds the confirm callback, and FButtonCount bounds the arrow
 * keys.
 */
#include "screens/shell/screen_popup.h"

#include "config/language.h"
#include "core/log.h"
#include "core/text.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vx {

namespace {

// Without a language loaded the key itself is shown, so a missing translation still gives readable
// text.
std::string Tr(const std::string& key) { return Language ? Language->Translate(key) : key; }

// The translation key of a quality's name, or empty for other values.
std::string QualityNameKey(int32_t quality) {
  // Indexed by quality: 2 gives "SING_OPTIONS_BASIC_MEDIUM"; 4 or -1 give an empty key, and
  // ShowQualityReduced then ends its message with only the space.
  static const std::array<const char*, 4> names = {
      "SING_OPTIONS_BASIC_VERY_LOW", "SING_OPTIONS_BASIC_LOW", "SING_OPTIONS_BASIC_MEDIUM",
      "SING_OPTIONS_BASIC_HIGH"};
  if (quality < 0 || quality >= int32_t(names.size()))
    return {};
  return names[size_t(quality)];
}

// Lower case for the Latin letters the game's languages use (ASCII, Latin-1,
// Latin Extended-A): "Średnia" becomes "średnia".
char32_t LatinLower(char32_t c) {
  // Upper-case ASCII and Latin-1 letters sit exactly 0x20 below their lower case; 0xD7 is the
  // multiplication sign, which has no case.
  if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
    return c + 0x20;
  // In Latin Extended-A the capital and small letter are neighbours, the capital even in some runs
  // and odd in others: U+0106 (even) becomes U+0107, U+0141 (odd, in 0x139..0x148) becomes U+0142.
  const bool even = c % 2 == 0;
  if ((c >= 0x100 && c <= 0x137 && even) || (c >= 0x14A && c <= 0x177 && even) ||
      (c >= 0x139 && c <= 0x148 && !even) || (c >= 0x179 && c <= 0x17E && !even))
    return c + 1;
  // Capital Y with diaeresis lives in Extended-A, but its small letter is 0xFF in Latin-1, so it
  // is mapped by hand.
  if (c == 0x178)
    return 0xFF;
  return c;
}

std::string LowerCase(const std::string& text) {
  // Lowering works on code points, not bytes, so multi-byte UTF-8 letters are changed whole.
  std::u32string code = DecodeUtf8(text);
  std::transform(code.begin(), code.end(), code.begin(), LatinLower);
  return EncodeUtf8(code);
}

// The horizontal offset of button `index` of `count`: side by side, centred.
float ButtonOffset(int32_t index, int32_t count) { return float(2 * index - (count - 1)) * 65; }

} // namespace

std::string PopupButtonName(int32_t index) { return "Button" + std::to_string(index); }

TScreenPopup::TScreenPopup() {
  Log().Info("TScreenPopup.Create");
  CreateFromTheme("1", "");
  // Hidden at once: a hide animation here would show the box over the
  // loading screen until it ended.
  Hide(true);
  // Hide(true) alone leaves the element flagged visible; clearing the flag keeps the input routing
  // from sending keys to an empty box.
  ElementData.Visible = false;
}

// --- building blocks -----------------------------------------------------------

void TScreenPopup::SetIcon(TPopupIcon icon) {
  static const std::array<const char*, 3> names = {"IconQuestion", "IconError", "IconInfo"};
  auto* staticIcon = dynamic_cast<TMenuStatic*>(GetElement("StaticIcon"));
  // A theme without the icon element, or an icon value outside the three names, leaves the icon as
  // it was.
  if (!staticIcon || icon < 0 || icon >= int32_t(names.size()))
    return;
  // Both the live and the original data get the texture, so a reset to the original state keeps
  // the new icon; Initialize then loads it.
  staticIcon->ElementData.Tex = names[size_t(icon)];
  staticIcon->ElementDataOrig.Tex = names[size_t(icon)];
  staticIcon->Initialize();
}

void TScreenPopup::SetTitle(const std::string& text) {
  if (auto* title = dynamic_cast<TMenuText*>(GetElement("TextTitle")))
    title->SetText(text);
}

void TScreenPopup::SetMessage(const std::string& text) {
  if (auto* message = dynamic_cast<TMenuText*>(GetElement("TextMsg")))
    message->SetText(text);
}

void TScreenPopup::SetButtonCount(int32_t count) {
  // Example: 0 becomes 1 and 5 becomes 3, since the box has room for at most three buttons.
  count = std::clamp(count, 1, 3);
  // Buttons are removed by type before the new ones are added, so repeated questions never pile up
  // buttons; FButtonCount restarts at 0 and counts only buttons actually made.
  RemoveElementByType("button");
  FButtonCount = 0;
  if (!ElementFactory)
    return;
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TElement> button = ElementFactory->CreateElementFromTheme("Popup6", "Popup");
    button->ElementData.Name = button->ElementDataOrig.Name = PopupButtonName(i);
    // Button i of count spaced 130 apart around the centre: with three buttons 0, 1, 2 sit at
    // -130, 0 and 130; with two at -65 and 65.
    button->ElementData.XS = button->ElementDataOrig.XS = ButtonOffset(i, count);
    // Started hidden so that showing the box plays each button's show animation.
    button->Hide(true);
    AddElement(std::move(button));
    ++FButtonCount;
  }
}

void TScreenPopup::SetButtonText(int32_t index, const std::string& text) {
  TElement* button = GetElement(PopupButtonName(index));
  if (auto* caption = button ? dynamic_cast<TMenuText*>(button->GetElement("Text")) : nullptr)
    caption->SetText(text);
}

void TScreenPopup::SetOkButton() {
  SetButtonCount(1);
  SetButtonText(0, Tr("SING_POPUP_OK"));
}

void TScreenPopup::SetYesNoButtons() {
  SetButtonCount(2);
  SetButtonText(0, Tr("SING_POPUP_YES"));
  SetButtonText(1, Tr("SING_POPUP_NO"));
}

// --- the questions -----------------------------------------------------------------

void TScreenPopup::Open(TPopupMode mode, TPopupIcon icon, const std::string& titleKey,
                        const std::string& message) {
  FMode = mode;
  SetIcon(icon);
  // The title arrives as a translation key, while the message is already translated by the caller,
  // which lets callers append a file name or quality.
  SetTitle(Tr(titleKey));
  SetMessage(message);
}

void TScreenPopup::ShowQuitPopup() {
  Log().Info("TScreenPopup.ShowQuitPopup");
  Open(pmQuit, piQuestion, "SING_POPUP_EXIT_TITLE", Tr("SING_POPUP_EXIT_TEXT"));
  SetYesNoButtons();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowRestartPopup() {
  Open(pmRestart, piQuestion, "SING_POPUP_TITLE_QUESTION", Tr("SING_POPUP_RESTART_TEXT"));
  SetYesNoButtons();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowOptionNotAvailable() {
  Open(pmOptionNotAvailable, piError, "SING_POPUP_TITLE_INFORMATION",
       Tr("SING_POPUP_OPTION_NOT_YET_AVAILABLE"));
  SetOkButton();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowSongNotPlayable(const std::string& file) {
  Log().Info("TScreenPopup.ShowSongNotPlayable: " + file);
  Open(pmSongNotPlayable, piError, "SING_POPUP_TITLE_INFORMATION",
       Tr("SING_POPUP_SONG_NOT_PLAYABLE") + " " + file);
  SetOkButton();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowExitPartyMode() {
  Open(pmExitPartyMode, piQuestion, "SING_POPUP_TITLE_INFORMATION",
       Tr("SING_POPUP_EXIT_PARTY_MODE"));
  SetYesNoButtons();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowConfirm(const std::string& message, std::function<void()> onYes) {
  Open(pmConfirm, piQuestion, "SING_POPUP_TITLE_INFORMATION", message);
  FOnYes = std::move(onYes);
  SetYesNoButtons();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowSingMenu() {
  Open(pmSingMenu, piQuestion, "SING_POPUP_PAUSED_TITLE", Tr("SING_POPUP_PAUSED_DESC"));
  SetButtonCount(3);
  SetButtonText(0, Tr("SING_POPUP_PAUSED_CONTINUE"));
  SetButtonText(1, Tr("SING_POPUP_PAUSED_RESTART"));
  SetButtonText(2, Tr("SING_POPUP_PAUSED_FINISH"));
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowNoPixelShaderAvailable() {
  Open(pmNoPixelShaderAvailable, piError, "SING_POPUP_TITLE_INFORMATION",
       Tr("SING_POPUP_NO_PIXEL_SHADER_AVAILABLE"));
  SetOkButton();
  Show(false);
  SelectDefaultButton();
}

void TScreenPopup::ShowQualityReduced(int32_t quality) {
  const std::string key = QualityNameKey(quality);
  // Lower-cased so the quality's name reads naturally in the middle of the sentence.
  const std::string name = key.empty() ? std::string() : LowerCase(Tr(key));
  Open(pmQualityReduced, piError, "SING_POPUP_TITLE_INFORMATION",
       Tr("SING_POPUP_QUALITY_REDUCED") + " " + name);
  SetOkButton();
  Show(false);
  SelectDefaultButton();
}

// A question asked while another is on show keeps the box up; only its new
// buttons play their show animation, so the default one is chosen here. While
// the box is still showing, OnShowFinish chooses it.
void TScreenPopup::SelectDefaultButton() {
  if (!Visible() || !ElementData.Enabled)
    return;
  // The two questions that could undo something start on "No"; every other question starts on the
  // first button.
  SelectChild(FMode == pmExitPartyMode || FMode == pmConfirm ? "Button1" : "Button0");
}

// --- show and hide -------------------------------------------------------------------

void TScreenPopup::OnShow(bool) {
  Log().Info("TScreenPopup.OnShow");
  // Visible from the call on, not from the first frame of the animation: the
  // input routing must send the very next key to the box, not to the screen
  // that asked the question.
  ElementData.Visible = true;
  TElement::OnShow(false); // a fast show is played like a normal one
  // Cleared on each showing so an action left from an earlier answer cannot run when this question
  // closes.
  FAction.clear();
}

void TScreenPopup::OnShowFinish() {
  Log().Info("TScreenPopup.OnShowFinish");
  TElement::OnShowFinish();
  SelectDefaultButton();
}

void TScreenPopup::OnHideFinish() {
  Log().Info("TScreenPopup.OnHideFinish");
  ElementData.Visible = false;
  // std::exchange empties FAction before the action runs, so an action that shows the box again
  // starts with no pending action.
  RunAction(std::exchange(FAction, {}));
}

void TScreenPopup::RunAction(const std::string& action) {
  // The sing screen is looked up through its interface; if that screen is not built, the sing
  // actions do nothing, and an empty or unknown action does nothing at all.
  auto* sing = Screens ? dynamic_cast<TPopupSingActions*>(Screens->ScreenSing.get()) : nullptr;
  if (action == "quit game") {
    if (Events && Events->OnQuitRequested)
      Events->OnQuitRequested();
  } else if (action == "restart game") {
    if (RestartGame)
      RestartGame();
  } else if (action == "unpause sing") {
    if (sing)
      sing->HandleUnpause();
  } else if (action == "restart sing") {
    if (sing)
      sing->HandleRestart();
  } else if (action == "quit sing") {
    if (sing)
      sing->HandleQuit();
  }
}

// --- keys ----------------------------------------------------------------------------

bool TScreenPopup::CtrlHeld() const { return vx::CtrlHeld(); }

bool TScreenPopup::SingIsCurrent() const {
  // ActualScreen points at a registry slot, so the slot's address is compared, not the screen
  // object.
  return Display && Screens && Display->ActualScreen == &Screens->ScreenSing;
}

bool TScreenPopup::OptionsWithRevertIsCurrent() const {
  if (!Display || !Screens)
    return false;
  const PScreen current = Display->ActualScreen;
  return current == &Screens->ScreenOptionsGame || current == &Screens->ScreenOptionsGraphics ||
         current == &Screens->ScreenOptionsThemes;
}

void TScreenPopup::Unpause() {
  if (!SingIsCurrent())
    return;
  if (auto* sing = dynamic_cast<TPopupSingActions*>(Screens->ScreenSing.get()))
    sing->HandleUnpause();
}

bool TScreenPopup::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!ElementData.Enabled || !pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape:
    // Backing out of the pause menu resumes singing; it sets no action and runs no callback, so it
    // answers nothing.
    Unpause();
    Hide(false);
    return true;
  case keys::Return: return ActionEnter();
  case 'd':
    if (CtrlHeld())
      DebugElements();
    return true;
  case 'h':
    if (TElement* button = CtrlHeld() ? GetElement("Button1") : nullptr)
      button->Hover();
    return true;
  case 'j':
    if (TElement* button = CtrlHeld() ? GetElement("Button1") : nullptr)
      button->Unhover();
    return true;
  case keys::Up:
  case keys::Left: ActionPrev(); return true;
  case keys::Down:
  case keys::Right: ActionNext(); return true;
  default: return true;
  }
}

// --- buttons -------------------------------------------------------------------------

int32_t TScreenPopup::CurrentButton() const {
  // Button1 and Button2 are checked first; any other state, none selected included, counts as
  // button 0.
  if (IsChildSelected("Button1"))
    return 1;
  if (IsChildSelected("Button2"))
    return 2;
  return 0;
}

void TScreenPopup::ActionNext() {
  const int32_t current = CurrentButton();
  // No wrap-around: with two buttons and button 1 selected, Next stays on 1.
  if (current < FButtonCount - 1)
    SelectChild(PopupButtonName(current + 1));
}

void TScreenPopup::ActionPrev() {
  const int32_t current = CurrentButton();
  if (current > 0)
    SelectChild(PopupButtonName(current - 1));
}

bool TScreenPopup::ActionEnter() {
  // Hidden before the answer is read; the hide animation runs on while the answer is acted on, and
  // a stored FAction waits for OnHideFinish.
  Hide(false);
  const int32_t button = CurrentButton();
  switch (FMode) {
  case pmQuit:
    if (button == 0)
      FAction = "quit game";
    break;
  case pmRestart:
    if (button == 0) {
      FAction = "restart game";
    } else if (button == 1 && OptionsWithRevertIsCurrent()) {
      if (auto* options = dynamic_cast<TPopupRevertActions*>(Display->Current()))
        options->ActionRevertChanges();
    }
    break;
  case pmConfirm:
    // Taken first: the answer may ask again.
    if (auto onYes = std::exchange(FOnYes, nullptr); button == 0 && onYes)
      onYes();
    break;
  case pmExitPartyMode:
    if (button == 0 && Screens)
      if (auto* song = dynamic_cast<TPopupPartyActions*>(Screens->ScreenSong.get()))
        song->ActionExitPartyMode();
    break;
  case pmSingMenu: {
    static const std::array<const char*, 3> actions = {"unpause sing", "restart sing", "quit sing"};
    // Button index maps straight to the pause menu's three actions: 0 continue, 1 restart, 2
    // finish.
    FAction = actions[size_t(button)];
    break;
  }
  default: break;
  }
  return true;
}

} // namespace vx
