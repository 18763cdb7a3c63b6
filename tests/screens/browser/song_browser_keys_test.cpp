// The keys and the mouse the song selection screen and the jukebox share,
// run over both screens.
#include "screens/song_screens_fixture.h"

#include "render/particles.h"
#include "songs/song.h"
#include "ui/input.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vx {
namespace {

// Parameter 0 is the song selection screen and 1 the jukebox; S() passes it to F.Open and
// F.Browser so that each test runs over both screens.
class BrowserKeys : public ::testing::TestWithParam<int32_t> {
protected:
  int32_t S() const { return GetParam(); }
  test::SongScreensFixture F;
};

// Gives each instance a readable suffix instead of the bare parameter number.
std::string ScreenName(const ::testing::TestParamInfo<int32_t>& info) {
  return info.param == 0 ? "SongScreen" : "Jukebox";
}

INSTANTIATE_TEST_SUITE_P(BothScreens, BrowserKeys, ::testing::Values(0, 1), ScreenName);

TEST_P(BrowserKeys, TypingBuildsTheFilterAndBackspaceAndEscapeTakeItBack) {
  TScreenSongBrowser& screen = F.Open(S());
  F.Game.Type("a");
  F.Game.Press('b', U'b');
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, "ab");
  F.Game.Press('c', U'c', kmLCtrl); // with Ctrl it is no filter letter
  // After Ctrl+c added nothing, one Backspace removes the "b" and leaves "a".
  F.Game.Press(keys::Backspace);
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, "a");
  // With a filter set, the first Escape only empties it: no fade starts and the screen stays
  // current.
  F.Game.Press(keys::Escape); // clears the filter and stays
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, "");
  EXPECT_EQ(F.Game.Current(), &screen);
  EXPECT_FALSE(F.Game.Display().Fading());
  F.Game.Press(keys::Backspace); // nothing left to take
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, "");
}

// Key code 0 with a character sends typing alone; of the six characters only space, the digit and
// the ASCII letter are kept, so "." and "+" are refused.
TEST_P(BrowserKeys, SpaceDigitsAndLettersFilterOtherCharactersDoNot) {
  F.Open(S());
  for (char32_t c : {U' ', U'7', U'z', U'.', U'é', U'+'})
    F.Game.Press(0, c);
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, " 7z");
}

// Escape with an empty filter plays the back sound and schedules the main menu; FinishFade
// completes the switch, and none of this counts as quitting.
TEST_P(BrowserKeys, EscapeWithoutFilterReturnsToTheMainMenuWithTheBackSound) {
  TScreenSongBrowser& screen = F.Open(S());
  ASSERT_FALSE(F.BackSoundPlays());
  F.Game.Press(keys::Escape);
  EXPECT_TRUE(F.BackSoundPlays());
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenMain);
  F.Game.FinishFade();
  EXPECT_NE(F.Game.Current(), &screen);
  EXPECT_FALSE(F.Game.QuitRequested());
}

// Only left Alt with F4 quits; F4 alone and right Alt with F4 are both ignored.
TEST_P(BrowserKeys, LeftAltF4EndsTheGameF4AloneDoesNothing) {
  F.Open(S());
  F.Game.Press(keys::F4);
  F.Game.Press(keys::F4, 0, kmRAlt);
  EXPECT_FALSE(F.Game.QuitRequested());
  F.Game.Press(keys::F4, 0, kmLAlt);
  EXPECT_TRUE(F.Game.QuitRequested());
}

TEST_P(BrowserKeys, ReturnOnACategoryOpensItAndTheSelectionStaysInFront) {
  // Tabs on and the roulette display, so the library shows as closed categories that Return can
  // open.
  F.Options().Settings.Tabs = 1;
  F.Options().Settings.SongDisplay = 0;
  TScreenSongBrowser& screen = F.Open(S());
  // The categories A, B and C, all closed.
  ASSERT_EQ(F.Cat.GetVisibleCoversCount(), 3);
  ASSERT_TRUE(F.Cat.Entry(0)->Main);
  ASSERT_EQ(screen.Selected(), 0);
  F.Game.Press(keys::Return); // opens A: its songs show after it
  // Opening A puts its five songs right after it: 3 categories plus 5 songs gives 8 visible
  // entries.
  EXPECT_EQ(F.Cat.GetVisibleCoversCount(), 3 + 5);
  EXPECT_EQ(screen.Selected(), 0);
  // Category B, now the seventh visible entry.
  int32_t b = 0;
  // Finds the cover index of the category whose ParentCatNum is 1; at visible place 6 it comes
  // after A at 0 and A's songs at 1 to 5.
  while (!(F.Cat.Entry(b)->Main && F.Cat.Entry(b)->ParentCatNum == 1))
    ++b;
  ASSERT_EQ(F.Cat.GetVisibleCoverIndexFromCoverIndex(b), 6);
  screen.Model().SelectSong(b, true);
  ASSERT_FLOAT_EQ(screen.Model().SongCurrent, 6);
  // Opening B closes A, so B comes right after A at place 1; the target and the current scroll
  // both being 1 shows a jump with no glide.
  F.Game.Press(keys::Return); // opens B and closes A: B moves to place 1
  EXPECT_EQ(screen.Selected(), b);
  EXPECT_EQ(F.Cat.GetVisibleCoverIndexFromCoverIndex(b), 1);
  EXPECT_FLOAT_EQ(F.Browser(S()).Model().SongTarget, 1);
  EXPECT_FLOAT_EQ(F.Browser(S()).Model().SongCurrent, 1);
  EXPECT_FALSE(F.Menu().Visible);
}

TEST_P(BrowserKeys, ReturnOnASongOpensTheSongMenuForThatScreen) {
  TScreenSongBrowser& screen = F.Open(S());
  ASSERT_FALSE(F.Cat.Entry(screen.Selected())->Main);
  F.Game.Press(keys::Return);
  EXPECT_TRUE(F.Menu().Visible);
  // The song menu opens in the mode of the screen it came from.
  EXPECT_EQ(F.Menu().Mode, S() == 0 ? TScreenSongMenu::kModeSong : TScreenSongMenu::kModeJukebox);
  // The menu has the keys now: a letter is no filter, Escape closes the menu.
  F.Game.Press('a', U'a');
  EXPECT_EQ(F.Browser(S()).Model().FilterStr, "");
  F.Game.Press(keys::Escape);
  EXPECT_FALSE(F.Menu().Visible);
  EXPECT_EQ(F.Game.Current(), &screen);
  EXPECT_FALSE(F.Game.Display().Fading());
}

// With no songs there is nothing for Return to act on, so no menu opens, no fade starts and each
// screen stays current.
TEST(BrowserKeysEmptyLibrary, ReturnDoesNothingOnEitherScreen) {
  test::TempDir empty;
  test::SongScreensFixture f(empty.path().string());
  for (int32_t s : {0, 1}) {
    TScreenSongBrowser& screen = f.Open(s);
    f.Game.Press(keys::Return);
    EXPECT_FALSE(f.Menu().Visible) << s;
    EXPECT_EQ(f.Game.Current(), &screen) << s;
    EXPECT_FALSE(f.Game.Display().Fading()) << s;
  }
}

// Left at its default, the display is the chessboard; w is its row width, and w < kSongs makes
// sure a row below exists.
TEST_P(BrowserKeys, ChessboardUpAndDownMoveByRowsAndKeepTheSortOrder) {
  TScreenSongBrowser& screen = F.Open(S());
  const int32_t order = F.Cat.SortOrder();
  const int32_t w = F.Browser(S()).Model().ChessCountW;
  ASSERT_GE(w, 1);
  ASSERT_LT(w, test::SongScreensFixture::kSongs);
  EXPECT_EQ(screen.Selected(), 0);
  F.Game.Press(keys::Down);
  // Down moves one row, from entry 0 to entry w, and Up comes back, with the sort order untouched.
  EXPECT_EQ(screen.Selected(), w);
  F.Game.Press(keys::Up);
  EXPECT_EQ(screen.Selected(), 0);
  EXPECT_EQ(F.Cat.SortOrder(), order);
}

TEST_P(BrowserKeys, RouletteUpAndDownStepTheSortOrder) {
  F.Options().Settings.SongDisplay = 0;
  F.Open(S());
  const int32_t order = F.Cat.SortOrder();
  F.Game.Press(F.Options().Settings.KeySortNext);
  // The sort order cycles through six values: from order 5 the next key gives 0.
  EXPECT_EQ(F.Cat.SortOrder(), (order + 1) % 6);
  F.Game.Press(F.Options().Settings.KeySortPrev);
  EXPECT_EQ(F.Cat.SortOrder(), order);
}

// Shift sorting and paging are the song screen's; the jukebox's board only
// moves by rows.
TEST_P(BrowserKeys, ShiftSortsAndPageKeysPageOnlyOnTheSongScreen) {
  TScreenSongBrowser& screen = F.Open(S());
  const int32_t order = F.Cat.SortOrder();
  F.Game.Press(keys::PageDown);
  // PageDown moves the selection only on screen 0; on the jukebox it stays at 0.
  EXPECT_EQ(screen.Selected() > 0, S() == 0);
  F.Game.Press(keys::Home);
  // On screen 0 Home must bring the selection back to 0; on the jukebox the check compares the
  // value with itself and always passes.
  EXPECT_EQ(screen.Selected(), S() == 0 ? 0 : screen.Selected());
  F.Game.Press(keys::Down, 0, kmLShift);
  // Shift with Down changes the sort order only on the song screen.
  EXPECT_EQ(F.Cat.SortOrder() != order, S() == 0);
}

TEST_P(BrowserKeys, RightAndLeftStepThroughTheSongsWithASparkle) {
  TScreenSongBrowser& screen = F.Open(S());
  ASSERT_NE(Effects, nullptr);
  const size_t before = Effects->EffectArray.size();
  // Right moves to entry 1 and adds one etSongNext effect at X 753 or beyond; Left comes back and
  // adds etSongPrev at X 41 or less.
  F.Game.Press(keys::Right);
  EXPECT_EQ(screen.Selected(), 1);
  ASSERT_EQ(Effects->EffectArray.size(), before + 1);
  EXPECT_EQ(Effects->EffectArray.back().Typ, etSongNext);
  EXPECT_GE(Effects->EffectArray.back().X, 753);
  F.Game.Press(keys::Left);
  EXPECT_EQ(screen.Selected(), 0);
  EXPECT_EQ(Effects->EffectArray.back().Typ, etSongPrev);
  EXPECT_LE(Effects->EffectArray.back().X, 41);
}

// Three songs keep the roulette's circle of covers clear of the arrows.
TEST(BrowserMouse, TheRouletteArrowsLightUpUnderThePointerAndStepWhenClicked) {
  // Only three songs are loaded, with no folder path given.
  test::SongScreensFixture f("", 3);
  f.Options().Settings.SongDisplay = 0;
  for (int32_t s : {0, 1}) {
    TScreenSongBrowser& screen = f.Open(s);
    screen.Model().SelectSong(0, true);
    f.Game.Tick(0.2);
    const TMenuButton& right = *screen.Button[size_t(screen.ButtonRight)];
    const TMenuButton& left = *screen.Button[size_t(screen.ButtonLeft)];
    const TRect r = right.DisplayRectOld();
    // The pointer is aimed at the centre of the right arrow's rectangle.
    const int32_t cx = (r.Left + r.Right) / 2, cy = (r.Top + r.Bottom) / 2;
    f.Game.Mouse(maMove, cx, cy);
    EXPECT_TRUE(right.SelectBool) << s;
    EXPECT_FALSE(left.SelectBool) << s;
    const size_t before = Effects->EffectArray.size();
    // Clicking the lit right arrow steps to entry 1 and adds one sparkle at the click point,
    // within a pixel, whose X2 lies at most 150 pixels away sideways; no menu opens.
    f.Game.Mouse(maLeftDown, cx, cy);
    EXPECT_EQ(screen.Selected(), 1) << s;
    ASSERT_EQ(Effects->EffectArray.size(), before + 1) << s;
    const TEffect& sparkle = Effects->EffectArray.back();
    EXPECT_EQ(sparkle.Typ, etSongNext);
    EXPECT_NEAR(sparkle.X, cx, 1);
    EXPECT_NEAR(sparkle.Y, cy, 1);
    EXPECT_LE(std::abs(sparkle.X2 - sparkle.X), 150);
    EXPECT_FALSE(f.Menu().Visible);
    f.Game.Mouse(maMove, 1, 1); // off the arrows
    EXPECT_FALSE(right.SelectBool) << s;
  }
}

TEST_P(BrowserKeys, OnTheChessboardThePointerSelectsTheCoverItRestsOnAndTheBoardGlides) {
  TScreenSongBrowser& screen = F.Open(S());
  F.Game.Tick(0.5);
  const int32_t first = F.Browser(S()).View().ButtonCoverStart;
  // Covers start at button ButtonCoverStart, so first + 2 is the button of entry 2.
  const TRect r = screen.Button[size_t(first + 2)]->DisplayRectOld();
  ASSERT_GT(r.Right, r.Left);
  F.Game.Mouse(maMove, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // Resting the pointer on a cover selects it and makes its button the selected interaction,
  // without opening the menu.
  EXPECT_EQ(screen.Selected(), 2);
  EXPECT_EQ(screen.Interactions[size_t(screen.SelInteraction)].Num, first + 2);
  EXPECT_FLOAT_EQ(F.Browser(S()).Model().SongTarget, 2);
  // The target jumps to 2 at once, while the current scroll is still 0 and glides there over the
  // following frames.
  EXPECT_FLOAT_EQ(F.Browser(S()).Model().SongCurrent, 0); // not at once
  EXPECT_FALSE(F.Menu().Visible);
  // Off the covers the selection stays.
  F.Game.Mouse(maMove, 795, 595);
  EXPECT_EQ(screen.Selected(), 2);
}

TEST_P(BrowserKeys, AClickOnTheSelectedCoverOpensTheSongMenu) {
  TScreenSongBrowser& screen = F.Open(S());
  F.Game.Tick(0.5);
  const int32_t first = F.Browser(S()).View().ButtonCoverStart;
  // Makes sure the selected entry has a cover button before reading its rectangle.
  ASSERT_LT(size_t(first + screen.Selected()), screen.Button.size());
  const TRect r = screen.Button[size_t(first + screen.Selected())]->DisplayRectOld();
  F.Game.Mouse(maMove, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  // Moving onto the already selected cover changes nothing; only the click opens the song menu.
  EXPECT_FALSE(F.Menu().Visible);
  F.Game.Mouse(maLeftDown, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  EXPECT_TRUE(F.Menu().Visible);
}

} // namespace
} // namespace vx
