/*
 * Runs the main menu's buttons, with two description texts that follow the focused button and the
 * theme's animated element tree. The description is rewritten only when the focus differs from the
 * one last described; OnShow forces a rewrite. Keys move the focus. Escape only focuses Exit, and
 * Return on Exit returns false. Draw also advances and draws the element tree.
 */
#include "screens/screen_main.h"

#include "core/log.h"
#include "core/singletons.h"
#include "core/vxtime.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TScreenMain::TScreenMain() : TScreen("ScreenMain") {
  if (!Theme)
    return;
  const TThemeMain& theme = Theme->Main;
  LoadBasic(theme);
  TextDescription = AddText(theme.TextDescription);
  TextDescriptionLong = AddText(theme.TextDescriptionLong);
  ButtonSolo = AddButton(theme.ButtonSolo);
  ButtonJukebox = AddButton(theme.ButtonJukebox);
  ButtonOptions = AddButton(theme.ButtonOptions);
  ButtonExit = AddButton(theme.ButtonExit);
  // The animated decoration of the menu lives in the theme's element tree.
  CreateFromTheme("2", "");
  ShowDescription();
}

void TScreenMain::ShowDescription() {
  // The texts are left alone while the focus stays on the interaction already described.
  if (!Theme || FDescribed == SelInteraction)
    return;
  FDescribed = SelInteraction;
  const auto& shortText = Theme->Main.Description;
  const auto& longText = Theme->Main.DescriptionLong;
  const size_t i = size_t(SelInteraction);
  if (TextDescription >= 0)
    Text[size_t(TextDescription)]->SetTextOld(i < shortText.size() ? shortText[i] : "");
  if (TextDescriptionLong >= 0)
    Text[size_t(TextDescriptionLong)]->SetTextOld(i < longText.size() ? longText[i] : "");
}

void TScreenMain::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // Setting this to -1 forces a rewrite even if the focus has not changed since the last showing.
  FDescribed = -1;
  ShowDescription();
}

bool TScreenMain::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Escape:
    // Leaving takes two keys: focus Exit first, then confirm it.
    SetInteraction(ButtonExit);
    break;
  case keys::Return:
    // Confirming Exit is the only key path here that returns false.
    if (SelInteraction == ButtonExit)
      return false;
    Log().Info("TScreenMain: \"" + std::to_string(SelInteraction) + "\" chosen");
    break;
  case keys::Down: InteractKey(ikDown); break;
  case keys::Up: InteractKey(ikUp); break;
  case keys::Right:
  case keys::Tab: InteractNext(); break;
  case keys::Left: InteractPrev(); break;
  default: break;
  }
  ShowDescription();
  return true;
}

bool TScreenMain::Draw() {
  ShowDescription(); // the mouse may have moved the focus
  TScreen::Draw();
  // The element tree advances by the last frame's time before it is drawn.
  Model(float(TimeSkip));
  View(0, 0);
  return true;
}

} // namespace vx
