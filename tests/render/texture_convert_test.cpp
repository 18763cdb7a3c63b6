/*
 * Checks ConvertTexture, which turns a decoded TImage into a TConvertedTexture according to a type
 * string, a colour (tint or transparent key) and a hue. The checks cover NormalizeTextureType's
 * aliases, power-of-two padding, alpha spreading into the padding and hue shifting. Most cases
 * convert a one-pixel picture and compare only its first converted pixel, whose byte count
 * BytesPerPixel derives from the output format, so the padding never affects the comparison.
 */
#include "render/texture_convert.h"

#include "image_fixtures.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace vx {
namespace {

// A 1 x 1 picture with three channels, stored red, green, blue.
TImage OnePixel(uint8_t r, uint8_t g, uint8_t b) {
  TImage image(1, 1, 3);
  image.Pixels = {r, g, b};
  return image;
}

// Only the first pixel is copied, bpp bytes long: 3 for RGB, 4 for RGBA, 2 for LuminanceAlpha.
std::vector<uint8_t> FirstPixel(const TConvertedTexture& t) {
  const int32_t bpp = BytesPerPixel(t.Format);
  return std::vector<uint8_t>(t.Pixels.begin(), t.Pixels.begin() + bpp);
}

// One conversion case. Color is the tint or key for the types that use it and 0 otherwise;
// Expected holds the bytes in the output format.
struct TConvertCase {
  const char* Type;
  std::array<uint8_t, 3> Source; // red, green, blue
  int32_t Color;
  std::vector<uint8_t> Expected;
};

TEST(TextureConvert, EveryTypeConvertsAsItsRuleSays) {
  // The "ba colored" rows take 192, 128 and 64 from this tint, high byte first. The first such row
  // traces it: 96 * 192 div 191 = 96, 96 * 128 div 191 = 64, and 96 * 64 div 191 = 32.
  const int32_t tint = 0xC08040;
  // Expected lengths follow the output format. "font" and "font outline" give 2 bytes (luminance,
  // alpha); rgb gives 3; the others give 4. In the "font" row, blue 200 becomes the alpha.
  const TConvertCase cases[] = {
      {"rgb", {96, 150, 200}, 0, {96, 150, 200}},
      {"rgb colored", {96, 150, 200}, 0, {96, 150, 200}},
      {"rgba", {96, 150, 200}, 0, {96, 150, 200, 255}},
      {"ba", {96, 150, 200}, 0, {96, 96, 96, 150}},
      // red byte 96: 96 * 192 div 191, 96 * 128 div 191, 96 * 64 div 191.
      {"ba colored", {96, 150, 200}, tint, {96, 64, 32, 150}},
      {"ba colored", {0, 150, 200}, tint, {0, 0, 0, 150}},
      {"ba colored", {192, 150, 200}, tint, {192, 128, 64, 150}},
      // d = 230: c + (255 - c) * 38 div 67.
      {"ba colored", {230, 10, 200}, tint, {227, 200, 172, 10}},
      {"ba colored", {255, 10, 200}, tint, {251, 247, 243, 10}},
      // blue byte 200 times each channel, shifted right by 8.
      {"ba colored simple", {96, 150, 200}, tint, {150, 100, 50, 150}},
      {"font", {96, 150, 200}, 0, {255, 200}},
      {"font outline", {96, 150, 119}, 0, {0, 255}},
      {"font outline", {96, 150, 120}, 0, {1, 255}},
      {"font outline", {96, 150, 7}, 0, {0, 15}},
      {"font outline", {96, 150, 200}, 0, {151, 255}},
      {"font black", {96, 150, 200}, 0, {255, 255, 255, 55}},
      {"transparent", {96, 150, 200}, 0xFF00FF, {96, 150, 200, 255}},
      {"transparent", {255, 0, 255}, 0xFF00FF, {0, 0, 0, 0}},
      // The key is compared with red in the low byte.
      {"transparent", {0x11, 0x22, 0x33}, 0x332211, {0, 0, 0, 0}},
      {"transparent", {0x33, 0x22, 0x11}, 0x332211, {0x33, 0x22, 0x11, 255}},
      {"font show", {0, 0, 200}, 0, {255, 200, 200, 255}},
      {"font show", {0, 0, 150}, 0, {171, 98, 98, 255}},
      {"font show", {0, 0, 128}, 0, {128, 16, 16, 255}},
      {"font show", {0, 0, 100}, 0, {128, 16, 16, 200}},
      {"note transparent", {0, 0, 0}, tint, {0, 0, 0, 0}},
      {"note transparent", {0, 0, 96}, tint, {96, 64, 32, 255}},
      {"note transparent", {0, 0, 192}, tint, {192, 128, 64, 255}},
      {"note transparent", {0, 0, 200}, tint, {199, 143, 87, 255}},
      {"note transparent", {0, 0, 255}, tint, {255, 255, 255, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Type) + " from " + std::to_string(c.Source[0]) + "," +
                 std::to_string(c.Source[1]) + "," + std::to_string(c.Source[2]));
    TConvertedTexture t =
        ConvertTexture(OnePixel(c.Source[0], c.Source[1], c.Source[2]), c.Type, c.Color, -1);
    // Filled is false only for types that produce no pixels, as the next test shows for
    // "transparent 192".
    ASSERT_TRUE(t.Filled);
    EXPECT_EQ(FirstPixel(t), c.Expected);
  }
}

TEST(TextureConvert, TypeAliasesAndFormats) {
  // Type names are matched in lower case. "Plain" is an alias of "rgb", and "Plain Color" an alias
  // of "rgb colored".
  EXPECT_EQ(NormalizeTextureType("Plain"), "rgb");
  EXPECT_EQ(NormalizeTextureType("PLAIN COLOR"), "rgb colored");
  EXPECT_EQ(NormalizeTextureType("BA Colored Simple"), "ba colored simple");
  EXPECT_EQ(ConvertTexture(OnePixel(1, 2, 3), "rgb", 0, -1).Format, TPixelFormat::RGB);
  EXPECT_EQ(ConvertTexture(OnePixel(1, 2, 3), "font", 0, -1).Format, TPixelFormat::LuminanceAlpha);
  EXPECT_EQ(ConvertTexture(OnePixel(1, 2, 3), "ba", 0, -1).Format, TPixelFormat::RGBA);
  // This type yields a texture description without pixel data.
  TConvertedTexture none = ConvertTexture(OnePixel(1, 2, 3), "transparent 192", 0, -1);
  EXPECT_FALSE(none.Filled);
  EXPECT_TRUE(none.Pixels.empty());
}

// A 3 x 5 picture is padded to 4 x 8, the next power of two on each side. The picture sits at the
// top left and every padding byte is zero.
TEST(TextureConvert, PictureSitsTopLeftInAPowerOfTwoTexture) {
  TImage image = test::GradientImage(3, 5);
  TConvertedTexture t = ConvertTexture(image, "rgb", 0, -1);
  ASSERT_EQ(t.Width, 4);
  ASSERT_EQ(t.Height, 8);
  ASSERT_EQ(t.Pixels.size(), 4u * 8u * 3u);
  // A row is 4 pixels of 3 bytes, so (1, 2) starts at byte (2 * 4 + 1) * 3 = 27.
  auto at = [&](int x, int y) { return &t.Pixels[(static_cast<size_t>(y) * 4 + x) * 3]; };
  // Row 2 starts at 2 x texture width x 3 bytes.
  EXPECT_EQ(at(1, 2)[0], 11);
  EXPECT_EQ(at(1, 2)[1], 102);
  EXPECT_EQ(at(1, 2)[2], 197);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 4; ++x)
      if (x >= 3 || y >= 5)
        EXPECT_EQ(at(x, y)[0] + at(x, y)[1] + at(x, y)[2], 0) << x << "," << y;

  // The two sprite types stay at picture size and have no mip-maps.
  TConvertedTexture show = ConvertTexture(image, "font show", 0, -1);
  // "font show" keeps the picture size, 3 x 5, and builds no mip-maps.
  EXPECT_EQ(show.Width, 3);
  EXPECT_EQ(show.Height, 5);
  EXPECT_FALSE(show.Mipmaps);
  EXPECT_TRUE(ConvertTexture(image, "ba", 0, -1).Mipmaps);
}

// A 3 x 3 picture with alpha 50 + x + y is padded to 4 x 4. Padding column 3 copies the alpha of
// column 2 in the same row, row 3 copies row 2, and corner (3, 3) takes the 54 of (2, 2). The
// padding colour stays 0.
TEST(TextureConvert, PngAlphaReachesOnePixelBeyondThePicture) {
  TImage image = test::GradientImage(3, 3, 4); // alpha 50 + x + y
  TConvertedTexture t = ConvertTexture(image, "rgba", 0, -1);
  ASSERT_EQ(t.Width, 4);
  ASSERT_EQ(t.Height, 4);
  auto at = [&](int x, int y) { return &t.Pixels[(static_cast<size_t>(y) * 4 + x) * 4]; };
  EXPECT_EQ(at(1, 1)[3], 52);
  EXPECT_EQ(at(3, 0)[3], 52); // right of row 0 takes (2, 0)
  EXPECT_EQ(at(3, 2)[3], 54);
  EXPECT_EQ(at(0, 3)[3], 52); // below row 2 takes (0, 2)
  EXPECT_EQ(at(2, 3)[3], 54);
  EXPECT_EQ(at(3, 3)[3], 54);                            // including the extra right pixel
  EXPECT_EQ(at(3, 1)[0] + at(3, 1)[1] + at(3, 1)[2], 0); // colour stays black

  // Without an alpha channel every pixel is opaque.
  TConvertedTexture opaque = ConvertTexture(test::GradientImage(3, 3), "rgba", 0, -1);
  // Every fourth byte from index 3 is alpha, padding included, and all of them must be 255.
  for (size_t i = 3; i < opaque.Pixels.size(); i += 4)
    ASSERT_EQ(opaque.Pixels[i], 255);
}

// Pure red only changes hue for the colored types when a hue is given. Hue 64 gives (126, 254, 0)
// for both rgb and rgba, and rgba adds alpha 255.
TEST(TextureConvert, ColoredTypesShiftHueOnlyWhenAsked) {
  TImage red = OnePixel(255, 0, 0);
  EXPECT_EQ(FirstPixel(ConvertTexture(red, "rgb colored", 0, -1)),
            (std::vector<uint8_t>{255, 0, 0}));
  // Hue 64 of 255: see the integer hue change.
  EXPECT_EQ(FirstPixel(ConvertTexture(red, "rgb colored", 0, 64)),
            (std::vector<uint8_t>{126, 254, 0}));
  EXPECT_EQ(FirstPixel(ConvertTexture(red, "rgba colored", 0, 64)),
            (std::vector<uint8_t>{126, 254, 0, 255}));
  // Plain types ignore the hue.
  EXPECT_EQ(FirstPixel(ConvertTexture(red, "rgb", 0, 64)), (std::vector<uint8_t>{255, 0, 0}));
}

} // namespace
} // namespace vx
