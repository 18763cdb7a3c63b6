// The options menu: direction navigation with its description line, the
// buttons leading to the settings screens, leaving with the settings saved,
// and the buttons' width fade.
#include "options_fixture.h"

#include "theme/theme.h"

#include <fstream>

namespace vx {
namespace {

class OptionsMenu : public test::OptionsFixture {
protected:
  OptionsMenu() {
    Build();
    Game.Show(&Reg().ScreenOptions);
  }
};

TEST_F(OptionsMenu, ArrowsFollowTheButtonsDirectionTargetsAndTheDescriptionFollows) {
  ASSERT_EQ(Menu().Button.size(), 8u);
  const auto& descriptions = Game.Theme().Options.Description;
  ASSERT_EQ(descriptions.size(), 8u);
  EXPECT_EQ(Menu().DescriptionText(), descriptions[0]);
  // Two columns of four: Left and Right jump between the columns, Up and
  // Down go round within one.
  struct TStep {
    uint32_t Key;
    int32_t Focus;
  };
  const TStep steps[] = {{keys::Down, 1}, {keys::Right, 5}, {keys::Down, 6}, {keys::Down, 7},
                         {keys::Down, 4}, {keys::Left, 0},  {keys::Up, 3},   {keys::Left, 7}};
  for (const TStep& s : steps) {
    Game.Press(s.Key);
    ASSERT_EQ(Menu().SelInteraction, s.Focus) << s.Key;
    EXPECT_EQ(Menu().DescriptionText(), descriptions[size_t(s.Focus)]);
  }
}

TEST_F(OptionsMenu, ReturnOpensTheSettingsScreenOfTheFocusedButton) {
  const PScreen slots[] = {&Reg().ScreenOptionsGame,   &Reg().ScreenOptionsGraphics,
                           &Reg().ScreenOptionsSound,  &Reg().ScreenOptionsLyrics,
                           &Reg().ScreenOptionsThemes, &Reg().ScreenOptionsRecord,
                           &Reg().ScreenOptionsNetwork};
  EXPECT_TRUE(Reg().ScreenOptionsGame && Reg().ScreenOptionsGraphics && Reg().ScreenOptionsThemes &&
              Reg().ScreenColors);
  for (int32_t i = 0; i < 7; ++i) {
    Game.Show(&Reg().ScreenOptions);
    Menu().SetInteraction(i);
    Game.Press(keys::Return);
    // A screen not built stays behind its button; the menu stays.
    const PScreen expected = *slots[i] ? slots[i] : &Reg().ScreenOptions;
    if (*slots[i]) {
      EXPECT_EQ(Game.Display().NextScreen, expected) << i;
    }
    Game.FinishFade();
    EXPECT_EQ(Game.Display().ActualScreen, expected) << i;
  }
}

// The file as the player left it, with lines the game does not know.
const char* const kConfig = "; written by hand\n"
                            "[Game]\n"
                            "Sorting=Folder\n"
                            "Tabs=Off\n"
                            "Custom=keep me\n"
                            "\n"
                            "[Mine]\n"
                            "Anything=at all\n";

TEST_F(OptionsMenu, EscapeAndReturnOnExitSaveTheSettingsKeepingEveryOtherLineAndGoToTheMainMenu) {
  for (bool escape : {true, false}) {
    test::WriteFile(ConfigFile(), kConfig);
    Settings().Sorting = 5; // Artist, as a settings screen leaves it
    Game.Show(&Reg().ScreenOptions);
    if (escape) {
      Game.Press(keys::Escape);
    } else {
      Menu().SetInteraction(7);
      Game.Press(keys::Return);
    }
    EXPECT_EQ(Game.Display().NextScreen, &Reg().ScreenMain);
    Game.FinishFade();
    const std::vector<std::string> saved = test::Lines(test::ReadFile(ConfigFile()));
    EXPECT_NE(std::find(saved.begin(), saved.end(), "Sorting=Artist"), saved.end());
    // Every other line the player had is still there, in its order.
    auto at = saved.begin();
    for (const std::string& line : test::Lines(kConfig)) {
      if (line == "Sorting=Folder" || line.empty())
        continue;
      at = std::find(at, saved.end(), line);
      EXPECT_NE(at, saved.end()) << "lost: " << line;
    }
  }
}

TEST_F(OptionsMenu, AFadeIntoTheMenuGrowsItsButtonsFromZeroWidthAndEndsAtFullWidth) {
  Game.Show(&Reg().ScreenOptionsGame);
  Game.Display().RequestFade(&Reg().ScreenOptions);
  Game.Frame(0.001);
  Game.Frame(0.05);
  TMenuButton& button = *Menu().Button[0];
  const float fullWidth = button.FThemeButton.DW;
  const float early = button.DrawObject.ScaleW;
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 0.5f);
  // Drawn narrower, about its own middle; the theme record is left as it was.
  EXPECT_NEAR(button.DrawObject.W, fullWidth * early, 0.5f);
  EXPECT_NEAR(button.DrawObject.X + button.DrawObject.W / 2, button.FThemeButton.DX + fullWidth / 2,
              0.5f);
  Game.Frame(0.1);
  EXPECT_GT(button.DrawObject.ScaleW, early);
  Game.FinishFade();
  Game.Frame();
  EXPECT_EQ(button.DrawObject.ScaleW, 1);
  EXPECT_EQ(button.DrawObject.W, fullWidth);
}

} // namespace
} // namespace vx
