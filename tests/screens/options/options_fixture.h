#pragma once
// The options screens over the shipped theme: two themes in the registry
// (the shipped one, whose two skins are listed, and a second one without
// skins), two resolutions, the three languages, and config.ini in a
// temporary folder.

#include "screens/options/screen_colors.h"
#include "screens/options/screen_options.h"
#include "screens/options/screen_options_game.h"
#include "screens/options/screen_options_graphics.h"
#include "screens/options/screen_options_themes.h"
#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_registry.h"

#include "config/options.h"
#include "render/draw_target.h"
#include "render/text.h"
#include "support/gl_context.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "ui/display.h"
#include "ui/input.h"

#include <gtest/gtest.h>
#include <optional>

namespace vx::test {

class OptionsFixture : public ::testing::Test {
protected:
  OptionsFixture() {
    TOptions& o = Game.Options();
    o.SetPath(Dir.path().string());
    o.ClearSettings("Themes", "Theme");
    o.AddSetting("Themes", "Theme", "Lumen", "Lumen");
    o.AddSetting("Themes", "Theme", "Stage", "Stage");
    o.Settings.ThemeI = 0;
    vx::Skin->OnThemeChange();
    o.Settings.SkinNo = 1; // "Lumen Aurora"
    o.AddSetting("Graphics", "Resolution", "800x600", "800x600");
    o.AddSetting("Graphics", "Resolution", "1024x768", "1024x768");
    o.Settings.Resolution = 0;
    o.Settings.Language = o.IndexOfSetting("Game", "Language", "English");
    o.TranslateAll();
  }

  // Draws on a real OpenGL context from here on; false without one.
  bool UseGL() {
    GL.emplace();
    if (!GL->Ok())
      return false;
    test::UseGLTextures(GLTextures);
    return true;
  }

  void Build() {
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
  }

  TScreens& Reg() { return Game.Registry(); }
  TOptionsSettings& Settings() { return Game.Options().Settings; }
  TScreenPopup& Popup() { return static_cast<TScreenPopup&>(*Reg().ScreenPopup); }
  TScreenOptions& Menu() { return static_cast<TScreenOptions&>(*Reg().ScreenOptions); }
  TScreenOptionsGame& GameScreen() {
    return static_cast<TScreenOptionsGame&>(*Reg().ScreenOptionsGame);
  }
  TScreenOptionsGraphics& Graphics() {
    return static_cast<TScreenOptionsGraphics&>(*Reg().ScreenOptionsGraphics);
  }
  TScreenOptionsThemes& Themes() {
    return static_cast<TScreenOptionsThemes&>(*Reg().ScreenOptionsThemes);
  }
  std::string SkinName() { return Game.Options().IniNameOf("Themes", "Skin", Settings().SkinNo); }
  std::filesystem::path ConfigFile() const { return Dir / "config.ini"; }

  // Moves the focus of a column screen down to interaction `index`.
  void Focus(int32_t index) {
    while (Game.Current()->SelInteraction != index)
      Game.Press(keys::Down);
  }

  // Answers the pop-up on show with its button `button` (0 yes, 1 no).
  void Answer(int32_t button) {
    Game.Tick(0.5);
    for (int32_t i = 0; i < button; ++i)
      Game.Press(keys::Right);
    Game.Press(keys::Return);
  }

  // Before the harness: the fonts and screens it frees use them.
  std::optional<TGLTestContext> GL;
  TGLTextureDevice GLDevice;
  TTextureManager GLTextures{&GLDevice};
  TempDir Dir;
  TScreenHarness Game;
};

// The point in window pixels at the middle of a select's left or right arrow.
struct TPoint {
  int32_t X = 0, Y = 0;
};
inline TPoint ArrowPoint(const TSelect& select, bool right) {
  const TRect r = select.DisplayRect();
  const TDrawObject& a = (right ? select.ButtonRight : select.ButtonLeft)->DrawObject;
  return {int32_t(float(r.Left) + select.TextureSBG.X + a.X + a.W / 2),
          int32_t(float(r.Top) + select.TextureSBG.Y + a.Y + a.H / 2)};
}

} // namespace vx::test
