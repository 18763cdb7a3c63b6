#pragma once
// Colour records, colour arithmetic and the table of named colours (player
// colours, the theme colour family and the theme's own colours).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct TRGB {
  float R = 0, G = 0, B = 0;
};
struct TRGBA {
  float R = 0, G = 0, B = 0, A = 0;
};
// As one 32-bit value R is the low byte and A the high byte.
struct TRGBAByte {
  uint8_t R = 0, G = 0, B = 0, A = 0;
  uint32_t Packed() const {
    return uint32_t(R) | (uint32_t(G) << 8) | (uint32_t(B) << 16) | (uint32_t(A) << 24);
  }
};
// H is a fraction of the hue circle (degrees / 360).
struct THSL {
  float H = 0, S = 0, L = 0;
};
struct TRGBInt {
  int32_t R = 0, G = 0, B = 0;
};
struct THSLInt {
  int32_t H = 0, S = 0, L = 0;
};
struct TColor {
  std::string Name;
  TRGB RGB;
};

TRGB RGB(float r, float g, float b);
TRGBA RGBA(float r, float g, float b, float a);
TRGBAByte RGBAByte(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
THSL HSL(float h, float s, float l);

// 0xRRGGBB with each channel rounded from its 0..1 value times 255.
int32_t PackRGB(const TRGB& color);

class TColors {
public:
  static constexpr int32_t kPaletteSize = 26;
  static constexpr int32_t kPlayerPalette[6] = {16, 0, 11, 6, 20, 14};

  // Starts with the 30 player colours.
  TColors();
  virtual ~TColors() = default;

  // First entry with that name (ignoring case); white when there is none.
  TRGB GetColor(std::string_view name) const;
  void AddColor(const std::string& name, const TRGB& rgb);
  void SetColor(const std::string& name, const TRGB& rgb);
  int32_t IndexOfColor(std::string_view name) const;
  static bool IsThemeColor(std::string_view name);

  // "R G B" as three decimal integers 0..255 (not clamped). A malformed text
  // logs an error and gives white, like an unknown colour name.
  static TRGB ExtractColor(std::string_view text);
  static std::optional<TRGB> TryExtractColor(std::string_view text);

  // Makes the "Color" family from palette entry `colorNum` and selects its
  // hue for the tinted textures.
  void SetThemeColor(int32_t colorNum);
  // The theme's selected colour; tinted textures follow it.
  THSL SelColorHSL;
  // Called after every SetThemeColor with the new selected colour, so the
  // theme can keep its own copy.
  std::function<void(const THSL&)> OnThemeColorChanged;

  const std::vector<TColor>& Entries() const { return FColor; }

  static THSL PaletteHSL(int32_t index);
  static TRGB PaletteRGB(int32_t index);

  static THSL RGBToHSL(const TRGB& rgb);
  static TRGB HSLToRGB(const THSL& hsl);
  static THSLInt RGBToSLInt(const TRGBInt& rgb);
  static TRGBInt HSLToRGBInt(const THSLInt& hsl);
  // Gives the pixel the hue `hue` (0..255 is the full circle), keeping its
  // saturation and lightness.
  static void ChangeHueInt(TRGBInt& rgb, int32_t hue);

  static TRGB Lighten(const TRGB& color);
  static TRGB Darken(const TRGB& color);

private:
  void CreatePlayerColors();
  void AddShades(const std::string& prefix, int32_t paletteIndex);

  std::vector<TColor> FColor;
};

// The theme colours: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TColors* Colors;

} // namespace vx
