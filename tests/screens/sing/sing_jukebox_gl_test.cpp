// The jukebox playing a song with a background picture, drawn on a real
// OpenGL context: the picture fills the screen and the song's title shows
// over it while the song's information is up. The frame is saved as a
// screenshot next to the tests for a person to look at.

#include "screens/sing_test_support.h"
#include "support/pixels.h"

#include <gtest/gtest.h>

#include <array>

namespace vx {
namespace {

namespace fs = std::filesystem;

std::array<int, 3> PixelAt(const TImage& image, int x, int y) {
  const uint8_t* p = image.Pixel(x, y);
  return {p[0], p[1], p[2]};
}

using test::BrightPixels;

TEST(JukeboxGL, TheBackgroundPictureFillsTheScreenAndTheTitleShowsOverIt) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  test::TSingGame game({{"Lantern Choir", "Harbour Lights", 6.0, "audio", true, true}}, true);
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());

  game.StartJukebox("Lantern Choir");
  ASSERT_TRUE(game.Sing().HasSongPicture());
  game.Play(0.5);
  const TImage early = frame.ReadImage();
  game.Play(2.5); // the title is up from 1.8 s to 5 s
  const TImage shown = frame.ReadImage();
  ASSERT_EQ(shown.Width, 800);
  ASSERT_EQ(shown.Height, 600);
  const std::string jpeg = EncodeJpeg(shown, 90);
  test::WriteFile(fs::current_path() / "sing_jukebox_screenshot.jpg", jpeg);

  // The picture's red left half and blue right half, away from the panel.
  for (const TImage* image : {&early, &shown}) {
    const auto left = PixelAt(*image, 200, 150), right = PixelAt(*image, 600, 150);
    EXPECT_GT(left[0], left[2] + 60) << "left " << left[0] << "," << left[2];
    EXPECT_GT(right[2], right[0] + 60) << "right " << right[0] << "," << right[2];
  }
  // The title's light letters in the panel below the middle, not there
  // before the song's information fades in.
  const int title = BrightPixels(shown, {250, 322, 550, 352}, 450);
  EXPECT_GT(title, 150);
  EXPECT_EQ(BrightPixels(early, {250, 322, 550, 352}, 450), 0);
  EXPECT_EQ(game.Sing().TextOf(game.Sing().TextTitle), "Harbour Lights");
}

} // namespace
} // namespace vx
