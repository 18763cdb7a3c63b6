/*
 * Tests TColors: the player and theme shade tables, and name lookup that ignores case and falls
 * back to white. Further tests cover adding and replacing entries, the theme palette and its
 * change callback, parsing colour text, float HSL conversion, the integer hue change and channel
 * packing. The expected numbers are precomputed values that the colour code must reproduce to
 * within 0.001 per channel.
 */
#include "render/colors.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

// Compares each channel to within 0.001; SCOPED_TRACE tags any failure with the colour's name.
void ExpectColor(const TRGB& c, float r, float g, float b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_NEAR(c.R, r, 0.001f);
  EXPECT_NEAR(c.G, g, 0.001f);
  EXPECT_NEAR(c.B, b, 0.001f);
}

// Expected holds five RGB rows in the shade order Darkest2, Darkest, Dark, Light, Lightest; a
// Palette of -1 means no theme colour is set.
struct TShadeCase {
  std::string Prefix;
  int32_t Palette;
  float Expected[5][3];
};

TEST(Colors, ShadeFamiliesFollowThePalette) {
  const TShadeCase cases[] = {
      {"Color",
       0,
       {{0.84f, 0, 0},
        {1, 0.2f, 0.2f},
        {1, 0.44f, 0.44f},
        {1, 0.608f, 0.608f},
        {1, 0.7256f, 0.7256f}}},
      {"P1",
       -1,
       {{0, 0.42f, 0.84f},
        {0.2f, 0.6f, 1},
        {0.44f, 0.72f, 1},
        {0.608f, 0.804f, 1},
        {0.7256f, 0.8628f, 1}}},
      {"Color",
       25,
       {{0.42f, 0.42f, 0.42f},
        {0.6f, 0.6f, 0.6f},
        {0.72f, 0.72f, 0.72f},
        {0.804f, 0.804f, 0.804f},
        {0.8628f, 0.8628f, 0.8628f}}},
  };
  const char* shades[5] = {"Darkest2", "Darkest", "Dark", "Light", "Lightest"};
  for (const auto& c : cases) {
    TColors colors;
    // A negative Palette skips SetThemeColor, so the default P1 entries are checked.
    if (c.Palette >= 0)
      colors.SetThemeColor(c.Palette);
    for (int i = 0; i < 5; ++i) {
      const float* e = c.Expected[i];
      ExpectColor(colors.GetColor(c.Prefix + shades[i]), e[0], e[1], e[2], c.Prefix + shades[i]);
    }
  }
}

TEST(Colors, TableStartsWithThirtyPlayerColoursInOrder) {
  TColors colors;
  // Thirty entries are six players times five shades, in player order; no theme colours exist
  // until SetThemeColor runs.
  ASSERT_EQ(colors.Entries().size(), 30u);
  EXPECT_EQ(colors.Entries()[0].Name, "P1Darkest2");
  EXPECT_EQ(colors.Entries()[4].Name, "P1Lightest");
  EXPECT_EQ(colors.Entries()[29].Name, "P6Lightest");
  // P2 is Red, P4 Golden (51 degrees).
  ExpectColor(colors.GetColor("P2Darkest"), 1, 0.2f, 0.2f, "P2Darkest");
  // RGBToHSL gives H as a fraction of the colour circle, so multiplying by 360 gives degrees.
  THSL golden = TColors::RGBToHSL(colors.GetColor("P4Darkest"));
  EXPECT_NEAR(golden.H * 360, 51, 0.01);
}

TEST(Colors, LookupIgnoresCaseAndFallsBackToWhite) {
  TColors colors;
  ExpectColor(colors.GetColor("p1dark"), 0.44f, 0.72f, 1, "p1dark");
  ExpectColor(colors.GetColor(""), 1, 1, 1, "empty");
  ExpectColor(colors.GetColor("NoSuchColour"), 1, 1, 1, "unknown");
  // IndexOfColor also ignores case, and returns -1 for a name not in the table.
  EXPECT_EQ(colors.IndexOfColor("P1DARKEST2"), 0);
  EXPECT_EQ(colors.IndexOfColor("nothing"), -1);
}

// AddColor does not override a name already present, and SetColor matches names without regard to
// case. The first SetThemeColor adds the five Color shades and the second replaces them, so the
// count grows by 5 only once.
TEST(Colors, FirstEntryWinsAndSetColorReplacesInPlace) {
  TColors colors;
  colors.AddColor("P1Dark", RGB(0, 0, 0)); // a theme colour with a player's name
  ExpectColor(colors.GetColor("P1Dark"), 0.44f, 0.72f, 1, "first wins");
  colors.AddColor("Frame", RGB(0.1f, 0.2f, 0.3f));
  colors.SetColor("frame", RGB(0.5f, 0.5f, 0.5f));
  ExpectColor(colors.GetColor("Frame"), 0.5f, 0.5f, 0.5f, "replaced");
  size_t before = colors.Entries().size();
  colors.SetThemeColor(3);
  colors.SetThemeColor(4);
  EXPECT_EQ(colors.Entries().size(), before + 5); // replaced in place the second time
}

TEST(Colors, ThemeColourSelectsPaletteHueAndNotifies) {
  TColors colors;
  THSL notified;
  colors.OnThemeColorChanged = [&](const THSL& hsl) { notified = hsl; };
  colors.SetThemeColor(7); // Yellow lies below Golden
  // Palette 7 selects a hue of 48 degrees, stored as the fraction 48 / 360; the callback receives
  // the same HSL.
  EXPECT_FLOAT_EQ(colors.SelColorHSL.H, static_cast<float>(48 / 360.0));
  EXPECT_FLOAT_EQ(notified.H, colors.SelColorHSL.H);
  // An index beyond the palette falls back to a grey with S 0 and L 0.8, so the Darkest theme
  // shade reads 0.8 on every channel.
  colors.SetThemeColor(99);
  EXPECT_FLOAT_EQ(colors.SelColorHSL.H, 0);
  EXPECT_FLOAT_EQ(colors.SelColorHSL.S, 0);
  EXPECT_FLOAT_EQ(colors.SelColorHSL.L, 0.8f);
  ExpectColor(colors.GetColor("ColorDarkest"), 0.8f, 0.8f, 0.8f, "fallback grey");
}

TEST(Colors, ThemeColourNames) {
  EXPECT_TRUE(TColors::IsThemeColor("ColorLight"));
  EXPECT_TRUE(TColors::IsThemeColor("colordarkest"));
  EXPECT_TRUE(TColors::IsThemeColor("COLORLIGHTEST"));
  EXPECT_TRUE(TColors::IsThemeColor("ColorDark"));
  // Only the four plain Color shades count as theme names; Darkest2 and player names do not.
  EXPECT_FALSE(TColors::IsThemeColor("ColorDarkest2"));
  EXPECT_FALSE(TColors::IsThemeColor("P1Dark"));
}

TEST(Colors, ExtractColorReadsThreeIntegersAndNeverThrows) {
  // Channels are divided by 255 without clamping, so 128 gives 0.50196 and 300 gives a value above
  // 1.
  ExpectColor(TColors::ExtractColor("255 128 0"), 1, 0.50196f, 0, "plain");
  ExpectColor(TColors::ExtractColor("300 0 0"), 300 / 255.0f, 0, 0, "not clamped");
  // Any text other than exactly three integers separated by single spaces gives no value from
  // TryExtractColor and white from ExtractColor.
  for (const char* bad : {"", "255", "255 128", "1 2 x", "a b c", "1  2 3", "1.5 2 3"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(TColors::TryExtractColor(bad).has_value());
    ExpectColor(TColors::ExtractColor(bad), 1, 1, 1, "fallback");
  }
}

TEST(Colors, HslRoundTripsAndWrapsAtOne) {
  const TRGB samples[] = {{1, 0, 0},          {0.2f, 0.6f, 1}, {0.5f, 0.25f, 0.75f},
                          {0.3f, 0.3f, 0.3f}, {0, 0, 0},       {1, 1, 1}};
  for (const TRGB& c : samples) {
    TRGB back = TColors::HSLToRGB(TColors::RGBToHSL(c));
    ExpectColor(back, c.R, c.G, c.B, "round trip");
  }
  // Hue 1 is the full circle and lands on red, just as hue 0 does.
  ExpectColor(TColors::HSLToRGB(HSL(1, 1, 0.5f)), 1, 0, 0, "H = 1");
  THSL hsl = TColors::RGBToHSL(RGB(0, 0, 1));
  EXPECT_NEAR(hsl.H, 240 / 360.0, 1e-6);
  EXPECT_NEAR(hsl.S, 1, 1e-6);
  EXPECT_NEAR(hsl.L, 0.5, 1e-6);
}

TEST(Colors, IntegerHueChangeKeepsGreyAndSaturation) {
  TRGBInt grey{90, 90, 90};
  // A grey has no saturation, so changing its hue leaves every channel as it was.
  TColors::ChangeHueInt(grey, 100);
  EXPECT_EQ(grey.R, 90);
  EXPECT_EQ(grey.G, 90);
  EXPECT_EQ(grey.B, 90);

  struct TCase {
    TRGBInt In;
    int32_t Hue;
    TRGBInt Out;
  };
  const TCase cases[] = {
      // Pure red: L = 127, S = 255, so v = 254 and m = 0 for every hue.
      {{255, 0, 0}, 0, {254, 0, 0}},
      // x = 64 / 255 * 6 = 1.506: sextant 1, a = round(0.506 * 254) = 128.
      {{255, 0, 0}, 64, {126, 254, 0}},
      // 255 is past the last sextant and reads as sextant 0 with no rise.
      {{0, 0, 255}, 255, {254, 0, 0}},
      // 256 (a hue fraction of 1 times 256) likewise, with a small rise.
      {{0, 0, 255}, 256, {254, 6, 0}},
      // L = (200 + 100) div 2 = 150, S = round(100 * 255 / 210) = 121;
      // v = round(150 + 121 - 18150 / 255) = 200, m = 100; hue 160 is
      // sextant 3 with a = round(0.7647 * 100) = 76.
      {{200, 100, 100}, 160, {100, 124, 200}},
  };
  for (const auto& c : cases) {
    TRGBInt rgb = c.In;
    TColors::ChangeHueInt(rgb, c.Hue);
    EXPECT_EQ(rgb.R, c.Out.R) << c.Hue;
    EXPECT_EQ(rgb.G, c.Out.G) << c.Hue;
    EXPECT_EQ(rgb.B, c.Out.B) << c.Hue;
  }
  // For (200, 100, 100), L = 150 and S = 121, as worked out in the last case above; H is 0 for
  // this red-dominant input.
  THSLInt sl = TColors::RGBToSLInt({200, 100, 100});
  EXPECT_EQ(sl.L, 150);
  EXPECT_EQ(sl.S, 121);
  EXPECT_EQ(sl.H, 0);
}

TEST(Colors, PackRgbRoundsChannels) {
  // 64 / 255 scaled back by 255 rounds to 64, which is 0x40 in each channel.
  EXPECT_EQ(PackRGB(RGB(64 / 255.0f, 64 / 255.0f, 64 / 255.0f)), 0x404040);
  EXPECT_EQ(PackRGB(RGB(1, 0.5f, 0)), 0xFF8000); // 127.5 rounds to the even 128
  // Channels out of range are clamped to 0..255 before packing.
  EXPECT_EQ(PackRGB(RGB(2, -1, 0)), 0xFF0000);
  // Packed puts R in the lowest byte and A in the highest.
  EXPECT_EQ(RGBAByte(1, 2, 3, 4).Packed(), 0x04030201u);
}

} // namespace
} // namespace vx
