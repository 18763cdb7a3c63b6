/*
 * Holds a case-insensitive table of named RGB colours together with the HSL conversions behind it.
 * The constructor fills in five shades for each of six players from a palette of hue, saturation
 * and lightness entries. Each shade is derived from the palette colour through Lighten and Darken.
 * SetThemeColor rebuilds the "Color" shade family in the same way, records the selected HSL and
 * notifies a callback. The integer routines work on 0..255 channels and let ChangeHueInt swap a
 * pixel's hue.
 */
#include "render/colors.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"

#include <algorithm>
#include <cmath>

namespace vx {

TColors* Colors = nullptr;

TRGB RGB(float r, float g, float b) { return {r, g, b}; }
TRGBA RGBA(float r, float g, float b, float a) { return {r, g, b, a}; }
TRGBAByte RGBAByte(uint8_t r, uint8_t g, uint8_t b, uint8_t a) { return {r, g, b, a}; }
THSL HSL(float h, float s, float l) { return {h, s, l}; }

int32_t PackRGB(const TRGB& color) {
  // The clamp keeps a channel outside 0..1 within one byte, so 1.2, which scales to 306, cannot
  // spill into the neighbouring channel.
  auto channel = [](float value) { return Clamp(ToIntChecked(value * 255.0), 0, 255); };
  return (channel(color.R) << 16) | (channel(color.G) << 8) | channel(color.B);
}

namespace {

struct TPaletteEntry {
  int Degrees;
  float S, L;
};

// Each entry holds a hue in degrees with saturation and lightness in 0..1. PaletteHSL turns the
// degrees into a fraction of the circle.
constexpr TPaletteEntry kPalette[TColors::kPaletteSize] = {
    {0, 1.0f, 0.6f},    {8, 1.0f, 0.6f},    {15, 1.0f, 0.6f},   {30, 1.0f, 0.6f},
    {30, 0.8f, 0.5f},   {45, 1.0f, 0.6f},   {51, 1.0f, 0.55f},  {48, 1.0f, 0.6f},
    {75, 0.8f, 0.55f},  {84, 0.8f, 0.6f},   {105, 1.0f, 0.6f},  {120, 1.0f, 0.55f},
    {140, 0.8f, 0.5f},  {175, 0.9f, 0.4f},  {180, 1.0f, 0.55f}, {197, 1.0f, 0.6f},
    {210, 1.0f, 0.6f},  {219, 0.8f, 0.55f}, {240, 1.0f, 0.6f},  {275, 1.0f, 0.4f},
    {280, 1.0f, 0.6f},  {300, 1.0f, 0.4f},  {350, 0.3f, 0.6f},  {338, 1.0f, 0.4f},
    {348, 1.0f, 0.55f}, {0, 0.0f, 0.6f},
};

// This order must match the shades array in AddShades.
const char* const kShadeNames[5] = {"Darkest2", "Darkest", "Dark", "Light", "Lightest"};

int32_t RoundInt(double value) { return ToIntChecked(value); }

} // namespace

TColors::TColors() { CreatePlayerColors(); }

void TColors::CreatePlayerColors() {
  // Six players times five shades gives 30 entries, from "P1Darkest2" to "P6Lightest".
  for (int player = 0; player < 6; ++player)
    AddShades("P" + std::to_string(player + 1), kPlayerPalette[player]);
}

void TColors::AddShades(const std::string& prefix, int32_t paletteIndex) {
  TRGB base = PaletteRGB(paletteIndex);
  // Each lighter shade is derived from the previous one, so the shades grow lighter step by step.
  TRGB dark = Lighten(base);
  TRGB light = Lighten(dark);
  TRGB lightest = Lighten(light);
  const TRGB shades[5] = {Darken(base), base, dark, light, lightest};
  // SetColor overwrites existing names, so calling SetThemeColor again replaces the "Color" shades
  // instead of adding duplicates.
  for (int i = 0; i < 5; ++i)
    SetColor(prefix + kShadeNames[i], shades[i]);
}

TRGB TColors::GetColor(std::string_view name) const {
  int32_t index = IndexOfColor(name);
  return index < 0 ? TRGB{1, 1, 1} : FColor[static_cast<size_t>(index)].RGB;
}

void TColors::AddColor(const std::string& name, const TRGB& rgb) { FColor.push_back({name, rgb}); }

void TColors::SetColor(const std::string& name, const TRGB& rgb) {
  int32_t index = IndexOfColor(name);
  if (index < 0)
    AddColor(name, rgb);
  else
    FColor[static_cast<size_t>(index)].RGB = rgb;
}

int32_t TColors::IndexOfColor(std::string_view name) const {
  if (name.empty())
    return -1;
  // A linear scan that returns the first match. A duplicate name added by AddColor is never
  // reached by GetColor.
  for (size_t i = 0; i < FColor.size(); ++i)
    if (EqualsIgnoreAsciiCase(FColor[i].Name, name))
      return static_cast<int32_t>(i);
  return -1;
}

bool TColors::IsThemeColor(std::string_view name) {
  for (const char* theme : {"colordarkest", "colordark", "colorlight", "colorlightest"})
    if (EqualsIgnoreAsciiCase(name, theme))
      return true;
  return false;
}

std::optional<TRGB> TColors::TryExtractColor(std::string_view text) {
  // The text splits at the first two spaces. "255 128 0" gives about (1, 0.502, 0), and "300 0 0"
  // gives R about 1.18, since nothing is clamped.
  size_t first = text.find(' ');
  if (first == std::string_view::npos)
    return std::nullopt;
  size_t second = text.find(' ', first + 1);
  if (second == std::string_view::npos)
    return std::nullopt;
  auto r = ParseInt(text.substr(0, first));
  auto g = ParseInt(text.substr(first + 1, second - first - 1));
  auto b = ParseInt(text.substr(second + 1));
  if (!r || !g || !b)
    return std::nullopt;
  return TRGB{*r / 255.0f, *g / 255.0f, *b / 255.0f};
}

TRGB TColors::ExtractColor(std::string_view text) {
  if (auto color = TryExtractColor(text))
    return *color;
  Log().Error("TColors.ExtractColor: \"" + EscapeLineBreaks(text) +
              "\" is not a colour (three whole numbers separated by blanks), using white");
  return {1, 1, 1};
}

void TColors::SetThemeColor(int32_t colorNum) {
  AddShades("Color", colorNum);
  // The shades are rebuilt before the callback runs, so it sees the new SelColorHSL.
  SelColorHSL = PaletteHSL(colorNum);
  if (OnThemeColorChanged)
    OnThemeColorChanged(SelColorHSL);
}

THSL TColors::PaletteHSL(int32_t index) {
  if (index < 0 || index >= kPaletteSize)
    return {0, 0, 0.8f};
  const TPaletteEntry& entry = kPalette[index];
  return {static_cast<float>(entry.Degrees / 360.0), entry.S, entry.L};
}

TRGB TColors::PaletteRGB(int32_t index) { return HSLToRGB(PaletteHSL(index)); }

TRGB TColors::Lighten(const TRGB& color) {
  THSL hsl = RGBToHSL(color);
  if (hsl.S > 0)
    hsl.S = hsl.S + (1 - hsl.S) * 0.5f;
  hsl.L = hsl.L + (1 - hsl.L) * 0.3f;
  return HSLToRGB(hsl);
}

TRGB TColors::Darken(const TRGB& color) {
  THSL hsl = RGBToHSL(color);
  // L 0.6 becomes 0.42.
  hsl.L = hsl.L * 0.7f;
  return HSLToRGB(hsl);
}

THSL TColors::RGBToHSL(const TRGB& rgb) {
  double r = rgb.R, g = rgb.G, b = rgb.B;
  double max = std::max({r, g, b});
  double min = std::min({r, g, b});
  double l = (max + min) / 2;
  double d = max - min;
  double s = 0;
  if (max != min)
    s = l < 0.5 ? d / (max + min) : d / (2 - max - min);
  double h = 0;
  if (s != 0) {
    if (max == r)
      h = (g - b) / d;
    else if (max == g)
      h = (b - r) / d + 2;
    else
      h = (r - g) / d + 4;
  }
  h *= 60;
  // The hue is wrapped into [0,360) before it becomes a fraction.
  if (h < 0)
    h += 360;
  if (h >= 360)
    h -= 360;
  return {static_cast<float>(h / 360), static_cast<float>(s), static_cast<float>(l)};
}

TRGB TColors::HSLToRGB(const THSL& hsl) {
  double h = hsl.H, s = hsl.S, l = hsl.L;
  // v is the largest channel and m the smallest. H 0.5, S 1, L 0.55 gives v 1 and m 0.1; sextant 3
  // with f 0 then gives (0.1, 1, 1).
  double v = l < 0.5 ? l * (1 + s) : l + s - l * s;
  if (v <= 0)
    return {0, 0, 0};
  double m = 2 * l - v;
  double scaled = h * 6;
  int sextant = static_cast<int>(std::trunc(scaled));
  double f = scaled - sextant;
  double a = v * ((v - m) / v) * f;
  double up = m + a, down = v - a;
  double r, g, b;
  switch (sextant) {
  case 1: r = down, g = v, b = m; break;
  case 2: r = m, g = v, b = up; break;
  case 3: r = m, g = down, b = v; break;
  case 4: r = up, g = m, b = v; break;
  case 5: r = v, g = m, b = down; break;
  // H of exactly 1 gives sextant 6, which lands here the same as sextant 0.
  default: r = v, g = up, b = m; break;
  }
  // Only the top is clamped, since m and v cannot go below 0 while S and L stay within 0..1.
  auto top = [](double c) { return static_cast<float>(c > 1 ? 1.0 : c); };
  return {top(r), top(g), top(b)};
}

// H stays 0; ChangeHueInt sets it. For (200,100,0), L is 100 and S is 51000/200, which is 255.
THSLInt TColors::RGBToSLInt(const TRGBInt& rgb) {
  int32_t max = std::max({rgb.R, rgb.G, rgb.B});
  int32_t min = std::min({rgb.R, rgb.G, rgb.B});
  THSLInt result;
  result.L = (max + min) / 2;
  if (max != min) {
    double spread = (max - min) * 255.0;
    result.S =
        result.L < 128 ? RoundInt(spread / (max + min)) : RoundInt(spread / (510 - max - min));
  }
  return result;
}

TRGBInt TColors::HSLToRGBInt(const THSLInt& hsl) {
  int32_t h = hsl.H, s = hsl.S, l = hsl.L;
  // Continuing that example with H 0: v = 100*2 = 200, m = 0, sextant 0 and a = 0, which gives
  // (200,0,0).
  int32_t v = l < 128 ? RoundInt(l * (1 + s / 255.0)) : RoundInt(l + s - (l * s) / 255.0);
  if (v <= 0)
    return {0, 0, 0};
  int32_t m = 2 * l - v;
  double x = h / 255.0 * 6;
  int sextant = static_cast<int>(std::trunc(x));
  int32_t a = RoundInt((x - sextant) * (v - m));
  int32_t up = m + a, down = v - a;
  TRGBInt c;
  switch (sextant) {
  case 1: c = {down, v, m}; break;
  case 2: c = {m, v, up}; break;
  case 3: c = {m, down, v}; break;
  case 4: c = {up, m, v}; break;
  case 5: c = {v, m, down}; break;
  default: c = {v, up, m}; break;
  }
  c.R = std::min(c.R, 255);
  c.G = std::min(c.G, 255);
  c.B = std::min(c.B, 255);
  return c;
}

void TColors::ChangeHueInt(TRGBInt& rgb, int32_t hue) {
  THSLInt hsl = RGBToSLInt(rgb);
  hsl.H = hue;
  rgb = HSLToRGBInt(hsl);
}

} // namespace vx
