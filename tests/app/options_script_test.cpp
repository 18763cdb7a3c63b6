// The options screens in the whole game, driven by an input script: one
// value changed on each of the game, graphics and theme screens, the menu
// left (which saves), then a new language, which needs a restart. The
// values are in config.ini afterwards and every other line is as it was.
#include "app/main_app.h"
#include "support/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vx {
namespace {

namespace fs = std::filesystem;

// The player's file: values the run changes, values it keeps, and lines the
// game does not know.
const char* const kConfig = "; my settings\n"
                            "[Game]\n"
                            "Language=English\n"
                            "Tabs=Off\n"
                            "Sorting=Folder\n"
                            "Nickname=kept\n"
                            "[Graphics]\n"
                            "FullScreen=Off\n"
                            "Oscilloscope=Off\n"
                            "[Themes]\n"
                            "Theme=Lumen\n"
                            "Skin=Lumen\n"
                            "Color=Cornflower Blue\n"
                            "[Mine]\n"
                            "Anything=at all\n";

const char* const kScript = R"(wait-screen ScreenMain
key Down x2
key Return
wait-screen ScreenOptions
key Return
wait-screen ScreenOptionsGame
key Down x3
key Right
key Escape
wait-screen ScreenOptions
key Down
key Return
wait-screen ScreenOptionsGraphics
key Down x3
key Right
key Escape
wait-screen ScreenOptions
key Right
key Up
key Return
wait-screen ScreenOptionsThemes
key Down x2
key Right
key Escape
wait-screen ScreenOptions
key Escape
wait-screen ScreenMain
key Return
wait-screen ScreenOptions
key Left
key Return
wait-screen ScreenOptionsGame
key Down
key Right
key Escape
wait-log "TScreenPopup.OnShowFinish"
key Return
wait 5
quit
)";

TEST(OptionsScript, OneValueOnEachScreenAndARestartForTheLanguageAreKeptInConfigIni) {
  test::TempDir dir;
  const fs::path game = dir.path() / "game";
  fs::copy(test::GameDir(), game, fs::copy_options::recursive | fs::copy_options::skip_symlinks);
  fs::create_directories(dir.path() / "cwd");
  test::WriteFile(game / "config.ini", kConfig);
  test::WriteFile(dir.path() / "script.txt", kScript);
  test::ScopedCurrentDir cwd(dir.path() / "cwd");
  test::ScopedEnv script("VX_INPUT_SCRIPT", (dir.path() / "script.txt").string());

  TMain app({"vocalumen", "-800x600", "-window"}, game.string());
  EXPECT_EQ(0, app.Run());
  EXPECT_TRUE(app.RestartRequested());
  const std::string log = test::ReadFile(dir.path() / "game" / "Vocalumen.log");
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  EXPECT_EQ(log.find("TInputScript: finished"), std::string::npos) << "no restart";

  const std::vector<std::string> saved = test::Lines(test::ReadFile(game / "config.ini"));
  const std::map<std::string, std::string> changed = {{"Sorting=Folder", "Sorting=Title"},
                                                      {"Oscilloscope=Off", "Oscilloscope=On"},
                                                      {"Color=Cornflower Blue", "Color=Blue"},
                                                      {"Language=English", "Language=German"}};
  auto at = saved.begin();
  for (const std::string& line : test::Lines(kConfig)) {
    const auto change = changed.find(line);
    const std::string expected = change == changed.end() ? line : change->second;
    const auto found = std::find(at, saved.end(), expected);
    EXPECT_NE(found, saved.end()) << "missing or out of order: " << expected;
    if (found != saved.end())
      at = found;
  }
}

} // namespace
} // namespace vx
