#include "app/main_app.h"
#include "config/options.h"
#include "core/path.h"
#include "render/graphics.h"
#include "render/window.h"
#include "ui/display.h"

#include "support/test_support.h"

#include <SDL.h>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;

// A copy of the staged game folder, so a run never touches the build's files.
class GameCopy {
public:
  GameCopy() {
    fs::copy(test::GameDir(), FDir.path() / "game",
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directories(FDir.path() / "cwd");
  }
  std::string GamePath() const { return (FDir.path() / "game").string(); }
  fs::path Game() const { return FDir.path() / "game"; }
  fs::path Cwd() const { return FDir.path() / "cwd"; }

private:
  test::TempDir FDir;
};

TEST(MainApp, RunsFramesAndEndsCleanlyOnAQuitEvent) {
  GameCopy game;
  test::ScopedCurrentDir cwd(game.Cwd());
  TMain app({"vocalumen", "-800x600", "-window"}, game.GamePath());

  std::atomic<bool> stop{false};
  std::thread quitter([&] {
    // Ask to quit once the loop has drawn a few frames, as the window manager would.
    while (!stop && (MainApp() == nullptr || MainApp()->FrameCount() < 5))
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
  });
  int code = app.Run();
  stop = true;
  quitter.join();

  EXPECT_EQ(0, code);
  EXPECT_GE(app.FrameCount(), 5);
  EXPECT_TRUE(app.Done());
  // Every singleton is released and its global reference cleared.
  EXPECT_EQ(nullptr, Options);
  EXPECT_EQ(nullptr, Window);
  EXPECT_EQ(nullptr, Graphics);
  EXPECT_EQ(nullptr, Screens);
  EXPECT_EQ(nullptr, Path);
  EXPECT_EQ(0u, SDL_WasInit(SDL_INIT_VIDEO));

  // A portable game keeps what it writes in its own folder, whatever folder
  // it was started from.
  for (const char* written : {"Vocalumen.log", "covers.cache", "songs.index"})
    EXPECT_TRUE(fs::exists(game.Game() / written)) << written;
  EXPECT_TRUE(fs::is_empty(game.Cwd())) << "the game wrote into the folder it was started from";
  std::string log = test::ReadFile(game.Game() / "Vocalumen.log");
  EXPECT_NE(std::string::npos, log.find("| INFO  | TMain.Run"));
  EXPECT_NE(std::string::npos, log.find("| INFO  | TMain.MainLoop"));
  EXPECT_NE(std::string::npos, log.find("| INFO  | TMain.FreeObj"));
}

TEST(MainApp, FailedVideoStartEndsWithANonZeroCode) {
  GameCopy game;
  test::ScopedCurrentDir cwd(game.Cwd());
  test::ScopedEnv video("SDL_VIDEODRIVER", "no-such-driver");
  test::ScopedEnv noBoxes("VX_NO_MESSAGE_BOXES", "1");
  TMain app({"vocalumen"}, game.GamePath());
  testing::internal::CaptureStderr();
  int code = app.Run();
  std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_NE(0, code);
  EXPECT_EQ(nullptr, Options);
  // Without message boxes the error reaches the terminal instead of waiting for a click.
  EXPECT_NE(std::string::npos, stderrText.find("Vocalumen Error: Cannot start the video system"));
}

TEST(MainApp, NoSkinStopsStartUpWithANonZeroCode) {
  GameCopy game;
  test::ScopedCurrentDir cwd(game.Cwd());
  fs::remove_all(fs::path(game.GamePath()) / "Skins");
  TMain app({"vocalumen"}, game.GamePath());
  testing::internal::CaptureStderr();
  int code = app.Run();
  std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_NE(0, code);
  EXPECT_EQ(0, app.FrameCount());
  EXPECT_EQ(nullptr, Options);
  EXPECT_NE(std::string::npos, stderrText.find("Vocalumen Error: Can't load skin"));
}

TEST(MainApp, RestartAsksForTheSameArgumentsPlusRestart) {
  TMain app({"/opt/vocalumen/vocalumen", "-nobgmusic", "-720p"}, "/nonexistent");
  app.Restart();
  EXPECT_TRUE(app.Done());
  EXPECT_TRUE(app.RestartRequested());
  EXPECT_EQ(
      (std::vector<std::string>{"/opt/vocalumen/vocalumen", "-nobgmusic", "-720p", "-restart"}),
      app.RestartArgs());
}

} // namespace
} // namespace vx
