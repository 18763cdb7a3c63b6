// The game, graphics and theme settings: the restart hint and question with
// their revert, the quality check, the theme change with its skin list,
// the colours page, and mouse and keys doing the same on every select.
#include "options_fixture.h"

#include "render/colors.h"
#include "render/shaders.h"
#include "support/scoped_global.h"
#include "theme/skin.h"
#include "theme/theme.h"

#include <functional>

namespace vx {
namespace {

// Shaders without a window; compiling can be made to fail.
class TFakeShaders : public TShaderBackend {
public:
  // Answered by HasFragmentShaders; a test sets it to false to act as a machine without fragment
  // shaders.
  bool Shaders = true;
  // Makes Compile fail: it writes "refused" to the log and returns 0.
  bool CompileFails = false;
  // Program numbers are handed out from 1 upward, so 0 only ever means a failed compile.
  uint32_t Next = 1;
  bool CreateContext() override { return true; }
  bool HasFragmentShaders() override { return Shaders; }
  uint32_t Compile(const std::string&, std::string& log) override {
    if (CompileFails) {
      log = "refused";
      return 0;
    }
    return Next++;
  }
  void Destroy(uint32_t) override {}
  bool Use(uint32_t) override { return true; }
  void UseNone() override {}
  void SetUniform(uint32_t, const char*, const float*, int32_t) override {}
};

class OptionsSettings : public test::OptionsFixture {
protected:
  // Each test starts from a built fixture.
  OptionsSettings() { Build(); }
};

// --- restart table -----------------------------------------------------------------

TEST_F(OptionsSettings, RestartTable) {
  struct TCase {
    const char* Name;
    PScreen Slot;
    int32_t Focus;               // the restart-relevant select
    std::vector<uint32_t> Steps; // arrow keys on it
    bool Hint;                   // shown after the steps
    int32_t Answer;              // -1: none asked; 1: "no"
    std::function<void()> Check; // after leaving
  };
  // The language at start, which a "no" answer must restore.
  const int32_t english = Settings().Language;
  const TCase cases[] = {
      {"language changed, answered no",
       &Reg().ScreenOptionsGame,
       1,
       {keys::Right},
       true,
       1,
       [&] {
         // Both the setting and the select show the restored language.
         EXPECT_EQ(Settings().Language, english);
         EXPECT_EQ(GameScreen().Selects[size_t(GameScreen().FSelectLanguage)]->SelectOptInt,
                   english);
       }},
      {"language changed and back",
       &Reg().ScreenOptionsGame,
       1,
       {keys::Right, keys::Left},
       false,
       -1,
       [&] { EXPECT_EQ(Settings().Language, english); }},
      {"full screen changed, answered no",
       &Reg().ScreenOptionsGraphics,
       1,
       {keys::Left},
       true,
       1,
       [&] { EXPECT_EQ(Settings().FullScreen, 1); }},
      {"resolution changed and back",
       &Reg().ScreenOptionsGraphics,
       0,
       {keys::Right, keys::Left},
       false,
       -1,
       [&] { EXPECT_EQ(Settings().Resolution, 0); }},
      {"theme changed, answered no",
       &Reg().ScreenOptionsThemes,
       0,
       {keys::Right},
       true,
       1,
       [&] {
         // ThemeI is back at 0, the theme at entry.
         EXPECT_EQ(Settings().ThemeI, 0);
         // The skin list is the restored theme's again, so the skin is kept.
         EXPECT_EQ(SkinName(), "Lumen Aurora");
         EXPECT_EQ(Themes().Selects[size_t(Themes().FSelectSkin)]->TextOptT.size(), 2u);
       }},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    Game.Show(c.Slot);
    // Every slot in the table holds a screen with the restart hint, so the cast is to their shared
    // base.
    TScreenOptionsBase& screen = dynamic_cast<TScreenOptionsBase&>(*Game.Current());
    // Showing the screen (which shows its element tree) leaves the hint of
    // an earlier visit hidden.
    Game.Tick(0.5);
    EXPECT_FALSE(screen.RestartHintShown());
    EXPECT_FALSE(screen.GetElement("TextRestart")->Visible());
    Focus(c.Focus);
    for (size_t i = 0; i < c.Steps.size(); ++i) {
      Game.Press(c.Steps[i]);
      // After the first step the hint shows in every case, even in the cases whose second step
      // undoes the change.
      if (i == 0) {
        EXPECT_TRUE(screen.RestartHintShown());
      }
    }
    // The hint after the last step: hidden again when the value matches the one at entry.
    EXPECT_EQ(screen.RestartHintShown(), c.Hint);
    Game.Press(keys::Escape);
    // Escape asks the restart question only when a restart-relevant value still differs; answer 1
    // is "no".
    if (c.Answer >= 0) {
      ASSERT_TRUE(Popup().Visible());
      EXPECT_EQ(Popup().Mode(), pmRestart);
      Answer(c.Answer);
    } else {
      EXPECT_FALSE(Popup().Visible());
    }
    // Lets the fade end, so the options menu is current whatever the answer was.
    Game.FinishFade();
    EXPECT_EQ(Game.Display().ActualScreen, &Reg().ScreenOptions);
    c.Check();
    Game.Tick(0.5); // the pop-up's hide animation
  }
}

TEST_F(OptionsSettings, ChangingTheThemeListsItsSkinsAndStartsAtItsFirst) {
  Game.Show(&Reg().ScreenOptionsThemes);
  EXPECT_EQ(SkinName(), "Lumen Aurora");
  Game.Press(keys::Right); // to "Stage", which has no skins
  EXPECT_EQ(Settings().ThemeI, 1);
  // With no skins, the skin index falls to 0 and the skin list is empty.
  EXPECT_EQ(Settings().SkinNo, 0);
  EXPECT_TRUE(Themes().Selects[size_t(Themes().FSelectSkin)]->TextOptT.empty());
  Game.Press(keys::Left); // back to the shipped theme: its first skin
  // Going back lists the theme's skins anew and starts at the first, "Lumen", not at "Lumen
  // Aurora", the skin chosen at entry.
  EXPECT_EQ(SkinName(), "Lumen");
  EXPECT_TRUE(Themes().RestartHintShown()); // the skin differs from the one at entry
}

TEST_F(OptionsSettings, EveryStepOfASettingSoundsOnceAndLeavingSoundsBack) {
  Game.Show(&Reg().ScreenOptionsThemes);
  // The theme (which reloads the skins), the skin and the colour select.
  for (int32_t select : {Themes().FSelectTheme, Themes().FSelectSkin, Themes().FSelectColor}) {
    // Searches for the interaction that edits this select, since an interaction's index and its
    // select's number need not match.
    for (int32_t i = 0; i < int32_t(Themes().Interactions.size()); ++i)
      if (Themes().Interactions[size_t(i)].Typ == itSelect &&
          Themes().Interactions[size_t(i)].Num == select)
        Themes().SetInteraction(i);
    for (uint32_t key : {keys::Right, keys::Left}) {
      Game.ClearSounds();
      Game.Press(key);
      // Exactly one "option" sound per step, even for the theme step that reloads the skin list.
      EXPECT_EQ(Game.Sounds(), std::vector<std::string>{"option"}) << "select " << select;
    }
  }
  Game.ClearSounds();
  Game.Press(keys::Escape);
  // Leaving plays one "back" sound.
  EXPECT_EQ(Game.Sounds(), std::vector<std::string>{"back"});
}

TEST_F(OptionsSettings, WithOneThemeSteppingTheThemeKeepsTheSkin) {
  // Leaves "Lumen" as the only theme.
  Game.Options().ClearSettings("Themes", "Theme");
  Game.Options().AddSetting("Themes", "Theme", "Lumen", "Lumen");
  // Built anew so the screen lists only that single theme.
  Reg().ScreenOptionsThemes = std::make_unique<TScreenOptionsThemes>();
  Game.Show(&Reg().ScreenOptionsThemes);
  Game.Press(keys::Right);
  // With one theme the step keeps "Lumen Aurora", so nothing differs from entry and no hint shows.
  EXPECT_EQ(SkinName(), "Lumen Aurora");
  EXPECT_FALSE(Themes().RestartHintShown());
}

TEST_F(OptionsSettings, ReturnOnASelectDoesNothingAndOnTheExitButtonLeaves) {
  Game.Show(&Reg().ScreenOptionsGame);
  // Return on the first select neither leaves nor fades.
  Game.Press(keys::Return);
  EXPECT_FALSE(Game.Display().Fading());
  Focus(GameScreen().FButtonExit);
  // On this screen the exit button is interaction 5.
  EXPECT_EQ(GameScreen().FButtonExit, 5);
  Game.Press(keys::Return);
  EXPECT_EQ(Game.Display().NextScreen, &Reg().ScreenOptions);
}

TEST_F(OptionsSettings, LeavingAScreenWithoutRestartSavesTheSettings) {
  for (PScreen slot :
       {&Reg().ScreenOptionsGame, &Reg().ScreenOptionsGraphics, &Reg().ScreenOptionsThemes}) {
    // Removed first, so the file existing afterwards proves that this visit saved it.
    std::filesystem::remove(ConfigFile());
    Game.Show(slot);
    Game.Press(keys::Escape);
    Game.FinishFade();
    EXPECT_TRUE(std::filesystem::exists(ConfigFile())) << (*slot)->ScreenName();
  }
}

TEST_F(OptionsSettings, AThemeWithoutTheRestartHintStillAsksBeforeARestart) {
  Game.Show(&Reg().ScreenOptionsGame);
  GameScreen().Elements.clear(); // no "StaticIconRestart", no "TextRestart"
  Focus(1);
  Game.Press(keys::Right);
  // Without its elements the screen shows no hint, yet it still tracks the pending restart.
  EXPECT_FALSE(GameScreen().RestartHintShown());
  Game.Press(keys::Escape);
  // The restart question is asked even though no hint was shown.
  EXPECT_EQ(Popup().Mode(), pmRestart);
  Game.Show(&Reg().ScreenOptionsGame); // showing again places no hint either
}

// --- quality ----------------------------------------------------------------------------

class Quality : public OptionsSettings {
protected:
  // The manager owns the fake through the unique_ptr, while Shaders keeps a plain pointer to steer
  // it. Shaders is declared before Manager, so it is set before Manager's constructor takes it.
  Quality() : Shaders(new TFakeShaders), Manager(std::unique_ptr<TShaderBackend>(Shaders)) {
    Manager.Initialize();
  }
  // Sets the quality in both the settings and the shader manager before showing, so the screen and
  // the manager start at the same level; interaction 2 is the quality select the tests step.
  void ShowWithQuality(int32_t quality) {
    Settings().Quality = quality;
    Manager.SetQualityAutoLow(quality);
    Game.Show(&Reg().ScreenOptionsGraphics);
    Focus(2);
  }
  // The quality level the select shows.
  int32_t Shown() { return Graphics().Selects[size_t(Graphics().FSelectQuality)]->SelectOptInt; }

  TFakeShaders* Shaders;
  TCg Manager;
  // Declared after Manager, so it is destroyed before the manager it points Cg at.
  test::ScopedGlobal<TCg> Global{Cg, &Manager};
};

TEST_F(Quality, Table) {
  struct TCase {
    const char* Name;
    const char* Mode; // of the quality select
    bool Shaders;
    bool CompileFails;
    int32_t From;
    uint32_t Key;
    int32_t Expected;
    int32_t PopupMode; // -1: none
  };
  // Levels run from 0 to 4: in slide mode Right at 4 stays there, while in normal mode it wraps to
  // 0. Without shaders, a raise from 1 is refused with a pop-up but a lower still works. When the
  // raise from 1 to 2 fails to compile, the quality falls to 0 with a pop-up.
  const TCase cases[] = {
      {"raise", "slide", true, false, 1, keys::Right, 2, -1},
      {"lower", "slide", true, false, 3, keys::Left, 2, -1},
      {"slide mode stops at the top", "slide", true, false, 4, keys::Right, 4, -1},
      {"normal mode wraps at the top", "normal", true, false, 4, keys::Right, 0, -1},
      {"no shaders refuse a raise", "slide", false, false, 1, keys::Right, 1,
       pmNoPixelShaderAvailable},
      {"no shaders still lower", "slide", false, false, 1, keys::Left, 0, -1},
      {"a level that cannot be built is lowered", "slide", true, true, 1, keys::Right, 0,
       pmQualityReduced},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The rebuild on the next line gives each case a select made with this mode.
    Game.Theme().OptionsGraphics.SelectQuality.Mode = c.Mode;
    Reg().ScreenOptionsGraphics = std::make_unique<TScreenOptionsGraphics>();
    // Shaders are present and compiling while the screen is shown, so every case starts at its
    // level; the case's own conditions apply only to the key press.
    Shaders->Shaders = true;
    Shaders->CompileFails = false;
    ShowWithQuality(c.From);
    Shaders->Shaders = c.Shaders;
    Shaders->CompileFails = c.CompileFails;
    Game.Press(c.Key);
    EXPECT_EQ(Settings().Quality, c.Expected);
    EXPECT_EQ(Shown(), c.Expected);
    // OldSettings takes the new level too, so a later comparison with the values at entry sees no
    // quality change.
    EXPECT_EQ(Game.Options().OldSettings.Quality, c.Expected);
    // The manager is compared only when shaders exist and the level moved.
    if (c.Shaders && c.Expected != c.From) {
      EXPECT_EQ(Manager.Quality(), c.Expected);
    }
    EXPECT_EQ(Popup().Visible(), c.PopupMode >= 0);
    if (c.PopupMode >= 0) {
      EXPECT_EQ(Popup().Mode(), c.PopupMode);
    }
    // A quality change is built at once and never asks for a restart.
    EXPECT_FALSE(Graphics().RestartHintShown());
    // Hidden so the next case starts without a pop-up.
    Popup().Hide(true);
  }
}

TEST_F(Quality, AClickOnTheRightArrowMakesTheSameShaderCheckAsTheKey) {
  Shaders->Shaders = false;
  ShowWithQuality(1);
  // One frame places the arrows on screen.
  Game.Frame();
  const test::TPoint p =
      test::ArrowPoint(*Graphics().Selects[size_t(Graphics().FSelectQuality)], true);
  // A left-button press alone is enough for the arrow to act.
  Game.Mouse(maLeftDown, p.X, p.Y);
  // As with the key, the raise is refused and the pop-up opens.
  EXPECT_EQ(Settings().Quality, 1);
  EXPECT_EQ(Popup().Mode(), pmNoPixelShaderAvailable);
  EXPECT_TRUE(Popup().Visible());
}

// --- the colours page ---------------------------------------------------------------------

TEST_F(OptionsSettings, LeftCtrlCOpensTheColoursPageAndComingBackKeepsThePendingRestart) {
  Game.Show(&Reg().ScreenOptionsThemes);
  Focus(1);
  Game.Press(keys::Left); // another skin: a restart is pending
  ASSERT_TRUE(Themes().RestartHintShown());
  // Right Ctrl with C opens nothing.
  Game.Press('c', U'c', kmRCtrl);
  EXPECT_FALSE(Game.Display().Fading());
  Game.Press('c', U'c', kmLCtrl);
  EXPECT_EQ(Game.Display().NextScreen, &Reg().ScreenColors);
  Game.FinishFade();
  Game.Press(keys::Escape);
  EXPECT_EQ(Game.Display().NextScreen, &Reg().ScreenOptionsThemes);
  Game.FinishFade();
  // Coming back puts the focus on the skin select again.
  EXPECT_EQ(Themes().SelInteraction, 1);
  EXPECT_TRUE(Themes().RestartHintShown());
  Game.Press(keys::Escape);
  EXPECT_EQ(Popup().Mode(), pmRestart);
  Answer(1);
  Game.FinishFade();
  // The "no" answer restores the skin from before the Left step.
  EXPECT_EQ(SkinName(), "Lumen Aurora");
}

TEST_F(OptionsSettings, TheColoursPageChoosesAColourAsTheColourSelectDoes) {
  Game.Show(&Reg().ScreenOptionsThemes);
  Game.Press('c', U'c', kmLCtrl);
  Game.FinishFade();
  auto& page = static_cast<TScreenColors&>(*Reg().ScreenColors);
  // The start colour, index 17 as the first step shows.
  EXPECT_EQ(page.ColorName(), "Cornflower Blue");
  const THSL before = vx::Colors->SelColorHSL;
  struct TStep {
    uint32_t Key;
    int32_t Color;
  };
  // Rows of 13: Down and Up move a row, the ends of the palette stop.
  const TStep steps[] = {{keys::Right, 18}, {keys::Up, 5},    {keys::Up, 5},
                         {keys::Left, 4},   {keys::Down, 17}, {keys::Down, 17}};
  for (const TStep& s : steps) {
    Game.Press(s.Key);
    EXPECT_EQ(Settings().Color, s.Color) << s.Key;
  }
  const float backBlue = page.FBackgroundTexture.ColB;
  // Right from 17 gives 18, named "Blue".
  Game.Press(keys::Right);
  EXPECT_EQ(page.ColorName(), "Blue");
  EXPECT_NE(page.FBackgroundTexture.ColB, backBlue); // the page follows too
  EXPECT_NE(vx::Colors->SelColorHSL.H, before.H);
  Game.Press(keys::Escape);
  Game.FinishFade();
  // The themes screen's colour select takes the page's choice, 18.
  EXPECT_EQ(Themes().Selects[size_t(Themes().FSelectColor)]->SelectOptInt, 18);
  Game.Press(keys::Escape); // a colour needs no restart
  EXPECT_FALSE(Popup().Visible());
  EXPECT_EQ(Game.Display().NextScreen, &Reg().ScreenOptions);
}

TEST_F(OptionsSettings, AColourStepRecoloursTheScreenAtOnce) {
  // The hook recolours the registry's screens while this test runs; it is cleared at the end.
  vx::Skin->Hooks.RecolorScreen = [this](TSkinScreen screen) { RecolorScreen(Reg(), screen); };
  Game.Show(&Reg().ScreenOptionsThemes);
  TMenuStatic* themed = nullptr;
  // Picks a static drawn in the theme colour; the last such one wins.
  for (auto& s : Themes().Static)
    if (TColors::IsThemeColor(s->FThemeStatic.Color))
      themed = s.get();
  ASSERT_TRUE(themed);
  // Red and blue before the step; a hue change must move at least one of them.
  const float red = themed->FThemeStatic.ColR, blue = themed->FThemeStatic.ColB;
  // The selects' bars follow too.
  const TSelect& theme = *Themes().Selects[size_t(Themes().FSelectTheme)];
  ASSERT_TRUE(TColors::IsThemeColor(theme.FThemeSelect.DColor));
  const float barRed = theme.Texture.ColR, barBlue = theme.Texture.ColB;
  const TDrawObject& background = Themes().FBackgroundTexture;
  const float backRed = background.ColR, backBlue = background.ColB;
  // Interaction 2 is the colour select; Right takes the colour from 17 to 18.
  Focus(2);
  const THSL before = vx::Colors->SelColorHSL;
  Game.Press(keys::Right);
  EXPECT_EQ(Settings().Color, 18);
  EXPECT_NE(vx::Colors->SelColorHSL.H, before.H);
  EXPECT_TRUE(themed->FThemeStatic.ColR != red || themed->FThemeStatic.ColB != blue);
  EXPECT_TRUE(theme.Texture.ColR != barRed || theme.Texture.ColB != barBlue);
  EXPECT_TRUE(background.ColR != backRed || background.ColB != backBlue);
  // A colour applies at once and needs no restart.
  EXPECT_FALSE(Themes().RestartHintShown());
  vx::Skin->Hooks.RecolorScreen = nullptr;
}

// --- mouse and keys --------------------------------------------------------------------------

// What a step can change: the settings of the three screens, the skin list
// and the colour in use.
std::vector<double> Outcome(const TOptions& o) {
  // Doubles, so the hue, a float, fits in one vector with the integer settings; the skin count
  // shows whether the skin list was reloaded.
  const TOptionsSettings& s = o.Settings;
  return {double(s.SongDisplay),
          double(s.Language),
          double(s.Tabs),
          double(s.Sorting),
          double(s.Debug),
          double(s.Resolution),
          double(s.FullScreen),
          double(s.Quality),
          double(s.Oscilloscope),
          double(s.MovieSize),
          double(s.ThemeI),
          double(s.SkinNo),
          double(s.Color),
          double(o.GetSettingsCount("Themes", "Skin")),
          double(vx::Colors->SelColorHSL.H)};
}

TEST_F(Quality, MouseClicksWheelStepsAndKeysDoTheSameOnEverySelect) {
  // The settings at start, restored before each way in.
  const TOptionsSettings start = Settings();
  const PScreen slots[] = {&Reg().ScreenOptionsGame, &Reg().ScreenOptionsGraphics,
                           &Reg().ScreenOptionsThemes};
  enum TWay { Key, Click, Wheel };
  for (PScreen slot : slots) {
    const size_t count = (*slot)->Selects.size();
    for (size_t k = 0; k < count; ++k) {
      for (bool next : {true, false}) {
        std::vector<double> outcome[3];
        for (TWay way : {Key, Click, Wheel}) {
          Settings() = start;
          // Resets the skin list and the colour in use as well, since theme and colour steps
          // change them outside the settings.
          vx::Skin->OnThemeChange();
          vx::Colors->SetThemeColor(start.Color);
          Popup().Hide(true);
          // Built anew, so no select remembers the step of another way.
          Reg().ScreenOptionsGame = std::make_unique<TScreenOptionsGame>();
          Reg().ScreenOptionsGraphics = std::make_unique<TScreenOptionsGraphics>();
          Reg().ScreenOptionsThemes = std::make_unique<TScreenOptionsThemes>();
          Game.Show(slot);
          // A frame places the arrows, whose points the click and the wheel use.
          Game.Frame();
          TSelect& select = *(*slot)->Selects[k];
          if (way == Key) {
            Focus(int32_t(k));
            Game.Press(next ? keys::Right : keys::Left);
          } else if (way == Click) {
            const test::TPoint p = test::ArrowPoint(select, next);
            Game.Mouse(maMove, p.X, p.Y);
            // The pointer moves first, so it is over the arrow when the button goes down.
            Game.Mouse(maLeftDown, p.X, p.Y);
          } else {
            // The wheel is aimed at the left arrow's point, inside the select, for both
            // directions.
            const test::TPoint p = test::ArrowPoint(select, false);
            Game.Mouse(maMove, p.X, p.Y);
            // Wheel down steps forward and wheel up steps back.
            Game.Mouse(next ? maWheelDown : maWheelUp, p.X, p.Y);
          }
          outcome[way] = Outcome(Game.Options());
        }
        const std::string where =
            (*slot)->ScreenName() + " select " + std::to_string(k) + (next ? " next" : " previous");
        // Both mouse ways are compared with the key's outcome, so all three must match.
        EXPECT_EQ(outcome[Click], outcome[Key]) << where;
        EXPECT_EQ(outcome[Wheel], outcome[Key]) << where;
      }
    }
  }
}

} // namespace
} // namespace vx
