/*
 * TDescriptorBuilder writes a "BMF" version 3 stream from public fields that tests may change
 * before calling Build: an info block, a common block, a page-name block and a glyph block, in
 * that order, each led by a type byte and a 32-bit size, with every number little-endian.
 * GeneratedResource points a file name into the game's Resources folder. ParseOrFail turns a parse
 * failure into a thrown std::runtime_error carrying the reader's message.
 * GeneratedFontsWithoutTextures chains both to load the three kFontFaces entries.
 */
#pragma once
// Builds glyph descriptors byte by byte for the font and text tests, and
// finds the descriptors the build generated.

#include "render/fonts.h"
#include "support/test_support.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

// Given positionally in this field order; negative offsets are written as their 16-bit
// two's-complement pattern.
struct TGlyphSpec {
  uint32_t Id;
  uint16_t X, Y, W, H;
  int16_t XOffset, YOffset, XAdvance;
};

class TDescriptorBuilder {
public:
  int16_t FontSize = 60;
  // Pages is written apart from PageNames, so a test can make the two disagree.
  uint16_t LineHeight = 60, Base = 52, AtlasW = 2048, AtlasH = 2048, Pages = 1;
  std::string FaceName = "Test";
  std::vector<std::string> PageNames = {"Test.png"};
  std::vector<TGlyphSpec> Glyphs;

  std::string Build() const {
    std::string b = "BMF";
    U8(b, 3);
    U8(b, 1);
    // 14 fixed bytes (2 for the size, 12 zeros) plus the name and its terminator: 19 for "Test".
    U32(b, uint32_t(14 + FaceName.size() + 1));
    U16(b, uint16_t(FontSize));
    for (int i = 0; i < 12; ++i)
      U8(b, 0);
    b += FaceName;
    U8(b, 0);
    U8(b, 2);
    // Five 16-bit values (10 bytes) plus the 5 zero bytes written below.
    U32(b, 15);
    for (uint16_t v : {LineHeight, Base, AtlasW, AtlasH, Pages})
      U16(b, v);
    for (int i = 0; i < 5; ++i)
      U8(b, 0);
    U8(b, 3);
    size_t names = 0;
    for (const auto& n : PageNames)
      names += n.size() + 1;
    U32(b, uint32_t(names));
    for (const auto& n : PageNames) {
      b += n;
      U8(b, 0);
    }
    U8(b, 4);
    // 20 bytes per glyph: 4 for the id, 8 for the rectangle, 6 for offsets and advance, 2
    // trailing.
    U32(b, uint32_t(Glyphs.size() * 20));
    for (const TGlyphSpec& g : Glyphs) {
      U32(b, g.Id);
      for (uint16_t v : {g.X, g.Y, g.W, g.H})
        U16(b, v);
      for (int16_t v : {g.XOffset, g.YOffset, g.XAdvance})
        U16(b, uint16_t(v));
      U8(b, 0);
      U8(b, 15);
    }
    return b;
  }

  // Little-endian writers: U32 writes the low half first, and each half writes its low byte first.
  static void U8(std::string& b, uint32_t v) { b.push_back(char(v & 0xFF)); }
  static void U16(std::string& b, uint32_t v) {
    U8(b, v);
    U8(b, v >> 8);
  }
  static void U32(std::string& b, uint32_t v) {
    U16(b, v & 0xFFFF);
    U16(b, v >> 16);
  }
};

inline std::filesystem::path GeneratedResource(const std::string& name) {
  return GameDir() / "Resources" / name;
}

inline TFontDescriptor ParseOrFail(const std::string& bytes) {
  std::string error;
  auto d = ParseFontDescriptor(bytes, &error);
  if (!d)
    throw std::runtime_error("descriptor does not parse: " + error);
  return *d;
}

// The three generated faces, descriptors only (no atlas textures).
inline std::unique_ptr<TFonts> GeneratedFontsWithoutTextures() {
  auto fonts = std::make_unique<TFonts>(TFonts::TEmpty{});
  for (int n = 0; n < 3; ++n) {
    const TFontFace& face = kFontFaces[n];
    fonts->AddFont(ParseOrFail(ReadFile(GeneratedResource(std::string(face.Name) + ".fnt"))), n,
                   face.Scale, face.ScaleX, face.Padding);
  }
  return fonts;
}

} // namespace vx::test
