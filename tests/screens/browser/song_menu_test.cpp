// The song menu over the song selection screen and the jukebox.
#include "screens/song_screens_fixture.h"

#include "screens/browser/duet_choice.h"
#include "screens/sing/screen_sing.h"
#include "songs/song.h"
#include "support/scoped_global.h"
#include "ui/input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

class SongMenu : public ::testing::Test {
protected:
  // Opens the menu on the song selected on `screenNum`.
  TScreenSongBrowser& OpenMenu(int32_t screenNum) {
    // Return on the browser opens the menu over the selected song.
    TScreenSongBrowser& screen = F.Open(screenNum);
    F.Game.Press(keys::Return);
    EXPECT_TRUE(F.Menu().Visible);
    return screen;
  }
  // These are the three menu slots (Sing, Free play and Top 5) and whether each is offered.
  std::vector<bool> Offered() {
    return {F.Menu().Offered(0), F.Menu().Offered(1), F.Menu().Offered(2)};
  }

  test::SongScreensFixture F;
};

TEST_F(SongMenu, OffersSingFreePlayAndTopFiveInANormalGame) {
  OpenMenu(0);
  EXPECT_EQ(F.Menu().Mode, TScreenSongMenu::kModeSong);
  EXPECT_EQ(Offered(), (std::vector<bool>{true, true, true}));
  EXPECT_EQ(F.Menu().Caption(0), "Sing this song");
  EXPECT_EQ(F.Menu().Caption(1), "Free play");
  EXPECT_EQ(F.Menu().Caption(2), "Top 5");
  // The walk shows that Down wraps from 2 to 0 and Up wraps from 0 to 2.
  const int32_t walk[][2] = {{keys::Down, 1}, {keys::Down, 2}, {keys::Down, 0}, {keys::Up, 2}};
  for (const auto& step : walk) {
    F.Game.Press(uint32_t(step[0]));
    EXPECT_EQ(F.Menu().SelInteraction, step[1]);
  }
}

TEST_F(SongMenu, InAPartyOnlySingIsOfferedAndUpAndDownStayOnIt) {
  F.Mode.SetMode(gmModeParty);
  OpenMenu(0);
  EXPECT_EQ(Offered(), (std::vector<bool>{true, false, false}));
  // Only slot 0 is offered, so every step of Up or Down lands back on it.
  for (uint32_t key : {keys::Down, keys::Up, keys::Up}) {
    F.Game.Press(key);
    EXPECT_EQ(F.Menu().SelInteraction, 0);
  }
}

TEST_F(SongMenu, TheJukeboxGetsOnePlayButton) {
  // Screen 1 is the jukebox, so the menu opens in jukebox mode.
  OpenMenu(1);
  EXPECT_EQ(F.Menu().Mode, TScreenSongMenu::kModeJukebox);
  EXPECT_EQ(Offered(), (std::vector<bool>{true, false, false}));
  EXPECT_EQ(F.Menu().Caption(0), "Play in the jukebox");
  F.Game.Press(keys::Down);
  EXPECT_EQ(F.Menu().SelInteraction, 0);
}

TEST_F(SongMenu, EscapeAndBackspaceCloseItAndThePreviewPlaysOn) {
  // The menu is reopened for each key. Closing it keeps the same screen, starts no fade and plays
  // no back sound.
  for (uint32_t key : {keys::Escape, keys::Backspace}) {
    TScreenSongBrowser& screen = OpenMenu(0);
    F.Game.Press(key);
    EXPECT_FALSE(F.Menu().Visible);
    EXPECT_EQ(F.Game.Current(), &screen);
    EXPECT_FALSE(F.Game.Display().Fading());
    EXPECT_FALSE(F.BackSoundPlays());
  }
}

TEST(SongMenuPreview, ClosingTheMenuLeavesThePreviewPlaying) {
  // A library with real audio lets a preview play. Half a second of ticks gives it time to start.
  test::SongScreensFixture f((test::SourceDir() / "data" / "Songs").string());
  f.Open(0);
  f.Game.Tick(0.5);
  ASSERT_TRUE(f.MusicPlays());
  f.Game.Press(keys::Return);
  ASSERT_TRUE(f.Menu().Visible);
  f.Game.Press(keys::Escape);
  EXPECT_FALSE(f.Menu().Visible);
  EXPECT_TRUE(f.MusicPlays());
}

TEST_F(SongMenu, CtrlQQuitsTheGameAndQAloneDoesNothing) {
  OpenMenu(0);
  // A plain q neither quits nor closes the menu. Only the right Ctrl with q requests a quit.
  F.Game.Press('q', U'q');
  EXPECT_FALSE(F.Game.QuitRequested());
  EXPECT_TRUE(F.Menu().Visible);
  F.Game.Press('q', U'q', kmRCtrl);
  EXPECT_TRUE(F.Game.QuitRequested());
}

TEST_F(SongMenu, SingStartsTheSelectedSongForEveryMicrophone) {
  test::TSingDouble& sing = F.InstallSingScreen();
  F.Mode.SetMicrophones(3);
  TScreenSongBrowser& screen = F.Open(0);
  // Two presses of Right move the selection off song 0. That lets the check on F.Cat.Selected tell
  // the chosen song apart.
  F.Game.Press(keys::Right);
  F.Game.Press(keys::Right);
  const int32_t chosen = screen.Selected();
  ASSERT_GT(chosen, 0);
  // Singers is set to 1 here. Expecting 3 afterwards shows that Sing takes the count from the
  // three microphones.
  F.Mode.SetSingers(1);
  F.Game.Press(keys::Return);
  F.Game.Press(keys::Return); // Sing
  ASSERT_TRUE(sing.Modes);
  EXPECT_EQ(*sing.Modes, TSingModes::Normal());
  EXPECT_EQ(sing.Modes->ScreenAfterQuit, 0);
  EXPECT_EQ(F.Mode.Singers(), 3);
  EXPECT_EQ(F.Cat.Selected, chosen);
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenSing);
  // Starting the song stops the preview music.
  EXPECT_FALSE(F.MusicPlays());
}

TEST_F(SongMenu, TheJukeboxPlayButtonPlaysWithoutSingersAndComesBack) {
  test::TSingDouble& sing = F.InstallSingScreen();
  F.Mode.SetMicrophones(2);
  TScreenSongBrowser& jukebox = OpenMenu(1);
  F.Game.Press(keys::Return);
  ASSERT_TRUE(sing.Modes);
  // Jukebox play carries the jukebox's own model, comes back to screen 1 after the song, and sets
  // no singers.
  EXPECT_EQ(*sing.Modes, TSingModes::JukeboxPlay(&jukebox.Model()));
  EXPECT_EQ(sing.Modes->ScreenAfterQuit, 1);
  EXPECT_EQ(F.Mode.Singers(), 0);
  EXPECT_EQ(F.Cat.Selected, jukebox.Selected());
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenSing);
}

TEST_F(SongMenu, TopFiveShowsTheSelectedSongsBestScores) {
  // CurrentSong is nullptr for this test. Its earlier value comes back when `current` goes out of
  // scope.
  test::ScopedGlobal<TSong> current(CurrentSong, nullptr);
  test::TSingDouble& sing = F.InstallSingScreen();
  TScreenSongBrowser& screen = OpenMenu(0);
  // Two presses of Down reach Top 5 in slot 2.
  F.Game.Press(keys::Down);
  F.Game.Press(keys::Down);
  F.Game.Press(keys::Return);
  EXPECT_EQ(sing.AfterQuit, 0);
  EXPECT_FALSE(sing.Modes); // not a song start
  EXPECT_EQ(CurrentSong, F.Cat.Entry(screen.Selected()));
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenTop5);
}

TEST_F(SongMenu, TheGamesSingScreenTakesTheModesOfEachWayIn) {
  // This uses the game's real sing screen, not the double, to check the state flags each entry
  // sets.
  auto* sing = dynamic_cast<TScreenSing*>(F.Game.Registry().ScreenSing.get());
  ASSERT_NE(sing, nullptr);
  OpenMenu(1);
  F.Game.Press(keys::Return); // Play in the jukebox
  EXPECT_TRUE(sing->State.ModJukebox);
  EXPECT_FALSE(sing->State.ModLyrics);
  EXPECT_FALSE(sing->State.ModTranslate);
  EXPECT_EQ(sing->State.ScreenAfterQuit, 1);
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenSing);
  F.Game.Display().NextScreen = nullptr; // no song played here

  // The same sing screen is entered again through Sing. The jukebox flags from the first entry
  // must not carry over.
  OpenMenu(0);
  F.Game.Press(keys::Return); // Sing
  EXPECT_FALSE(sing->State.ModJukebox);
  EXPECT_FALSE(sing->State.ModFreeplay);
  EXPECT_TRUE(sing->State.ModLyrics);
  EXPECT_TRUE(sing->State.ModTranslate);
  EXPECT_EQ(sing->State.ScreenAfterQuit, 0);
}

TEST_F(SongMenu, AClickOnAnOfferedButtonActs) {
  test::TSingDouble& sing = F.InstallSingScreen();
  OpenMenu(1);
  F.Game.Tick(0.2);
  // The click lands at the centre of the first menu button's drawn rectangle, which in jukebox
  // mode is Play.
  const TMenuButton& play = *F.Menu().Button[size_t(F.Menu().MenuButtons[0])];
  const TRect r = play.DisplayRectOld();
  F.Game.Mouse(maLeftDown, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  ASSERT_TRUE(sing.Modes);
  EXPECT_TRUE(sing.Modes->Jukebox);
}

TEST(DuetChoice, OddSingersSingPartOneAndEvenSingersPartTwoUnlessSwapped) {
  struct TCase {
    int32_t Part, Singers;
    bool Swapped;
    std::vector<int32_t> Expected;
  };
  // Indices are 0-based. Part 0 takes the even indices and part 1 the odd ones, and a swap
  // exchanges them. For example, with 5 singers, part 1 unswapped gets {1, 3}. With 0 singers,
  // neither part gets anyone.
  const TCase cases[] = {
      {0, 1, false, {0}},    {1, 1, false, {}},    {0, 1, true, {}},
      {1, 1, true, {0}},     {0, 2, false, {0}},   {1, 2, false, {1}},
      {0, 2, true, {1}},     {1, 2, true, {0}},    {0, 5, false, {0, 2, 4}},
      {1, 5, false, {1, 3}}, {0, 5, true, {1, 3}}, {1, 6, true, {0, 2, 4}},
      {0, 0, false, {}},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(SingersOfPart(c.Part, c.Singers, c.Swapped), c.Expected)
        << c.Part << " " << c.Singers << " " << c.Swapped;
}

// The song menu opened on the duet "Duo - Two Voices" (parts Ann and Bo)
// or on the song of one part beside it.
class DuetSongMenu : public ::testing::Test {
protected:
  // The directory is a function static, so every fixture shares it. The library is written into it
  // again on each call.
  static std::string Library() {
    static test::TempDir dir;
    test::WriteDuetLibrary(dir.path());
    return dir.path().string();
  }
  // `singers` singers, singer i with the profile "Singer i".
  void Sing(int32_t singers) {
    // Singer i gets profile i, so lines read "Singer i".
    F.AddProfiles(singers);
    for (int32_t i = 0; i < singers; ++i)
      F.Options().Settings.ProfileNum[size_t(i)] = i;
    F.Mode.SetMicrophones(singers);
  }
  void OpenMenuOn(const std::string& artist) {
    TScreenSongBrowser& screen = F.Open(0);
    // This steps right until the selected song has this artist, so the artist must exist in the
    // library.
    while (F.Cat.Entry(screen.Selected())->Header.Artist != artist)
      F.Game.Press(keys::Right);
    F.Game.Press(keys::Return);
    ASSERT_TRUE(F.Menu().Visible);
  }
  using Lines = std::vector<std::string>;

  test::SongScreensFixture F{Library(), 0};
  // Declared after F, so it is initialized after the fixture it installs into.
  test::TSingDouble& SingScreen = F.InstallSingScreen();
};

TEST_F(DuetSongMenu, ASingleSingerChoosesThePartAndTheChoiceGoesToTheSingScreen) {
  Sing(1);
  OpenMenuOn("Duo");
  ASSERT_TRUE(F.Menu().OffersPartChoice());
  EXPECT_EQ(F.Menu().PartLines(), (Lines{"Ann: Singer 0", "Left/Right: choose the part"}));
  // With one singer, Right moves that singer from Ann to Bo. That is recorded as a swap of the
  // parts.
  F.Game.Press(keys::Right);
  EXPECT_EQ(F.Menu().PartLines(), (Lines{"Bo: Singer 0", "Left/Right: choose the part"}));
  EXPECT_EQ(F.Menu().TextOf(F.Menu().TextPartLine[0]), "Bo: Singer 0");
  F.Game.Press(keys::Return); // Sing
  ASSERT_TRUE(SingScreen.Modes);
  EXPECT_TRUE(SingScreen.Modes->SwapParts);
  TSingModes expected = TSingModes::Normal();
  expected.SwapParts = true;
  EXPECT_EQ(*SingScreen.Modes, expected);
}

TEST_F(DuetSongMenu, TwoSingersSwapPartsAndOpeningAgainStartsUnswapped) {
  Sing(2);
  OpenMenuOn("Duo");
  const Lines unswapped{"Ann: Singer 0", "Bo: Singer 1", "Left/Right: swap the parts"};
  const Lines swapped{"Ann: Singer 1", "Bo: Singer 0", "Left/Right: swap the parts"};
  EXPECT_EQ(F.Menu().PartLines(), unswapped);
  // Left and Right both toggle the swap. Two presses return to the start.
  F.Game.Press(keys::Left);
  EXPECT_EQ(F.Menu().PartLines(), swapped);
  F.Game.Press(keys::Right);
  EXPECT_EQ(F.Menu().PartLines(), unswapped);
  // The swap is left on before Escape. Reopening must still show the unswapped lines and start
  // Normal.
  F.Game.Press(keys::Right);
  F.Game.Press(keys::Escape);
  EXPECT_FALSE(F.Menu().Visible);

  F.Game.Press(keys::Return);
  EXPECT_EQ(F.Menu().PartLines(), unswapped);
  F.Game.Press(keys::Return); // Sing
  ASSERT_TRUE(SingScreen.Modes);
  EXPECT_EQ(*SingScreen.Modes, TSingModes::Normal());
}

TEST_F(DuetSongMenu, WithThreeSingersTheSwapMovesOddAndEvenSingersAlike) {
  Sing(3);
  OpenMenuOn("Duo");
  EXPECT_EQ(F.Menu().PartLines(),
            (Lines{"Ann: Singer 0, Singer 2", "Bo: Singer 1", "Left/Right: swap the parts"}));
  F.Game.Press(keys::Right);
  EXPECT_EQ(F.Menu().PartLines(),
            (Lines{"Ann: Singer 1", "Bo: Singer 0, Singer 2", "Left/Right: swap the parts"}));
  F.Game.Press(keys::Return);
  ASSERT_TRUE(SingScreen.Modes);
  EXPECT_TRUE(SingScreen.Modes->SwapParts);
}

TEST_F(DuetSongMenu, ASongOfOnePartOffersNoPartsAndNeverSwaps) {
  Sing(2);
  OpenMenuOn("Solo");
  // For a single-part song, no lines are shown and the part panel is hidden. Right then leaves the
  // modes Normal.
  EXPECT_FALSE(F.Menu().OffersPartChoice());
  EXPECT_TRUE(F.Menu().PartLines().empty());
  EXPECT_EQ(F.Menu().TextOf(F.Menu().TextPartLine[0]), "");
  EXPECT_FALSE(F.Menu().Static[size_t(F.Menu().StaticPartPanel)]->FThemeStatic.Visible);
  F.Game.Press(keys::Right);
  F.Game.Press(keys::Return);
  ASSERT_TRUE(SingScreen.Modes);
  EXPECT_EQ(*SingScreen.Modes, TSingModes::Normal());
}

TEST_F(DuetSongMenu, TheJukeboxPlaysADuetWithoutAPartChoice) {
  Sing(2);
  F.Open(1);
  F.Game.Press(keys::Return);
  ASSERT_TRUE(F.Menu().Visible);
  EXPECT_FALSE(F.Menu().OffersPartChoice());
  F.Game.Press(keys::Right);
  // In the jukebox, Right does not turn on a swap, even on the duet.
  EXPECT_FALSE(F.Menu().SwapParts());
}

} // namespace
} // namespace vx
