// A song sung on a real OpenGL context: the singer's notes frame shows the
// line's note bars where the notes lie, the bar already sung in the singer's
// colour over the song's, and the pitch lines across the frame. The frame is
// saved as a screenshot next to the tests for a person to look at.

#include "config/options.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/graphics.h"
#include "screens/sing_test_support.h"
#include "support/pixels.h"
#include "ui/widget_support.h"

#include <gtest/gtest.h>

#include <array>

namespace vx {
namespace {

namespace fs = std::filesystem;

using test::MeanBrightness;

TEST(SingNotesGL, TheLinesNotesShowOnTheSingersFrameOverThePitchLines) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  test::TSingGame game({{"Lantern Choir", "Harbour Lights", 1.2}}, true);
  // The note textures as the game loads them, from the skin.
  TGraphics graphics;
  test::ScopedGlobal<TGraphics> graphicsGlobal{Graphics, &graphics};
  graphics.SkinTextureFile = [](const std::string& name) { return widget::SkinTextureFile(name); };
  graphics.LoadBasicTextures();
  ASSERT_TRUE(graphics.Tex().NoteMid[1] && graphics.Tex().NoteMid[1]->HasGraphicsTexture());
  TPlayers players;
  TScoring scoring;
  test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
  test::ScopedGlobal<TScoring> scoringGlobal{Scoring, &scoring};
  test::TExactSinger singer;
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());

  game.Mode.SetSingers(1);
  game.Game.Options().Settings.Difficulty = 0;
  game.Sing().State.ModJukebox = false;
  game.Sing().State.ModLyrics = true;
  game.Sing().UseToneSource(&singer);
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  game.Play(0.45); // the first note sung, the second still ahead
  const TImage shown = frame.ReadImage();
  ASSERT_EQ(shown.Width, 800);
  test::WriteFile(fs::current_path() / "sing_notes_screenshot.jpg", EncodeJpeg(shown, 90));

  // Around the bars, above the highest pitch line: the background only.
  const double background = MeanBrightness(shown, {100, 300, 700, 320});
  // The first note (x 40..280, y 439..461) and the second (x 520..760, one
  // line higher) stand out.
  EXPECT_GT(MeanBrightness(shown, {80, 446, 240, 454}), background + 40);
  EXPECT_GT(MeanBrightness(shown, {560, 426, 720, 434}), background + 40);
  // Nothing between them.
  EXPECT_LT(MeanBrightness(shown, {330, 440, 470, 446}), background + 40);
  // The pitch line below the base line (y 469..471) is lighter than the
  // rows beside it.
  EXPECT_GT(MeanBrightness(shown, {300, 469, 500, 471}),
            MeanBrightness(shown, {300, 460, 500, 462}) + 20);
}

} // namespace
} // namespace vx
