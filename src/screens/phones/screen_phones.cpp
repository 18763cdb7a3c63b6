/*
 * Runs the phones screen: each showing and each step refresh the model from the companion panel,
 * the draw pass hands the model and panel to DrawPhonesView on the theme's canvas size, and keys
 * go to the model, whose returned action the screen then carries out. Revoking a phone goes
 * through a confirm popup, and the model changes only when the host agrees. FBack is set on
 * showing and decides where leaving fades to.
 */
#include "screens/phones/screen_phones.h"

#include "audio/music.h"
#include "config/language.h"
#include "core/log.h"
#include "screens/phones/companion_panel.h"
#include "screens/phones/phones_view.h"
#include "screens/shell/screen_popup.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

TScreenPhones::TScreenPhones() : TScreen("ScreenPhones") {
  if (Theme)
    LoadBasic(Theme->Phones);
}

void TScreenPhones::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // Back where the player came from: the network options or the main menu.
  FBack = nullptr;
  if (Display && Screens)
    FBack = Display->ActualScreen == &Screens->ScreenOptionsNetwork ? &Screens->ScreenOptionsNetwork
                                                                    : &Screens->ScreenMain;
  FModel.Refresh(CompanionPanel());
}

void TScreenPhones::Step(float seconds) {
  TScreen::Step(seconds);
  // A used token is replaced at once: the code on show follows it.
  FModel.Refresh(CompanionPanel());
  // With the phones off there is no song to play: Return and Escape go back,
  // as the text in the middle says.
  if (CollectionLegend >= 0 && size_t(CollectionLegend) < Collection.size())
    Collection[size_t(CollectionLegend)]->FThemeCollection.Visible = FModel.Enabled();
}

bool TScreenPhones::Draw() {
  TScreen::Draw();
  // Without a theme the canvas is taken as 800 x 600 units.
  const float w = Theme ? float(Theme->CanvasW()) : 800;
  const float h = Theme ? float(Theme->CanvasH()) : 600;
  DrawPhonesView(FModel, CompanionPanel(), w, h);
  return true;
}

bool TScreenPhones::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  // F4 never reaches the model: with left Alt held it returns false, otherwise true.
  if (pressedKey == keys::F4)
    return (KeyModifiers() & kmLAlt) == 0;
  const bool shift = (KeyModifiers() & (kmLShift | kmRShift)) != 0;
  // The model only interprets the key (Shift is passed on for moving queue entries) and reports an
  // action; sound and screen changes happen here.
  switch (FModel.Key(pressedKey, shift, CompanionPanel())) {
  case TPhonesModel::TAction::Back: Leave(); break;
  case TPhonesModel::TAction::AskRevoke: AskRevoke(); break;
  case TPhonesModel::TAction::PlayChosen:
    if (Music)
      Music->PlayStart();
    if (Screens)
      FadeTo(&Screens->ScreenSong);
    break;
  case TPhonesModel::TAction::None: break;
  }
  return true;
}

void TScreenPhones::AskRevoke() {
  auto* popup = Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr;
  const auto& phones = FModel.Phones();
  // A chosen index at or past the end of the list, an empty list included, leaves nothing to
  // revoke; the name is read now, before the popup opens.
  if (!popup || FModel.ChosenPhone() >= int32_t(phones.size()))
    return;
  const std::string name = phones[size_t(FModel.ChosenPhone())].Name;
  const std::string ask = Language ? Language->Translate("SING_PHONES_REVOKE_ASK") : "?";
  // The callback captures this and changes the model only once the host confirms.
  popup->ShowConfirm(ask + " " + name, [this] {
    Log().Info("TScreenPhones: the host revoked a phone");
    FModel.RevokeChosen(CompanionPanel());
  });
}

void TScreenPhones::Leave() {
  if (Music)
    Music->PlayBack();
  // With FBack null, the main menu is the target when a screen list exists; otherwise nothing
  // fades.
  if (FBack)
    FadeTo(FBack);
  else if (Screens)
    FadeTo(&Screens->ScreenMain);
}

} // namespace vx
