#pragma once
// Whole strings on the bitmap fonts: alignment and the two-colour wipe of
// sung lyrics.

#include "render/fonts.h"

#include <memory>
#include <string_view>

namespace vx {

struct TTextPrintData {
  float Align = 0; // 0 left, 1 centred, 2 right
  TRGBA Color2{1, 1, 1, 1};
};

class TText {
public:
  // Loads the fonts at the given pixel scale (see TFonts).
  explicit TText(int32_t fontScale = 1);
  // Prints with the given character printer (tests).
  explicit TText(std::unique_ptr<TCharacters> characters);
  virtual ~TText();

  // Texts are UTF-8; every code point is one character.
  void Print(std::string_view text);
  // The first `done` share of the text's width in the current colour, the
  // rest in Color2 (which stays the current colour afterwards).
  void PrintSlide(std::string_view text, float done);
  float GetWidth(std::string_view text) const;

  void SetDisplayAspect(float aspect) { FCharacters->SetDisplayAspect(aspect); }
  void SetFont(int32_t font) { FCharacters->SetFont(font); }
  void SetAlign(float align) { FPrint.Align = align; }
  void SetPosition(float x, float y) { FCharacters->SetPosition(x, y); }
  void SetSize(float size) { FCharacters->SetSize(size); }
  void SetItalic(bool italic) { FCharacters->SetItalic(italic); }
  void SetColor(const TRGBA& color) { FCharacters->SetColor(color); }
  void SetColor2(const TRGBA& color) { FPrint.Color2 = color; }
  void SetScaleWidth(float scaleWidth) { FCharacters->SetScaleWidth(scaleWidth); }

  const TTextPrintData& PrintData() const { return FPrint; }
  TCharacters& Characters() { return *FCharacters; }

private:
  std::unique_ptr<TCharacters> FCharacters;
  TTextPrintData FPrint;
};

// The one text renderer every screen prints with. The graphics device makes
// it once its textures are loaded (fonts read from the program's resources)
// and frees it before the texture manager goes.
extern TText* Text;
// `aspect` is the display's width / height; the fonts' pixel scale follows
// the window's height (AssetScaleForHeight).
void CreateText(float aspect, int32_t windowHeight = 600);
void FreeText();

} // namespace vx
