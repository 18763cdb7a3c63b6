// The song selection screen drawn on a real OpenGL context, with the song
// menu opened over it. The frames are saved next to the tests for a person
// to look at.
#include "screens/song_screens_fixture.h"

#include "render/draw.h"
#include "render/image.h"
#include "screens/browser/duet_badge.h"
#include "support/pixels.h"
#include "ui/input.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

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

// Pixels of the rectangle that differ clearly between two frames.
int ChangedPixels(const TImage& a, const TImage& b, const TRect& r) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const uint8_t* p = a.Pixel(x, y);
      const uint8_t* q = b.Pixel(x, y);
      n += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 90;
    }
  return n;
}

int DarkPixels(const TImage& image, const TRect& r, int level) {
  int n = 0;
  for (int y = r.Top; y < r.Bottom; ++y)
    for (int x = r.Left; x < r.Right; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      n += p[0] + p[1] + p[2] < level;
    }
  return n;
}

// The top right quarter of a cover as it is drawn.
TRect CornerOf(const TMenuButton& cover) {
  const TCorners c = DrawObjectCorners(cover.DrawObject, 0, 0, DrawMetrics().ScreenAspectW);
  const float w = c[2].X - c[0].X, h = c[1].Y - c[0].Y;
  return {int(c[0].X + w / 2), int(c[0].Y), int(c[2].X), int(c[0].Y + h / 2)};
}

// The duet "Duo - Two Voices" and the song of one part "Solo - One Voice",
// both with the default cover, on a real OpenGL context.
class DuetSongScreenGL : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Context.Ok())
      VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + Context.Error());
    test::WriteDuetLibrary(Dir.path());
    F = std::make_unique<test::SongScreensFixture>(Dir.path().string(), 0, true);
    Frame = std::make_unique<test::TOffscreen>(800, 600, true);
    ASSERT_TRUE(Frame->Complete());
    glEnable(GL_TEXTURE_2D);
  }
  void TearDown() override {
    F.reset();
    Frame.reset();
  }
  TImage Shoot(const std::string& name) {
    TImage image = Frame->ReadImage();
    test::WriteFile(std::filesystem::current_path() / (name + ".jpg"), EncodeJpeg(image, 90));
    return image;
  }
  const TSong& Selected(TScreenSongBrowser& screen) { return *F->Cat.Entry(screen.Selected()); }
  TMenuButton& CoverOf(TScreenSongBrowser& screen, const std::string& artist) {
    for (int32_t i = 0; i < F->Cat.GetSongCount(); ++i)
      if (F->Cat.Entry(i)->Header.Artist == artist)
        return *screen.View().CoverButton(i);
    throw std::runtime_error("no song by " + artist);
  }

  test::TGLTestContext Context;
  test::TempDir Dir;
  std::unique_ptr<test::SongScreensFixture> F;
  std::unique_ptr<test::TOffscreen> Frame;
};

// The front cover of the roulette wears the badge for the duet and not for
// the song of one part at the same place; the details name the parts.
TEST_F(DuetSongScreenGL, TheRouletteMarksTheDuetsCoverAndNamesItsParts) {
  F->Options().Settings.SongDisplay = 0;
  TScreenSongBrowser& song = F->Open(0);
  F->Game.Tick(1.0);
  ASSERT_EQ(Selected(song).Header.Artist, "Duo");
  const TImage duet = Shoot("song_screen_duet_roulette");
  const TMenuButton& front = CoverOf(song, "Duo");
  ASSERT_TRUE(DuetBadgeShown(front));
  const TRect badge = DuetBadgeArea(front);
  EXPECT_GE(badge.Right - badge.Left, 30);
  EXPECT_LE(badge.Right, int(front.DrawObject.X + front.DrawObject.W) + 1);
  EXPECT_GE(badge.Top, int(front.DrawObject.Y) - 1);
  // White microphones on a dark disc.
  EXPECT_GT(BrightPixels(duet, badge, 600), 40);
  EXPECT_GT(DarkPixels(duet, badge, 120), 200);
  const TMenuText& details = *song.Text[size_t(song.TextYear)];
  EXPECT_EQ(details.FTextFull, "Duet: Ann & Bo");
  EXPECT_GT(BrightPixels(duet, LineOf(details), 300), 40);

  F->Game.Press(keys::Right);
  F->Game.Tick(1.5);
  ASSERT_EQ(Selected(song).Header.Artist, "Solo");
  const TImage solo = Shoot("song_screen_solo_roulette");
  EXPECT_FALSE(DuetBadgeShown(CoverOf(song, "Solo")));
  EXPECT_GT(ChangedPixels(duet, solo, badge), 100);
  EXPECT_LT(DarkPixels(solo, badge, 120), 20);
  EXPECT_EQ(song.Text[size_t(song.TextYear)]->FTextFull, "");
}

// On the chessboard the duet's cell wears the badge, its neighbour's does
// not; the song menu opened on the duet shows who sings which part and the
// swap changes it on the screen.
TEST_F(DuetSongScreenGL, TheChessboardMarksTheDuetAndTheMenuShowsItsParts) {
  TScreenSongBrowser& song = F->Open(0);
  F->Game.Tick(1.0);
  const TImage board = Shoot("song_screen_duet_chessboard");
  const TMenuButton& duetCell = CoverOf(song, "Duo");
  const TMenuButton& soloCell = CoverOf(song, "Solo");
  ASSERT_TRUE(DuetBadgeShown(duetCell));
  EXPECT_FALSE(DuetBadgeShown(soloCell));
  const TRect badge = DuetBadgeArea(duetCell);
  EXPECT_GE(badge.Right - badge.Left, 18);
  EXPECT_GT(BrightPixels(board, badge, 600), 15);
  EXPECT_GT(DarkPixels(board, badge, 120), 60);
  // The same corner of the other cell shows the plain cover.
  const TRect duetCorner = CornerOf(duetCell), soloCorner = CornerOf(soloCell);
  EXPECT_GT(DarkPixels(board, duetCorner, 120), 60);
  EXPECT_LT(DarkPixels(board, soloCorner, 120), 10);

  const TRect box{260, 432, 540, 512};
  F->Game.Press(keys::Return);
  ASSERT_TRUE(F->Menu().Visible);
  F->Game.Tick(0.5);
  const TImage menu = Shoot("song_menu_duet");
  EXPECT_GT(BrightPixels(menu, box, 450), 80);
  F->Game.Press(keys::Right);
  F->Game.Tick(0.2);
  const TImage swapped = Shoot("song_menu_duet_swapped");
  EXPECT_GT(ChangedPixels(menu, swapped, box), 30);

  F->Game.Press(keys::Escape);
  F->Game.Press(keys::Right);
  F->Game.Tick(1.0);
  ASSERT_EQ(Selected(song).Header.Artist, "Solo");
  F->Game.Press(keys::Return);
  F->Game.Tick(0.5);
  const TImage soloMenu = Shoot("song_menu_one_part");
  EXPECT_EQ(BrightPixels(soloMenu, box, 450), 0);
}

} // namespace
} // namespace vx
