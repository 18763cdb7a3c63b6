// The whole way through the jukebox: the jukebox screen, its song menu's
// play button, the sing screen playing one song after another, and Escape
// back to the jukebox with the song that was playing selected there.

#include "screens/sing_test_support.h"
#include "screens/song_screens_fixture.h"

#include "audio/music.h"
#include "songs/song.h"
#include "ui/input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

class JukeboxChain : public ::testing::Test {
protected:
  JukeboxChain() {
    test::WriteSongs(FSongs.path(),
                     {{"Alpha", "First", 1.0}, {"Beta", "Second", 1.0}, {"Gamma", "Third", 1.0}});
  }
  test::TempDir FSongs;
};

TEST_F(JukeboxChain, PlayFromTheSongMenuRunsThroughTheSongsAndEscapeComesBack) {
  test::SongScreensFixture f(FSongs.path().string());
  auto& devices = static_cast<TOfflineAudioBackend&>(Music->Bass()->Engine().Backend());
  auto frame = [&] {
    devices.Render(735);
    f.Game.Frame(1.0 / 60);
  };
  auto finishFade = [&] {
    for (int i = 0; i < 600 && f.Game.Display().Fading(); ++i)
      frame();
  };
  test::ScopedGlobal<TSong> current(CurrentSong, nullptr);
  TScreenSongBrowser& jukebox = f.Open(1);
  f.Game.Press(keys::Right); // from Alpha to Beta
  ASSERT_EQ(f.Cat.Entry(jukebox.Selected())->Header.Artist, "Beta");
  f.Game.Press(keys::Return); // the song menu
  ASSERT_TRUE(f.Menu().Visible);
  f.Game.Press(keys::Return); // play
  ASSERT_EQ(f.Game.Display().NextScreen, &f.Game.Registry().ScreenSing);
  finishFade();

  auto& sing = static_cast<TScreenSing&>(*f.Game.Registry().ScreenSing);
  ASSERT_EQ(f.Game.Current(), &sing);
  EXPECT_TRUE(sing.State.ModJukebox);
  EXPECT_EQ(f.Mode.Singers(), 0);
  ASSERT_TRUE(CurrentSong);
  EXPECT_EQ(CurrentSong->Header.Artist, "Beta");
  EXPECT_FALSE(Music->Finished());

  // Beta plays to its end and Gamma follows on the same screen.
  for (int i = 0; i < 120 && !f.Game.Display().Fading(); ++i)
    frame();
  ASSERT_EQ(f.Game.Display().NextScreen, &f.Game.Registry().ScreenSing);
  finishFade();
  EXPECT_EQ(CurrentSong->Header.Artist, "Gamma");
  EXPECT_FALSE(Music->Finished());

  for (int i = 0; i < 12; ++i)
    frame();
  f.Game.Press(keys::Escape);
  ASSERT_EQ(f.Game.Display().NextScreen, &f.Game.Registry().ScreenJukebox);
  finishFade();
  EXPECT_EQ(f.Game.Current(), &jukebox);
  EXPECT_EQ(f.Cat.Entry(jukebox.Selected())->Header.Artist, "Gamma");
}

} // namespace
} // namespace vx
