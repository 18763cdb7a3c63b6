// A game set up as a player sets it up: from the main menu through the mode,
// the microphones, two new profiles named by typing and the difficulty to
// the song selection, all by keys from an input script on a real window.
#include "app/main_app.h"
#include "game/profile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

const char* const kTwoSingersMedium = R"(wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Return
wait-screen ScreenMicrophoneCount
key Right
key Return
wait-screen ScreenName
key Backspace x40
text "Łukasz"
key Right
key Backspace x40
text "Zoë"
wait 0.3
screenshot
key Return
wait-screen ScreenLevel
key Right
wait 0.3
screenshot
key Return
wait-screen ScreenSong
wait 0.5
quit
)";

TEST(SetupScript, TwoNewSingersTypedAndMediumReachTheSongSelection) {
  test::TempDir dir;
  const fs::path here = fs::current_path();
  const fs::path game = dir.path() / "game", cwd = dir.path() / "cwd";
  fs::copy(test::GameDir(), game, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
  fs::remove_all(game / "Profiles");
  fs::create_directories(cwd);
  test::WriteFile(dir.path() / "script.txt", kTwoSingersMedium);
  test::ScopedCurrentDir current(cwd);
  test::ScopedEnv script("VX_INPUT_SCRIPT", (dir.path() / "script.txt").string());
  {
    TMain app({"vocalumen", "-800x600", "-window"}, game.string());
    ASSERT_EQ(0, app.Run());
  }
  // Kept beside the tests to be looked at: the names typed, the difficulty.
  for (const char* shot : {"screenshot0001.jpg", "screenshot0002.jpg"}) {
    ASSERT_TRUE(fs::exists(game / "Screenshots" / shot)) << shot;
    fs::copy_file(game / "Screenshots" / shot, here / (std::string("setup_") + shot),
                  fs::copy_options::overwrite_existing);
  }
  const std::string log = test::ReadFile(game / "Vocalumen.log");
  EXPECT_EQ(std::string::npos, log.find("| ERROR |")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenName: player 1 is \"Łukasz\"")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenName: player 2 is \"Zoë\"")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenLevel: difficulty Medium")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreen.ShowFinish (Name = \"ScreenSong\")")) << log;

  TProfile profiles;
  profiles.SetFolder((game / "Profiles").string());
  profiles.LoadProfiles();
  ASSERT_EQ(2, profiles.GetProfilesCount());
  EXPECT_NE(-1, profiles.GetProfileNumber("Łukasz"));
  EXPECT_NE(-1, profiles.GetProfileNumber("Zoë"));
}

} // namespace
} // namespace vx
