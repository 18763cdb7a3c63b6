#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_registry.h"

#include "config/language.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace vx {
namespace {

// A screen that keeps the keys it is given and stands in for the screens the
// pop-up reaches: the sing screen's pause actions, the song selection's way
// out of a party, an options screen's revert.
class TStandIn : public TScreen,
                 public TPopupSingActions,
                 public TPopupPartyActions,
                 public TPopupRevertActions {
public:
  TStandIn() : TScreen("StandIn") {}
  // Only presses are recorded, not releases, so Keys lists exactly the keys that reached this
  // screen rather than the box.
  bool ParseKeyboard(uint32_t key, char32_t, bool pressedDown) override {
    if (pressedDown)
      Keys.push_back(key);
    return true;
  }
  // Each action handler appends a fixed label, so a test can compare Calls with an exact sequence
  // and see both which action ran and whether it had run yet.
  void HandleUnpause() override { Calls.push_back("unpause"); }
  void HandleRestart() override { Calls.push_back("restart"); }
  void HandleQuit() override { Calls.push_back("quit"); }
  void ActionExitPartyMode() override { Calls.push_back("exit party"); }
  void ActionRevertChanges() override { Calls.push_back("revert"); }

  std::vector<uint32_t> Keys;
  std::vector<std::string> Calls;
};

// The show animation of the box lasts 0.2 s and its hide 0.15 s (theme).
constexpr double kShown = 0.3;
// Both waits are 0.3 s, longer than the 0.2 s show and the 0.15 s hide, so a Tick of either lands
// after its animation has finished.
constexpr double kHidden = 0.3;

class Popup : public ::testing::Test {
protected:
  Popup() {
    InstallScreenCreators(Game.Registry());
    // LoadNextScreen is called until it returns false, so the pop-up and every other screen exist
    // before three slots are replaced below.
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Registry().ScreenSing = std::make_unique<TStandIn>();
    Game.Registry().ScreenSong = std::make_unique<TStandIn>();
    Game.Registry().ScreenOptionsGame = std::make_unique<TStandIn>();
    Game.Show(&Game.Registry().ScreenSing);
    // Counts restarts instead of restarting, so the restart question can be answered without
    // leaving the test.
    Box().RestartGame = [this] { ++Restarts; };
  }
  // The static_cast assumes the slot holds a TScreenPopup; the first test asserts that the slot is
  // filled.
  TScreenPopup& Box() { return static_cast<TScreenPopup&>(*Game.Registry().ScreenPopup); }
  TStandIn& StandIn(std::unique_ptr<TScreen>& slot) { return static_cast<TStandIn&>(*slot); }
  TStandIn& Sing() { return StandIn(Game.Registry().ScreenSing); }
  std::string TextOf(TElement* element) {
    auto* text = dynamic_cast<TMenuText*>(element);
    return text ? text->ElementData.Text : "<none>";
  }
  std::string Title() { return TextOf(Box().GetElement("TextTitle")); }
  std::string Message() { return TextOf(Box().GetElement("TextMsg")); }
  std::string Caption(int32_t i) {
    TElement* button = Box().GetElement(PopupButtonName(i));
    return button ? TextOf(button->GetElement("Text")) : "<none>";
  }
  std::string Icon() {
    TElement* icon = Box().GetElement("StaticIcon");
    return icon ? icon->ElementData.Tex : "<none>";
  }

  test::TScreenHarness Game;
  int32_t Restarts = 0;
};

TEST_F(Popup, IsBuiltHiddenFromTheThemeAndDrawsNothingUntilAsked) {
  ASSERT_TRUE(Game.Registry().ScreenPopup);
  EXPECT_TRUE(Box().GetElement("StaticIcon"));
  EXPECT_TRUE(Box().GetElement("TextTitle"));
  EXPECT_TRUE(Box().GetElement("TextMsg"));
  EXPECT_FALSE(Box().Visible());
  EXPECT_FALSE(Box().Enabled());
  // No flash of the box over the screens of the start-up.
  for (int i = 0; i < 30; ++i) {
    // Thirty frames without any Show call must keep the box hidden.
    Game.Frame();
    EXPECT_FALSE(Box().Visible());
  }
  Game.ClearDrawing();
  Game.Frame();
  // The rectangle is the panel's drawn area; nothing may be drawn there while the box is hidden.
  EXPECT_FALSE(DrewQuadAt(Game.Target(), 180, 170, 620, 430)); // the panel
}

struct TQuestion {
  const char* Name;
  std::function<void(TScreenPopup&)> Show;
  TPopupMode Mode;
  const char* Icon;
  const char* Title;
  const char* Message;
  std::vector<std::string> Buttons;
  // Index of the button focused when the question opens.
  int32_t Selected;
};

TEST_F(Popup, EachQuestionHasItsIconTextsButtonsAndDefaultButton) {
  const std::vector<std::string> yesNo = {"Yes", "No"};
  const TQuestion questions[] = {
      {"quit", [](TScreenPopup& p) { p.ShowQuitPopup(); }, pmQuit, "IconQuestion", "Quit",
       "Leaving already? Do you really want to quit?", yesNo, 0},
      {"restart", [](TScreenPopup& p) { p.ShowRestartPopup(); }, pmRestart, "IconQuestion",
       "Question", "The game needs a restart for your changes to take effect. Restart now?", yesNo,
       0},
      {"not available",
       [](TScreenPopup& p) { p.ShowOptionNotAvailable(); },
       pmOptionNotAvailable,
       "IconError",
       "Information",
       "This option is not available yet.",
       {"OK"},
       0},
      {"exit party", [](TScreenPopup& p) { p.ShowExitPartyMode(); }, pmExitPartyMode,
       "IconQuestion", "Information", "End the party and go back to the main menu?", yesNo, 1},
      {"sing menu",
       [](TScreenPopup& p) { p.ShowSingMenu(); },
       pmSingMenu,
       "IconQuestion",
       "Paused",
       "Take a breath. What would you like to do?",
       {"Continue", "Start again", "End the song"},
       0},
      {"no shader",
       [](TScreenPopup& p) { p.ShowNoPixelShaderAvailable(); },
       pmNoPixelShaderAvailable,
       "IconError",
       "Information",
       "Your graphics card cannot show the visual effects, so they are switched off.",
       {"OK"},
       0},
  };
  // The questions run in table order on the same box, so each one also checks what the previous
  // question left behind.
  for (const TQuestion& q : questions) {
    SCOPED_TRACE(q.Name);
    q.Show(Box());
    Game.Tick(kShown);
    EXPECT_TRUE(Box().Visible());
    EXPECT_TRUE(Box().Enabled());
    EXPECT_EQ(Box().Mode(), q.Mode);
    EXPECT_EQ(Icon(), q.Icon);
    EXPECT_EQ(Title(), q.Title);
    EXPECT_EQ(Message(), q.Message);
    ASSERT_EQ(Box().ButtonCount(), int32_t(q.Buttons.size()));
    for (size_t i = 0; i < q.Buttons.size(); ++i)
      EXPECT_EQ(Caption(int32_t(i)), q.Buttons[i]);
    // No button may exist at the index equal to the count: the three-button pause menu comes
    // before the one-button no-shader notice, so stale buttons from it must be removed.
    EXPECT_FALSE(Box().GetElement(PopupButtonName(int32_t(q.Buttons.size()))));
    EXPECT_EQ(Box().CurrentButton(), q.Selected);
    // Escape followed by a full hide puts the box back in its hidden state before the next
    // question is shown.
    Game.Press(keys::Escape);
    Game.Tick(kHidden);
    EXPECT_FALSE(Box().Visible());
  }
}

TEST_F(Popup, QualityReducedNamesTheQualityInLowerCase) {
  struct TCase {
    const char* Language;
    int32_t Quality;
    const char* Ending; // of the message
  };
  // Qualities outside the named range (7 and -1) leave the name empty, so the message ends right
  // after "lowered to ".
  const TCase cases[] = {
      {"English", 2, "lowered to medium"},
      {"English", 0, "lowered to very low"},
      {"English", 3, "lowered to high"},
      {"English", 7, "lowered to "},
      {"English", -1, "lowered to "},
      {"Polish", 2, "poziomu: średnia"},
      {"German", 0, "gesenkt auf sehr niedrig"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Language) + " " + std::to_string(c.Quality));
    Language->ChangeLanguage(c.Language);
    Box().ShowQualityReduced(c.Quality);
    const std::string message = Message();
    const std::string ending = c.Ending;
    // Guards the substr below against a message shorter than the expected ending.
    ASSERT_GE(message.size(), ending.size());
    EXPECT_EQ(message.substr(message.size() - ending.size()), ending);
    EXPECT_EQ(Box().Mode(), pmQualityReduced);
    EXPECT_EQ(Icon(), "IconError");
    EXPECT_EQ(Box().ButtonCount(), 1);
  }
  // The language is global, so it is set back to English for the tests that follow.
  Language->ChangeLanguage("English");
}

TEST_F(Popup, KeysAreIgnoredWhileItsShowAnimationPlays) {
  Box().ShowQuitPopup();
  // After 0.05 s the 0.2 s show animation is still playing: the box is visible but not enabled, so
  // the Right and Return below are dropped.
  Game.Frame(0.05);
  EXPECT_TRUE(Box().Visible());
  EXPECT_FALSE(Box().Enabled());
  Game.Press(keys::Right);
  Game.Press(keys::Return);
  Game.Tick(kShown);
  EXPECT_TRUE(Box().Visible());
  EXPECT_EQ(Box().CurrentButton(), 0);
  EXPECT_FALSE(Game.QuitRequested());
  // Once shown, the same keys act.
  Game.Press(keys::Right);
  EXPECT_EQ(Box().CurrentButton(), 1);
}

TEST_F(Popup, YesOnTheQuitQuestionEndsTheGameOnlyWhenTheHideHasFinished) {
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  // Choosing "Yes" records the action and disables the box at once, but the quit waits for the
  // hide.
  Game.Press(keys::Return);
  EXPECT_EQ(Box().Action(), "quit game");
  EXPECT_FALSE(Box().Enabled());
  EXPECT_FALSE(Game.QuitRequested());
  Game.Frame(0.1);
  EXPECT_TRUE(Box().Visible()); // still hiding
  EXPECT_FALSE(Game.QuitRequested());
  // Together with the 0.1 s frame before it, this adds up to 0.2 s, which is past the 0.15 s hide;
  // only then is the quit requested.
  Game.Tick(0.1);
  EXPECT_FALSE(Box().Visible());
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(Popup, NoOnTheQuitQuestionOnlyClosesIt) {
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  Game.Press(keys::Right);
  Game.Press(keys::Return);
  Game.Tick(kHidden);
  EXPECT_FALSE(Box().Visible());
  EXPECT_FALSE(Game.QuitRequested());
}

TEST_F(Popup, ButtonsSitSideBySideCentredAndTheFocusStopsAtTheEnds) {
  struct TLayout {
    const char* Name;
    std::function<void(TScreenPopup&)> Show;
    // Horizontal offset of each button from the centre; the step of 130 is the 120-wide picture
    // plus a gap of 10.
    std::vector<float> Offsets;
  };
  const TLayout layouts[] = {
      {"one", [](TScreenPopup& p) { p.ShowOptionNotAvailable(); }, {0}},
      {"two", [](TScreenPopup& p) { p.ShowQuitPopup(); }, {-65, 65}},
      {"three", [](TScreenPopup& p) { p.ShowSingMenu(); }, {-130, 0, 130}},
  };
  for (const TLayout& l : layouts) {
    SCOPED_TRACE(l.Name);
    l.Show(Box());
    // Waits longer than kShown so that each button's own show animation has also finished before
    // the drawing is checked.
    Game.Tick(1.5); // the buttons' own show animation too
    Game.ClearDrawing();
    Game.Frame();
    const int32_t n = int32_t(l.Offsets.size());
    for (int32_t i = 0; i < n; ++i) {
      TElement* button = Box().GetElement(PopupButtonName(i));
      ASSERT_TRUE(button);
      EXPECT_EQ(button->ElementData.XS, l.Offsets[size_t(i)]);
      // The button's picture: 120 x 40 at (340, 368), moved by its offset.
      const float x = 340 + l.Offsets[size_t(i)];
      EXPECT_TRUE(DrewQuadAt(Game.Target(), x, 368, x + 120, 408)) << "button " << i;
    }
    Game.Press(keys::Left);
    EXPECT_EQ(Box().CurrentButton(), 0);
    // Odd steps press Right and even steps press Down, and the focus is expected to stop at the
    // last button; with two buttons, i = 1, 2, 3 gives 1, 1, 1.
    for (int32_t i = 1; i < n + 2; ++i) {
      Game.Press(i % 2 ? keys::Right : keys::Down);
      EXPECT_EQ(Box().CurrentButton(), std::min(i, n - 1));
    }
    // The walk back alternates Left and Up (for a negative odd i, i % 2 is -1 and so picks Left);
    // with two buttons, i = 0, -1, -2 gives 0, 0, 0.
    for (int32_t i = n - 2; i > -3; --i) {
      Game.Press(i % 2 ? keys::Left : keys::Up);
      EXPECT_EQ(Box().CurrentButton(), std::max(i, 0));
    }
    Game.Press(keys::Escape);
    Game.Tick(kHidden);
  }
}

TEST_F(Popup, ThePauseMenuActsOnTheSingScreenWhenItHasHidden) {
  const char* expected[] = {"unpause", "restart", "quit"};
  for (int32_t button = 0; button < 3; ++button) {
    SCOPED_TRACE(button);
    Sing().Calls.clear();
    Box().ShowSingMenu();
    Game.Tick(kShown);
    for (int32_t i = 0; i < button; ++i)
      Game.Press(keys::Right);
    Game.Press(keys::Return);
    // Right after Return nothing has run yet; the chosen action waits for the hide to finish.
    EXPECT_TRUE(Sing().Calls.empty());
    Game.Tick(kHidden);
    EXPECT_EQ(Sing().Calls, std::vector<std::string>{expected[button]});
  }
}

TEST_F(Popup, EscapeOnThePauseMenuUnpausesAtOnceAndRunsNothingElse) {
  Box().ShowSingMenu();
  Game.Tick(kShown);
  // Escape ignores the selection and unpauses at once, before the hide, and no second call follows
  // once the box has hidden.
  Game.Press(keys::Right); // "Restart" is selected, but not chosen
  Game.Press(keys::Escape);
  EXPECT_EQ(Sing().Calls, std::vector<std::string>{"unpause"});
  Game.Tick(kHidden);
  EXPECT_FALSE(Box().Visible());
  EXPECT_EQ(Sing().Calls, std::vector<std::string>{"unpause"});
  // Backspace does the same.
  Box().ShowSingMenu();
  Game.Tick(kShown);
  Game.Press(keys::Backspace);
  Game.Tick(kHidden);
  EXPECT_EQ(Sing().Calls, (std::vector<std::string>{"unpause", "unpause"}));
}

TEST_F(Popup, EscapeUnpausesOnlyWhenTheSingScreenIsCurrent) {
  Game.Show(&Game.Registry().ScreenMain);
  Box().ShowSingMenu();
  Game.Tick(kShown);
  Game.Press(keys::Escape);
  Game.Tick(kHidden);
  EXPECT_FALSE(Box().Visible());
  EXPECT_TRUE(Sing().Calls.empty());
}

TEST_F(Popup, TakesEveryKeyWhileVisibleAndGivesThemBackWhenHidden) {
  Box().ShowSingMenu();
  // Keys are pressed while the box is showing, while it is shown and while it is hiding (after
  // Return); none of them may reach the sing screen.
  Game.Press(keys::Down); // showing
  Game.Tick(kShown);
  Game.Press(keys::Down); // shown
  Game.Press(keys::Tab);
  Game.Press(keys::Return);
  Game.Press(keys::Up); // hiding: still visible, ignored
  EXPECT_TRUE(Sing().Keys.empty());
  Game.Tick(kHidden);
  Game.Press(keys::Down);
  // After the hide only the key pressed from then on is forwarded.
  EXPECT_EQ(Sing().Keys, std::vector<uint32_t>{keys::Down});
}

TEST_F(Popup, TheMousePicksAButtonAndAClickChoosesIt) {
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  // "No" is 120 x 40 at (405, 368).
  Game.Mouse(maMove, 465, 388);
  EXPECT_EQ(Box().CurrentButton(), 1);
  Game.Mouse(maMove, 335, 388);
  EXPECT_EQ(Box().CurrentButton(), 0);
  Game.Mouse(maLeftDown, 335, 388);
  EXPECT_EQ(Box().Action(), "quit game");
  Game.Tick(kHidden);
  EXPECT_TRUE(Game.QuitRequested());
  // A right click is Escape.
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  // A right click acts like Escape: the box is disabled and no action is recorded.
  Game.Mouse(maRightDown, 335, 388);
  EXPECT_FALSE(Box().Enabled());
  EXPECT_EQ(Box().Action(), "");
}

TEST_F(Popup, RestartRunsTheRestartHookWhenHiddenAndNoRevertsTheOptionsAtOnce) {
  Box().ShowRestartPopup();
  Game.Tick(kShown);
  Game.Press(keys::Return);
  // "Yes" on the restart question runs the hook only after the hide.
  EXPECT_EQ(Restarts, 0);
  Game.Tick(kHidden);
  EXPECT_EQ(Restarts, 1);

  TStandIn& options = StandIn(Game.Registry().ScreenOptionsGame);
  Game.Show(&Game.Registry().ScreenOptionsGame);
  Box().ShowRestartPopup();
  Game.Tick(kShown);
  Game.Press(keys::Right);
  Game.Press(keys::Return);
  // "No" over the options screen reverts the settings at once, before the hide, and the restart
  // hook does not run.
  EXPECT_EQ(options.Calls, std::vector<std::string>{"revert"});
  Game.Tick(kHidden);
  EXPECT_EQ(Restarts, 1);
  EXPECT_EQ(options.Calls, std::vector<std::string>{"revert"});

  // Over a screen without settings to revert, "No" only closes.
  Box().ShowRestartPopup();
  Game.Show(&Game.Registry().ScreenSong);
  Game.Tick(kShown);
  Game.Press(keys::Right);
  Game.Press(keys::Return);
  Game.Tick(kHidden);
  EXPECT_TRUE(StandIn(Game.Registry().ScreenSong).Calls.empty());
}

TEST_F(Popup, LeavingThePartyHappensAtOnceAndNoIsTheDefault) {
  TStandIn& song = StandIn(Game.Registry().ScreenSong);
  Box().ShowExitPartyMode();
  Game.Tick(kShown);
  // "No" is the default, so Return alone leaves the party running.
  Game.Press(keys::Return); // "No"
  Game.Tick(kHidden);
  EXPECT_TRUE(song.Calls.empty());
  Box().ShowExitPartyMode();
  Game.Tick(kShown);
  Game.Press(keys::Left);
  Game.Press(keys::Return);
  EXPECT_EQ(song.Calls, std::vector<std::string>{"exit party"});
  // Leaving the party runs at once, before any Tick, and records no deferred action.
  EXPECT_EQ(Box().Action(), "");
}

TEST_F(Popup, AnotherQuestionWhileShownReplacesTextsAndButtonsAndSelectsTheDefault) {
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  Game.Press(keys::Right);
  // A second question while the box is shown replaces the first without hiding: the box stays
  // enabled, and the button count and focus follow the new question even though "No" was selected
  // before.
  Box().ShowExitPartyMode();
  EXPECT_TRUE(Box().Enabled());
  EXPECT_EQ(Box().ButtonCount(), 2);
  EXPECT_EQ(Box().CurrentButton(), 1);
  Box().ShowSingMenu();
  EXPECT_EQ(Box().ButtonCount(), 3);
  EXPECT_EQ(Box().CurrentButton(), 0);
  EXPECT_EQ(Title(), "Paused");
}

TEST_F(Popup, CtrlShortcutsHoverAndUnhoverTheSecondButtonOnlyWithCtrlHeld) {
  Box().ShowQuitPopup();
  Game.Tick(kShown);
  TElement* second = Box().GetElement("Button1");
  ASSERT_TRUE(second);
  // The second button is made hoverable before the shortcuts are sent.
  second->ElementData.Hoverable = true;
  Game.Press('h', U'h');
  EXPECT_FALSE(second->ElementData.Hovered);
  // Only Ctrl+h hovers it, whether left or right Ctrl, and Ctrl+j clears the hover; a plain h does
  // nothing.
  Game.Press('h', U'h', kmLCtrl);
  EXPECT_TRUE(second->ElementData.Hovered);
  Game.Press('j', U'j', kmRCtrl);
  EXPECT_FALSE(second->ElementData.Hovered);
}

TEST_F(Popup, CopesWithAThemeWithoutItsNamedParts) {
  // The box without icon, title and message, and buttons without captions.
  while (!Box().Elements.empty())
    Box().RemoveElement(0);
  {
    // With no factory for this block, the pause menu gets no buttons at all. Keys still work, and
    // Return still ends in an unpause after the hide.
    test::ScopedGlobal<TElementFactory> noFactory(ElementFactory, nullptr);
    Box().ShowSingMenu();
    EXPECT_EQ(Box().ButtonCount(), 0);
    Game.Tick(kShown);
    Game.Press(keys::Right);
    Game.Press(keys::Left);
    Game.Press(keys::Return);
    Game.Tick(kHidden);
    EXPECT_EQ(Sing().Calls, std::vector<std::string>{"unpause"});
  }
  // A factory whose texts are plain elements: no "Text" child is a text.
  struct TPlainTexts : TElementFactory {
    std::unique_ptr<TElement> CreateElementType(const std::string& type) const override {
      return type == "text" ? std::make_unique<TElement>()
                            : TElementFactory::CreateElementType(type);
    }
  } plain;
  test::ScopedGlobal<TElementFactory> plainFactory(ElementFactory, &plain);
  Box().ShowQualityReduced(1);
  // A second question replaces the first with no wait between them; "Yes" still quits after the
  // hide even though its caption has no text.
  Box().ShowQuitPopup();
  EXPECT_EQ(Box().ButtonCount(), 2);
  EXPECT_EQ(Caption(0), "<none>");
  Game.Tick(kShown);
  Game.Press(keys::Return);
  Game.Tick(kHidden);
  EXPECT_TRUE(Game.QuitRequested());
}

} // namespace
} // namespace vx
