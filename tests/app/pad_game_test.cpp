// A whole game played with a game controller alone: the input script plugs
// in a controller (an SDL virtual joystick, so its buttons come through SDL's
// queue and the game's controller translation like a real one's) and drives
// the set-up screens, a song sung on the offline microphone with a pause on
// Start, the score screen and the top five. The main menu's legend shows the
// controller's buttons once the controller has been used.
#include "app/sung_game.h"
#include "render/image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::TSungGame;

using test::Count;

// The mean brightness (0 .. 765) of the 3 x 3 pixels around (x, y) of the
// `number`-th screenshot, kept beside the tests as `keepAs`; -1 without it.
int Brightness(const TSungGame& game, int number, int x, int y, const std::string& keepAs) {
  char name[32];
  std::snprintf(name, sizeof name, "screenshot%04d.jpg", number);
  const fs::path shot = game.Game() / "Screenshots" / name;
  if (!fs::exists(shot))
    return -1;
  fs::copy_file(shot, fs::current_path() / keepAs, fs::copy_options::overwrite_existing);
  const std::optional<TImage> image = DecodeJpeg(test::ReadFile(shot));
  if (!image || image->Width != 800 || image->Height != 600)
    return -1;
  int sum = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const size_t i = (size_t(y + dy) * size_t(image->Width) + size_t(x + dx)) * 3;
      sum += int(image->Pixels[i]) + image->Pixels[i + 1] + image->Pixels[i + 2];
    }
  return sum / 9;
}

// From the main menu (photographed before and after the controller's first
// press) through the set-up of one singer, the song with a pause and on, to
// the top five (the third picture) and back to the songs.
const char* const kControllerScript = R"(timeout 60
wait-screen ScreenMain
wait 0.5
screenshot
pad added
pad button dpdown
wait 0.3
screenshot
pad button dpup
wait 0.3
pad button a
wait-screen ScreenMode
pad button a
wait-screen ScreenMicrophoneCount
pad button a
wait-screen ScreenName
pad button a
wait-screen ScreenLevel
pad button a
wait-screen ScreenSong
wait 0.5
pad button a
wait 0.3
pad button a
wait-screen ScreenSing
pad button start
wait-log "TScreenPopup.OnShowFinish"
pad button start
wait-log "TScreenPopup.OnHideFinish"
wait-screen ScreenScore
wait 0.5
pad button a
wait-screen ScreenTop5
wait 1
screenshot
pad button a
wait-screen ScreenSong
pad removed
quit
)";

TEST(PadGame, AControllerAloneTakesASingerThroughASungSongToTheScores) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(kControllerScript, TSungGame::SteadyVoice());

  EXPECT_EQ(0, game.ExitCode()) << log;
  EXPECT_EQ(0u, Count(log, "| ERROR |")) << log;
  EXPECT_NE(std::string::npos, log.find("StartGameControllers: SDL's controller mappings")) << log;
  EXPECT_EQ(1u, Count(log, "TSdlPads: game controller \"")) << log;
  EXPECT_EQ(1u, Count(log, "\" connected (")) << log;
  EXPECT_EQ(1u, Count(log, " disconnected")) << log;
  EXPECT_EQ(1u, Count(log, "TEvents: the game controller has the input now")) << log;
  EXPECT_EQ(0u, Count(log, "TEvents: the keyboard has the input now")) << log;
  // Start paused the song once and, on the pause menu, chose to go on.
  EXPECT_EQ(1u, Count(log, "TScreenPopup.OnShowFinish")) << log;
  EXPECT_EQ(1u, Count(log, "TScreenSing.OnShowFinish")) << "no restart: " << log;
  EXPECT_NE(std::string::npos, log.find("TScreenLevel: difficulty Easy")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored ")) << log;
  EXPECT_EQ(1u, Count(log, "TScreenScore.OnShow: score ")) << log;
  EXPECT_EQ(1, game.TopFiveRows(3, "pad_top_five.jpg")) << "the top five lists the result";

  // The legend's first picture (24 x 24 at (24, 572)): the arrow keys' keycap
  // fills its corners, the D-pad's cross leaves them to the dark bar; both
  // are light in the middle.
  const int keyCorner = Brightness(game, 1, 30, 578, "pad_legend_keys.jpg");
  const int padCorner = Brightness(game, 2, 30, 578, "pad_legend_controller.jpg");
  const int keyMiddle = Brightness(game, 1, 36, 584, "pad_legend_keys.jpg");
  const int padMiddle = Brightness(game, 2, 36, 584, "pad_legend_controller.jpg");
  ASSERT_GE(keyCorner, 0);
  ASSERT_GE(padCorner, 0);
  EXPECT_GT(keyCorner, padCorner + 120) << keyCorner << " / " << padCorner;
  EXPECT_GT(keyMiddle, 250);
  EXPECT_GT(padMiddle, 250);
}

} // namespace
} // namespace vx
