// The four settings screens drawn on a real OpenGL context. The frames are
// saved next to the tests for a person to look at.
#include "options_screens_fixture.h"

#include "render/image.h"
#include "support/pixels.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

namespace vx {
namespace {

using test::BrightPixels;

// The caption half and the options half of a select.
TRect CaptionArea(const TSelect& s) {
  return {int32_t(s.Texture.X), int32_t(s.Texture.Y), int32_t(s.Texture.X + s.Texture.W),
          int32_t(s.Texture.Y + s.Texture.H)};
}
TRect OptionsArea(const TSelect& s) {
  const int32_t left = int32_t(s.Texture.X + s.TextureSBG.X);
  return {left + 40, int32_t(s.Texture.Y), left + 420, int32_t(s.Texture.Y + s.Texture.H)};
}

TEST(OptionsScreensGL, EverySelectShowsItsCaptionAndValueAndTheConsoleLineReads) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  const char* names[] = {"sound", "lyrics", "network", "record"};
  for (int screen = 0; screen < 4; ++screen) {
    test::OptionsScreensFixture f({{"Headset", {"Default"}}, {"USB Mixer", {"Mic 1", "Line"}}},
                                  {{"Headset", 0, 1, 1, true}, {"USB Mixer", 1, 2, 0, true}}, true);
    test::TOffscreen frame(800, 600, true);
    ASSERT_TRUE(frame.Complete());
    // As the game's renderer sets up its context.
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TScreens& r = f.Registry();
    auto& slot = screen == 0   ? r.ScreenOptionsSound
                 : screen == 1 ? r.ScreenOptionsLyrics
                 : screen == 2 ? r.ScreenOptionsNetwork
                               : r.ScreenOptionsRecord;
    f.Open(slot);
    if (screen == 3)
      f.Game.Press(keys::Escape); // both channels of the headset carry singer 1
    f.Game.Tick(0.5);
    const TImage image = frame.ReadImage();
    test::WriteFile(std::filesystem::current_path() /
                        ("options_" + std::string(names[screen]) + "_screenshot.jpg"),
                    EncodeJpeg(image, 90));
    // The focus is on the first select: no button looks chosen.
    for (const auto& button : slot->Button)
      EXPECT_FALSE(button->SelectBool) << names[screen];
    for (size_t n = 0; n < slot->Selects.size(); ++n) {
      const TSelect& s = *slot->Selects[n];
      EXPECT_GT(BrightPixels(image, CaptionArea(s), 250), 30) << names[screen] << " " << n;
      EXPECT_GT(BrightPixels(image, OptionsArea(s), 450), 20) << names[screen] << " " << n;
    }
    if (screen == 3) {
      const TMenuText& console = *slot->Text[size_t(f.Record().FTextConsole)];
      ASSERT_FALSE(console.FTextFull.empty());
      const int32_t y = int32_t(console.FThemeText.Y);
      EXPECT_GT(BrightPixels(image, {40, y, 760, y + 20}, 300), 100);
    }
  }
}

} // namespace
} // namespace vx
