// Fonts and pictures at the window's pixel size: which scale a window height
// takes, the "@2x" names, and the 2x fonts the build generates, whose glyphs
// are twice as large and lay text out as the 1x ones do.

#include "font_test_support.h"
#include "render/asset_scale.h"
#include "render/texture.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <set>

namespace vx {
namespace {

using test::GeneratedResource;
using test::ParseOrFail;
using test::ReadFile;

TEST(AssetScale, TallWindowsTakeTheTwiceAsLargeAssets) {
  const struct {
    int32_t Height, Scale;
  } cases[] = {
      {0, 1},    {480, 1},  {600, 1},  {720, 1}, // at most 1.2 times the 1x size
      {721, 2},  {768, 2},  {900, 2},  {1080, 2},
      {1440, 2}, {2160, 2}, {4320, 2}, // 4x glyphs would not fit one 4096 atlas
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Scale, AssetScaleForHeight(c.Height)) << c.Height;
}

TEST(AssetScale, TheSuffixGoesBeforeTheExtensionOfTheFileName) {
  const struct {
    const char* Name;
    int32_t Scale;
    const char* Want;
  } cases[] = {
      {"FontNormal", 2, "FontNormal@2x"},
      {"FontNormal", 1, "FontNormal"},
      {"[main]bg.jpg", 2, "[main]bg@2x.jpg"},
      {"/game/Skins/Lumen/[main]button.png", 2, "/game/Skins/Lumen/[main]button@2x.png"},
      {"/game/Skins/v1.2/panel", 2, "/game/Skins/v1.2/panel@2x"}, // a dot in a folder
      {"/game/Skins/Lumen/.hidden", 2, "/game/Skins/Lumen/.hidden@2x"},
      {"a.b.png", 2, "a.b@2x.png"},
      {"", 2, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ScaledAssetName(c.Name, c.Scale)) << c.Name;
}

std::unique_ptr<TFonts> GeneratedFonts(int32_t scale) {
  auto fonts = std::make_unique<TFonts>(TFonts::TEmpty{});
  for (int n = 0; n < 3; ++n) {
    const TFontFace& face = kFontFaces[n];
    const std::string name = ScaledAssetName(face.Name, scale) + ".fnt";
    fonts->AddFont(ParseOrFail(ReadFile(GeneratedResource(name))), n, face.Scale, face.ScaleX,
                   face.Padding);
  }
  return fonts;
}

TEST(FontScale, TheGenerated2xDescriptorsHaveTwiceTheMetrics) {
  for (const char* face : {"FontNormal@2x", "FontBold@2x", "FontOutline@2x"}) {
    SCOPED_TRACE(face);
    TFontDescriptor d = ParseOrFail(ReadFile(GeneratedResource(std::string(face) + ".fnt")));
    EXPECT_EQ(d.FontSize, 120);
    EXPECT_EQ(d.LineHeight, 120);
    EXPECT_EQ(d.Base, 104);
    EXPECT_EQ(d.ScaleW, 4096);
    EXPECT_EQ(d.ScaleH, 4096);
    ASSERT_EQ(d.PageNames.size(), 1u);
    EXPECT_EQ(d.PageNames[0], std::string(face) + ".png");
    EXPECT_EQ(d.Glyphs.size(),
              ParseOrFail(ReadFile(GeneratedResource(
                              std::string(face).substr(0, std::string(face).find('@')) + ".fnt")))
                  .Glyphs.size());
  }
}

TEST(FontScale, The2xGlyphsAreTwiceTheSizeOfThe1xGlyphs) {
  auto one = GeneratedFonts(1), two = GeneratedFonts(2);
  // Latin, a descender, Cyrillic (shifted by the reader), Greek, kana, the
  // tilde (shifted by the reader).
  const char32_t characters[] = {U'A', U'H', U'g', U'x', U'Ж', U'Ω', U'あ', U'~'};
  for (int font = 0; font < 3; ++font)
    for (char32_t ch : characters) {
      SCOPED_TRACE(testing::Message() << "font " << font << " U+" << std::hex << uint32_t(ch));
      const TFontCharacter a = one->GetCharacterData(font, int32_t(ch));
      const TFontCharacter b = two->GetCharacterData(font, int32_t(ch));
      ASSERT_GT(a.W, 0);
      // Anti-aliased edges may add a pixel on each side.
      EXPECT_NEAR(b.W, 2 * a.W, 2);
      EXPECT_NEAR(b.H, 2 * a.H, 2);
      EXPECT_NEAR(b.XAdvance, 2 * a.XAdvance, 1);
      EXPECT_NEAR(b.XOffset, 2 * a.XOffset, 2);
      EXPECT_NEAR(b.YOffset, 2 * a.YOffset, 2.5);
      // Half the share of a twice as large atlas.
      EXPECT_NEAR(b.TexW, a.TexW, 1.5 / 2048);
    }
  for (int font = 0; font < 3; ++font) {
    EXPECT_EQ(2.0f, two->GetFontData(font).Density);
    EXPECT_EQ(2.0f * one->GetFontData(font).Padding, two->GetFontData(font).Padding);
  }
}

TEST(FontScale, TextIsAsWideAndAsTallWithEitherSet) {
  TCharacters one(GeneratedFonts(1)), two(GeneratedFonts(2));
  const std::u32string text = U"Sing along, Жёлтый, あいう ~";
  for (int font = 0; font < 3; ++font) {
    SCOPED_TRACE(font);
    float w1 = 0, w2 = 0;
    for (TCharacters* c : {&one, &two}) {
      c->SetFont(font);
      c->SetSize(30);
      for (char32_t ch : text)
        (c == &one ? w1 : w2) += c->GetWidth(ch);
    }
    EXPECT_NEAR(w2, w1, w1 * 0.01f);
  }
}

// A texture manager serving the generated descriptors (and no atlas
// pictures), which records what the fonts asked for.
struct TDescriptorsOnly {
  bool With2x = true;
  std::set<std::string> Asked;
  TTextureManager Manager;
  test::ScopedGlobal<TTextureManager> Global{Texture, &Manager};
  TDescriptorsOnly() {
    Manager.ResourceLookup = [this](std::string_view name,
                                    std::string_view type) -> std::optional<std::string> {
      Asked.insert(std::string(name) + "." + std::string(type));
      if (type != "fnt" || (!With2x && std::string_view(name).find('@') != std::string_view::npos))
        return std::nullopt;
      return ReadFile(GeneratedResource(std::string(name) + ".fnt"));
    };
  }
};

TEST(FontScale, TheLoaderTakesThe2xSetAndFallsBackTo1xWithoutIt) {
  {
    TDescriptorsOnly resources;
    TFonts fonts(2);
    for (int font = 0; font < 3; ++font)
      EXPECT_EQ(120, fonts.GetFontData(font).Size) << font;
    EXPECT_TRUE(resources.Asked.count("FontOutline@2x.fnt"));
    EXPECT_TRUE(resources.Asked.count("FontOutline@2x.png"));
  }
  {
    TDescriptorsOnly resources;
    resources.With2x = false;
    TFonts fonts(2);
    for (int font = 0; font < 3; ++font)
      EXPECT_EQ(60, fonts.GetFontData(font).Size) << font;
    EXPECT_TRUE(resources.Asked.count("FontNormal.png")) << "the atlas follows the descriptor";
    EXPECT_FALSE(resources.Asked.count("FontNormal@2x.png"));
  }
}

} // namespace
} // namespace vx
