// The game set-up screens drawn on a real OpenGL context. Each frame is
// saved next to the tests for a person to look at; the checks make sure
// the captions and the singers' names actually light up their places.
#include "screens/song_screens_fixture.h"

#include "core/commandline.h"
#include "render/image.h"
#include "screens/setup/screen_now_playing.h"
#include "screens/setup/screen_song_loading.h"
#include "support/pixels.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

using TSlot = std::unique_ptr<TScreen> TScreens::*;

using test::BrightPixels;

class SetupScreensGL : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Context.Ok())
      VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + Context.Error());
    F = std::make_unique<test::SongScreensFixture>("", test::SongScreensFixture::kSongs, true);
    Frame = std::make_unique<test::TOffscreen>(800, 600, true);
    ASSERT_TRUE(Frame->Complete());
    // As the game's renderer sets up its context.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override {
    Frame.reset();
    F.reset();
  }
  // Shows the screen, lets its animations settle and saves the frame.
  TImage Shoot(TSlot slot, const std::string& name) {
    // Shown afresh, as a fade would, even when it is current already.
    if (TScreen* current = F->Game.Current())
      current->Hide(true);
    F->Game.Show(&(F->Game.Registry().*slot));
    F->Game.Tick(1.0);
    TImage image = Frame->ReadImage();
    test::WriteFile(std::filesystem::current_path() / ("setup_" + name + ".jpg"),
                    EncodeJpeg(image, 90));
    return image;
  }
  void Party(int32_t singers, int32_t players) {
    TGameMode& m = F->Mode;
    m.SetMode(gmModeParty);
    m.SetMicrophones(singers);
    m.SetSingers(singers);
    m.SetPlayers(players);
    const char* names[] = {"Łucja", "Björn", "Ana Sofía", "Kai", "Mele", "Zoë"};
    for (int32_t i = 0; i < players; ++i)
      m.SetPlayerData(i, i, names[i]);
    m.ModeReady();
  }

  test::TGLTestContext Context;
  std::unique_ptr<test::SongScreensFixture> F;
  std::unique_ptr<test::TOffscreen> Frame;
};

TEST_F(SetupScreensGL, TheModeCountAndLevelScreensShowTheirCaptions) {
  // The focused tile's caption and the count buttons' numbers are bright.
  const TImage mode = Shoot(&TScreens::ScreenMode, "mode");
  EXPECT_GT(BrightPixels(mode, {70, 300, 270, 340}, 600), 40);
  F->Mode.SetMode(gmModeNormal);
  const TImage mics = Shoot(&TScreens::ScreenMicrophoneCount, "microphones");
  for (int x : {100, 250, 400, 550, 700})
    EXPECT_GT(BrightPixels(mics, {x - 20, 410, x + 20, 455}, 600), 20) << x;
  Party(2, 4);
  const TImage players = Shoot(&TScreens::ScreenPlayerCount, "players");
  for (int x : {130, 310, 490, 670})
    EXPECT_GT(BrightPixels(players, {x - 20, 410, x + 20, 455}, 600), 20) << x;
  const TImage level = Shoot(&TScreens::ScreenLevel, "level");
  EXPECT_GT(BrightPixels(level, {60, 310, 220, 350}, 600), 40);
}

TEST_F(SetupScreensGL, TheNowPlayingScreenShowsTheRoundAndEverySinger) {
  Party(3, 6);
  const TImage three = Shoot(&TScreens::ScreenNowPlaying, "now_playing_3");
  EXPECT_GT(BrightPixels(three, {300, 150, 500, 195}, 450), 40); // the round, in gold
  for (int x : {150, 400, 650})
    EXPECT_GT(BrightPixels(three, {x - 70, 395, x + 110, 430}, 500), 30) << x;
  F->Mode.SetMode(gmModeNormal);
  F->Mode.SetMicrophones(6);
  F->Mode.SetSingers(6);
  F->Mode.SetPlayers(6);
  const char* names[] = {"Łucja", "Björn", "Ana Sofía", "Kai", "Mele", "Zoë"};
  for (int32_t i = 0; i < 6; ++i)
    F->Mode.SetPlayerData(i, i, names[i]);
  F->Mode.ModeReady();
  const TImage six = Shoot(&TScreens::ScreenNowPlaying, "now_playing_6");
  for (int x : {150, 400, 650})
    EXPECT_GT(BrightPixels(six, {x - 70, 485, x + 110, 520}, 500), 30) << x;
}

TEST_F(SetupScreensGL, TheSongLoadingScreenShowsACreditPictureAndText) {
  CommandLine->Settings.Velkor8 = true;
  F->Game.Registry().ScreenSongLoading = std::make_unique<TScreenSongLoading>();
  F->InstallSingScreen();
  F->Game.Show(&F->Game.Registry().ScreenSongLoading);
  auto& screen = static_cast<TScreenSongLoading&>(*F->Game.Registry().ScreenSongLoading);
  screen.ShowCredit(21);
  F->Game.Tick(1.0);
  const TImage image = Frame->ReadImage();
  test::WriteFile(std::filesystem::current_path() / "setup_song_loading.jpg",
                  EncodeJpeg(image, 90));
  EXPECT_GT(BrightPixels(image, {330, 190, 470, 330}, 600), 400); // the microphone
  EXPECT_GT(BrightPixels(image, {200, 400, 600, 450}, 600), 100); // its text
}

} // namespace
} // namespace vx
