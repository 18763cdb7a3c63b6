/*
 * Helpers shared by the setup screens, with no state of their own: each works on the TScreen it is
 * given plus the global Music and Screens. The load functions fill a screen from a theme section.
 * RebuildOneLineButtons turns a THelper layout code into copies of one themed button.
 * FocusedButtonNumber reads an integer back from the focused button's caption, and ParseSetupKeys
 * routes a key press to the quit check, the caller's confirm action, the back fade or the focus
 * links.
 */
#include "screens/setup/setup_screen.h"

#include "audio/music.h"
#include "core/helper.h"
#include "ui/display.h"
#include "ui/input.h"

#include <charconv>

namespace vx {

void LoadSetupFrame(TScreen& screen, const TThemeBasic& basic, bool legend) {
  screen.pBasic = &basic;
  screen.AddBackground(basic.Background);
  if (!basic.StaticVignette.Tex.empty())
    screen.StaticVignette = screen.AddStatic(basic.StaticVignette);
  const TThemeCollection& l = basic.CollectionLegend;
  // The legend is added only when it is asked for and the collection has at least one static or
  // text.
  if (legend && (!l.Static.empty() || !l.Text.empty()))
    screen.CollectionLegend = screen.AddCollection(l);
}

void LoadSetupStatics(TScreen& screen, const TThemeBasic& basic) {
  for (const TThemeStatic& s : basic.Static)
    screen.AddStatic(s);
}

void LoadSetupTexts(TScreen& screen, const TThemeBasic& basic) {
  for (const TThemeText& t : basic.Text)
    screen.AddText(t);
}

void RebuildOneLineButtons(TScreen& screen, const TThemeButton& button, const std::string& layout) {
  screen.RemoveButtons();
  const int count = THelper::GetButtonCount(layout);
  // Buttons are added in layout order, so the layout's n-th button becomes the screen's n-th
  // button.
  for (int n = 0; n < count; ++n) {
    TButtonData1Line data;
    // The loop stops at the first index THelper cannot describe, so no buttons after that index
    // are added.
    if (!THelper::GetButtonData1Line(layout, n, data))
      break;
    TThemeButton b = button;
    b.XS = b.SXS = b.DXS = data.XS;
    b.Y = b.SY = b.DY = data.Y;
    b.WS = b.SWS = b.DWS = data.WS;
    b.KeyLeft = data.KeyLeft;
    b.KeyRight = data.KeyRight;
    b.KeyUp = data.KeyUp;
    b.KeyDown = data.KeyDown;
    // Only the first text of the button takes the layout's caption; a button theme without texts
    // stays uncaptioned.
    if (!b.Text.empty())
      b.Text.front().Text = data.Text;
    screen.AddButton(b);
  }
  // The focus goes back to the first interaction, because the old index may point past the rebuilt
  // buttons.
  screen.SetInteraction(0);
}

std::optional<int32_t> FocusedButtonNumber(const TScreen& screen) {
  const int32_t i = screen.SelInteraction;
  // The focus index, the button number and the text list are all range-checked before use, so any
  // stale index yields none.
  if (i < 0 || size_t(i) >= screen.Interactions.size())
    return std::nullopt;
  const TInteract& focus = screen.Interactions[size_t(i)];
  if (focus.Typ != itButton || focus.Num < 0 || size_t(focus.Num) >= screen.Button.size())
    return std::nullopt;
  const TMenuButton& button = *screen.Button[size_t(focus.Num)];
  if (button.Text.empty())
    return std::nullopt;
  const std::string& caption = button.Text.front()->FTextFull;
  int32_t value = 0;
  const char* end = caption.data() + caption.size();
  // The whole caption must parse: "12" gives 12 and "-3" gives -3, but "12a", " 12" or "+4" give
  // none.
  const auto [rest, error] = std::from_chars(caption.data(), end, value);
  if (error != std::errc() || rest != end || caption.empty())
    return std::nullopt;
  return value;
}

bool IsQuitKey(uint32_t key) { return key == keys::F4 && (KeyModifiers() & kmLAlt) != 0; }

bool IsReturnKey(uint32_t key) { return key == keys::Return || key == keys::KPEnter; }

void PlayStartSound() {
  if (Music)
    Music->PlayStart();
}

void PlayBackSound() {
  if (Music)
    Music->PlayBack();
}

PScreen SlotOrNull(std::unique_ptr<TScreen> TScreens::*slot) {
  return Screens ? &(Screens->*slot) : nullptr;
}

bool ParseSetupKeys(TScreen& screen, uint32_t key, PScreen back,
                    const std::function<void()>& confirm) {
  // Returning false here leaves the key unhandled, so the caller can end the game.
  if (IsQuitKey(key))
    return false;
  if (IsReturnKey(key)) {
    confirm();
    return true;
  }
  switch (key) {
  case keys::Backspace:
  case keys::Escape:
    PlayBackSound();
    screen.FadeTo(back);
    break;
  case keys::Left: screen.InteractKey(ikLeft); break;
  case keys::Right: screen.InteractKey(ikRight); break;
  case keys::Up: screen.InteractKey(ikUp); break;
  case keys::Down: screen.InteractKey(ikDown); break;
  default: break;
  }
  // Every other key, used or not, is reported as handled.
  return true;
}

} // namespace vx
