#include "render/texture_generator.h"

#include "render/texture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace vx {
namespace {

using TPixel = std::array<int, 4>;

TPixel At(const TTextureEntry& e, int x, int y) {
  const uint8_t* p = &e.Data[(static_cast<size_t>(y) * e.TexWFullPix + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

struct TSample {
  int X, Y;
  TPixel Expected;
};

void ExpectSamples(const TTextureEntry& e, std::initializer_list<TSample> samples) {
  for (const auto& s : samples)
    EXPECT_EQ(At(e, s.X, s.Y), s.Expected) << e.Name << " at " << s.X << "," << s.Y;
}

std::unique_ptr<TTextureEntry> Generate(const char* name, THSL theme = {}) {
  TTextureGenerator generator;
  generator.SelColorHSL = theme;
  auto entry = generator.GenerateTexture(name);
  EXPECT_TRUE(entry) << name;
  return entry;
}

TEST(TextureGenerator, SizesNamesAndTypes) {
  struct TCase {
    const char* Name;
    int W, H;
    const char* Typ;
  };
  const TCase cases[] = {
      {"popupform", 512, 256, ""},
      {"popupform2", 512, 256, ""},
      {"popupsongmenubg", 256, 256, ""},
      {"button", 256, 128, ""},
      {"songselectioninfo", 512, 1024, "rgb colored"},
      {"songselectionbg", 2048, 1024, "rgb colored"},
      {"singline", 1024, 16, ""},
  };
  for (const auto& c : cases) {
    auto e = Generate(c.Name);
    ASSERT_TRUE(e);
    EXPECT_EQ(e->TexWPix, c.W);
    EXPECT_EQ(e->TexWFullPix, c.W);
    EXPECT_EQ(e->TexHPix, c.H);
    EXPECT_EQ(e->TexHFullPix, c.H);
    EXPECT_EQ(e->TexBytesPerPixel, 4);
    EXPECT_EQ(e->Data.size(), static_cast<size_t>(c.W) * c.H * 4);
    EXPECT_EQ(e->Typ, c.Typ);
    EXPECT_EQ(e->DrawObject.Name, c.Name);
    EXPECT_EQ(e->GrTexNum, -1);
  }
  TTextureGenerator generator;
  EXPECT_FALSE(generator.GenerateTexture("popupform3"));
  EXPECT_FALSE(generator.GenerateTexture("Button.png"));
}

TEST(TextureGenerator, CapitalisedNameDrawsTheSamePixelsUnderTheLowerCaseName) {
  auto upper = Generate("PopupForm");
  auto lower = Generate("popupform");
  EXPECT_EQ(upper->Name, "popupform");
  EXPECT_EQ(upper->Data, lower->Data);
}

TEST(TextureGenerator, PopupFormFrameTitleAndRoundCorner) {
  auto e = Generate("popupform");
  const TPixel white{255, 255, 255, 255};
  ExpectSamples(*e, {
                        {0, 0, white},
                        {100, 20, {0, 0, 0, 224}},
                        {100, 38, white},
                        {100, 100, {0, 0, 0, 192}},
                        {511, 255, {255, 255, 255, 0}}, // outside the arc
                        {511, 223, white},              // on the arc
                        {0, 255, white},                // left line reaches the bottom
                        {479, 255, white},              // bottom line ends at W - R - 1
                        {511, 0, white},
                    });
  // A pixel of the ring just inside the arc is blended towards white:
  // i = 22, j = 22 from (479, 223): d = 31.113, h = 0.1127; 192 -> 199, 0 -> 29.
  ExpectSamples(*e, {{501, 245, {29, 29, 29, 199}}});
}

TEST(TextureGenerator, PopupForm2GradientsAndTitle) {
  auto e = Generate("popupform2");
  // Title gradient from 160 at x = 1 to 96 at x = 510; body from 192 to 128 at x = 511.
  ExpectSamples(*e, {
                        {1, 20, {160, 160, 160, 224}},
                        {510, 20, {96, 96, 96, 224}},
                        {1, 100, {192, 192, 192, 224}},
                        {100, 41, {255, 255, 255, 255}},
                    });
  // Column 256: f = 255 / 509 = 0.50098: 160 - 64 * f = 127.94 -> 128.
  ExpectSamples(*e, {{256, 10, {128, 128, 128, 224}}});
}

TEST(TextureGenerator, PopupSongMenuBgHasAOnePixelFrame) {
  auto e = Generate("popupsongmenubg");
  ExpectSamples(*e, {{0, 100, {255, 255, 255, 255}},
                     {255, 100, {255, 255, 255, 255}},
                     {100, 0, {255, 255, 255, 255}},
                     {100, 255, {255, 255, 255, 255}},
                     {1, 1, {192, 192, 192, 224}},
                     {128, 128, {192, 192, 192, 224}}});
}

TEST(TextureGenerator, ButtonEdgesGlowAndFade) {
  auto e = Generate("button");
  ExpectSamples(*e, {
                        {100, 3, {255, 255, 255, 255}},   // top edge line
                        {100, 2, {255, 255, 255, 191}},   // glow 0.75
                        {100, 1, {255, 255, 255, 128}},   // glow 0.5: 127.5 to even
                        {100, 0, {255, 255, 255, 64}},    // glow 0.25
                        {100, 4, {255, 255, 255, 17}},    // fade 1/11 of 192
                        {100, 13, {255, 255, 255, 175}},  // fade 10/11 of 192
                        {100, 60, {255, 255, 255, 192}},  // inside
                        {1, 60, {255, 255, 255, 128}},    // left glow
                        {100, 124, {255, 255, 255, 255}}, // bottom line
                        {100, 123, {255, 255, 255, 64}},  // bottom fade 1/3 of 192
                        {100, 122, {255, 255, 255, 128}}, // bottom fade 2/3 of 192
                        {100, 125, {255, 255, 255, 191}}, // bottom glow
                        {254, 60, {255, 255, 255, 128}},  // right glow
                    });
}

TEST(TextureGenerator, SingLineAlphaRunsFromTenToTwoFortyOne) {
  auto e = Generate("singline");
  int largest = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 1024; ++x)
      largest = std::max(largest, At(*e, x, y)[3]);
  EXPECT_EQ(largest, 241);
  ExpectSamples(*e, {{0, 0, {255, 255, 255, 10}},
                     {1023, 15, {255, 255, 255, 10}},
                     {511, 7, {255, 255, 255, 241}},
                     {512, 8, {255, 255, 255, 241}}});
}

TEST(TextureGenerator, ThemeColouredTexturesFollowTheHue) {
  // Red theme at full saturation: the red pixels keep their hue.
  auto red = Generate("songselectionbg", HSL(0, 1, 0.5f));
  // Top row is colour B = (255, 160, 160, 160) after the shift.
  ExpectSamples(*red, {{1000, 0, {255, 160, 160, 160}}});
  // Unsaturated theme: grey.
  auto grey = Generate("songselectionbg", HSL(0.5f, 0.05f, 0.5f));
  for (int y : {0, 300, 1023}) {
    TPixel p = At(*grey, 700, y);
    EXPECT_EQ(p[0], p[1]);
    EXPECT_EQ(p[1], p[2]);
  }
  // Blue theme (240 degrees): B's hue moves from red to blue.
  auto blue = Generate("songselectioninfo", HSL(240 / 360.0f, 1, 0.5f));
  ExpectSamples(*blue, {{300, 0, {160, 160, 255, 160}}});
  // The transparent window keeps alpha 0.
  EXPECT_EQ(At(*blue, 200, 200)[3], 0);
}

TEST(TextureGenerator, SongSelectionInfoBandsAndFrame) {
  auto e = Generate("songselectioninfo", HSL(0, 1, 0.5f));
  ExpectSamples(*e, {
                        {5, 128, {255, 32, 32, 96}},      // band E at 128
                        {100, 1023, {255, 128, 128, 64}}, // bottom edge C
                        {100, 0, {255, 160, 160, 160}},   // top edge B
                        {100, 1022, {255, 128, 128, 64}}, // bottom edge C
                        {12, 200, {255, 160, 160, 160}},  // frame round the window
                        {499, 200, {255, 160, 160, 160}},
                        {100, 300, {255, 128, 128, 0}}, // the window
                    });
}

} // namespace
} // namespace vx
