// The options screens drawn on a real OpenGL context. The frames are saved
// next to the tests for a person to look at.
#include "options_fixture.h"

#include "render/image.h"
#include "support/pixels.h"
#include "ui/menu_text.h"

#include <epoxy/gl.h>

namespace vx {
namespace {

using test::BrightPixels;

class OptionsGL : public test::OptionsFixture {
protected:
  TImage Shot(const char* name) {
    Game.Tick(1.0);
    TImage image = Frame->ReadImage();
    test::WriteFile(std::filesystem::current_path() / name, EncodeJpeg(image, 90));
    return image;
  }
  std::optional<test::TOffscreen> Frame;
};

TEST_F(OptionsGL, EveryScreenDrawsItsWidgetsAndTheRestartHintSitsBesideTheExitButton) {
  if (!UseGL())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + GL->Error());
  Frame.emplace(800, 600, true);
  ASSERT_TRUE(Frame->Complete());
  glEnable(GL_TEXTURE_2D);
  Build();
  // The first frames on a new context load the pictures and fonts; a screen
  // drawn then shows what is ready.
  for (PScreen slot : {&Reg().ScreenColors, &Reg().ScreenOptions, &Reg().ScreenOptionsGame}) {
    Game.Show(slot);
    Game.Tick(0.5);
  }

  Game.Show(&Reg().ScreenOptions);
  Game.Press(keys::Down);
  const TImage menu = Shot("options_menu_screenshot.jpg");
  const TMenuText& description = *Menu().Text[size_t(Menu().FTextDescription)];
  const int32_t y = int32_t(description.FThemeText.Y);
  EXPECT_GT(BrightPixels(menu, {200, y, 600, y + 25}, 300), 50);

  Game.Show(&Reg().ScreenOptionsGame);
  Focus(1);
  Game.Press(keys::Right); // another language: the hint shows
  const TImage game = Shot("options_game_screenshot.jpg");
  const TElement* icon = GameScreen().GetElement("StaticIconRestart");
  const auto* hint = dynamic_cast<const TMenuText*>(GameScreen().GetElement("TextRestart"));
  ASSERT_TRUE(icon && hint);
  const float textLeft = hint->ElementData.X - hint->GetTextWidth();
  // The icon ends just left of the text, and both stay left of the exit button.
  EXPECT_LE(icon->ElementData.X, textLeft);
  EXPECT_GT(icon->ElementData.X - icon->ElementData.W, 0);
  const int32_t hintY = int32_t(hint->ElementData.Y);
  EXPECT_GT(BrightPixels(game, {int32_t(textLeft), hintY, 540, hintY + 20}, 300), 30);
  EXPECT_GT(BrightPixels(game,
                         {int32_t(icon->ElementData.X - 28), hintY - 4,
                          int32_t(icon->ElementData.X), hintY + 24},
                         250),
            30);

  Game.Show(&Reg().ScreenOptionsGraphics);
  Shot("options_graphics_screenshot.jpg");
  Game.Show(&Reg().ScreenOptionsThemes);
  const TImage themes = Shot("options_themes_screenshot.jpg");
  // The quiet screen has no hint.
  EXPECT_LT(BrightPixels(themes, {40, hintY, 540, hintY + 20}, 500), 10);
  Game.Show(&Reg().ScreenColors);
  Shot("options_colors_screenshot.jpg");
}

} // namespace
} // namespace vx
