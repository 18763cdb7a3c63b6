// The song selection screen drawn on a real OpenGL context, with the song
// menu opened over it. The frames are saved next to the tests for a person
// to look at.
#include "screens/song_screens_fixture.h"

#include "render/image.h"
#include "support/pixels.h"
#include "ui/input.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

using test::BrightPixels;

// The band of a text's line across the left half, where the chessboard
// puts the song's details.
TRect LineOf(const TMenuText& text) {
  const int32_t y = int32_t(text.FThemeText.Y);
  return {0, y, 400, y + int32_t(text.GetLineHeightOld())};
}

TRect AreaOf(const TMenuButton& button) {
  const TThemeButton& t = button.FThemeButton;
  return {int32_t(t.X), int32_t(t.Y), int32_t(t.X + t.W), int32_t(t.Y + t.H)};
}

TEST(SongScreenGL, TheSongsTitleShowsAndTheSongMenuCoversItWithItsCaptions) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  test::SongScreensFixture f((test::SourceDir() / "data" / "Songs").string(), 0, true);
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());
  // As the game's renderer sets up its context: drawing leaves texturing on.
  glEnable(GL_TEXTURE_2D);
  TScreenSongBrowser& song = f.Open(0);
  f.Game.Tick(1.0);
  const TImage board = frame.ReadImage();
  test::WriteFile(std::filesystem::current_path() / "song_screen_screenshot.jpg",
                  EncodeJpeg(board, 90));
  const TMenuText& title = *song.Text[size_t(song.TextTitle)];
  ASSERT_EQ(title.FTextFull, f.Cat.Entry(song.Selected())->Header.Title);
  const TRect titleArea = LineOf(title);
  EXPECT_GT(BrightPixels(board, titleArea, 450), 50);

  // A new sort order builds every cover button again while the screen shows.
  f.Game.Press(keys::Down, 0, kmLShift);
  f.Game.Tick(0.5);
  const TImage sorted = frame.ReadImage();
  EXPECT_GT(BrightPixels(sorted, titleArea, 450), 50);

  f.Game.Press(keys::Return);
  ASSERT_TRUE(f.Menu().Visible);
  f.Game.Tick(0.5);
  const TImage menu = frame.ReadImage();
  test::WriteFile(std::filesystem::current_path() / "song_menu_screenshot.jpg",
                  EncodeJpeg(menu, 90));
  const TMenuButton& sing = *f.Menu().Button[size_t(f.Menu().MenuButtons[0])];
  EXPECT_GT(BrightPixels(menu, AreaOf(sing), 450), 50);
  EXPECT_EQ(BrightPixels(menu, titleArea, 450), 0);
}

} // namespace
} // namespace vx
