#include "core/startup.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace vx {
namespace {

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

TEST(Resolution, DefaultPrefersTheDesktopThenTheUsualSizes) {
  std::vector<std::string> allowed{"640x480", "800x600", "1024x768", "1280x720", "1920x1080"};
  EXPECT_EQ(2, ChooseDefaultResolution(allowed, TScreenSize{1024, 768}));
  // A desktop size the window does not offer falls back to the usual list.
  EXPECT_EQ(4, ChooseDefaultResolution(allowed, TScreenSize{1366, 768}));
  EXPECT_EQ(4, ChooseDefaultResolution(allowed, std::nullopt));
  EXPECT_EQ(1, ChooseDefaultResolution({"320x200", "800x600"}, TScreenSize{2560, 1440}));
}

TEST(Resolution, DefaultSearchEndsWhenNothingIsOffered) {
  EXPECT_EQ(-1, ChooseDefaultResolution({}, TScreenSize{1280, 1024}));
  EXPECT_EQ(-1, ChooseDefaultResolution({"123x45", "2x2"}, std::nullopt));
}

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

TEST(FrameStats, StartValuesAndAverage) {
  TFrameStats stats;
  stats.Start();
  EXPECT_FLOAT_EQ(60, stats.FPSAvg);
  stats.Update(0.01, 100.2L); // 100 fps
  EXPECT_FLOAT_EQ(100, stats.FPS);
  EXPECT_FLOAT_EQ(61, stats.FPSAvg);
}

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
