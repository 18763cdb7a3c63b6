#include "screens/screen_loading.h"
#include "screens/screen_main.h"
#include "screens/screen_registry.h"

#include "core/vxtime.h"
#include "support/screen_harness.h"
#include "ui/decorative.h"
#include "ui/display.h"
#include "ui/input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// The quads drawn with a texture's full width and height at a place, give or
// take half a unit.
bool DrewQuadAt(const test::TRecordingTarget& target, float left, float top, float right,
                float bottom) {
  for (const TQuad& q : target.Quads)
    if (std::abs(q[0].X - left) < 0.5f && std::abs(q[0].Y - top) < 0.5f &&
        std::abs(q[2].X - right) < 0.5f && std::abs(q[2].Y - bottom) < 0.5f)
      return true;
  return false;
}

class MainMenu : public ::testing::Test {
protected:
  MainMenu() {
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Show(&Game.Registry().ScreenMain);
  }
  TScreenMain& Menu() { return static_cast<TScreenMain&>(*Game.Registry().ScreenMain); }
  std::string Description() { return Menu().Text[size_t(Menu().TextDescription)]->FTextFull; }

  test::TScreenHarness Game;
};

TEST_F(MainMenu, IsBuiltFromTheShippedThemeWithSingFocused) {
  ASSERT_EQ(Menu().Button.size(), 4u);
  EXPECT_EQ(Menu().SelInteraction, Menu().ButtonSolo);
  EXPECT_EQ(Description(), "Sing");
  // The animated decoration of section "2" with its particles and glow line.
  EXPECT_TRUE(Menu().GetElement("Sparkles"));
  EXPECT_TRUE(Menu().GetElement("LogoGlow"));
  EXPECT_FALSE(Menu().GetElement("NoSuchElement"));
}

TEST_F(MainMenu, ArrowsFollowTheThemeTargetsAndTheDescriptionFollowsTheFocus) {
  struct TStep {
    uint32_t Key;
    int32_t Focus;
    const char* Description;
  };
  const TStep steps[] = {
      {keys::Down, 1, "Jukebox"}, {keys::Down, 2, "Options"}, {keys::Down, 3, "Quit"},
      {keys::Down, 0, "Sing"},    {keys::Up, 3, "Quit"},      {keys::Up, 2, "Options"},
  };
  for (const TStep& s : steps) {
    Game.Press(s.Key);
    EXPECT_EQ(Menu().SelInteraction, s.Focus);
    EXPECT_EQ(Description(), s.Description);
  }
  EXPECT_FALSE(Game.QuitRequested());
}

TEST_F(MainMenu, EscapeFocusesQuitAndReturnOnItEndsTheGame) {
  Game.Press(keys::Escape);
  EXPECT_EQ(Menu().SelInteraction, Menu().ButtonExit);
  EXPECT_FALSE(Game.QuitRequested());
  Game.Press(keys::Return);
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(MainMenu, KeypadKeysAndTheMouseDriveItLikeTheKeyboard) {
  Game.Press(keys::KPEnter); // Return on Sing: nothing to leave for yet
  EXPECT_FALSE(Game.QuitRequested());
  // The pointer over the Quit button focuses it; a click is Return.
  Game.Mouse(maMove, 400, 427);
  EXPECT_EQ(Menu().SelInteraction, Menu().ButtonExit);
  Game.Mouse(maLeftDown, 400, 427);
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(MainMenu, TheFocusedButtonGrowsToItsSelectedPlaceInAnEighthOfASecond) {
  Game.Tick(0.2);
  Game.ClearDrawing();
  Game.Frame();
  // Sing is selected (260, 194, 280 x 58); Jukebox rests (270, 264, 260 x 54).
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 260, 194, 540, 252));
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 270, 264, 530, 318));
  Game.Press(keys::Down);
  Game.Tick(0.2);
  Game.ClearDrawing();
  Game.Frame();
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 270, 196, 530, 250));
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 260, 262, 540, 320));
  // The background covers the canvas.
  EXPECT_TRUE(DrewQuadAt(Game.Target(), 0, 0, 800, 600));
}

TEST_F(MainMenu, ItsTreeFadesInWhenShownAndTheSparklesKeepComing) {
  Menu().Hide(true);
  EXPECT_FALSE(Menu().Visible());
  Menu().Show(false);
  Game.Frame(0.01);
  EXPECT_TRUE(Menu().Visible());
  Game.Tick(2);
  EXPECT_TRUE(Menu().Visible());
  EXPECT_TRUE(Menu().Animations.empty());
  auto* sparkles = Menu().GetElement("Sparkles");
  ASSERT_TRUE(sparkles);
  // The theme's second effect emits into the element's own list.
  EXPECT_FALSE(static_cast<TMenuParticles*>(sparkles)->Particles().EffectArray.empty());
}

TEST(LoadingScreen, ShowsTheShareOfScreensMadeAndCrossFadesToTheMenu) {
  test::TScreenHarness game;
  InstallScreenCreators(game.Registry());
  game.Registry().LoadNextScreen();
  game.Registry().LoadNextScreen();
  game.Show(&game.Registry().ScreenLoading);
  auto& loading = static_cast<TScreenLoading&>(*game.Registry().ScreenLoading);
  loading.SetProgress(game.Registry().ScreenLoadingProgress());
  EXPECT_EQ(loading.Text[size_t(loading.Text.size() - 1)]->FTextFull, "5%");
  while (game.Registry().LoadNextScreen())
    loading.SetProgress(game.Registry().ScreenLoadingProgress());
  EXPECT_EQ(loading.Text.back()->FTextFull, "100%");

  loading.FadeTo(&game.Registry().ScreenMain);
  // A key pressed during the fade waits for the menu.
  game.Frame();
  game.Press(keys::Down);
  EXPECT_EQ(game.Registry().ScreenMain->SelInteraction, 0);
  game.FinishFade();
  EXPECT_EQ(game.Current(), game.Registry().ScreenMain.get());
  game.Frame();
  EXPECT_EQ(game.Registry().ScreenMain->SelInteraction, 1);
  // At quality 0 the loading screen is captured once and faded out over the menu.
  const auto& calls = game.Device().Calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "copy 0"), 1);
}

} // namespace
} // namespace vx
