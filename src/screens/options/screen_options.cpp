/*
 * Builds the options menu from the theme's eight buttons and a description line, and keeps that
 * line in step with the focus whether keys, the mouse or the interact steps move it. Return opens
 * the settings screen of the focused button, or goes back on the last one. During a fade, each
 * button's ScaleW holds the progress. Draw narrows the buttons' theme records about their centres
 * for one frame, draws, and then restores them.
 */
#include "screens/options/screen_options.h"

#include "audio/music.h"
#include "config/options.h"
#include "core/log.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

TScreenOptions::TScreenOptions() : TScreen("ScreenOptions") {
  Log().Info("TScreenOptions.Create");
  if (!Theme)
    return;
  try {
    const TThemeOptions& theme = Theme->Options;
    LoadBasic(theme);
    // The order here is the interaction order: buttons 0 to 6 match the slots of SlotOfButton, and
    // the last one, exit, is kButtonCount - 1.
    for (const TThemeButton* b :
         {&theme.ButtonGame, &theme.ButtonGraphics, &theme.ButtonSound, &theme.ButtonLyrics,
          &theme.ButtonThemes, &theme.ButtonRecord, &theme.ButtonNetwork, &theme.ButtonExit})
      AddButton(*b);
    FTextDescription = AddText(theme.TextDescription);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenOptions.Create ") + e.what());
    throw;
  }
}

// --- description -------------------------------------------------------------

void TScreenOptions::UpdateDescription() {
  if (!Theme)
    return;
  const auto& descriptions = Theme->Options.Description;
  // A negative focus turns into a huge size_t, so it gets the empty string, as does a button
  // beyond the theme's descriptions.
  const size_t i = size_t(SelInteraction);
  SetText(FTextDescription, i < descriptions.size() ? descriptions[i] : "");
}

void TScreenOptions::InteractNext() {
  TScreen::InteractNext();
  UpdateDescription();
}

void TScreenOptions::InteractPrev() {
  TScreen::InteractPrev();
  UpdateDescription();
}

// The mouse moves the focus like the keys, so the line follows it too.
void TScreenOptions::ParseMouseOver(int32_t i, float x, float y) {
  TScreen::ParseMouseOver(i, x, y);
  if (i >= 0)
    UpdateDescription();
}

// --- keys --------------------------------------------------------------------

bool TScreenOptions::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  // Only the four arrow keys leave the switch and refresh the description; every other case
  // returns at once.
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape: HandleBack(); return true;
  case keys::Return: return OpenFocused();
  case keys::Up: InteractKey(ikUp); break;
  case keys::Down: InteractKey(ikDown); break;
  case keys::Right: InteractKey(ikRight); break;
  case keys::Left: InteractKey(ikLeft); break;
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
  UpdateDescription();
  return true;
}

PScreen TScreenOptions::SlotOfButton(int32_t i) const {
  if (!Screens)
    return nullptr;
  const PScreen slots[] = {&Screens->ScreenOptionsGame,   &Screens->ScreenOptionsGraphics,
                           &Screens->ScreenOptionsSound,  &Screens->ScreenOptionsLyrics,
                           &Screens->ScreenOptionsThemes, &Screens->ScreenOptionsRecord,
                           &Screens->ScreenOptionsNetwork};
  // Exit (7), a negative focus or any larger index gives null.
  return i >= 0 && i < int32_t(std::size(slots)) ? slots[i] : nullptr;
}

bool TScreenOptions::OpenFocused() {
  if (SelInteraction == kButtonCount - 1) {
    HandleBack();
    return true;
  }
  PScreen slot = SlotOfButton(SelInteraction);
  // When the screen list is missing or the slot holds no screen, the menu stays where it is and
  // only a log line says so.
  if (!slot || !*slot) {
    Log().Info("TScreenOptions: that settings screen is not available");
    return true;
  }
  if (Music)
    Music->PlayStart();
  FadeTo(slot);
  return true;
}

void TScreenOptions::HandleBack() {
  if (Options)
    Options->SaveAll();
  if (Music)
    Music->PlayBack();
  if (Screens)
    FadeTo(&Screens->ScreenMain);
}

// --- the width fade ------------------------------------------------------------

void TScreenOptions::SetAnimationProgress(float progress) {
  for (auto& b : Button)
    b->DrawObject.ScaleW = progress;
}

// The display hands the last progress below 1 before the fade ends: the
// buttons end at their full width.
void TScreenOptions::ShowFinish() {
  TScreen::ShowFinish();
  SetAnimationProgress(1);
}

void TScreenOptions::ScaleButtonWidths(float scale) {
  for (auto& b : Button) {
    TThemeButton& t = b->FThemeButton;
    // About the centre of each look, so a button opens from its middle.
    t.DX += t.DW * (1 - scale) / 2;
    t.SX += t.SW * (1 - scale) / 2;
    // The widths shrink only after the offsets above, which need the full widths. Example: DX 100,
    // DW 200 and scale 0.5 give DX 150 and DW 100, so the button spans 150 to 250 and is still
    // centred on 200.
    t.DW *= scale;
    t.SW *= scale;
    t.DWS *= scale;
    t.SWS *= scale;
  }
}

bool TScreenOptions::Draw() {
  // SetAnimationProgress gives every button the same ScaleW, so the first one stands for all; with
  // no buttons, the full width is drawn.
  const float scale = Button.empty() ? 1 : Button.front()->DrawObject.ScaleW;
  // A scale of 1 or more, a negative scale, or NaN (which fails scale >= 0) draws the records as
  // they are.
  if (scale >= 1 || !(scale >= 0))
    return TScreen::Draw();
  // The buttons draw from their theme records; those are narrowed for this
  // frame only.
  struct TWidths {
    float DX, SX, DW, SW, DWS, SWS;
  };
  std::vector<TWidths> saved;
  saved.reserve(Button.size());
  for (auto& b : Button) {
    const TThemeButton& t = b->FThemeButton;
    saved.push_back({t.DX, t.SX, t.DW, t.SW, t.DWS, t.SWS});
  }
  ScaleButtonWidths(scale);
  TScreen::Draw();
  for (size_t i = 0; i < Button.size(); ++i) {
    TThemeButton& t = Button[i]->FThemeButton;
    const TWidths& w = saved[i];
    t.DX = w.DX, t.SX = w.SX, t.DW = w.DW, t.SW = w.SW, t.DWS = w.DWS, t.SWS = w.SWS;
  }
  return true;
}

} // namespace vx
