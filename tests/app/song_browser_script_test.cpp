// The song browser in the whole game, driven by an input script as a player
// would: from the main menu to the song screen, the bundled songs shown as
// covers in the roulette and in the chessboard, a song chosen by keyboard and
// its menu opened; and the jukebox going on to the next song when one ends.
// Screenshots are decoded and checked where the covers must be.
#include "app/main_app.h"
#include "render/image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

class GameRun {
public:
  explicit GameRun(const std::string& songDisplay) {
    fs::copy(test::GameDir(), Game(),
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directories(Cwd());
    test::WriteFile(Game() / "config.ini", "[Game]\nSongDisplay=" + songDisplay + "\n");
  }
  fs::path Game() const { return FDir.path() / "game"; }
  fs::path Cwd() const { return FDir.path() / "cwd"; }

  // Runs the game with `script`; the log it wrote.
  std::string Run(const std::string& script) {
    const fs::path file = FDir.path() / "script.txt";
    test::WriteFile(file, script);
    test::ScopedCurrentDir inCwd(Cwd());
    test::ScopedEnv input("VX_INPUT_SCRIPT", file.string());
    {
      TMain app({"vocalumen", "-800x600", "-window"}, Game().string());
      EXPECT_EQ(0, app.Run());
    }
    return test::ReadFile(Game() / "Vocalumen.log");
  }
  std::optional<TImage> Screenshot(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot%04d.jpg", n);
    return DecodeJpeg(test::ReadFile(Game() / "Screenshots" / name));
  }

private:
  test::TempDir FDir;
};

// Sum of the colour channels over a small square around a point.
int Brightness(const TImage& image, int x, int y) {
  int sum = 0;
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      const uint8_t* p = image.Pixel(x + dx, y + dy);
      sum += p[0] + p[1] + p[2];
    }
  return sum / 25;
}

// The brightest of nine points spread over a cover's middle: covers have
// dark parts too, the canvas round them has no bright one.
int BrightestNear(const TImage& image, int x, int y) {
  int most = 0;
  for (int dy = -25; dy <= 25; dy += 25)
    for (int dx = -25; dx <= 25; dx += 25)
      most = std::max(most, Brightness(image, x + dx, y + dy));
  return most;
}

void ExpectInOrder(const std::string& log, const std::vector<std::string>& stages) {
  size_t at = 0;
  for (const std::string& stage : stages) {
    at = log.find(stage, at);
    ASSERT_NE(at, std::string::npos) << stage << " (in order)\n" << log;
    ++at;
  }
}

// To the song screen, a rest so the covers settle, then Return on the
// selected song opens its menu.
const char* const kChooseASong = R"(wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Return
wait-screen ScreenMicrophoneCount
key Return
wait-screen ScreenName
key Return
wait-screen ScreenLevel
key Return
wait-screen ScreenSong
wait 1.5
screenshot
key Right
wait 1.5
key Return
wait 0.5
screenshot
key Escape
wait 0.3
key Escape
wait-screen ScreenMain
quit
)";

struct TLayoutCase {
  const char* Setting;
  // Centres of the bundled covers with the first song selected, and of a
  // place where no cover is.
  std::vector<std::array<int, 2>> Covers;
  std::array<int, 2> Empty;
};

class SongBrowserScript : public testing::TestWithParam<TLayoutCase> {};

TEST_P(SongBrowserScript, TheBundledSongsShowAsCoversAndReturnOpensTheSongMenu) {
  GameRun game(GetParam().Setting);
  const std::string log = game.Run(kChooseASong);
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  ExpectInOrder(log,
                {"TScreenSong.Reset begin", "TSongBrowserView.CreateButtons begin",
                 "TSongBrowserView.CreateButtons end", "TScreenSong.OnShow", "TDisplay.PrintScreen",
                 "TDisplay.PrintScreen", "TScreen.Show (Name = \"ScreenMain\")"});

  std::optional<TImage> browser = game.Screenshot(1);
  std::optional<TImage> menu = game.Screenshot(2);
  ASSERT_TRUE(browser && menu);
  ASSERT_EQ(browser->Width, 800);
  // Every cover is lit where the layout puts it; the canvas between them
  // stays dark.
  for (const auto& c : GetParam().Covers)
    EXPECT_GT(BrightestNear(*browser, c[0], c[1]), 120) << c[0] << "," << c[1];
  const auto empty = GetParam().Empty;
  EXPECT_LT(BrightestNear(*browser, empty[0], empty[1]), 100);
  // The song menu's first button sits over the middle of the screen, in the
  // shade it lays over the browser.
  EXPECT_GT(Brightness(*menu, 400, 240), 300);
  EXPECT_LT(Brightness(*menu, 770, 300), Brightness(*browser, 770, 300) + 10);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, SongBrowserScript,
    testing::Values(
        // The roulette: the selected song in front, the others round it.
        TLayoutCase{"Roulette", {{400, 240}, {260, 230}, {540, 230}}, {110, 300}},
        // The chessboard: five covers a row from the board's left edge, the
        // selected one enlarged, and the same cover beside the board. The
        // five bundled songs fill the first row; below it the board is empty.
        TLayoutCase{"Chessboard",
                    {{110, 210}, {320, 180}, {417, 178}, {515, 178}, {613, 178}, {710, 178}},
                    {515, 400}}),
    [](const testing::TestParamInfo<TLayoutCase>& info) { return info.param.Setting; });

// A one-second song first in the list: the jukebox plays it, and when it
// ends the next song follows on its own.
TEST(JukeboxScript, TheNextSongFollowsWhenOneEnds) {
  GameRun game("Roulette");
  const fs::path short_song = game.Game() / "Songs" / "Aaron Short - Blip";
  fs::create_directories(short_song);
  test::WriteFile(short_song / "song.txt", "#TITLE:Blip\n#ARTIST:Aaron Short\n#MP3:blip.wav\n"
                                           "#BPM:300\n#GAP:0\n: 0 4 0 la\nE\n");
  test::WriteFile(short_song / "blip.wav", test::SineWav(1.0, 440));
  const std::string log = game.Run(R"(wait-screen ScreenMain
key Down
key Return
wait-screen ScreenJukebox
wait 0.5
key Return
wait 0.3
key Return
wait-log "TScreenSing.OnShowFinish"
wait-log "TScreenSing.OnShowFinish"
wait 0.5
key Escape
wait-screen ScreenJukebox
quit
)");
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  // Nobody pressed a key between the two songs: the first one's end led on.
  ExpectInOrder(log,
                {"TScreenJukebox.OnShow", "TScreenSing.OnShow",
                 "TScreenSing.LoadSong: \"Aaron Short - Blip\"", "TScreenSing.JukeboxNextSong",
                 "TScreenSing.OnShow", "TScreenSing.LoadSong: \"Chœur Lumière - Éclair d'été\"",
                 "TScreen.Show (Name = \"ScreenJukebox\")"});
}

} // namespace
} // namespace vx
