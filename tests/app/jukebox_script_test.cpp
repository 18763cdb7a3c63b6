// The jukebox in the whole game, driven by an input script as a player
// would: from the main menu to the jukebox, a song with a background
// picture played from the song menu, the next song with Right, and Escape
// back to the jukebox. The screenshot is decoded and checked for the song's
// picture (the song information's fade follows the sound device's clock, so
// the title is checked on a fixed clock in the screens' tests).
#include "app/main_app.h"
#include "render/image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace vx {
namespace {

namespace fs = std::filesystem;

size_t Find(const std::string& text, const std::string& part, size_t from) {
  return text.find(part, from);
}

std::array<int, 3> PixelAt(const TImage& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return {p[0], p[1], p[2]};
}

TEST(JukeboxScript, ASongWithABackgroundPlaysFromTheSongMenuAndEscapeComesBack) {
  test::TempDir dir;
  const fs::path game = dir.path() / "game", cwd = dir.path() / "cwd";
  fs::copy(test::GameDir(), game, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
  fs::create_directories(cwd);
  // The songs sort by folder; the fourth has a background picture.
  const fs::path script = dir.path() / "script.txt";
  test::WriteFile(script, R"(wait-screen ScreenMain
key Down
key Return
wait-screen ScreenJukebox
wait 0.5
key Right x3
wait 0.5
key Return
wait 0.5
key Return
wait-screen ScreenSing
wait 1
screenshot
key Right
wait-log "TScreenSing.OnShowFinish"
wait 0.5
key Escape
wait-screen ScreenJukebox
wait 0.5
quit
)");
  test::ScopedCurrentDir inCwd(cwd);
  test::ScopedEnv input("VX_INPUT_SCRIPT", script.string());
  {
    TMain app({"vocalumen", "-800x600", "-window"}, game.string());
    ASSERT_EQ(0, app.Run());
  }
  const std::string log = test::ReadFile(game / "Vocalumen.log");
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  const char* const stages[] = {"TScreenJukebox.OnShow",
                                "TScreenSing.OnShow",
                                "TScreenSing.OnShowFinish",
                                "TDisplay.PrintScreen",
                                "TScreenSing.OnShow",
                                "TScreenSing.OnShowFinish",
                                "TScreen.Show (Name = \"ScreenJukebox\")"};
  size_t at = 0;
  for (const char* stage : stages) {
    at = Find(log, stage, at);
    ASSERT_NE(at, std::string::npos) << stage << " (in order)";
    ++at;
  }

  std::optional<TImage> shot =
      DecodeJpeg(test::ReadFile(game / "Screenshots" / "screenshot0001.jpg"));
  ASSERT_TRUE(shot && shot->Width == 800 && shot->Height == 600);
  std::optional<TImage> picture = DecodeJpeg(
      test::ReadFile(game / "Songs" / "The Vocalumen Players - Lantern Road" / "background.jpg"));
  ASSERT_TRUE(picture);
  const TImage scaled = ScaleImage(*picture, 800, 600);
  // The song's picture fills the screen (the vignette darkens only its edges).
  int close = 0;
  const int points[][2] = {{400, 120}, {300, 200}, {500, 200}, {400, 460}, {250, 300}};
  for (const auto& p : points) {
    const auto a = PixelAt(*shot, p[0], p[1]), b = PixelAt(scaled, p[0], p[1]);
    close += std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) < 90;
  }
  EXPECT_GE(close, 4);
}

} // namespace
} // namespace vx
