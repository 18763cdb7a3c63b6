// The sound, lyrics, network and microphone screens in the whole game,
// driven by an input script from the options menu: one value changed on
// each, the microphone delay among them; the values are in config.ini
// afterwards and every other line is as it was.
#include "app/main_app.h"
#include "support/test_support.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>

namespace vx {
namespace {

namespace fs = std::filesystem;

const char* const kConfig = "; my settings\n"
                            "[Sound]\n"
                            "MicBoost=+6dB\n"
                            "Echo=Off\n"
                            "[Lyrics]\n"
                            "LyricsFont=Outline\n"
                            "[Net]\n"
                            "VersionCheck=On\n"
                            "[Mine]\n"
                            "Anything=at all\n";

// The options menu keeps its focus between visits: Sound, Lyrics, then
// across to Network and up to the microphones.
const char* const kScript = R"(wait-screen ScreenMain
key Down x2
key Return
wait-screen ScreenOptions
key Down x2
key Return
wait-screen ScreenOptionsSound
key Right
key Escape
wait-screen ScreenOptions
key Down
key Return
wait-screen ScreenOptionsLyrics
key Left
key Escape
wait-screen ScreenOptions
key Right
key Up
key Return
wait-screen ScreenOptionsNetwork
key Left
key Escape
wait-screen ScreenOptions
key Up
key Return
wait-screen ScreenOptionsRecord
key Down x4
key Right x3
key Escape
wait-screen ScreenOptions
key Escape
wait-screen ScreenMain
quit
)";

TEST(OptionsSoundScript, OneValueOnEachScreenAndTheMicrophoneDelayAreKeptInConfigIni) {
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
  const std::string log = test::ReadFile(dir.path() / "game" / "Vocalumen.log");
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;

  const std::string text = test::ReadFile(game / "config.ini");
  const std::vector<std::string> saved = test::Lines(text);
  const std::map<std::string, std::string> changed = {{"MicBoost=+6dB", "MicBoost=+12dB"},
                                                      {"LyricsFont=Outline", "LyricsFont=Bold"},
                                                      {"VersionCheck=On", "VersionCheck=Off"}};
  auto at = saved.begin();
  for (const std::string& line : test::Lines(kConfig)) {
    const auto change = changed.find(line);
    const std::string expected = change == changed.end() ? line : change->second;
    const auto found = std::find(at, saved.end(), expected);
    EXPECT_NE(found, saved.end()) << "missing or out of order: " << expected << "\n" << text;
    if (found != saved.end())
      at = found;
  }
  EXPECT_NE(std::find(saved.begin(), saved.end(), "MicDelay=15"), saved.end()) << text;
}

} // namespace
} // namespace vx
