// The sing screen on a real OpenGL context with the overlays on: the song's
// picture as a band that fades into black, the lead-in bar before the first
// line, and the microphone scope in the singer's score box. Saved as a
// screenshot next to the tests for a person to look at.

#include "audio/record.h"
#include "config/options.h"
#include "game/players.h"
#include "render/graphics.h"
#include "screens/sing/sing_data.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "support/pixels.h"
#include "ui/widget_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vx {
namespace {

namespace fs = std::filesystem;

using test::MeanBrightness;

int DifferentPixels(const TImage& a, const TImage& b, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += std::abs(a.Pixel(x, y)[0] - b.Pixel(x, y)[0]) > 30 ? 1 : 0;
  return n;
}

TEST(SingOverlaysGL, BandBackgroundLeadInBarAndScope) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  test::TSingGame game(
      {{"Lantern Choir", "Harbour Lights", 3.0, "audio", true, false, "#GAP:1000\n"}}, true);
  TGraphics graphics;
  test::ScopedGlobal<TGraphics> graphicsGlobal{Graphics, &graphics};
  graphics.SkinTextureFile = [](const std::string& name) { return widget::SkinTextureFile(name); };
  graphics.LoadBasicTextures();
  TPlayers players;
  test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
  TRecord record;
  test::ScopedGlobal<TRecord> recordGlobal{Record, &record};
  for (size_t i = 0; i < record.Buffer[0]->BufferArray.size(); ++i)
    record.Buffer[0]->BufferArray[i] =
        int16_t(std::lrint(3000 * std::sin(2 * std::numbers::pi * 220 * double(i) / 44100)));
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());

  TOptionsSettings& settings = game.Game.Options().Settings;
  settings.MovieSize = 0;
  settings.Oscilloscope = 1;
  settings.MicBoost = 1;
  game.Mode.SetSingers(1);
  game.Sing().State.ModJukebox = false;
  game.Sing().State.ModLyrics = true;
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  while (SingClock.MidBeat < -10)
    game.Frame();
  const TImage shown = frame.ReadImage();
  test::WriteFile(fs::current_path() / "sing_overlays_screenshot.jpg", EncodeJpeg(shown, 90));

  // The band's first rows fade in from black; its middle is the picture.
  EXPECT_LT(MeanBrightness(shown, {0, 110, 400, 113}),
            MeanBrightness(shown, {0, 140, 400, 150}) / 3);
  EXPECT_GT(MeanBrightness(shown, {0, 140, 400, 150}), 150);
  // The lead-in bar: bright at its right end, nothing just left of it.
  const TMenuLyrics& line = game.Sing().Lyrics().Main;
  const float p = (SingClock.MidBeat + 30) / 30;
  const int barLeft = int(p * (line.ClientX() - 70) + 20);
  ASSERT_GT(barLeft, 30);
  EXPECT_GT(MeanBrightness(shown, {barLeft + 38, 502, barLeft + 48, 524}),
            MeanBrightness(shown, {barLeft - 20, 502, barLeft - 5, 524}) + 60);

  // The scope: the same frame without it differs along the wave.
  settings.Oscilloscope = 0;
  game.Frame();
  const TImage without = frame.ReadImage();
  const TMenuCollection& box = *game.Sing().SingData()->Collections()[0];
  const int left = int(box.FThemeCollection.X + box.Static[0]->FDrawObject.X - 65);
  const int top = int(box.FThemeCollection.Y + box.Static[0]->FDrawObject.Y + 30);
  EXPECT_GT(DifferentPixels(shown, without, left, top, left + 115, top + 40), 100);
}

} // namespace
} // namespace vx
