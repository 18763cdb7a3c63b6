/*
 * Tests the start-up decisions. These are parsing "WxH" text, building the offered resolutions
 * from display modes and the desktop size, picking a default among them, and choosing the display
 * to open on. They also cover command-line resolution overrides and frame-rate statistics. The
 * first-start test chains ResolutionChoices, ResolutionText, ChooseDefaultResolution and
 * ApplyResolution in the order the start-up uses them.
 */
#include "core/startup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vx {
namespace {

// Only unsigned digits, a lower-case x and unsigned digits, with nothing else, are accepted. Each
// side must be from 1 to 16384, so 0x0 and 16385 fail, and an overflowing number fails instead of
// wrapping.
TEST(Resolution, ParseAcceptsOnlyDigitsXDigitsWithinBounds) {
  const std::pair<const char*, std::optional<TScreenSize>> cases[] = {
      {"1280x720", TScreenSize{1280, 720}},
      {"800x600", TScreenSize{800, 600}},
      {"16384x16", TScreenSize{16384, 16}},
      {"0x0", std::nullopt},
      {"16385x600", std::nullopt},
      {"99999999999x600", std::nullopt},
      {"1280X720", std::nullopt},
      {"1280x", std::nullopt},
      {"x720", std::nullopt},
      {" 1280x720", std::nullopt},
      {"-800x600", std::nullopt},
      {"+800x600", std::nullopt},
      {"800x600x2", std::nullopt},
      {"", std::nullopt},
      {"abc", std::nullopt},
  };
  for (const auto& [text, expected] : cases)
    EXPECT_EQ(expected, ParseResolution(text)) << '"' << text << '"';
}

// When the desktop size is in the list its index wins: 2 for 1024x768. Otherwise one of the usual
// sizes is chosen: 1920x1080 at 4, or 800x600 at 1 when only it and 320x200 are offered.
TEST(Resolution, DefaultPrefersTheDesktopThenTheUsualSizes) {
  std::vector<std::string> allowed{"640x480", "800x600", "1024x768", "1280x720", "1920x1080"};
  EXPECT_EQ(2, ChooseDefaultResolution(allowed, TScreenSize{1024, 768}));
  // A desktop size the window does not offer falls back to the usual list.
  EXPECT_EQ(4, ChooseDefaultResolution(allowed, TScreenSize{1366, 768}));
  EXPECT_EQ(4, ChooseDefaultResolution(allowed, std::nullopt));
  EXPECT_EQ(1, ChooseDefaultResolution({"320x200", "800x600"}, TScreenSize{2560, 1440}));
}

// -1 means no entry was found, so callers must check it before indexing the list.
TEST(Resolution, DefaultSearchEndsWhenNothingIsOffered) {
  EXPECT_EQ(-1, ChooseDefaultResolution({}, TScreenSize{1280, 1024}));
  EXPECT_EQ(-1, ChooseDefaultResolution({"123x45", "2x2"}, std::nullopt));
}

// The desktop comes first, then the modes in their order without the desktop's entry or repeats. A
// missing or zero desktop adds nothing, and a mode with a zero side is dropped.
TEST(Resolution, TheChoicesOfferTheDesktopFirstThenTheDisplaysModesOnce) {
  const std::vector<TScreenSize> modes{{800, 600}, {1280, 720}, {1920, 1080}};
  const struct {
    std::optional<TScreenSize> Desktop;
    std::vector<TScreenSize> Want;
  } cases[] = {
      {TScreenSize{1920, 1080}, {{1920, 1080}, {800, 600}, {1280, 720}}},
      // A desktop size no mode has (a scaled desktop) is offered all the same.
      {TScreenSize{2560, 1440}, {{2560, 1440}, {800, 600}, {1280, 720}, {1920, 1080}}},
      {std::nullopt, modes},
      {TScreenSize{0, 0}, modes},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ResolutionChoices(modes, c.Desktop))
        << (c.Desktop ? ResolutionText(*c.Desktop) : "no desktop");
  EXPECT_EQ((std::vector<TScreenSize>{{1024, 768}}),
            ResolutionChoices({{1024, 768}, {1024, 768}, {0, 768}}, std::nullopt));
}

// The desktop heads the choices and the default prefers it, so the first start opens at the
// desktop size. This holds even for a 1366x768 panel that has no mode. Empty settings and an empty
// first argument leave the choice unchanged.
TEST(Resolution, TheFirstStartOpensAtTheDesktopsSize) {
  // What the start-up does without a stored resolution: the choices as the
  // options list them, then the default among them.
  const std::vector<TScreenSize> modes{{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}};
  const struct {
    TScreenSize Desktop;
    std::string Want;
  } cases[] = {
      {{3840, 2160}, "3840x2160"},
      {{1920, 1080}, "1920x1080"},
      {{1366, 768}, "1366x768"}, // a laptop's panel the mode list lacks
      {{1280, 1024}, "1280x1024"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> allowed;
    for (const TScreenSize& size : ResolutionChoices(modes, c.Desktop))
      allowed.push_back(ResolutionText(size));
    const int32_t chosen = ChooseDefaultResolution(allowed, c.Desktop);
    ASSERT_GE(chosen, 0) << c.Want;
    EXPECT_EQ(c.Want, allowed[size_t(chosen)]);
    const TScreenSize opened = ApplyResolution(allowed[size_t(chosen)], TCommandLineSettings{}, "");
    EXPECT_EQ(c.Desktop, opened);
  }
}

// The stored text is either a display index or a display name. The second value is true when
// non-empty text matches no connected display and display 0 is used instead. A negative,
// overflowing or out-of-range index, or one with trailing text, falls back this way; empty text
// picks 0 silently.
TEST(Display, TheStoredDisplayIsUsedWhileItIsConnected) {
  const std::vector<std::string> two{"eDP-1", "HDMI-1 LG TV"};
  const struct {
    std::string Stored;
    std::vector<std::string> Names;
    TDisplayChoice Want;
  } cases[] = {
      {"", two, {0, false}}, // never stored: the primary, nothing to say
      {"1", two, {1, false}},
      {"0", two, {0, false}},
      {"HDMI-1 LG TV", two, {1, false}}, // by name
      {"2", two, {0, true}},             // unplugged since
      {"1", {"eDP-1"}, {0, true}},
      {"HDMI-1 LG TV", {"eDP-1"}, {0, true}},
      {"-1", two, {0, true}},
      {"1x", two, {0, true}},
      {"99999999999", two, {0, true}},
      {"1", {}, {0, true}}, // no video: SDL reports no display
      {"", {}, {0, false}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, ChooseDisplay(c.Stored, c.Names))
        << "\"" << c.Stored << "\" among " << c.Names.size();
}

// When several resolution flags are set, a fixed order decides: 1024x300 beats 1920x1080, and
// 1280x720 beats both 640x480 and -fsblack. -fsblack alone gives 1024x768 and must match exactly
// in lower case.
TEST(Resolution, CommandLineOverridesInTheirFixedOrder) {
  TCommandLineSettings none{};
  EXPECT_EQ((TScreenSize{1280, 720}), ApplyResolution("1280x720", none, ""));
  // Unreadable stored text falls back to 800 x 600.
  EXPECT_EQ((TScreenSize{800, 600}), ApplyResolution("garbage", none, ""));

  TCommandLineSettings both{};
  both.Resolution1024x300 = true;
  both.Resolution1920x1080 = true;
  EXPECT_EQ((TScreenSize{1024, 300}), ApplyResolution("1280x720", both, ""));

  TCommandLineSettings hd{};
  hd.Resolution1280x720 = true;
  hd.Resolution640x480 = true;
  EXPECT_EQ((TScreenSize{1280, 720}), ApplyResolution("800x600", hd, "-fsblack"));

  EXPECT_EQ((TScreenSize{1024, 768}), ApplyResolution("800x600", none, "-fsblack"));
  // Only the exact lower-case first argument counts.
  EXPECT_EQ((TScreenSize{800, 600}), ApplyResolution("800x600", none, "-FSBLACK"));
}

// Start sets the average to 60. A 0.01 s frame gives 100 fps, yet the average only moves from 60
// to 61, so it is smoothed.
TEST(FrameStats, StartValuesAndAverage) {
  TFrameStats stats;
  stats.Start();
  EXPECT_FLOAT_EQ(60, stats.FPSAvg);
  stats.Update(0.01, 100.2L); // 100 fps
  EXPECT_FLOAT_EQ(100, stats.FPS);
  EXPECT_FLOAT_EQ(61, stats.FPSAvg);
}

// Frame times that are zero, negative, NaN or infinite are skipped, so the average stays at a
// finite 60 and the next 0.02 s frame gives 50 fps.
TEST(FrameStats, ZeroOrNegativeFrameTimeNeverPoisonsTheAverage) {
  TFrameStats stats;
  stats.Start();
  for (double skip : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN(),
                      std::numeric_limits<double>::infinity()})
    stats.Update(skip, 5.0L);
  EXPECT_TRUE(std::isfinite(stats.FPSAvg));
  EXPECT_FLOAT_EQ(60, stats.FPSAvg);
  stats.Update(0.02, 5.1L);
  EXPECT_FLOAT_EQ(50, stats.FPS);
}

// Extremes gathered within one clock second are published when the clock reaches the next whole
// second. The frames at 10.2 and 10.3 (100 and 25 fps) become max and min once 11.0 arrives.
TEST(FrameStats, MinAndMaxCloseWithEachWholeSecond) {
  TFrameStats stats;
  stats.Start();
  stats.Update(0.02, 10.0L); // closes the "second" that started at 0
  stats.Update(0.01, 10.2L);
  stats.Update(0.04, 10.3L);
  stats.Update(0.02, 11.0L); // a new second: 10's extremes become current
  EXPECT_FLOAT_EQ(25, stats.FPSMin);
  EXPECT_FLOAT_EQ(100, stats.FPSMax);
}

} // namespace
} // namespace vx
