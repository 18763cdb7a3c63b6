/*
 * Draws the built-in textures that have no picture file: popup frames, a button, song selection
 * backgrounds and the sing line. GenerateTexture finds the name case-insensitively in a fixed
 * table that gives the size, the draw routine and whether the result follows the theme colour. A
 * TCanvas sizes the new entry and allocates zeroed RGBA data, and the draw routine paints it
 * through clipped fills, gradients, outlines, a rounded corner and edge glows. Themed textures are
 * drawn in red and then moved pixel by pixel onto the hue of SelColorHSL. The entry comes back
 * without a graphics texture.
 */
#include "render/texture_generator.h"

#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"
#include "render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vx {

namespace {

// Rounds with the current rounding mode and clamps, so 255 * 1.02 gives 255 and -0.4 gives 0.
uint8_t RoundByte(float value) {
  return static_cast<uint8_t>(Clamp(static_cast<int32_t>(std::nearbyint(value)), 0, 255));
}

// -1, 0 or 1; turns a signed band width into loop bounds and divisors.
int Sign(int value) { return (value > 0) - (value < 0); }

// An RGBA pixel buffer with the drawing primitives of the generated textures.
// Coordinates are pixel indices, ranges inclusive; pixels outside are skipped.
class TCanvas {
public:
  // Picture size and full size are set equal (no padding), and the data starts as transparent
  // black. The canvas keeps a reference, so the entry must outlive it.
  TCanvas(TTextureEntry& entry, int32_t width, int32_t height)
      : W(width), H(height), FEntry(entry) {
    entry.TexWPix = entry.TexWFullPix = width;
    entry.TexHPix = entry.TexHFullPix = height;
    entry.TexBytesPerPixel = 4;
    entry.Data.assign(static_cast<size_t>(width) * height * 4, 0);
  }

  const int32_t W, H;

  // Null outside the canvas; every primitive draws through here or Put, which lets shapes run past
  // the edge.
  uint8_t* At(int32_t x, int32_t y) {
    if (x < 0 || y < 0 || x >= W || y >= H)
      return nullptr;
    return &FEntry.Data[(static_cast<size_t>(y) * W + x) * 4];
  }
  void Put(int32_t x, int32_t y, TRGBAByte c) {
    if (uint8_t* p = At(x, y))
      p[0] = c.R, p[1] = c.G, p[2] = c.B, p[3] = c.A;
  }

  // Inclusive on both ends; an empty range such as x1 > x2 draws nothing.
  void FillBox(int32_t x1, int32_t x2, int32_t y1, int32_t y2, TRGBAByte c) {
    for (int32_t y = y1; y <= y2; ++y)
      for (int32_t x = x1; x <= x2; ++x)
        Put(x, y, c);
  }
  void HLine(int32_t x1, int32_t x2, int32_t y, TRGBAByte c) { FillBox(x1, x2, y, y, c); }
  void VLine(int32_t x, int32_t y1, int32_t y2, TRGBAByte c) { FillBox(x, x, y1, y2, c); }

  // Per-channel linear blend: f 0 gives from and f 1 gives to, so 160 to 96 at f 0.5 gives 128.
  static TRGBAByte Mix(TRGBAByte from, TRGBAByte to, float f) {
    auto mix = [f](uint8_t a, uint8_t b) {
      return RoundByte(static_cast<float>(a) + static_cast<float>(b - a) * f);
    };
    return {mix(from.R, to.R), mix(from.G, to.G), mix(from.B, to.B), mix(from.A, to.A)};
  }
  // Column x gets the blend at (x - x1)/(x2 - x1), so both end columns get their colours exactly.
  void GradientBoxH(int32_t x1, int32_t x2, int32_t y1, int32_t y2, TRGBAByte from, TRGBAByte to) {
    for (int32_t x = x1; x <= x2; ++x) {
      float f = static_cast<float>(x - x1) / static_cast<float>(x2 - x1);
      VLine(x, y1, y2, Mix(from, to, f));
    }
  }
  void GradientBoxV(int32_t x1, int32_t x2, int32_t y1, int32_t y2, TRGBAByte from, TRGBAByte to) {
    for (int32_t y = y1; y <= y2; ++y) {
      float f = static_cast<float>(y - y1) / static_cast<float>(y2 - y1);
      HLine(x1, x2, y, Mix(from, to, f));
    }
  }
  // Each edge lies on a rectangle line and grows outward by t - 1. Example: t 2 on (13, 498, 13,
  // 499) paints rows 12..13 and 499..500 and columns 12..13 and 498..499.
  void BoxOutline(int32_t x1, int32_t x2, int32_t y1, int32_t y2, int32_t t, TRGBAByte c) {
    const int32_t o = t - 1;
    FillBox(x1 - o, x2 + o, y1 - o, y1, c);
    FillBox(x1 - o, x2 + o, y2, y2 + o, c);
    FillBox(x1 - o, x1, y1, y2, c);
    FillBox(x2, x2 + o, y1, y2, c);
  }

  // Rounds the bottom-right corner: white on the arc, fading to transparent
  // one pixel outside it; the pixel ring just inside is blended towards white.
  void RoundCorner(int32_t x0, int32_t y0, int32_t radius) {
    const float r = static_cast<float>(radius);
    // Walks only the area right of and below the centre (x0, y0), out to the canvas edge.
    for (int32_t j = 0; j < H - y0; ++j)
      for (int32_t i = 0; i < W - x0; ++i) {
        float d = std::sqrt(static_cast<float>(i * i + j * j));
        // Pixels well inside the circle keep what was drawn.
        if (d < r - 1)
          continue;
        // h is 1 on the arc and 0 from one pixel away, so every pixel beyond r + 1 becomes fully
        // transparent white.
        float h = std::max(0.0f, 1 - std::fabs(d - r));
        uint8_t* p = At(x0 + i, y0 + j);
        if (!p)
          continue;
        if (d >= r) {
          p[0] = p[1] = p[2] = 255;
          p[3] = RoundByte(255 * h);
        } else {
          for (int c = 0; c < 4; ++c)
            p[c] = RoundByte(static_cast<float>(p[c]) + static_cast<float>(255 - p[c]) * h);
        }
      }
  }

  // The inner band covers rows y+1..y+inner (y+inner..y-1 when negative) and skips the end
  // columns. The outer band lies on the other side and widens by one pixel per row to cover the
  // corners.
  void EdgeGlowH(int32_t x1, int32_t x2, int32_t y, int32_t inner, int32_t outer, TRGBAByte c) {
    HLine(x1, x2, y, c);
    // Inner rows take the colour and keep k/(inner+sign) of their own alpha, so the row nearest
    // the line keeps least. With inner 10, that is 1/11 at k 1 and 10/11 at k 10.
    const float innerDiv = static_cast<float>(inner + Sign(inner));
    for (int32_t k = std::min(Sign(inner), inner); k <= std::max(Sign(inner), inner); ++k)
      for (int32_t x = x1 + 1; x <= x2 - 1; ++x)
        Fade(At(x, y + k), c, static_cast<float>(k) / innerDiv);
    // Outer rows get 1 - k/(outer+sign) of the colour's alpha; outer 3 gives 191, 128 and 64 for k
    // 1, 2 and 3.
    const float outerDiv = static_cast<float>(outer + Sign(outer));
    for (int32_t k = std::min(Sign(outer), outer); k <= std::max(Sign(outer), outer); ++k)
      for (int32_t x = x1 - std::abs(k); x <= x2 + std::abs(k); ++x)
        Glow(At(x, y - k), c, 1 - static_cast<float>(k) / outerDiv);
  }

  // Column form of EdgeGlowH: the inner band sits at x + k and the outer band at x - k, with the
  // same shares.
  void EdgeGlowV(int32_t x, int32_t y1, int32_t y2, int32_t inner, int32_t outer, TRGBAByte c) {
    VLine(x, y1, y2, c);
    const float innerDiv = static_cast<float>(inner + Sign(inner));
    for (int32_t k = std::min(Sign(inner), inner); k <= std::max(Sign(inner), inner); ++k)
      for (int32_t y = y1 + 1; y <= y2 - 1; ++y)
        Fade(At(x + k, y), c, static_cast<float>(k) / innerDiv);
    const float outerDiv = static_cast<float>(outer + Sign(outer));
    for (int32_t k = std::min(Sign(outer), outer); k <= std::max(Sign(outer), outer); ++k)
      for (int32_t y = y1 - std::abs(k); y <= y2 + std::abs(k); ++y)
        Glow(At(x - k, y), c, 1 - static_cast<float>(k) / outerDiv);
  }

private:
  // Takes the colour and scales the pixel's own alpha.
  static void Fade(uint8_t* p, TRGBAByte c, float share) {
    if (!p)
      return;
    p[0] = c.R, p[1] = c.G, p[2] = c.B;
    p[3] = RoundByte(share * static_cast<float>(p[3]));
  }
  // Takes the colour with a share of its alpha.
  static void Glow(uint8_t* p, TRGBAByte c, float share) {
    if (!p)
      return;
    p[0] = c.R, p[1] = c.G, p[2] = c.B;
    p[3] = RoundByte(share * static_cast<float>(c.A));
  }

  TTextureEntry& FEntry;
};

const TRGBAByte kWhite = RGBAByte(255, 255, 255, 255);

void DrawPopupFrame(TCanvas& c, int32_t titleHeight) {
  // The bottom and right lines stop r = W/16 short, where the rounded corner takes over. For 512 x
  // 256, r is 32 and the arc is centred at (479, 223), touching column 511 and row 255.
  const int32_t w = c.W, h = c.H, r = w / 16, t = titleHeight;
  c.HLine(0, w - 1, 0, kWhite);
  c.HLine(0, w - 1, t, kWhite);
  c.HLine(0, w - r - 1, h - 1, kWhite);
  c.VLine(0, 0, h - 1, kWhite);
  c.VLine(w - 1, 0, h - r - 1, kWhite);
  c.RoundCorner(w - r - 1, h - r - 1, r);
}

void DrawPopupForm(TCanvas& c) {
  // 15% of 256 rounds to 38: the title fill ends at row 37 and the body starts at 39, leaving row
  // 38 for the frame's separator.
  const int32_t t = static_cast<int32_t>(std::nearbyint(c.H * 0.15));
  c.FillBox(1, c.W - 2, 1, t - 1, RGBAByte(0, 0, 0, 224));
  c.FillBox(1, c.W - 2, t + 1, c.H - 2, RGBAByte(0, 0, 0, 192));
  DrawPopupFrame(c, t);
}

void DrawPopupForm2(TCanvas& c) {
  // 16% of 256 rounds to 41 title rows.
  const int32_t t = static_cast<int32_t>(std::nearbyint(c.H * 0.16));
  c.GradientBoxH(1, c.W - 2, 1, t - 1, RGBAByte(160, 160, 160, 224), RGBAByte(96, 96, 96, 224));
  c.GradientBoxH(1, c.W - 1, t + 1, c.H - 2, RGBAByte(192, 192, 192, 224),
                 RGBAByte(128, 128, 128, 224));
  DrawPopupFrame(c, t);
}

void DrawPopupSongMenuBg(TCanvas& c) {
  // Coordinates are fixed for the table's 256 x 256 size: a grey body with a one-pixel white
  // border.
  c.FillBox(0, 255, 0, 255, RGBAByte(192, 192, 192, 224));
  c.FillBox(0, 255, 0, 0, kWhite);
  c.FillBox(0, 255, 255, 255, kWhite);
  c.FillBox(0, 0, 0, 255, kWhite);
  c.FillBox(255, 255, 0, 255, kWhite);
}

void DrawButton(TCanvas& c) {
  // Gives the whole button white colour at alpha 0 before the body is inset 3 pixels at alpha 192.
  c.FillBox(0, 255, 0, 127, RGBAByte(255, 255, 255, 0));
  c.FillBox(3, 252, 3, 124, RGBAByte(255, 255, 255, 192));
  // Glows run top, bottom, left, right, and later ones overwrite where bands cross. The top has
  // inner rows 4..13 and glow rows 0..2; the bottom has inner rows 122..123 and glow rows
  // 125..127.
  c.EdgeGlowH(3, 252, 3, 10, 3, kWhite);
  c.EdgeGlowH(3, 252, 124, -2, -3, kWhite);
  // The left has inner columns 4..10 and glow columns 0..2; the right has inner columns 249..251
  // and glow columns 253..255.
  c.EdgeGlowV(3, 3, 124, 7, 3, kWhite);
  c.EdgeGlowV(252, 3, 124, -3, -3, kWhite);
}

// Alpha 0: kA marks cut-out areas.
const TRGBAByte kA = RGBAByte(255, 128, 128, 0);
const TRGBAByte kB = RGBAByte(255, 160, 160, 160);
const TRGBAByte kC = RGBAByte(255, 128, 128, 64);

void DrawSongSelectionInfo(TCanvas& c) {
  const TRGBAByte d = RGBAByte(128, 0, 0, 64), e = RGBAByte(255, 32, 32, 96);
  // Bands alternate between d and e at rows 128, 384, 576 and 768. Each shared boundary row is
  // drawn twice and keeps the later band's first colour.
  c.GradientBoxV(0, 511, 0, 128, d, e);
  c.GradientBoxV(0, 511, 128, 384, e, d);
  c.GradientBoxV(0, 511, 384, 576, d, e);
  c.GradientBoxV(0, 511, 576, 768, e, e);
  c.GradientBoxV(0, 511, 768, 1023, e, d);
  // A transparent window that the BoxOutline below frames two pixels wide.
  c.FillBox(14, 497, 14, 498, kA);
  c.GradientBoxV(0, 1, 0, 1023, kB, kC);
  c.GradientBoxV(510, 511, 0, 1023, kB, kC);
  c.FillBox(0, 511, 0, 1, kB);
  c.FillBox(0, 511, 1022, 1023, kC);
  c.BoxOutline(13, 498, 13, 499, 2, kB);
}

void DrawSongSelectionBg(TCanvas& c) {
  // A full-size gradient, then 2-pixel side strips and a 2-row top band.
  c.GradientBoxV(0, 2047, 0, 1023, kC, RGBAByte(255, 0, 0, 64));
  c.GradientBoxV(0, 1, 0, 1023, kB, kA);
  c.GradientBoxV(2046, 2047, 0, 1023, kB, kA);
  c.FillBox(0, 2047, 0, 1, kB);
}

void DrawSingLine(TCanvas& c) {
  // Tent profile from 0.2 at both ends to 1.0 in the middle; for 16 rows, row 0 gives 0.2 and row
  // 7 about 0.95. A corner's alpha is 255 * 0.2 * 0.2 = 10.
  auto factor = [](int32_t i, int32_t size) {
    float f = 2.0f * static_cast<float>(i) / static_cast<float>(size - 1);
    return (1 - std::fabs(1 - f)) * 0.8f + 0.2f;
  };
  for (int32_t y = 0; y < c.H; ++y) {
    const float fy = factor(y, c.H);
    for (int32_t x = 0; x < c.W; ++x) {
      float product = factor(x, c.W) * fy;
      c.Put(x, y, RGBAByte(255, 255, 255, RoundByte(255 * product)));
    }
  }
}

// Moves the red-drawn texture onto the theme hue (grey for an unsaturated
// theme colour).
void ShiftToThemeHue(TTextureEntry& entry, const THSL& theme) {
  entry.Typ = "rgb colored";
  for (size_t i = 0; i + 3 < entry.Data.size(); i += 4) {
    uint8_t* p = &entry.Data[i];
    THSL hsl = TColors::RGBToHSL({p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f});
    // A theme colour with saturation under 0.1 greys the texture instead of turning it; alpha is
    // left as drawn.
    if (theme.S >= 0.1f)
      hsl.H += theme.H;
    else
      hsl.S = 0;
    // Wraps the shifted hue back into [0, 1).
    if (hsl.H >= 1)
      hsl.H -= 1;
    if (hsl.H < 0)
      hsl.H += 1;
    TRGB rgb = TColors::HSLToRGB(hsl);
    p[0] = RoundByte(rgb.R * 255), p[1] = RoundByte(rgb.G * 255), p[2] = RoundByte(rgb.B * 255);
  }
}

// One row of the table: stored name, canvas size, whether the result moves onto the theme hue, and
// its draw routine.
struct TGeneratedTexture {
  const char* Name;
  int32_t Width, Height;
  bool ThemeColored;
  void (*Draw)(TCanvas&);
};

const TGeneratedTexture kTextures[] = {
    {"popupform", 512, 256, false, DrawPopupForm},
    {"popupform2", 512, 256, false, DrawPopupForm2},
    {"popupsongmenubg", 256, 256, false, DrawPopupSongMenuBg},
    {"button", 256, 128, false, DrawButton},
    {"songselectioninfo", 512, 1024, true, DrawSongSelectionInfo},
    {"songselectionbg", 2048, 1024, true, DrawSongSelectionBg},
    {"singline", 1024, 16, false, DrawSingLine},
};

// Linear, case-insensitive search; gives null for an unknown name.
const TGeneratedTexture* Find(std::string_view name) {
  for (const auto& texture : kTextures)
    if (EqualsIgnoreAsciiCase(name, texture.Name))
      return &texture;
  return nullptr;
}

} // namespace

bool TTextureGenerator::Knows(std::string_view textureName) { return Find(textureName) != nullptr; }

// Lowercased, like the table names that generated entries carry.
std::string TTextureGenerator::StoredName(std::string_view textureName) {
  return AsciiLower(textureName);
}

std::unique_ptr<TTextureEntry>
TTextureGenerator::GenerateTexture(std::string_view textureName) const {
  Log().Debug("TTextureGenerator.GenerateTexture texname=" + std::string(textureName));
  const TGeneratedTexture* texture = Find(textureName);
  if (!texture)
    return nullptr;
  auto entry = std::make_unique<TTextureEntry>();
  // Takes the table's spelling, not the requested one.
  entry->Name = texture->Name;
  entry->DrawObject.Name = texture->Name;
  TCanvas canvas(*entry, texture->Width, texture->Height);
  texture->Draw(canvas);
  if (texture->ThemeColored)
    ShiftToThemeHue(*entry, SelColorHSL);
  return entry;
}

} // namespace vx
