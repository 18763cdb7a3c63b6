// A theme laid out for several shapes of window: the canvas each file
// declares, the layout chosen for a window, and layouts that cannot be used.

#include "core/log.h"
#include "support/log_capture.h"
#include "support/test_support.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace vx {
namespace {

namespace fs = std::filesystem;

// A canvas is two decimal integers joined by one x, with spaces allowed around the numbers; a
// sign, an exponent, a third field or a missing side yields nothing, and so does a width of 99 or
// a height of 10001.
TEST(ThemeCanvas, ReadsWidthByHeightWithinBounds) {
  struct {
    const char* Text;
    int32_t W, H; // 0 for nothing read
  } cases[] = {
      {"800x600", 800, 600},
      {" 1067 x 600 ", 1067, 600},
      {"960x600", 960, 600},
      {"800", 0, 0},
      {"x600", 0, 0},
      {"800x", 0, 0},
      {"99x600", 0, 0},
      {"800x10001", 0, 0},
      {"-800x600", 0, 0},
      {"8e2x600", 0, 0},
      {"", 0, 0},
      {"800x600x2", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    const auto canvas = ParseThemeCanvas(c.Text);
    // A case whose W is 0 expects no value; any other case expects both numbers.
    ASSERT_EQ(canvas.has_value(), c.W != 0);
    if (canvas) {
      EXPECT_EQ(canvas->W, c.W);
      EXPECT_EQ(canvas->H, c.H);
    }
  }
}

TEST(ThemeCanvas, AWindowGetsTheWidestLayoutThatFitsItOrTheNarrowest) {
  // Aspects are a 800/600 = 1.333, b 1067/600 = 1.778, c 960/600 = 1.6; a window gets the widest
  // layout whose aspect does not exceed its own, e.g. 3:2 = 1.5 fits only a, and 1366/768 = 1.7786
  // still fits b at 1.7783.
  const std::vector<TThemeLayout> layouts = {{"a", 800, 600}, {"b", 1067, 600}, {"c", 960, 600}};
  struct {
    const char* Shape;
    float Aspect;
    const char* Expected;
  } cases[] = {
      {"4:3", 4.0f / 3, "a"},   {"5:4 (narrower than all)", 1.25f, "a"},
      {"16:10", 1.6f, "c"},     {"16:9", 16.0f / 9, "b"},
      {"21:9", 21.0f / 9, "b"}, {"1366x768, a hair under 16:9", 1366.0f / 768, "b"},
      {"3:2", 1.5f, "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Shape);
    EXPECT_EQ(layouts[ChooseThemeLayout(layouts, c.Aspect)].FileName, c.Expected);
  }
  // The only layout, 1067x600, is wider than a 4:3 window, so the narrowest-fallback picks index
  // 0.
  EXPECT_EQ(ChooseThemeLayout({{"only", 1067, 600}}, 4.0f / 3), 0u);
}

class ShippedTheme : public ::testing::Test {
protected:
  // Loads the shipped theme from the source tree; SetWindowAspect comes before LoadTheme, so the
  // layout for that shape is the one loaded.
  TTheme Load(float aspect) {
    TTheme theme;
    theme.SetFolder((test::SourceDir() / "data" / "Themes").string() + "/");
    theme.LoadList();
    theme.SetWindowAspect(aspect);
    EXPECT_TRUE(theme.LoadTheme("Lumen", 0));
    return theme;
  }
};

TEST_F(ShippedTheme, IsListedOnceAndLoadsTheLayoutOfTheWindowsShape) {
  TTheme listed;
  listed.SetFolder((test::SourceDir() / "data" / "Themes").string() + "/");
  listed.LoadList();
  // Each entry named Lumen adds 1; the layout files of other shapes must not add entries of their
  // own.
  int lumen = 0;
  for (const auto& entry : listed.Themes)
    lumen += entry.Name == "Lumen";
  EXPECT_EQ(lumen, 1) << "the layouts of other shapes are not themes of their own";

  struct {
    float Aspect;
    int32_t W;
    const char* File;
  } cases[] = {
      {4.0f / 3, 800, "Lumen.ini"},
      {16.0f / 10, 960, "Lumen 16x10.ini"},
      {16.0f / 9, 1067, "Lumen 16x9.ini"},
      {21.0f / 9, 1067, "Lumen 16x9.ini"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    TTheme theme = Load(c.Aspect);
    EXPECT_EQ(theme.CanvasW(), c.W);
    EXPECT_EQ(theme.CanvasH(), 600);
    EXPECT_EQ(fs::path(theme.FileName()).filename(), c.File);
  }
}

TEST(ThemeLayouts, LayoutsThatCannotBeUsedAreLoggedAndSkipped) {
  test::TempDir dir;
  const std::string head = "[Theme]\nName=Box\nVersion=1.0.0\n";
  // Box names five layouts, each unusable for a different reason except the last: one outside the
  // folder, one absent, one that claims another theme as its owner, one without a canvas and one
  // usable 960-wide layout.
  test::WriteFile(dir / "Box.ini", head + "Canvas=800x600\nLayouts=../Outside.ini, Missing.ini, "
                                          "Stranger.ini, NoCanvas.ini, Wide.ini\n");
  // Outside.ini really exists beside the temporary folder, so only its path keeps it from being
  // used.
  test::WriteFile(dir.path().parent_path() / "Outside.ini",
                  head + "Canvas=1067x600\nLayoutOf=Box\n");
  test::WriteFile(dir / "Stranger.ini", head + "Canvas=1067x600\nLayoutOf=Other\n");
  test::WriteFile(dir / "NoCanvas.ini", head + "LayoutOf=Box\n");
  test::WriteFile(dir / "Wide.ini", head + "Canvas=960x600\nLayoutOf=Box\n");
  test::TLogCapture log;
  TTheme theme;
  theme.SetFolder(dir.path().string() + "/");
  theme.LoadList();
  // The layout files carry a [Theme] header with Name=Box as well, yet only Box.ini is listed.
  ASSERT_EQ(theme.Themes.size(), 1u) << "only Box itself is a theme";
  theme.SetWindowAspect(16.0f / 9);
  ASSERT_TRUE(theme.LoadTheme("Box", 0));
  // At 16:9 the 1067-wide layouts would win, but both are refused, so Wide at 960 is the widest
  // left that fits.
  EXPECT_EQ(theme.CanvasW(), 960) << "the one usable wide layout";
  EXPECT_EQ(fs::path(theme.FileName()).filename(), "Wide.ini");
  // Each refused layout is logged as layout "name", quoted as it was written in Layouts.
  for (const char* skipped : {"../Outside.ini", "Missing.ini", "Stranger.ini", "NoCanvas.ini"})
    EXPECT_NE(log.All().find(std::string("layout \"") + skipped), std::string::npos) << skipped;
  // Removed by hand because it lies outside the temporary folder.
  fs::remove(dir.path().parent_path() / "Outside.ini");
}

} // namespace
} // namespace vx
