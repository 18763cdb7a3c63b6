/*
 * Tests the main menu through a harness that has made every screen and shows the menu. The tests
 * cover focus moves and the description text, quitting with and without the confirmation question,
 * the help and restart shortcuts, the debug level, and what each button does with an empty
 * library. They also cover the pointer, the status line (a newer version or a microphone warning),
 * the short sound-failure notice, the version check against a TLS server on this machine, the
 * microphone warning text, and the size animation of the focused button and the fade-in.
 */
#include "screens/shell/screen_help.h"
#include "screens/shell/screen_main.h"
#include "screens/shell/screen_popup.h"
#include "screens/shell/screen_registry.h"

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/vxtime.h"
#include "net/netvocalumen.h"
#include "support/loopback_server.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "ui/decorative.h"
#include "ui/display.h"
#include "ui/input.h"

#include <chrono>
#include <gtest/gtest.h>
#include <optional>
#include <thread>
#include <tuple>

namespace vx {
namespace {

class MainMenu : public ::testing::Test {
protected:
  MainMenu() {
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
    Game.Show(&Game.Registry().ScreenMain);
  }
  TScreenMain& Menu() { return static_cast<TScreenMain&>(*Game.Registry().ScreenMain); }

  test::TScreenHarness Game;
};

TEST_F(MainMenu, IsBuiltFromTheShippedThemeWithSingFocused) {
  // The buttons are Sing, Jukebox, Options and Quit at focus 0 to 3.
  ASSERT_EQ(Menu().Button.size(), 4u);
  EXPECT_EQ(Menu().SelInteraction, Menu().ButtonSolo);
  EXPECT_EQ(Menu().DescriptionText(), "Sing");
  EXPECT_EQ(Menu().StatusText(), "");
  // The animated decoration of section "2" with its particles and glow line.
  EXPECT_TRUE(Menu().GetElement("Sparkles"));
  EXPECT_TRUE(Menu().GetElement("LogoGlow"));
  EXPECT_FALSE(Menu().GetElement("NoSuchElement"));
}

// The decoration animates in the model step: drawing a frame again (a
// second monitor, a screenshot) moves none of it.
TEST_F(MainMenu, DrawingAFrameAgainMovesNoDecoration) {
  // Half a second of model time lets the sparkles emit before the state is taken.
  Game.Tick(0.5);
  auto* sparkles = dynamic_cast<TMenuParticles*>(Menu().GetElement("Sparkles"));
  ASSERT_TRUE(sparkles);
  auto state = [&] {
    const std::vector<TEffect>& p = sparkles->Particles().EffectArray;
    return std::make_tuple(Menu().ElementData.AnimationTimer, sparkles->ElementData.AnimationTimer,
                           p.size(), p.empty() ? 0.0f : p.front().Y, Menu().StatusText());
  };
  const auto before = state();
  // View only draws, so two extra draws leave the timers, the particles and the status unchanged.
  Game.Display().View();
  Game.Display().View();
  EXPECT_EQ(state(), before);
  Game.Frame(0.02);
  // A 0.02 s frame advances both the menu's and the sparkles' timers by exactly that much.
  EXPECT_NEAR(std::get<0>(state()), std::get<0>(before) + 0.02f, 1e-5);
  EXPECT_NEAR(std::get<1>(state()), std::get<1>(before) + 0.02f, 1e-5);
}

TEST_F(MainMenu, ArrowsMoveTheFocusAroundAndTheDescriptionFollows) {
  struct TStep {
    uint32_t Key;
    int32_t Focus;
    const char* Description;
  };
  // Focus wraps: Down from Quit (3) goes to Sing (0) and Up from Sing goes back to Quit. Right and
  // Left also move between 1, 2 and 3.
  const TStep steps[] = {
      {keys::Down, 1, "Jukebox"}, {keys::Right, 2, "Options"}, {keys::Down, 3, "Quit"},
      {keys::Down, 0, "Sing"},    {keys::Up, 3, "Quit"},       {keys::Left, 2, "Options"},
  };
  for (const TStep& s : steps) {
    Game.Press(s.Key);
    EXPECT_EQ(Menu().SelInteraction, s.Focus);
    EXPECT_EQ(Menu().DescriptionText(), s.Description);
  }
  EXPECT_FALSE(Game.QuitRequested());
}

TEST(MainMenuQuit, WithoutQuitConfirmationEscapeBackspaceAndQuitEndTheGame) {
  struct TCase {
    std::vector<uint32_t> Keys;
  };
  // In the third case, Up from Sing wraps to Quit and Return presses it.
  const TCase cases[] = {{{keys::Escape}}, {{keys::Backspace}}, {{keys::Up, keys::Return}}};
  for (const TCase& c : cases) {
    // Each case needs a fresh harness, since the one before has asked to quit. Confirmation is
    // turned off before the menu is shown.
    test::TScreenHarness game;
    InstallScreenCreators(game.Registry());
    while (game.Registry().LoadNextScreen()) {
    }
    game.Options().Settings.QuitConfirmation = 0;
    game.Show(&game.Registry().ScreenMain);
    for (size_t i = 0; i + 1 < c.Keys.size(); ++i) {
      game.Press(c.Keys[i]);
      EXPECT_FALSE(game.QuitRequested());
    }
    game.Press(c.Keys.back());
    EXPECT_TRUE(game.QuitRequested()) << c.Keys.back();
  }
}

TEST_F(MainMenu, WithQuitConfirmationEscapeAsksAndYesEndsTheGameAfterTheQuestionCloses) {
  // Confirmation is on by default, so Escape opens the question instead of quitting.
  ASSERT_EQ(Game.Options().Settings.QuitConfirmation, 1);
  auto& popup = static_cast<TScreenPopup&>(*Game.Registry().ScreenPopup);
  Game.Press(keys::Escape);
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.Mode(), pmQuit);
  EXPECT_FALSE(Game.QuitRequested());
  Game.Tick(0.5);
  Game.Press(keys::Return); // Yes: the question has the keys, not the menu
  // After Yes the menu stays current, and the quit request comes only after a later tick.
  EXPECT_EQ(Game.Current(), &Menu());
  Game.Tick(0.5);
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(MainMenu, F1OpensTheMenuHelpAndCtrlRAsksToRestart) {
  auto& help = static_cast<TScreenHelp&>(*Game.Registry().ScreenHelp);
  Game.Press(keys::F1);
  EXPECT_TRUE(help.Visible());
  // F1 on the main menu opens help page 1, the main menu page.
  EXPECT_EQ(help.Page(), 1);
  Game.Press(keys::Escape); // closes the help, not the game
  EXPECT_FALSE(help.Visible());
  EXPECT_FALSE(Game.QuitRequested());
  auto& popup = static_cast<TScreenPopup&>(*Game.Registry().ScreenPopup);
  // Left Ctrl with R opens the question in restart mode.
  Game.Press('r', U'r', kmLCtrl);
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.Mode(), pmRestart);
}

TEST_F(MainMenu, LeftAltF4EndsTheGameAndRightAltF4DoesNot) {
  // Only left Alt with F4 quits. Right Alt and F4 alone do nothing.
  Game.Press(keys::F4, 0, kmRAlt);
  EXPECT_FALSE(Game.QuitRequested());
  Game.Press(keys::F4);
  EXPECT_FALSE(Game.QuitRequested());
  Game.Press(keys::F4, 0, kmLAlt);
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(MainMenu, CtrlDCyclesTheDebugLevelThroughFourValues) {
  const int32_t start = Game.Options().Settings.Debug;
  std::vector<int32_t> seen;
  for (int i = 0; i < 4; ++i) {
    // Left and right Ctrl take turns, so both count. Four presses give 1, 2, 3 and then 0, which
    // assumes the level starts at 0 and returns to it.
    Game.Press('d', U'd', i % 2 ? kmRCtrl : kmLCtrl);
    seen.push_back(Game.Options().Settings.Debug);
  }
  EXPECT_EQ(seen, (std::vector<int32_t>{1, 2, 3, 0}));
  EXPECT_EQ(Game.Options().Settings.Debug, start);
  Game.Press('d', U'd'); // without Ctrl it is just a letter
  EXPECT_EQ(Game.Options().Settings.Debug, start);
}

TEST_F(MainMenu, SingAndJukeboxWaitForSongsAndOptionsOpensTheOptionsMenu) {
  Game.ClearSounds();
  // With no songs, Sing and Jukebox neither fade nor sound. Only Options plays "start" and fades
  // to the options screen.
  Game.Press(keys::Return); // Sing with an empty library
  Game.Press(keys::Down);
  Game.Press(keys::Return); // Jukebox
  EXPECT_FALSE(Game.Display().Fading());
  EXPECT_EQ(Game.Current(), &Menu());
  EXPECT_TRUE(Game.Sounds().empty()) << "a button that does nothing sounded";
  Game.Press(keys::Down);
  Game.Press(keys::Return); // Options
  EXPECT_EQ(Game.Sounds(), std::vector<std::string>{"start"});
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenOptions);
  Game.FinishFade();
  EXPECT_EQ(Game.Current(), Game.Registry().ScreenOptions.get());
  EXPECT_FALSE(Game.QuitRequested());
}

TEST_F(MainMenu, ThePointerFocusesAButtonAndUpdatesTheDescription) {
  Game.Options().Settings.QuitConfirmation = 0;
  // (400, 427) lies on the Quit button. With confirmation off, a click there quits at once.
  Game.Mouse(maMove, 400, 427);
  EXPECT_EQ(Menu().SelInteraction, Menu().ButtonExit);
  EXPECT_EQ(Menu().DescriptionText(), "Quit");
  Game.Mouse(maLeftDown, 400, 427);
  EXPECT_TRUE(Game.QuitRequested());
}

TEST_F(MainMenu, TheStatusLineShowsANewerVersionElseTheMicrophoneWarning) {
  Menu().FRecordWarning = "microphones";
  Game.Frame();
  EXPECT_EQ(Menu().StatusText(), "microphones");
  // A newer version takes the status line ahead of the warning. Clearing it brings the warning
  // back.
  Menu().FNewVersion = "1.3.0";
  Game.Frame();
  EXPECT_EQ(Menu().StatusText().find("1.3.0") != std::string::npos, true);
  EXPECT_NE(Menu().StatusText(), "microphones");
  Menu().FNewVersion.clear();
  Game.Frame();
  EXPECT_EQ(Menu().StatusText(), "microphones");
}

TEST(SoundNotice, NamesTheDevicesErrorOnOneShortLine) {
  struct TCase {
    std::string Problem, Expected;
  };
  const std::string lead = "No sound:";
  // Line breaks, returns and tabs each become one space. The text after the lead is cut to 48
  // bytes and ends with "...".
  const TCase cases[] = {
      {"Audio target 'x' not available", "No sound: Audio target 'x' not available"},
      {"line one\nline two\r\tend", "No sound: line one line two  end"},
      {std::string(60, 'a'), "No sound: " + std::string(48, 'a') + "..."},
      // Never cut inside a character: "e" then 24 two-byte letters.
      {"e" +
           [] {
             std::string s;
             for (int i = 0; i < 30; ++i)
               s += "\xC3\xA9";
             return s;
           }(),
       "No sound: e" +
           [] {
             std::string s;
             for (int i = 0; i < 23; ++i)
               s += "\xC3\xA9";
             return s;
           }() +
           "..."},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SoundNotice(lead, c.Problem), c.Expected) << c.Problem;
}

TEST_F(MainMenu, WithoutASoundOutputTheFirstShowingSaysWhyAndLaterOnesDoNot) {
  TCommandLine args({"vocalumen", "-debug"}); // no message boxes
  test::ScopedGlobal<TCommandLine> commandLine(CommandLine, &args);
  // An offline backend whose output fails stands in as the global music for this test.
  auto backend = std::make_unique<TOfflineAudioBackend>();
  backend->SetOutputFails(true);
  TMusic music;
  music.UseBackend(std::move(backend));
  music.Init();
  test::ScopedGlobal<TMusic> silent(Music, &music);
  Menu().OnShow(false);
  Game.Frame();
  EXPECT_NE(Menu().StatusText().find("no output device"), std::string::npos) << Menu().StatusText();
  // A second showing does not repeat the notice.
  Menu().OnShow(false);
  Game.Frame();
  EXPECT_EQ(Menu().StatusText().find("no output device"), std::string::npos) << Menu().StatusText();
}

// The version service answering through a server on this machine.
class MainMenuVersion : public MainMenu {
protected:
  // The server presents its own certificate, which the network client is given to trust. The
  // global network client points at it until Global is reset.
  void UseService(const std::string& answer) {
    Server = std::make_unique<test::TLoopbackServer>(answer, "127.0.0.1", test::TTransport::Tls);
    ASSERT_TRUE(Server->Ok());
    TNetLimits limits;
    limits.TrustedCertificates = Server->CertificateFile();
    Net = std::make_unique<TNetVocalumen>(Server->Url(), limits);
    Global.emplace(NetVocalumen, Net.get());
  }
  // Frames until the menu has taken the answer in (at most ~5 s of frames).
  void FramesUntilAnswered() {
    // Frames run while the check is running or until the server has taken a connection, at most
    // 500 × 10 ms. A last frame lets the menu take in the result.
    for (int i = 0; i < 500 && (Net->CheckRunning() || !Server->Accepts()); ++i) {
      Game.Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Game.Frame();
  }
  // A 200 answer whose body names the stable version.
  std::string Answer(const std::string& version) {
    return test::TLoopbackServer::Answer(200, R"({"versions":{"stable":{"name":")" + version +
                                                  R"("}}})");
  }

  std::unique_ptr<test::TLoopbackServer> Server;
  std::unique_ptr<TNetVocalumen> Net;
  std::optional<test::ScopedGlobal<TNetVocalumen>> Global;
};

TEST_F(MainMenuVersion, ANewerVersionIsAnnouncedAndAnOlderOrEqualOneIsNot) {
  struct TCase {
    std::string Version;
    bool Announced;
  };
  // The game's own version and an older one are not announced. With an empty version the substring
  // check would always pass, so it is excluded.
  const TCase cases[] = {{"9.0.0", true}, {GameVersion(), false}, {"0.9", false}, {"", false}};
  for (const TCase& c : cases) {
    UseService(Answer(c.Version));
    Menu().OnShow(false);
    FramesUntilAnswered();
    EXPECT_EQ(Menu().StatusText().find(c.Version) != std::string::npos && !c.Version.empty(),
              c.Announced)
        << c.Version << ": " << Menu().StatusText();
    // Restores the global before the next case replaces the server and client.
    Global.reset();
  }
}

TEST_F(MainMenuVersion, FramesKeepComingWhileTheServiceIsSlow) {
  UseService(Answer("9.0.0"));
  // The server takes the connection but holds back its answer.
  Server->HoldAnswers();
  Menu().OnShow(false);
  ASSERT_TRUE(Server->WaitForAccepts(1));
  // The answer is held back: the menu goes on drawing and answering keys.
  const size_t swaps = Game.Device().Calls.size();
  for (int i = 0; i < 10; ++i)
    Game.Frame();
  Game.Press(keys::Down);
  EXPECT_EQ(Menu().SelInteraction, 1);
  // Device calls keep growing, so frames are still drawn while the answer waits.
  EXPECT_GT(Game.Device().Calls.size(), swaps);
  EXPECT_EQ(Menu().StatusText(), "");
  Server->Release();
  FramesUntilAnswered();
  EXPECT_NE(Menu().StatusText().find("9.0.0"), std::string::npos);
}

TEST_F(MainMenuVersion, AnAnswerThatComesAfterTheCheckWasSwitchedOffIsDropped) {
  UseService(Answer("9.0.0"));
  Server->HoldAnswers();
  Menu().OnShow(false);
  Game.Frame();
  ASSERT_TRUE(Server->WaitForAccepts(1));
  // The check is switched off after the request was sent, so the answer that then arrives is not
  // shown.
  Game.Options().Settings.VersionCheck = 0; // on the network options, meanwhile
  Server->Release();
  FramesUntilAnswered();
  EXPECT_EQ(Menu().StatusText(), "");
}

TEST_F(MainMenuVersion, WithTheCheckOffNoConnectionIsMade) {
  UseService(Answer("9.0.0"));
  Game.Options().Settings.VersionCheck = 0;
  Menu().OnShow(false);
  for (int i = 0; i < 20; ++i)
    Game.Frame();
  // Twenty frames with the check off, and the server never sees a connection.
  EXPECT_EQ(Server->Accepts(), 0);
  EXPECT_EQ(Menu().StatusText(), "");
}

TEST(MicrophoneWarning, NamesTheCardsAndPlayerAndNeverIndexesPastTheList) {
  const std::vector<std::string> cards = {"Desk mic", "USB pair"};
  struct TCase {
    int32_t Result, Card1, Card2, Player;
    std::vector<std::string> Contains;
  };
  // Each case gives the result, two card indexes and the player. Result 0 gives an empty text.
  // Indexes outside the two cards, such as 7, -3 or 99, are named as "?".
  const TCase cases[] = {
      {0, 0, 0, 1, {}},
      {1, 1, -1, 3, {"\"USB pair\"", " 3"}},
      {2, 0, 1, 2, {"\"Desk mic\"", "\"USB pair\"", " 2"}},
      {1, 7, -1, 1, {"\"?\""}},
      {2, -3, 99, 1, {"\"?\""}},
  };
  for (const TCase& c : cases) {
    std::string text = RecordConfigurationWarning(c.Result, c.Card1, c.Card2, c.Player, cards);
    EXPECT_EQ(text.empty(), c.Contains.empty()) << c.Result;
    for (const std::string& part : c.Contains)
      EXPECT_NE(text.find(part), std::string::npos) << part << " in " << text;
  }
}

TEST_F(MainMenu, TheFocusedButtonGrowsToItsSelectedPlaceInAnEighthOfASecond) {
  // 0.2 s is longer than the eighth of a second the size animation takes, so the buttons have
  // settled.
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
  // The menu is hidden, then shown again without skipping the fade.
  Menu().Hide(true);
  EXPECT_FALSE(Menu().Visible());
  Menu().Show(false);
  Game.Frame(0.01);
  EXPECT_TRUE(Menu().Visible());
  Game.Tick(2);
  EXPECT_TRUE(Menu().Visible());
  // Two seconds is enough for every fade-in animation to finish, while the sparkles keep emitting.
  EXPECT_TRUE(Menu().Animations.empty());
  auto* sparkles = Menu().GetElement("Sparkles");
  ASSERT_TRUE(sparkles);
  // The theme's second effect emits into the element's own list.
  EXPECT_FALSE(static_cast<TMenuParticles*>(sparkles)->Particles().EffectArray.empty());
}

} // namespace
} // namespace vx
