// The game set-up chain: mode, microphones, players and difficulty, each
// screen's keys, the screens they lead to and the sounds of the steps.
#include "setup_fixture.h"

#include "config/options.h"
#include "screens/setup/screen_level.h"
#include "screens/setup/screen_microphone_count.h"
#include "screens/setup/screen_mode.h"
#include "screens/setup/screen_player_count.h"
#include "screens/shell/screen_popup.h"
#include "screens/setup/setup_screen.h"
#include "ui/input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::Captions;
using test::TSlot;
using S = TMenuSound;

// The only state is the SetupFixture, built anew for each test.
class SetupChain : public ::testing::Test {
protected:
  test::SetupFixture G;
};

// --- mode ----------------------------------------------------------------------

TEST_F(SetupChain, TheModeScreenStartsANormalGameOrAPartyWithTheStartSound) {
  struct TCase {
    // Rights counts the Right presses from the first button. With three buttons wrapping, 0 stays
    // on normal, 1 reaches party, and 4 goes 1, 2, 0, 1, landing on party again.
    int32_t Rights;
    TGameModeType Mode;
  };
  for (const TCase& c : {TCase{0, gmModeNormal}, TCase{1, gmModeParty}, TCase{4, gmModeParty}}) {
    // The opposite mode is set first, so a passing check proves that Return set the mode.
    G.Mode().SetMode(c.Mode == gmModeNormal ? gmModeParty : gmModeNormal);
    G.Show(&TScreens::ScreenMode);
    // Focus is put back on the first button, since the screen object keeps the focus from the
    // previous case.
    G.Screen<TScreen>(&TScreens::ScreenMode).SetInteraction(0);
    for (int32_t i = 0; i < c.Rights; ++i)
      G.Press(keys::Right);
    const auto step = G.Press(keys::Return);
    EXPECT_EQ(G.Mode().Mode(), c.Mode) << c.Rights;
    EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenMicrophoneCount));
    EXPECT_EQ(step.Sounds, std::vector<S>{S::Start});
  }
  // A party starts with nothing chosen yet.
  EXPECT_EQ(G.Mode().Microphones(), -1);
  EXPECT_EQ(G.Mode().Players(), -1);
}

TEST_F(SetupChain, TheTournamentOnlySaysItIsNotAvailableAndTheArrowsWrap) {
  G.Show(&TScreens::ScreenMode);
  auto& mode = G.Screen<TScreenMode>(&TScreens::ScreenMode);
  // From focus 0, Left wraps to 2 and Down wraps to 0. Up and Left step back, and Down and Right
  // step forward, so the walk ends on button 2, the tournament.
  const std::pair<uint32_t, int32_t> walk[] = {
      {keys::Left, 2}, {keys::Down, 0}, {keys::Up, 2}, {keys::Right, 0}, {keys::Up, 2}};
  for (const auto& [key, focus] : walk) {
    G.Press(key);
    EXPECT_EQ(mode.SelInteraction, focus);
  }
  ASSERT_EQ(mode.SelInteraction, mode.ButtonTournament);
  // On the tournament, Return plays no sound, starts no fade and opens the not-available popup.
  // The mode stays normal.
  const auto step = G.Press(keys::Return);
  EXPECT_EQ(step.Fade, nullptr);
  EXPECT_TRUE(step.Sounds.empty());
  auto& popup = static_cast<TScreenPopup&>(*G.Registry().ScreenPopup);
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.Mode(), pmOptionNotAvailable);
  EXPECT_EQ(G.Mode().Mode(), gmModeNormal);
}

// --- the way back ----------------------------------------------------------------

TEST_F(SetupChain, BackspaceAndEscapeGoOneStepBackWithTheBackSound) {
  struct TCase {
    TSlot From, To;
  };
  // Each screen's one step back. The level screen returns to the name screen, not to a count
  // screen.
  const TCase cases[] = {
      {&TScreens::ScreenMode, &TScreens::ScreenMain},
      {&TScreens::ScreenMicrophoneCount, &TScreens::ScreenMode},
      {&TScreens::ScreenPlayerCount, &TScreens::ScreenMicrophoneCount},
      {&TScreens::ScreenLevel, &TScreens::ScreenName},
  };
  for (const TCase& c : cases)
    for (uint32_t key : {keys::Backspace, keys::Escape}) {
      G.Show(c.From);
      const auto step = G.Press(key);
      EXPECT_EQ(step.Fade, G.Slot(c.To)) << (*G.Slot(c.From))->ScreenName() << " " << key;
      EXPECT_EQ(step.Sounds, std::vector<S>{S::Back});
    }
}

// A fresh fixture for each screen, so a quit requested on one cannot carry over to the next. Right
// Alt+F4 is tried first and must leave the flag unset.
TEST(SetupChainQuit, LeftAltF4EndsTheGameFromEverySetUpScreenAndRightAltDoesNot) {
  const TSlot slots[] = {&TScreens::ScreenMode,        &TScreens::ScreenMicrophoneCount,
                         &TScreens::ScreenPlayerCount, &TScreens::ScreenLevel,
                         &TScreens::ScreenNowPlaying,  &TScreens::ScreenSongLoading};
  for (TSlot slot : slots) {
    test::SetupFixture g(0);
    g.Show(slot);
    g.Press(keys::F4, kmRAlt);
    EXPECT_FALSE(g.F.Game.QuitRequested());
    g.Press(keys::F4, kmLAlt);
    EXPECT_TRUE(g.F.Game.QuitRequested()) << (*g.Slot(slot))->ScreenName();
  }
}

// --- microphones -----------------------------------------------------------------

TEST_F(SetupChain, NormalGamesOfferOneToFourOrSixMicrophonesAndPartiesOneToThree) {
  struct TCase {
    TGameModeType Mode;
    std::vector<std::string> Captions;
    std::vector<float> XS;
  };
  // A normal game has five buttons 150 apart, centred on offset 0; a party has three buttons 220
  // apart. The normal case is repeated after the party to show the layout is rebuilt at each
  // showing.
  const TCase cases[] = {
      {gmModeNormal, {"1", "2", "3", "4", "6"}, {-300, -150, 0, 150, 300}},
      {gmModeParty, {"1", "2", "3"}, {-220, 0, 220}},
      {gmModeNormal, {"1", "2", "3", "4", "6"}, {-300, -150, 0, 150, 300}},
  };
  auto& screen = G.Screen<TScreenMicrophoneCount>(&TScreens::ScreenMicrophoneCount);
  for (const TCase& c : cases) {
    G.Mode().SetMode(c.Mode);
    // Every showing lays the buttons out anew for the mode of now.
    G.Show(&TScreens::ScreenMicrophoneCount);
    EXPECT_EQ(Captions(screen), c.Captions);
    ASSERT_EQ(screen.Interactions.size(), c.Captions.size());
    for (size_t i = 0; i < c.XS.size(); ++i)
      EXPECT_EQ(screen.Button[i]->FThemeButton.DXS, c.XS[i]);
    // Each showing puts the focus back on the first button.
    EXPECT_EQ(screen.SelInteraction, 0);
  }
}

TEST_F(SetupChain, AMicrophoneCountSetsSingersAndInANormalGamePlayersToo) {
  const std::vector<int32_t> offered = {1, 2, 3, 4, 6};
  // i Right presses focus the i-th offered count. In a normal game that count becomes microphones,
  // singers and players alike, and leads to the names.
  for (size_t i = 0; i < offered.size(); ++i) {
    G.Mode().SetMode(gmModeNormal);
    G.Show(&TScreens::ScreenMicrophoneCount);
    for (size_t k = 0; k < i; ++k)
      G.Press(keys::Right);
    const auto step = G.Press(keys::Return);
    EXPECT_EQ(G.Mode().Microphones(), offered[i]);
    EXPECT_EQ(G.Mode().Singers(), offered[i]);
    EXPECT_EQ(G.Mode().Players(), offered[i]);
    EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenName));
  }
  G.Mode().SetMode(gmModeParty);
  G.Show(&TScreens::ScreenMicrophoneCount);
  // From the first party button, Left wraps to the third, "3". Players stay -1 and the
  // player-count screen comes next.
  G.Press(keys::Left); // wraps to the last button, 3
  const auto step = G.Press(keys::Return);
  EXPECT_EQ(G.Mode().Microphones(), 3);
  EXPECT_EQ(G.Mode().Singers(), 3);
  EXPECT_EQ(G.Mode().Players(), -1); // chosen on the next screen
  EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenPlayerCount));
}

// --- players -------------------------------------------------------------------

TEST_F(SetupChain, APartyOffersMorePlayersThanSingersUpToSix) {
  struct TCase {
    int32_t Singers;
    std::vector<std::string> Captions;
  };
  // The party offers from singers+1 up to 6 players: 2 singers give 3 to 6. With 0, 5 or 6 singers
  // nothing is offered.
  const TCase cases[] = {
      {1, {"2", "3", "4", "5", "6"}},
      {2, {"3", "4", "5", "6"}},
      {3, {"4", "5", "6"}},
      {4, {"5", "6"}},
      {0, {}},
      {5, {}},
      {6, {}},
  };
  auto& screen = G.Screen<TScreenPlayerCount>(&TScreens::ScreenPlayerCount);
  for (const TCase& c : cases) {
    G.Mode().SetMode(gmModeParty);
    G.Mode().SetSingers(c.Singers);
    G.Show(&TScreens::ScreenPlayerCount);
    EXPECT_EQ(Captions(screen), c.Captions) << c.Singers;
  }
}

TEST_F(SetupChain, APlayerCountIsSetFromTheFocusedButtonAndLeadsToTheNames) {
  G.Mode().SetMode(gmModeParty);
  G.Mode().SetMicrophones(3);
  G.Mode().SetSingers(3);
  G.Show(&TScreens::ScreenPlayerCount);
  // With 3 singers the first button is 4, so one Down focuses 5.
  G.Press(keys::Down); // 4 -> 5
  const auto step = G.Press(keys::Return);
  EXPECT_EQ(G.Mode().Players(), 5);
  EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenName));
}

TEST_F(SetupChain, WithoutAFocusedNumberReturnChangesNothing) {
  // Six singers leave no one to take turns: there are no buttons at all.
  G.Mode().SetMode(gmModeParty);
  G.Mode().SetSingers(6);
  G.Show(&TScreens::ScreenPlayerCount);
  ASSERT_TRUE(G.Screen<TScreen>(&TScreens::ScreenPlayerCount).Button.empty());
  auto step = G.Press(keys::Return);
  EXPECT_EQ(step.Fade, nullptr);
  EXPECT_EQ(G.Mode().Players(), -1);

  // A focus on something that is no number button is no count either.
  auto& mics = G.Screen<TScreen>(&TScreens::ScreenMicrophoneCount);
  G.Show(&TScreens::ScreenMicrophoneCount);
  // An index equal to the number of interactions is one past the last, so no button is focused.
  mics.SetInteraction(int32_t(mics.Interactions.size()));
  EXPECT_FALSE(FocusedButtonNumber(mics));
  mics.SetInteraction(0);
  // With a caption that is not a number, the focused button yields no count. Return then neither
  // fades nor sets the microphones.
  mics.Button[0]->Text.front()->SetTextOld("two");
  EXPECT_FALSE(FocusedButtonNumber(mics));
  step = G.Press(keys::Return);
  EXPECT_EQ(step.Fade, nullptr);
  EXPECT_EQ(G.Mode().Microphones(), -1);
}

// --- difficulty -------------------------------------------------------------------

TEST_F(SetupChain, TheLevelScreenFocusesTheDifficultyOfTheSettings) {
  // The stored difficulty is clamped to the four buttons: 7 focuses 3 and -2 focuses 0. The
  // focused button is also marked selected.
  const std::pair<int32_t, int32_t> cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 3}, {7, 3}, {-2, 0}};
  auto& level = G.Screen<TScreenLevel>(&TScreens::ScreenLevel);
  for (const auto& [setting, focus] : cases) {
    G.F.Options().Settings.Difficulty = setting;
    G.Show(&TScreens::ScreenLevel);
    EXPECT_EQ(level.SelInteraction, focus) << setting;
    EXPECT_TRUE(level.Button[size_t(focus)]->SelectBool);
  }
}

TEST_F(SetupChain, ConfirmingADifficultyPreparesTheRoundsAndOpensTheSongSelection) {
  G.Mode().SetMode(gmModeNormal);
  G.Mode().SetMicrophones(2);
  G.Mode().SetSingers(2);
  G.Mode().SetPlayers(2);
  G.Mode().SetPlayerData(0, 4, "Ada");
  G.Mode().SetPlayerData(1, 2, "Bo");
  G.F.Options().Settings.Difficulty = 0;
  G.Show(&TScreens::ScreenLevel);
  // Right moves the focus from 0 to 1, and confirming stores 1 in the settings and medium in the
  // mode.
  G.Press(keys::Right);
  const auto step = G.Press(keys::Return);
  EXPECT_EQ(G.F.Options().Settings.Difficulty, 1);
  EXPECT_EQ(G.Mode().Difficulty(), gmDifficultyMedium);
  // ModeReady seated the singers of the one round.
  EXPECT_EQ(G.Mode().Rounds(), 1);
  // Player data was set as (0, id 4, Ada) and (1, id 2, Bo). A normal game has one round, with the
  // players seated in that order.
  EXPECT_EQ(G.Mode().GetPlayerNowPlayingName(1), "Bo");
  EXPECT_EQ(G.Mode().GetPlayerNowPlayingID(0), 4);
  EXPECT_EQ(step.Sounds, std::vector<S>{S::Start});
  EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenSong));
  EXPECT_TRUE(G.F.Song().FInitialized);
  EXPECT_EQ(G.F.Game.Current(), &G.F.Song());
}

// One singer out of three players gives three rounds. Round 0 seats Singer 1, difficulty 3 maps to
// dynamic, and a party goes to the now-playing screen rather than straight to the song list.
TEST_F(SetupChain, InAPartyTheDifficultyLeadsToTheFirstRoundsSingers) {
  G.Mode().SetMode(gmModeParty);
  G.Mode().SetMicrophones(1);
  G.Mode().SetSingers(1);
  G.Mode().SetPlayers(3);
  for (int32_t i = 0; i < 3; ++i)
    G.Mode().SetPlayerData(i, i, "Singer " + std::to_string(i + 1));
  G.F.Options().Settings.Difficulty = 3;
  G.Show(&TScreens::ScreenLevel);
  const auto step = G.Press(keys::Return);
  EXPECT_EQ(G.Mode().Difficulty(), gmDifficultyDynamic);
  EXPECT_EQ(G.Mode().Rounds(), 3);
  EXPECT_EQ(G.Mode().Round(), 0);
  EXPECT_EQ(G.Mode().GetPlayerNowPlayingName(0), "Singer 1");
  EXPECT_EQ(step.Sounds, std::vector<S>{S::Start});
  EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenNowPlaying));
}

} // namespace
} // namespace vx
