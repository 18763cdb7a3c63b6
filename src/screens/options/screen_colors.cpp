/*
 * Shows the colour palette as a grid of swatches under a heading, with the chosen colour framed in
 * white and its translated name below. The arrow keys move through the palette by one swatch or
 * one row through StepColor, which hands the new index to the themes options screen, then
 * refreshes the background and the name; Backspace and Escape fade back to that screen.
 */
#include "screens/options/screen_colors.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/log.h"
#include "render/colors.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "screens/options/screen_options_themes.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

namespace vx {

namespace {

constexpr float kSwatch = 44, kGap = 6, kTop = 230, kFrame = 3;
constexpr int32_t kBoldFont = 1;

// A white text at a fixed place (the page has no theme section of its own).
TThemeText PlainText(float x, float y, float align, float size, int32_t font) {
  // Selected and deselected fields get the same values, so the text looks the same either way.
  TThemeText t;
  t.X = t.SelectX = t.DeselectX = x;
  t.Y = t.SelectY = t.DeselectY = y;
  t.Align = align;
  t.Font = font;
  t.Size = t.SelectSize = t.DeselectSize = size;
  t.ColR = t.ColG = t.ColB = 1;
  t.I = t.SI = t.DI = 1;
  t.A = t.SA = t.DA = 1;
  t.Visible = true;
  return t;
}

} // namespace

TScreenColors::TScreenColors() : TScreen("ScreenColors") {
  Log().Info("TScreenColors.Create");
  // Without a theme the screen gets no background, no texts and no interaction set.
  if (!Theme)
    return;
  const TThemeOptionsThemes& theme = Theme->OptionsThemes;
  pBasic = &theme;
  AddBackground(theme.Background);
  if (!theme.StaticVignette.Tex.empty())
    StaticVignette = AddStatic(theme.StaticVignette);
  // As the theme places the other screens' headings.
  TThemeText heading = PlainText(40, 22, 0, 14, kBoldFont);
  heading.Z = 0.1f; // above the vignette
  heading.Text = Language ? Language->Translate("SING_OPTIONS_THEMES_COLOR") : "";
  AddText(heading);
  FTextName = AddText(PlainText(DrawMetrics().RenderW / 2, 350, 1, 10, 0));
  SetInteraction(0);
}

void TScreenColors::OnShow(bool fast) {
  TScreen::OnShow(fast);
  UpdateName();
}

void TScreenColors::UpdateName() {
  const TOptionEntry* colors = Options ? Options->FindOption("Themes", "Color") : nullptr;
  const size_t chosen = Options ? size_t(Options->Settings.Color) : 0;
  // When the chosen index lies outside the list, the name text keeps what it showed.
  if (colors && chosen < colors->Settings.size())
    SetText(FTextName, colors->Settings[chosen].TranslatedName);
}

bool TScreenColors::Draw() {
  TScreen::Draw();
  const int32_t chosen = Options ? Options->Settings.Color : -1;
  // Centres the grid: its width is kColumns swatches and gaps less the trailing gap, so with 8
  // columns and RenderW 800, left = (800 - 400 + 6) / 2 = 203.
  const float left = (DrawMetrics().RenderW - kColumns * (kSwatch + kGap) + kGap) / 2;
  for (int32_t i = 0; i < TColors::kPaletteSize; ++i) {
    const float x = left + float(i % kColumns) * (kSwatch + kGap);
    const float y = kTop + float(i / kColumns) * (kSwatch + kGap);
    // The white square is drawn first and kFrame larger on each side, so the swatch drawn next
    // covers its middle and leaves a frame.
    if (i == chosen)
      DrawColorRect(x - kFrame, y - kFrame, kSwatch + 2 * kFrame, kSwatch + 2 * kFrame, 1, 1, 1);
    const TRGB c = TColors::PaletteRGB(i);
    DrawColorRect(x, y, kSwatch, kSwatch, c.R, c.G, c.B);
  }
  return true;
}

void TScreenColors::StepColor(int32_t step) {
  auto* themes =
      Screens ? dynamic_cast<TScreenOptionsThemes*>(Screens->ScreenOptionsThemes.get()) : nullptr;
  if (!themes || !Options)
    return;
  const int32_t color = Options->Settings.Color + step;
  // Past either end, as with Up from the first row or Down where no swatch lies below, nothing
  // changes and no sound plays.
  if (color < 0 || color >= TColors::kPaletteSize)
    return;
  if (Music)
    Music->PlayOption();
  themes->ChooseColor(color);
  // The preview recolours the theme screen; this page shows its background.
  onColorChange();
  UpdateName();
}

bool TScreenColors::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape:
    if (Music)
      Music->PlayBack();
    if (Screens)
      FadeTo(&Screens->ScreenOptionsThemes);
    return true;
  case keys::Left: StepColor(-1); return true;
  case keys::Right: StepColor(1); return true;
  case keys::Up: StepColor(-kColumns); return true;
  case keys::Down: StepColor(kColumns); return true;
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

} // namespace vx
