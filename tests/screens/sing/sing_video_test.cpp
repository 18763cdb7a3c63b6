// Songs with a video on the sing screen: the video follows the music moved
// by the song's video gap and is drawn over the whole canvas, the next song
// shows its own video or none, and a video that cannot be played leaves the
// song playing with its picture.

#include "screens/sing_test_support.h"

#include "core/log.h"
#include "render/video.h"
#include "support/recording_texture_device.h"
#include "ui/input.h"

#include "audio/music.h"
#include "render/texture.h"
#include "render/video_fixtures.h"
#include "screens/sing/sing_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vx {
namespace {

using test::TSingGame;
using test::TTestSong;

std::vector<TTestSong> Songs() {
  return {{"Alpha", "First", 3.0, "audio", false, false, "#VIDEO:clip.avi\n#VIDEOGAP:0.5\n"},
          {"Beta", "Second", 3.0, "audio", true, false, "#VIDEO:broken.avi\n"},
          {"Gamma", "Third", 3.0, "audio", true, false}};
}

class SingVideo : public ::testing::Test {
protected:
  SingVideo() {
    const auto folder = [&](const char* name) { return Game.Folder.path() / name; };
    std::filesystem::copy_file(test::VideoFixture("colours.avi"),
                               folder("Alpha - First") / "clip.avi");
    std::filesystem::copy_file(test::VideoFixture("truncated.avi"),
                               folder("Beta - Second") / "broken.avi");
    std::filesystem::resize_file(folder("Beta - Second") / "broken.avi", 300);
    Log().SetLineObserver([this](std::string_view line) { Lines.emplace_back(line); });
  }
  ~SingVideo() override { Log().SetLineObserver({}); }

  test::TRecordingTextureDevice& Textures() {
    return *static_cast<test::TRecordingTextureDevice*>(vx::Texture->Device());
  }
  // Whether the last frame drew the video texture over the whole canvas.
  bool DrewVideo() {
    if (!Video || Video->Drawer().TextureIdx() == 0)
      return false;
    const auto& target = Game.Game.Target();
    for (size_t i = 0; i < target.Quads.size(); ++i) {
      const TQuad& q = target.Quads[i];
      if (q[0].X == 0 && q[0].Y == 0 && q[2].X == 800 && q[2].Y == 600 && q[0].S < q[2].S &&
          q[2].S <= 1 && q[2].T == 96.0f / 256)
        return true;
    }
    return false;
  }
  void Frame() {
    Game.Game.ClearDrawing();
    Game.Frame();
  }
  // Quads the last frame drew with the theme's background picture.
  int BackgroundQuads() {
    const TDrawObject& bg = Game.Sing().FBackgroundTexture;
    const TTextureEntry* entry = Texture->FindTextureEntry(bg.Name, bg.FromCache);
    if (!entry || !entry->HasGraphicsTexture())
      return -1;
    const std::string bind = "bind " + std::to_string(entry->GrTexNum);
    int quads = 0;
    bool bound = false;
    for (const std::string& event : Game.Game.Target().Events) {
      if (event.rfind("bind ", 0) == 0)
        bound = event == bind;
      quads += bound && event == "quad";
    }
    return quads;
  }

  TSingGame Game{Songs()};
  std::vector<std::string> Lines;
};

TEST_F(SingVideo, TheVideoFollowsTheMusicMovedByTheVideoGap) {
  Game.StartJukebox("Alpha");
  ASSERT_NE(Video, nullptr);
  EXPECT_TRUE(Video->IsOpen());
  EXPECT_NE(Video->FileName().find("clip.avi"), std::string::npos);
  EXPECT_FALSE(Game.Sing().HasSongPicture());
  for (double until : {0.3, 1.2, 2.0}) {
    while (SingClock.CurrentTime < until)
      Frame();
    const double videoTime = SingClock.CurrentTime + 0.5;
    const int32_t shown = test::FrameNumberOf(Video->Config());
    EXPECT_NEAR(shown, std::floor(videoTime * 25), 1) << "at " << SingClock.CurrentTime;
    EXPECT_TRUE(DrewVideo()) << "at " << SingClock.CurrentTime;
  }
  // One texture, replaced in place frame by frame.
  EXPECT_EQ(Textures().SubUploads.back().Texture, Video->Drawer().TextureIdx());
  EXPECT_GT(Textures().SubUploads.size(), 10u);
}

// The theme's background is hidden under a frame of the video and not drawn
// then; once no frame covers it, it shows again.
TEST_F(SingVideo, TheBackgroundIsLeftOutOnlyWhileAVideoFrameCoversIt) {
  Game.StartJukebox("Alpha");
  ASSERT_FALSE(Game.Sing().HasSongPicture());
  Game.Play(0.3);
  Frame();
  ASSERT_TRUE(DrewVideo());
  EXPECT_EQ(BackgroundQuads(), 0);
  Video->Close(); // as a file that breaks on the way closes
  Frame();
  EXPECT_FALSE(DrewVideo());
  EXPECT_GT(BackgroundQuads(), 0);
}

TEST_F(SingVideo, AVideoThatCannotBePlayedLeavesTheSongWithItsPicture) {
  Game.StartJukebox("Beta");
  Game.Play(0.5);
  EXPECT_TRUE(Video == nullptr || !Video->IsOpen());
  EXPECT_TRUE(Game.Sing().HasSongPicture());
  EXPECT_FALSE(DrewVideo());
  EXPECT_TRUE(Game.Sing().State.FSinging);
  EXPECT_FALSE(Music->Finished());
  bool logged = false;
  for (const std::string& line : Lines)
    logged |= line.find("TVideo.Open: cannot play") != std::string::npos &&
              line.find("broken.avi") != std::string::npos;
  EXPECT_TRUE(logged);
}

// After a song with a video, the next song without one shows its picture,
// never the last frame of the video before.
TEST_F(SingVideo, TheNextSongDoesNotShowTheVideoBefore) {
  Game.StartJukebox("Alpha");
  Game.Play(0.5);
  ASSERT_TRUE(DrewVideo());
  Game.Game.Press(keys::Right); // Beta, whose video is broken
  Game.FinishFade();
  Game.Game.Press(keys::Right); // Gamma, no video
  Game.FinishFade();
  ASSERT_EQ(Game.CurrentArtist(), "Gamma");
  Frame();
  Frame();
  EXPECT_FALSE(Video->IsOpen());
  EXPECT_FALSE(DrewVideo());
  EXPECT_TRUE(Game.Sing().HasSongPicture());
}

TEST_F(SingVideo, LeavingTheScreenClosesTheVideoFile) {
  Game.StartJukebox("Alpha");
  Game.Play(0.5);
  ASSERT_TRUE(Video->IsOpen());
  Game.Game.Press(keys::Escape);
  Game.FinishFade();
  EXPECT_EQ(Game.Game.Current()->ScreenName(), "ScreenJukebox");
  EXPECT_FALSE(Video->IsOpen());
}

TEST(SingVideoOwner, ThePlayerGoesWithTheScreen) {
  {
    TSingGame game{Songs()};
    std::filesystem::copy_file(test::VideoFixture("colours.mp4"),
                               game.Folder.path() / "Alpha - First" / "clip.avi");
    game.StartJukebox("Alpha");
    ASSERT_NE(Video, nullptr);
  }
  EXPECT_EQ(Video, nullptr);
}

} // namespace
} // namespace vx
