#pragma once
// The three bitmap fonts stored with the program (a grey glyph atlas and a
// binary glyph descriptor each) and the character printer that draws one
// glyph at a time from a print state.

#include "render/colors.h"
#include "render/texture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// ---- The binary glyph descriptor (BMF version 3) ---------------------------

struct TFontDescriptorGlyph {
  uint32_t Id = 0;
  uint16_t X = 0, Y = 0, W = 0, H = 0;
  int16_t XOffset = 0, YOffset = 0, XAdvance = 0;
  uint8_t Page = 0, Channel = 0;
};

struct TFontDescriptor {
  int16_t FontSize = 0;
  std::string FaceName;
  uint16_t LineHeight = 0, Base = 0;
  uint16_t ScaleW = 0, ScaleH = 0; // atlas size
  uint16_t Pages = 0;
  std::vector<std::string> PageNames;
  std::vector<TFontDescriptorGlyph> Glyphs;
};

// Reads a descriptor; a truncated, oversized or otherwise broken one gives
// nothing and the reason in `error`. Glyphs whose rectangle does not lie
// inside the atlas are left out.
std::optional<TFontDescriptor> ParseFontDescriptor(std::string_view bytes,
                                                   std::string* error = nullptr);

// ---- Fonts -----------------------------------------------------------------

// Font pixels per 1x font pixel: the 2x fonts have a design size of 120.
constexpr int32_t kFontDesignSize1x = 60;

struct TFontData {
  uint16_t Size = 0;
  uint16_t TexW = 0, TexH = 0;
  float Scale = 1, ScaleX = 1, Padding = 0;
  float Density = 1; // Size / kFontDesignSize1x; Padding is already multiplied
};

struct TFontCharacter {
  int32_t TexNum = 0;
  uint16_t W = 0, H = 0;
  float TexX = 0, TexY = 0, TexW = 0, TexH = 0;
  int16_t XOffset = 0;
  float YOffset = 0;
  int16_t XAdvance = 0;
  bool Rotated = false;
};

struct TFont {
  static constexpr int32_t kMaxCharacter = 14000;
  TFontData Data;
  std::vector<TFontCharacter> Character; // codes 0..kMaxCharacter
  std::unique_ptr<TTextureEntry> Tex;
  TFont();
  ~TFont();
  TFont(TFont&&) noexcept;
  TFont& operator=(TFont&&) noexcept;
};

struct TFontFace {
  const char* Name;
  const char* TextureType;
  float Scale, ScaleX, Padding;
};
// Font numbers 0, 1 and 2 in load order.
extern const TFontFace kFontFaces[3];

// The program's stored resources ("FontNormal" + "fnt", ...): the files
// <game folder>/Resources/<Name>.<type>.
std::optional<std::string> ReadProgramResource(std::string_view name, std::string_view type);

class TFonts {
public:
  // Loads fonts 0, 1 and 2: atlases through the texture manager (when one
  // exists), descriptors from the program's resources. Scale 2 loads the
  // "@2x" set; a face whose 2x files are missing falls back to 1x (logged).
  explicit TFonts(int32_t scale = 1);
  // No fonts; tests add their own with AddFont.
  struct TEmpty {};
  explicit TFonts(TEmpty) {}
  virtual ~TFonts();

  // Appends a font made from a descriptor (font number = load order).
  void AddFont(const TFontDescriptor& descriptor, int32_t fontNumber, float scale, float scaleX,
               float padding, std::unique_ptr<TTextureEntry> atlas = nullptr);

  size_t Count() const { return FFonts.size(); }
  // False (and `data` unchanged) for a font that is not loaded.
  bool GetFontData(int32_t fontNum, TFontData& data) const;
  TFontData GetFontData(int32_t fontNum) const;
  // A character without glyph (all zero) for an unknown font or code.
  TFontCharacter GetCharacterData(int32_t fontNum, int32_t charNum) const;

private:
  void LoadFont(int32_t fontNumber, const TFontFace& face, int32_t scale);
  std::vector<TFont> FFonts;
};

// The print state of the character printer.
struct TCharacterPrintData {
  int32_t Font = 0;
  float X = 0, Y = 0; // pen: left end, top of the line
  float Size = 1;     // text size / 20
  bool Italic = false;
  TRGBA Color{1, 1, 1, 1};
  float ScaleDisplayAspect = 1;
  float ScaleWidth = 1;
};

class TCharacters {
public:
  // Loads the fonts at the given pixel scale (see TFonts).
  explicit TCharacters(int32_t scale = 1);
  explicit TCharacters(std::unique_ptr<TFonts> fonts);
  virtual ~TCharacters();

  void Print(char32_t character);
  void PrintSlide(char32_t character, float start, float finish);
  float GetWidth(char32_t character) const;

  void SetDisplayAspect(float aspect);
  void SetFont(int32_t font) { FPrint.Font = font; }
  void SetPosition(float x, float y) {
    FPrint.X = x;
    FPrint.Y = y;
  }
  void SetPositionRelative(float x, float y) {
    FPrint.X += x;
    FPrint.Y += y;
  }
  void SetSize(float size) { FPrint.Size = size / 20.0f; }
  void SetItalic(bool italic) { FPrint.Italic = italic; }
  void SetColor(const TRGBA& color) { FPrint.Color = color; }
  void SetScaleWidth(float scaleWidth) { FPrint.ScaleWidth = scaleWidth; }

  const TCharacterPrintData& PrintData() const { return FPrint; }
  TFonts& Fonts() { return *FFonts; }

private:
  // Vertical (a) and horizontal (b) units per font pixel.
  void Scales(const TFontData& font, float& a, float& b) const;
  void DrawGlyph(char32_t character, float start, float finish, bool advance);

  std::unique_ptr<TFonts> FFonts;
  TCharacterPrintData FPrint;
};

} // namespace vx
