// The game window in the whole game: the first start opens full screen at
// the desktop's size on the display it was on, a display that is gone gives
// the primary one, and a tall window prints its text with the 2x fonts, whose
// glyph edges stay sharp where the 1x glyphs would be magnified into blur.
// Screenshots at 1280x720 and 1920x1080 are kept beside the tests.
#include "app/main_app.h"
#include "app/sung_game.h"
#include "render/image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

const char* const kMainMenuScreenshot = R"(wait-screen ScreenMain
wait 1
screenshot
wait 0.3
quit
)";

class WindowRun {
public:
  WindowRun() {
    fs::copy(test::GameDir(), Game(),
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directories(FDir.path() / "cwd");
  }
  fs::path Game() const { return FDir.path() / "game"; }
  fs::path Config() const { return Game() / "config.ini"; }

  // Runs the game with `args` and the main menu's screenshot script; the log.
  std::string Run(const std::vector<std::string>& args) {
    const fs::path file = FDir.path() / "script.txt";
    test::WriteFile(file, kMainMenuScreenshot);
    test::ScopedCurrentDir inCwd(FDir.path() / "cwd");
    test::ScopedEnv input("VX_INPUT_SCRIPT", file.string());
    {
      std::vector<std::string> all{"vocalumen"};
      all.insert(all.end(), args.begin(), args.end());
      TMain app(all, Game().string());
      EXPECT_EQ(0, app.Run());
    }
    return test::ReadFile(Game() / "Vocalumen.log");
  }
  // The first screenshot, kept beside the tests as `keepAs`.
  std::optional<TImage> Screenshot(const std::string& keepAs) const {
    return test::KeptScreenshot(Game(), 1, keepAs);
  }

private:
  test::TempDir FDir;
};

int Luma(const TImage& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return (p[0] * 3 + p[1] * 6 + p[2]) / 10;
}

// How many pixels the rising edges of bright text over a darker background
// take, from the last pixel at most a quarter of the way from background to
// text to the first at least three quarters of the way: 1 is a step, a
// magnified glyph spreads its edge over several. Looked for in the main
// menu's title line and buttons (the upper middle of the screen, in
// fractions of its size); the median over every edge found.
struct TEdges {
  int Count = 0;
  double MedianRise = 0;
  double MeanRise = 0;
};
TEdges TextEdges(const TImage& image) {
  std::vector<int> rises;
  const int x0 = image.Width / 8, x1 = image.Width * 7 / 8;
  for (int y = image.Height / 10; y < image.Height * 9 / 10; ++y)
    for (int x = x0; x + 8 < x1; ++x) {
      const int low = Luma(image, x, y);
      // A bright pixel within a few steps, and a flat background before.
      if (low > 110 || std::abs(Luma(image, x - 1, y) - low) > 12)
        continue;
      int high = low, at = -1;
      for (int k = 1; k <= 8; ++k)
        if (Luma(image, x + k, y) > high) {
          high = Luma(image, x + k, y);
          at = x + k;
        }
      if (at < 0 || high < 200 || high - low < 120)
        continue;
      const int quarter = low + (high - low) / 4, threeQuarters = high - (high - low) / 4;
      int last = x, first = at;
      for (int k = x; k <= at; ++k)
        if (Luma(image, k, y) <= quarter)
          last = k;
      for (int k = at; k > last; --k)
        if (Luma(image, k, y) >= threeQuarters)
          first = k;
      rises.push_back(first - last);
      x = at; // one edge once
    }
  TEdges edges;
  edges.Count = int(rises.size());
  if (!rises.empty()) {
    double sum = 0;
    for (int rise : rises)
      sum += rise;
    edges.MeanRise = sum / double(rises.size());
    std::nth_element(rises.begin(), rises.begin() + rises.size() / 2, rises.end());
    edges.MedianRise = rises[rises.size() / 2];
  }
  return edges;
}

TEST(WindowSize, TheFirstStartOpensFullScreenAtTheDesktopsSizeAndRemembersTheDisplay) {
  WindowRun run;
  ASSERT_FALSE(fs::exists(run.Config()));
  const std::string log = run.Run({});
  // The test's X server is one 1280x1024 screen.
  EXPECT_NE(log.find("TMain.OpenWindow: 1280x1024 full screen"), std::string::npos) << log;
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  const std::string config = test::ReadFile(run.Config());
  EXPECT_NE(config.find("Display=0"), std::string::npos) << config;
  EXPECT_EQ(config.find("Resolution="), std::string::npos) << "the next start still follows "
                                                              "the desktop\n"
                                                           << config;
}

TEST(WindowSize, ADisplayThatIsGoneGivesThePrimaryOne) {
  WindowRun run;
  test::WriteFile(run.Config(), "[Graphics]\nDisplay=3\nFullScreen=Off\nResolution=800x600\n");
  const std::string log = run.Run({});
  EXPECT_NE(log.find("TMain.ChooseDisplay: the display \"3\" is not connected (1 displays)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("TMain.OpenWindow: 800x600 windowed"), std::string::npos) << log;
  const std::string config = test::ReadFile(run.Config());
  EXPECT_NE(config.find("Display=0"), std::string::npos) << config;
  EXPECT_NE(config.find("Resolution=800x600"), std::string::npos) << config;
}

TEST(WindowSize, A720pWindowPrintsWithThe1xFonts) {
  WindowRun run;
  test::WriteFile(run.Config(), "[Graphics]\nFullScreen=Off\n");
  const std::string log = run.Run({"-1280x720"});
  EXPECT_NE(log.find("CreateText: 1x fonts for a window 720 pixels tall"), std::string::npos)
      << log;
  const std::optional<TImage> shot = run.Screenshot("window_1280x720.jpg");
  ASSERT_TRUE(shot);
  EXPECT_EQ(1280, shot->Width);
  EXPECT_EQ(720, shot->Height);
}

TEST(WindowSize, A1080pWindowPrintsSharpTextWithThe2xFonts) {
  WindowRun sharp;
  test::WriteFile(sharp.Config(), "[Graphics]\nFullScreen=Off\n");
  const std::string log = sharp.Run({"-1920x1080"});
  EXPECT_NE(log.find("CreateText: 2x fonts for a window 1080 pixels tall"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  const std::optional<TImage> shot = sharp.Screenshot("window_1920x1080.jpg");
  ASSERT_TRUE(shot);
  ASSERT_EQ(1920, shot->Width);
  ASSERT_EQ(1080, shot->Height);
  const TEdges edges = TextEdges(*shot);
  EXPECT_GT(edges.Count, 100);
  EXPECT_LE(edges.MedianRise, 2) << edges.Count << " edges";

  // The same window with only the 1x fonts falls back to them. Their edges
  // are recorded beside the 2x ones rather than compared: the menu's text is
  // small, so 1x glyphs are drawn only 1.1 to 1.5 times their size and the
  // JPEG blurs every edge, and which is wider by a few hundredths of a pixel
  // changes with the layout drawn.
  WindowRun blurred;
  test::WriteFile(blurred.Config(), "[Graphics]\nFullScreen=Off\n");
  for (const char* face : {"FontNormal", "FontBold", "FontOutline"})
    for (const char* type : {".fnt", ".png"})
      fs::remove(blurred.Game() / "Resources" / (std::string(face) + "@2x" + type));
  const std::string log1x = blurred.Run({"-1920x1080"});
  EXPECT_NE(log1x.find("FontNormal@2x is missing, using the 1x font"), std::string::npos);
  const std::optional<TImage> shot1x = blurred.Screenshot("window_1920x1080_1x_fonts.jpg");
  ASSERT_TRUE(shot1x);
  const TEdges edges1x = TextEdges(*shot1x);
  RecordProperty("mean_edge_rise_2x", std::to_string(edges.MeanRise));
  RecordProperty("mean_edge_rise_1x", std::to_string(edges1x.MeanRise));
}

} // namespace
} // namespace vx
