// The glyph descriptor reader, and the fonts the build generates.

#include "font_test_support.h"
#include "render/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

using test::GeneratedResource;
using test::ParseOrFail;
using test::ReadFile;
using test::TDescriptorBuilder;

// Each face name is also the file stem: its descriptor is "<name>.fnt", and the metrics test
// expects its one page to be "<name>.png".
const char* const kFaces[] = {"FontNormal", "FontBold", "FontOutline"};

std::string Descriptor(const char* face) {
  std::string bytes = ReadFile(GeneratedResource(std::string(face) + ".fnt"));
  // An empty read only records a non-fatal failure and still returns the empty bytes; since even a
  // zero-length prefix fails to parse (see the truncation test), ParseOrFail then throws and ends
  // the test.
  if (bytes.empty())
    ADD_FAILURE() << face << ".fnt was not generated under " << GeneratedResource("");
  return bytes;
}

TEST(FontDescriptor, GeneratedDescriptorsHaveTheFixedMetrics) {
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    TFontDescriptor d = ParseOrFail(Descriptor(face));
    EXPECT_EQ(d.FontSize, 60);
    EXPECT_EQ(d.LineHeight, 60);
    EXPECT_EQ(d.Base, 52);
    EXPECT_EQ(d.ScaleW, 2048);
    EXPECT_EQ(d.ScaleH, 2048);
    // ASSERT, because index 0 is read on the next line; a failure here leaves the whole test, not
    // just this face.
    ASSERT_EQ(d.PageNames.size(), 1u);
    EXPECT_EQ(d.PageNames[0], std::string(face) + ".png");
    EXPECT_GT(d.Glyphs.size(), 600u);
    for (const auto& g : d.Glyphs)
      EXPECT_LE(g.Id, 12542u);
  }
}

TEST(FontDescriptor, GeneratedFacesCoverLatinGreekCyrillicAndKana) {
  // Each range includes both ends, so {0x401, 0x401} names a single code; 0x3A2 lies between the
  // two Greek ranges and is not required.
  struct TRange {
    uint32_t First, Last;
  } required[] = {{32, 126},        {0xC0, 0xFF},     {0x100, 0x17F},  {0x391, 0x3A1},
                  {0x3A3, 0x3C9},   {0x410, 0x44F},   {0x401, 0x401},  {0x451, 0x451},
                  {0x3042, 0x3093}, {0x30A2, 0x30F3}, {0x30FC, 0x30FC}};
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    TFontDescriptor d = ParseOrFail(Descriptor(face));
    // 0x3100 (12544) slots cover the highest required code 0x30FC; larger ids are skipped by the
    // bound check rather than indexed past the end.
    std::vector<bool> present(0x3100, false);
    for (const auto& g : d.Glyphs)
      if (g.Id < present.size())
        present[g.Id] = true;
    for (const TRange& r : required)
      for (uint32_t id = r.First; id <= r.Last; ++id)
        EXPECT_TRUE(present[id]) << "glyph " << id;
  }
}

TEST(FontDescriptor, GeneratedGlyphRectanglesAreInsideTheAtlasAndApart) {
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    TFontDescriptor d = ParseOrFail(Descriptor(face));
    std::vector<TFontDescriptorGlyph> boxes;
    for (const auto& g : d.Glyphs) {
      EXPECT_LE(g.X + g.W, 2048);
      EXPECT_LE(g.Y + g.H, 2048);
      // Glyphs with zero width or height cover no atlas pixels and are left out of the overlap
      // check, but they still have to end inside the 2048 atlas.
      if (g.W > 0 && g.H > 0)
        boxes.push_back(g);
    }
    // Sorting by left edge lets the inner loop stop at the first box that starts at or to the
    // right of box i's right edge, since no later box can then overlap i in x.
    std::sort(boxes.begin(), boxes.end(), [](auto& a, auto& b) { return a.X < b.X; });
    int overlaps = 0;
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size() && boxes[j].X < boxes[i].X + boxes[i].W; ++j)
        if (boxes[j].Y < boxes[i].Y + boxes[i].H && boxes[i].Y < boxes[j].Y + boxes[j].H)
          ++overlaps;
    EXPECT_EQ(overlaps, 0);
  }
}

// Every glyph rectangle holds ink, and there is no ink outside them.
TEST(FontDescriptor, GeneratedAtlasInkLiesInTheGlyphRectangles) {
  for (const char* face : kFaces) {
    SCOPED_TRACE(face);
    TFontDescriptor d = ParseOrFail(Descriptor(face));
    std::string png = ReadFile(GeneratedResource(std::string(face) + ".png"));
    // An 8-bit grey PNG of 2048 x 2048.
    ASSERT_GT(png.size(), 33u);
    // In the PNG layout an 8-byte signature and the IHDR length come first, then its type at 12,
    // width and height at 16 and 20, bit depth at 24 and colour type at 25, where 0 means
    // greyscale; the 33 bytes checked above are the signature plus the whole IHDR chunk.
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    EXPECT_EQ(uint8_t(png[24]), 8);
    EXPECT_EQ(uint8_t(png[25]), 0);
    std::string error;
    auto image = DecodePng(png, false, &error);
    ASSERT_TRUE(image) << error;
    ASSERT_EQ(image->Width, 2048);
    ASSERT_EQ(image->Height, 2048);
    // One flag per atlas pixel (2048 × 2048 = 4,194,304 bytes), set for every pixel inside some
    // glyph rectangle, so the second pass can find ink lying outside all of them.
    std::vector<uint8_t> covered(size_t(2048) * 2048, 0);
    int emptyGlyphs = 0;
    int outlinePixels = 0, fillPixels = 0;
    for (const auto& g : d.Glyphs) {
      bool ink = false;
      for (int y = g.Y; y < g.Y + g.H; ++y)
        for (int x = g.X; x < g.X + g.W; ++x) {
          covered[size_t(y) * 2048 + x] = 1;
          uint8_t v = image->Pixel(x, y)[2]; // the blue byte carries the grey value
          ink = ink || v > 0;
          // Every inked pixel counts as rim (1 to 119) or fill (120 and up); the tallies are
          // checked only for the outline face.
          outlinePixels += v > 0 && v <= 119;
          fillPixels += v >= 120;
        }
      // A rectangle with no area is exempt from having to hold ink.
      emptyGlyphs += g.W > 0 && g.H > 0 && !ink;
    }
    EXPECT_EQ(emptyGlyphs, 0);
    long stray = 0;
    for (int y = 0; y < 2048; ++y)
      for (int x = 0; x < 2048; ++x)
        stray += !covered[size_t(y) * 2048 + x] && image->Pixel(x, y)[2] != 0;
    EXPECT_EQ(stray, 0);
    if (std::string(face) == "FontOutline") {
      // Both parts of the outline encoding are used: a black rim (<= 119)
      // round a white fill (>= 120).
      EXPECT_GT(outlinePixels, 10000);
      EXPECT_GT(fillPixels, 10000);
    }
  }
}

TEST(FontDescriptor, ReaderAppliesItsPerGlyphShifts) {
  TDescriptorBuilder b;
  b.AtlasW = 1024;
  b.AtlasH = 512;
  // Fields in TGlyphSpec order: id, atlas x, y, w, h, x offset, y offset, x advance.
  b.Glyphs = {
      {65, 512, 256, 40, 50, 1, 10, 38}, // "A"
      {126, 0, 0, 30, 10, 2, 20, 35},    // tilde: 15 lower
      {1046, 100, 0, 44, 40, 0, 10, 40}, // Cyrillic: advance -16, offset -8
      {14001, 0, 0, 10, 10, 0, 0, 10},   // above the table: skipped
      {14000, 0, 0, 10, 10, 0, 0, 10},   // last code kept
  };
  TFonts fonts(TFonts::TEmpty{});
  TFontDescriptor d = ParseOrFail(b.Build());
  // The arguments after the font index are Scale, ScaleX and Padding, the order in which
  // GeneratedFontsWithoutTextures passes kFontFaces; GetFontData below reads the 0.95 back as
  // ScaleX.
  fonts.AddFont(d, 0, 1, 0.95f, 0);
  fonts.AddFont(d, 1, 1, 1, 0); // font 1 stretches y offsets by 1.1

  TFontCharacter a = fonts.GetCharacterData(0, 65);
  EXPECT_EQ(a.W, 40);
  EXPECT_EQ(a.H, 50);
  // Texture coordinates are atlas fractions: 512 / 1024 = 0.5 across and 256 / 512 = 0.5 down.
  EXPECT_FLOAT_EQ(a.TexX, 0.5f);
  EXPECT_FLOAT_EQ(a.TexY, 0.5f);
  EXPECT_FLOAT_EQ(a.TexW, 40.0f / 1024);
  EXPECT_FLOAT_EQ(a.TexH, 50.0f / 512);
  // A stored x offset of 1 reads as 4 and a y offset of 10 as 12, so for this font the reader adds
  // 3 in x and 2 in y.
  EXPECT_EQ(a.XOffset, 4);
  EXPECT_FLOAT_EQ(a.YOffset, 12);
  EXPECT_EQ(a.XAdvance, 38);
  // Font 1 scales the stored 10 by 1.1 before the same +2: 11 + 2 = 13.
  EXPECT_FLOAT_EQ(fonts.GetCharacterData(1, 65).YOffset, 10 * 1.1f + 2);

  // The tilde gets 15 more on top of the +2: 20 + 15 + 2 = 37.
  EXPECT_FLOAT_EQ(fonts.GetCharacterData(0, 126).YOffset, 20 + 15 + 2);
  TFontCharacter zhe = fonts.GetCharacterData(0, 1046);
  // Code 1046 loses 16 of its advance (40 to 24) and 8 of its x offset before the common +3: 0 − 8
  // + 3 = −5.
  EXPECT_EQ(zhe.XAdvance, 24);
  EXPECT_EQ(zhe.XOffset, -8 + 3);

  // 14000 is the highest code kept and 14001 is dropped; a dropped, negative or absent code, or a
  // font index never added, comes back with zero width, or zero advance for the absent 66.
  EXPECT_EQ(fonts.GetCharacterData(0, 14000).W, 10);
  EXPECT_EQ(fonts.GetCharacterData(0, 14001).W, 0);
  EXPECT_EQ(fonts.GetCharacterData(0, -1).W, 0);
  EXPECT_EQ(fonts.GetCharacterData(7, 65).W, 0); // no such font
  EXPECT_EQ(fonts.GetCharacterData(0, 66).XAdvance, 0);

  TFontData data;
  data.Size = 99;
  // A missing font makes GetFontData return false without touching the out-parameter, which the
  // preset 99 shows.
  EXPECT_FALSE(fonts.GetFontData(3, data));
  EXPECT_EQ(data.Size, 99); // left unchanged
  ASSERT_TRUE(fonts.GetFontData(0, data));
  EXPECT_EQ(data.Size, 60);
  // TexW is the atlas width in pixels, not a fraction.
  EXPECT_EQ(data.TexW, 1024);
  EXPECT_FLOAT_EQ(data.ScaleX, 0.95f);
}

// The generator stores the inverse of the reader's shifts: after reading,
// the glyphs sit where the typeface puts them.
TEST(FontDescriptor, GeneratedFontsLandOnTheirOwnMetrics) {
  // Font index n holds kFontFaces[n], loaded from the generated descriptors with no atlas
  // pictures.
  auto fonts = test::GeneratedFontsWithoutTextures();
  for (int font = 0; font < 3; ++font) {
    SCOPED_TRACE(font);
    // Latin A and Cyrillic A are the same drawing.
    TFontCharacter latin = fonts->GetCharacterData(font, 'A');
    TFontCharacter cyrillic = fonts->GetCharacterData(font, 0x410);
    EXPECT_EQ(cyrillic.XAdvance, latin.XAdvance);
    EXPECT_EQ(cyrillic.XOffset, latin.XOffset);
    EXPECT_NEAR(cyrillic.YOffset, latin.YOffset, 0.6);
    // The base line is 52 font pixels below the line top: "H" stands on it.
    TFontCharacter h = fonts->GetCharacterData(font, 'H');
    // YOffset + H is the glyph's bottom row; for font 2 the test expects it 3 pixels lower, within
    // 1 pixel.
    EXPECT_NEAR(h.YOffset + h.H, 52 + (font == 2 ? 3 : 0), 1.0);
    // The tilde sits on the maths axis, like the middle of "=".
    TFontCharacter tilde = fonts->GetCharacterData(font, '~');
    TFontCharacter equals = fonts->GetCharacterData(font, '=');
    // Dividing by 2.0 keeps half pixels when the two vertical centres are compared.
    EXPECT_NEAR(tilde.YOffset + tilde.H / 2.0, equals.YOffset + equals.H / 2.0, 2.0);
  }
  // An absolute anchor, because the per-font checks above only compare glyphs with each other.
  EXPECT_EQ(fonts->GetCharacterData(0, 'A').XAdvance, 38);
  // Bold x-height matches the regular face after the reader's 1.1 stretch.
  EXPECT_NEAR(fonts->GetCharacterData(1, 'x').YOffset, fonts->GetCharacterData(0, 'x').YOffset,
              1.0);
}

TEST(FontDescriptor, EveryTruncationFailsCleanly) {
  const std::string full = Descriptor("FontNormal");
  // The whole file must parse, or every failing cut below would pass for the wrong reason.
  ASSERT_TRUE(ParseFontDescriptor(full));
  // Every cut through the header blocks, and cuts through the glyph table.
  std::vector<size_t> cuts;
  // For a 1000-byte file the cuts are 0 to 199, then 200, 297 … 976, and last 999, one byte short.
  for (size_t n = 0; n < 200 && n < full.size(); ++n)
    cuts.push_back(n);
  for (size_t n = 200; n < full.size(); n += 97)
    cuts.push_back(n);
  cuts.push_back(full.size() - 1);
  for (size_t n : cuts) {
    std::string error;
    // Each prefix must fail and also explain itself through the error text.
    EXPECT_FALSE(ParseFontDescriptor(std::string_view(full).substr(0, n), &error)) << n;
    EXPECT_FALSE(error.empty()) << n;
  }
}

TEST(FontDescriptor, HostileDescriptorsAreRefused) {
  struct TCase {
    const char* What;
    std::function<std::string()> Bytes;
  };
  // Offsets below follow TDescriptorBuilder's layout: "BMF" at 0–2, the version at 3, then the
  // info block's type byte at 4 and its 32-bit little-endian size at 5–8.
  const TCase cases[] = {
      {"not a descriptor", [] { return std::string("PNG\x03 nothing"); }},
      {"version 2",
       [] {
         std::string b = TDescriptorBuilder().Build();
         b[3] = 2;
         return b;
       }},
      {"huge block size",
       [] {
         std::string b = TDescriptorBuilder().Build();
         // All four size bytes set make the info block claim 0xFFFFFFFF bytes.
         b[5] = b[6] = b[7] = b[8] = char(0xFF);
         return b;
       }},
      {"wrong block order",
       [] {
         std::string b = TDescriptorBuilder().Build();
         // The first block's type becomes 2, so the common block stands where the info block must
         // be.
         b[4] = 2;
         return b;
       }},
      {"face name without end",
       [] {
         TDescriptorBuilder d;
         std::string b = d.Build();
         // 4 header bytes, 5 for block type and size, 14 fixed info bytes, then the name: with
         // "Test" the terminator sits at 4 + 5 + 14 + 4 = 27.
         b[4 + 5 + 14 + d.FaceName.size()] = 'x'; // overwrite the terminator
         return b;
       }},
      {"atlas without size",
       [] {
         TDescriptorBuilder d;
         d.AtlasW = 0;
         return d.Build();
       }},
      {"more pages than names",
       [] {
         TDescriptorBuilder d;
         // Pages is written on its own, so the count can exceed the one page name.
         d.Pages = 65535;
         return d.Build();
       }},
      {"glyph table larger than the file",
       [] {
         TDescriptorBuilder d;
         d.Glyphs = {{65, 0, 0, 1, 1, 0, 0, 1}};
         std::string b = d.Build();
         // Dropping the last byte leaves 19 of the 20 bytes the glyph block declares.
         return b.substr(0, b.size() - 1);
       }},
  };
  for (const TCase& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseFontDescriptor(c.Bytes(), &error)) << c.What;
    EXPECT_FALSE(error.empty()) << c.What;
  }
}

TEST(FontDescriptor, GlyphsOutsideTheAtlasAreLeftOut) {
  TDescriptorBuilder b;
  b.AtlasW = 256;
  b.AtlasH = 256;
  // Glyph 65 ends at x 260, past the 256 atlas, and 67's fields lie far outside; the file still
  // parses and keeps only 66.
  b.Glyphs = {{65, 250, 0, 10, 10, 0, 0, 10},
              {66, 0, 0, 10, 10, 0, 0, 10},
              {67, 65535, 65535, 65535, 65535, 0, 0, 10}};
  auto d = ParseFontDescriptor(b.Build());
  ASSERT_TRUE(d);
  ASSERT_EQ(d->Glyphs.size(), 1u);
  EXPECT_EQ(d->Glyphs[0].Id, 66u);
}

TEST(FontDescriptor, ProgramResourcesStayInTheirFolder) {
  // A parent-folder step in either the name or the type is refused, as is a name with no file
  // behind it.
  EXPECT_FALSE(ReadProgramResource("../FontNormal", "fnt"));
  EXPECT_FALSE(ReadProgramResource("FontNormal", "fnt/../x"));
  EXPECT_FALSE(ReadProgramResource("NoSuchFont", "fnt"));
}

} // namespace
} // namespace vx
