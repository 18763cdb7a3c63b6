// The sing screen playing songs without singing: the jukebox going on from
// song to song by itself and by the arrow keys, leaving with Escape, songs
// whose audio cannot be played, and a song started from the song menu
// leaving at its end.

#include "screens/sing_test_support.h"

#include "audio/music.h"
#include "config/options.h"
#include "render/texture.h"
#include "screens/shell/screen_popup.h"
#include "screens/sing/sing_model.h"
#include "screens/sing/sing_start.h"
#include "songs/song.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

using test::TSingGame;
using test::TTestSong;

// Three one-second songs; "Beta" is filtered out of the list.
std::vector<TTestSong> ThreeSongs() {
  // Each song is one second long; its folder and music file take the form "Artist - Title", which
  // the MusicFile checks below rely on.
  return {{"Alpha", "First", 1.0}, {"Beta", "Second", 1.0}, {"Gamma", "Third", 1.0}};
}

class Jukebox : public ::testing::Test {
protected:
  // Beta is hidden in the song list before any test runs, so every jukebox step in this fixture
  // has to pass over it.
  Jukebox() { Game.Cat.Entry(Game.IndexOf("Beta"))->Visible = false; }
  TSingGame Game{ThreeSongs()};
};

TEST_F(Jukebox, PlaysTheSongFromItsStartWithTheTimeLeft) {
  Game.StartJukebox("Alpha");
  EXPECT_EQ(Game.CurrentArtist(), "Alpha");
  EXPECT_EQ(Game.MusicFile(), "Alpha - First");
  EXPECT_FALSE(Music->Finished());
  Game.Play(0.25);
  EXPECT_NEAR(SingClock.CurrentTime, 0.25, 0.05);
  // 1.0 − 0.25 leaves 0.75 s, which rounds to one second and reads -00:01.
  EXPECT_EQ(Game.Sing().TextOf(Game.Sing().TextTime), "-00:01");
  EXPECT_TRUE(Game.Sing().State.FSinging);
}

TEST_F(Jukebox, WhenASongEndsTheNextVisibleSongPlaysOnTheSameScreen) {
  Game.StartJukebox("Alpha");
  // PlayUntilFade returns whether a screen fade began within the given seconds; the pause test
  // below shows it returning false when none does.
  ASSERT_TRUE(Game.PlayUntilFade(1.5)) << "the song did not end";
  EXPECT_GT(SingClock.CurrentTime, 0.9);
  // The next song is played by fading from the sing screen back into itself, not through another
  // screen.
  EXPECT_EQ(Game.FadingTo(), &Game.Sing());
  Game.FinishFade();
  EXPECT_EQ(Game.Game.Current(), &Game.Sing());
  // Beta is hidden: Gamma comes next, and its music is open and playing.
  EXPECT_EQ(Game.CurrentArtist(), "Gamma");
  EXPECT_EQ(Game.Cat.Selected, Game.IndexOf("Gamma"));
  EXPECT_EQ(Game.MusicFile(), "Gamma - Third");
  EXPECT_FALSE(Music->Finished());
  Game.Play(0.2);
  EXPECT_GT(SingClock.CurrentTime, 0.1);
  // After the last song the list starts again.
  ASSERT_TRUE(Game.PlayUntilFade(1.5));
  Game.FinishFade();
  EXPECT_EQ(Game.CurrentArtist(), "Alpha");
  EXPECT_FALSE(Music->Finished());
}

TEST_F(Jukebox, RightAndLeftSkipToTheNextAndPreviousVisibleSong) {
  Game.StartJukebox("Alpha");
  Game.Play(0.2);
  struct TStep {
    uint32_t Key;
    const char* Artist;
  };
  // Right from Alpha jumps over Beta to Gamma, Left comes back to Alpha, and Left from the first
  // visible song wraps round to Gamma.
  const TStep steps[] = {{keys::Right, "Gamma"}, {keys::Left, "Alpha"}, {keys::Left, "Gamma"}};
  for (const TStep& s : steps) {
    Game.Game.Press(s.Key);
    EXPECT_EQ(Game.FadingTo(), &Game.Sing()) << s.Artist;
    Game.FinishFade();
    EXPECT_EQ(Game.CurrentArtist(), s.Artist);
    EXPECT_EQ(Game.MusicFile(),
              std::string(s.Artist) + (s.Artist[0] == 'A' ? " - First" : " - Third"));
    EXPECT_FALSE(Music->Finished()) << s.Artist;
    Game.Play(0.1);
  }
}

TEST_F(Jukebox, EscapeStopsTheMusicAndReturnsToTheJukeboxWithTheSongSelected) {
  Game.StartJukebox("Alpha");
  Game.Play(0.2);
  Game.Game.Press(keys::Right);
  Game.FinishFade();
  Game.Play(0.2);
  Game.Game.Press(keys::Escape);
  EXPECT_TRUE(Music->Finished());
  EXPECT_EQ(Game.FadingTo(), Game.Game.Registry().ScreenJukebox.get());
  Game.FinishFade();
  EXPECT_EQ(Game.Game.Current(), Game.Game.Registry().ScreenJukebox.get());
  // The selection stays on the song that was playing after the Right skip, Gamma, not on the one
  // the jukebox started with.
  EXPECT_EQ(Game.Cat.Selected, Game.IndexOf("Gamma"));
  EXPECT_EQ(Game.CurrentArtist(), "Gamma");
}

TEST_F(Jukebox, PauseHoldsTheMusicUnderThePauseMenuAndGoesOnThreeSecondsBack) {
  Game.StartJukebox("Alpha");
  Game.Play(0.5);
  Game.Game.Press(keys::Space);
  const float held = SingClock.CurrentTime;
  EXPECT_TRUE(Game.Sing().State.Paused);
  auto& popup = static_cast<TScreenPopup&>(*Game.Game.Registry().ScreenPopup);
  EXPECT_TRUE(popup.Visible());
  EXPECT_EQ(popup.Mode(), pmSingMenu);
  // A running one-second song would end within these two seconds, so no fade shows the song is
  // really held.
  EXPECT_FALSE(Game.PlayUntilFade(2.0)) << "a paused song ended";
  EXPECT_EQ(SingClock.CurrentTime, held);
  // While paused the popup takes the keys, so Escape continues the song rather than leaving the
  // screen.
  Game.Game.Press(keys::Escape); // the pause menu has the keys: continue
  EXPECT_FALSE(Game.Sing().State.Paused);
  Game.Play(0.2);
  // Half a second in, three seconds back is the start.
  EXPECT_NEAR(SingClock.CurrentTime, 0.2, 0.05);
  // From about 0.2 s the remaining 0.8 s of the song ends within one more second.
  EXPECT_TRUE(Game.PlayUntilFade(1.0));
  EXPECT_EQ(Game.FadingTo(), &Game.Sing());
}

TEST_F(Jukebox, ARightClickPausesLikeSpace) {
  Game.StartJukebox("Alpha");
  Game.Play(0.2);
  // A right button press pauses just as Space does; Music->Finished then reports true while the
  // song is paused.
  Game.Game.Mouse(maRightDown, 100, 100);
  EXPECT_TRUE(Game.Sing().State.Paused);
  EXPECT_TRUE(Music->Finished());
}

// The pause menu's other two buttons: the song again from its start, or
// the song finished and the screen left.
TEST_F(Jukebox, RestartPlaysTheSameSongAgainAndQuitLeavesToTheJukebox) {
  Game.StartJukebox("Alpha");
  Game.Play(0.6);
  Game.Sing().HandleRestart();
  EXPECT_EQ(Game.FadingTo(), &Game.Sing());
  Game.FinishFade();
  EXPECT_EQ(Game.CurrentArtist(), "Alpha");
  EXPECT_FALSE(Music->Finished());
  // 0.6 s had been played; under 0.5 s now shows the song started over instead of going on.
  EXPECT_LT(SingClock.CurrentTime, 0.5);
  Game.Sing().HandleQuit();
  EXPECT_TRUE(Music->Finished());
  EXPECT_EQ(Game.FadingTo(), Game.Game.Registry().ScreenJukebox.get());
}

TEST(SingModes, TheStartingScreensModesReachTheSingScreen) {
  TSingGame game(ThreeSongs());
  // JukeboxPlay turns lyrics off and sets ScreenAfterQuit to 1; Freestyle then clears ModJukebox
  // and turns on lyrics and free play, all read live through s.
  ApplySingModes(TSingModes::JukeboxPlay());
  const TSingModel& s = game.Sing().State;
  EXPECT_TRUE(s.ModJukebox);
  EXPECT_FALSE(s.ModLyrics);
  EXPECT_EQ(s.ScreenAfterQuit, 1);
  ApplySingModes(TSingModes::Freestyle());
  EXPECT_FALSE(s.ModJukebox);
  EXPECT_TRUE(s.ModLyrics && s.ModFreeplay);
  ApplyScreenAfterQuit(0);
  EXPECT_EQ(s.ScreenAfterQuit, 0);
}

TEST(JukeboxBrokenAudio, ASongThatCannotBePlayedIsSkipped) {
  // Both an unreadable audio file and a missing one are checked, each time with the middle song as
  // the broken one.
  for (const char* audio : {"garbage", "missing"}) {
    TSingGame game({{"Alpha", "First", 1.0}, {"Beta", "Broken", 1.0, audio}, {"Gamma", "Third"}});
    game.StartJukebox("Beta");
    EXPECT_EQ(game.CurrentArtist(), "Beta");
    // MusicReady is false for a broken song, yet it still ends within 0.5 s of its one-second
    // length and hands on to Gamma with music playing.
    EXPECT_FALSE(game.Sing().State.MusicReady()) << audio;
    ASSERT_TRUE(game.PlayUntilFade(0.5)) << audio << ": the broken song did not end";
    game.FinishFade();
    EXPECT_EQ(game.CurrentArtist(), "Gamma") << audio;
    EXPECT_FALSE(Music->Finished()) << audio;
  }
}

TEST(JukeboxBrokenAudio, WhenNoSongCanBePlayedTheJukeboxIsLeftAfterTryingEachOnce) {
  TSingGame game({{"Alpha", "A", 1.0, "garbage"},
                  {"Beta", "B", 1.0, "missing"},
                  {"Gamma", "C", 1.0, "garbage"}});
  game.StartJukebox("Alpha");
  std::vector<std::string> tried{game.CurrentArtist()};
  TScreen* jukebox = game.Game.Registry().ScreenJukebox.get();
  // The loop is capped at 300 frames so a jukebox that never gives up fails here instead of
  // hanging.
  for (int i = 0; i < 5 * 60 && game.Game.Current() != jukebox; ++i) {
    game.Frame();
    // Only changes of song are recorded, so Alpha coming round again after Gamma would add a
    // fourth entry.
    if (game.CurrentArtist() != tried.back())
      tried.push_back(game.CurrentArtist());
  }
  EXPECT_EQ(game.Game.Current(), jukebox);
  // Exactly Alpha, Beta, Gamma: each song was tried once and the jukebox was left without starting
  // the list over.
  EXPECT_EQ(tried, (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
}

TEST(JukeboxBrokenAudio, ASongFileGoneSinceTheScanIsSkipped) {
  TSingGame game(ThreeSongs());
  // The song was scanned when the game was built; removing song.txt now leaves an entry whose file
  // is gone.
  std::filesystem::remove(game.Folder / "Beta - Second" / "song.txt");
  game.StartJukebox("Beta");
  ASSERT_TRUE(game.PlayUntilFade(0.5));
  game.FinishFade();
  EXPECT_EQ(game.CurrentArtist(), "Gamma");
}

TEST(JukeboxBrokenAudio, ASelectionThatIsNoSongLeavesAtOnce) {
  TSingGame game(ThreeSongs());
  // Showing and leaving a song first means CurrentSong was set before, so the null check below
  // shows it is cleared.
  game.Game.Show(game.SingSlot()); // Alpha, to have a song current before
  game.Game.Press(keys::Escape);
  game.FinishFade();
  game.Sing().State.ModJukebox = false;
  game.Cat.Selected = 99;
  game.Game.Show(game.SingSlot());
  EXPECT_EQ(CurrentSong, nullptr);
  EXPECT_EQ(game.Sing().TextOf(game.Sing().TextTitle), "");
  ASSERT_TRUE(game.PlayUntilFade(0.1));
  EXPECT_EQ(game.FadingTo()->ScreenName(), "ScreenSong");
}

// Started from the song menu: the song plays to its end and the screen
// leaves by the number of singers and where the song was chosen.
TEST(SingWithoutJukebox, TheEndOfTheSongLeavesByTheSingersAndScreenAfterQuit) {
  struct TCase {
    int32_t Singers;
    int32_t ScreenAfterQuit;
    const char* Target;
  };
  // No score screen yet: with singers the song selection stands in.
  const TCase cases[] = {{0, 0, "ScreenSong"}, {0, 1, "ScreenJukebox"}, {1, 1, "ScreenSong"}};
  // Zero singers go back to where the song was chosen, ScreenSong for 0 and ScreenJukebox for 1;
  // with a singer ScreenSong is reached whatever ScreenAfterQuit says.
  for (const TCase& c : cases) {
    TSingGame game(ThreeSongs());
    game.Mode.SetSingers(c.Singers);
    TSingModel& s = game.Sing().State;
    s.ModJukebox = false;
    s.ModLyrics = true;
    s.ScreenAfterQuit = c.ScreenAfterQuit;
    // No song is hidden here, so Beta, the middle one, can be chosen straight from the list.
    game.Cat.Selected = game.IndexOf("Beta");
    game.Game.Show(game.SingSlot());
    EXPECT_FALSE(Music->Finished());
    ASSERT_TRUE(game.PlayUntilFade(1.5)) << c.Target;
    EXPECT_TRUE(s.FadeOut);
    EXPECT_TRUE(Music->Finished());
    ASSERT_TRUE(game.FadingTo());
    EXPECT_EQ(game.FadingTo()->ScreenName(), c.Target) << c.Singers << " " << c.ScreenAfterQuit;
    EXPECT_EQ(game.CurrentArtist(), "Beta");
    // Still in the same song: nothing else is opened on the way out.
    game.FinishFade();
    EXPECT_EQ(game.MusicFile(), "Beta - Second");
  }
}

TEST(SingWithoutJukebox, ASongsEndTimeEndsItBeforeItsMusic) {
  // The #END header gives the end in milliseconds: 500 makes the total time 0.5 s, shorter than
  // the two seconds of audio.
  TSingGame game({{"Alpha", "Short", 2.0, "audio", false, false, "#END:500\n"}});
  game.Sing().State.ModJukebox = false;
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  EXPECT_FLOAT_EQ(SingClock.TotalTime, 0.5f);
  ASSERT_TRUE(game.PlayUntilFade(1.0));
  EXPECT_NEAR(SingClock.CurrentTime, 0.5, 0.05);
  EXPECT_EQ(game.FadingTo()->ScreenName(), "ScreenSong");
}

TEST(SingWithoutJukebox, RightAndLeftDoNothingOutsideTheJukebox) {
  TSingGame game(ThreeSongs());
  game.Sing().State.ModJukebox = false;
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  game.Game.Press(keys::Right);
  game.Game.Press(keys::Left);
  EXPECT_FALSE(game.Game.Display().Fading());
  EXPECT_EQ(game.CurrentArtist(), "Alpha");
}

TEST(SingKeys, LeftAltF4StopsTheMusicAndEndsTheGame) {
  TSingGame game(ThreeSongs());
  game.StartJukebox("Alpha");
  // Only the left Alt with F4 quits: with the right Alt nothing happens and the music goes on.
  game.Game.Press(keys::F4, 0, kmRAlt);
  EXPECT_FALSE(game.Game.QuitRequested());
  EXPECT_FALSE(Music->Finished());
  game.Game.Press(keys::F4, 0, kmLAlt);
  EXPECT_TRUE(game.Game.QuitRequested());
  EXPECT_TRUE(Music->Finished());
}

TEST(SingKeys, EscapeBackspaceAndQLeaveAndCtrlDCyclesTheDebugLevel) {
  for (uint32_t key : {uint32_t(keys::Escape), uint32_t(keys::Backspace), uint32_t('q')}) {
    TSingGame game(ThreeSongs());
    game.StartJukebox("Alpha");
    const int32_t debug = game.Game.Options().Settings.Debug;
    game.Game.Press('d', U'd', kmLCtrl);
    // Ctrl+D steps the debug level through 0 to 3 and back, e.g. 3 becomes (3 + 1) % 4 = 0.
    EXPECT_EQ(game.Game.Options().Settings.Debug, (debug + 1) % 4);
    game.Game.Press('q', U'q', kmLCtrl); // with Ctrl it is no Q
    // Ctrl+Q must start no leave fade, which matters for the 'q' case, where plain Q does.
    EXPECT_FALSE(game.Game.Display().Fading());
    game.Game.Press(key, char32_t(key));
    ASSERT_TRUE(game.FadingTo()) << key;
    EXPECT_EQ(game.FadingTo()->ScreenName(), "ScreenJukebox");
    EXPECT_TRUE(Music->Finished());
  }
}

// --- the song's pictures -------------------------------------------------------

TEST(SingBackground, TheBackgroundPictureElseTheCoverElseTheThemes) {
  // The two flags after the audio name give a background picture and a cover, as the expected
  // files show: both for Alpha, a cover only for Beta, neither for Gamma.
  TSingGame game({{"Alpha", "Both", 1.0, "audio", true, true},
                  {"Beta", "Cover", 1.0, "audio", false, true},
                  {"Gamma", "None", 1.0, "audio", false, false}});
  struct TCase {
    const char* Artist;
    const char* Picture; // the file shown, or "" for the theme's background
  };
  const TCase cases[] = {{"Alpha", "back.jpg"}, {"Beta", "cover.jpg"}, {"Gamma", ""}};
  for (const TCase& c : cases) {
    game.StartJukebox(c.Artist);
    const TScreenSing& sing = game.Sing();
    // An empty Picture means the theme's background, so HasSongPicture must be false exactly then.
    EXPECT_EQ(sing.HasSongPicture(), *c.Picture != 0) << c.Artist;
    if (sing.HasSongPicture()) {
      EXPECT_EQ(std::filesystem::path(sing.SongPicture().Name).filename(), c.Picture);
    }
    game.Game.Press(keys::Escape);
    game.FinishFade();
  }
}

TEST(SingBackground, ABackgroundPictureIsReleasedWithTheNextSongAndACoverIsKept) {
  TSingGame game({{"Alpha", "Both", 1.0, "audio", true, true},
                  {"Beta", "Cover", 1.0, "audio", false, true},
                  {"Gamma", "Back", 1.0, "audio", true, false}});
  auto loaded = [&](const char* folder, const char* file) {
    const std::string path = (game.Folder / folder / file).string();
    return Texture->FindTextureEntry(path, false) != nullptr;
  };
  game.StartJukebox("Alpha");
  EXPECT_TRUE(loaded("Alpha - Both", "back.jpg"));
  game.Game.Press(keys::Right);
  game.FinishFade();
  EXPECT_EQ(game.CurrentArtist(), "Beta");
  // Moving on releases the previous song's background picture, while the new song's cover is
  // loaded.
  EXPECT_FALSE(loaded("Alpha - Both", "back.jpg"));
  EXPECT_TRUE(loaded("Beta - Cover", "cover.jpg"));
  game.Game.Press(keys::Right);
  game.FinishFade();
  EXPECT_TRUE(loaded("Beta - Cover", "cover.jpg")) << "the browser may show the cover";
  EXPECT_TRUE(loaded("Gamma - Back", "back.jpg"));
}

// --- the song information and the clock ----------------------------------------

TEST(SingInfo, WithoutLyricsTitleAndArtistShowBelowTheirThemePlaceForAFewSeconds) {
  TSingGame game({{"Alpha", "First", 7.0}});
  game.StartJukebox("Alpha");
  TScreenSing& sing = game.Sing();
  EXPECT_EQ(sing.TextOf(sing.TextTitle), "First");
  EXPECT_EQ(sing.TextOf(sing.TextArtist), "Alpha");
  const TThemeText& title = sing.Text[size_t(sing.TextTitle)]->FThemeText;
  // Without lyrics the title sits 70 units below its theme position.
  EXPECT_FLOAT_EQ(title.DeselectY, game.Game.Theme().Sing.TextTitle.Y + 70);
  EXPECT_FALSE(sing.Static[size_t(sing.StaticLyrics)]->FThemeStatic.Visible);
  struct TAt {
    double Seconds;
    bool Shown;
  };
  for (const TAt& at : {TAt{0.5, false}, TAt{3.0, true}, TAt{6.5, false}}) {
    game.Play(at.Seconds - SingClock.CurrentTime);
    // The title's alpha and the info panel's must both be zero at 0.5 s and 6.5 s and above zero
    // at 3.0 s.
    EXPECT_EQ(title.DA > 0, at.Shown) << at.Seconds;
    EXPECT_EQ(sing.Static[size_t(sing.StaticInfo)]->FDrawObject.Alpha > 0, at.Shown) << at.Seconds;
  }
}

TEST(SingClockText, TheTimeLeftRoundsToTheNearestSecondWithHalvesToEven) {
  struct TCase {
    double Total, Current;
    const char* Text;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // 6000 s shows as 100 minutes, so minutes have no two-digit limit; past the end and NaN both
  // read -00:00; 1e30 is held at 10,000,000 s, which is 166666 minutes and 40 seconds.
  const TCase cases[] = {
      {200.0, 12.5, "-03:08"},                         // 187.5 s: the tie goes to the even 188
      {200.0, 12.6, "-03:07"},  {10.0, 0.5, "-00:10"}, // 9.5 s: to 10
      {10.0, 1.5, "-00:08"},                           // 8.5 s: to 8
      {1.0, 0.5, "-00:00"},     {60.0, 0.4, "-01:00"},     {600.0, 0.0, "-10:00"},
      {6000.0, 0.0, "-100:00"}, {3.0, 4.0, "-00:00"},      // past the end
      {nan, 1.0, "-00:00"},     {1e30, 0.0, "-166666:40"}, // a hostile length is bounded, not
                                                           // overflowed
  };
  for (const TCase& c : cases)
    EXPECT_EQ(RemainingTimeText(c.Total, c.Current), c.Text) << c.Total << " " << c.Current;
}

TEST(SingClockText, TheBeatCountersFollowTheSongsTempoAndGap) {
  // 1200 beats a minute (a file tempo of 300) and a gap of one second.
  TSong song;
  // At 1200 beats a minute there are 20 beats a second; with the one-second gap, 1.5 s gives (1.5
  // − 1.0) × 20 = 10 beats.
  song.Header.BPM = {TBPM{1200, 0}};
  song.Header.GAP = 1000;
  TSingClock clock;
  AdvanceBeats(clock, song, 1.5);
  EXPECT_FLOAT_EQ(clock.MidBeat, 10.0f);
  EXPECT_EQ(clock.CurrentBeat, 10);
  EXPECT_NEAR(clock.MidBeatD, 7.38, 1e-4);
  EXPECT_EQ(clock.CurrentBeatD, 7);
  // OldBeat keeps the previous call's beat, 10, while CurrentBeat moves to 11 at 1.55 s.
  AdvanceBeats(clock, song, 1.55);
  EXPECT_EQ(clock.OldBeat, 10);
  EXPECT_EQ(clock.CurrentBeat, 11);
  // A microphone 50 ms late: scoring listens one beat (at 20 a second) later.
  AdvanceBeats(clock, song, 1.5, 0.05);
  EXPECT_FLOAT_EQ(clock.MidBeat, 10.0f);
  EXPECT_NEAR(clock.MidBeatD, 6.38, 1e-4);
  EXPECT_EQ(clock.SingerBeatD[0], 6) << "every singer on the common delay";
  // Singer 2 sings into a phone heard 150 ms late: scored three beats later
  // than singer 1, and lines end when the slowest is scored.
  AdvanceBeats(clock, song, 1.5, 0.05, {0.0, 0.15});
  EXPECT_EQ(clock.SingerBeatD[0], 7);
  EXPECT_EQ(clock.SingerBeatD[1], 4);
  EXPECT_EQ(clock.CurrentBeatD, 4);
}

TEST(SingClockText, TheSongInformationFadesInAndOut) {
  struct TCase {
    double At;
    float Panel, Texts;
  };
  // The panel fades in first, half at 1.35 s, and the texts follow, half at 1.65 s; both are full
  // at 3.0 s, half at 5.5 s and gone at 6.0 s.
  const TCase cases[] = {{1.0, 0, 0}, {1.35, 0.5, 0},  {1.65, 1, 0.5},
                         {3.0, 1, 1}, {5.5, 0.5, 0.5}, {6.0, 0, 0}};
  for (const TCase& c : cases) {
    const TInfoAlpha a = SongInfoAlpha(c.At);
    EXPECT_NEAR(a.Panel, c.Panel, 1e-5) << c.At;
    EXPECT_NEAR(a.Texts, c.Texts, 1e-5) << c.At;
  }
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// The song's lyric lines show while it is sung, and never in the jukebox.
TEST(SingLyricsShown, TheLinesFollowTheSongOnlyWithLyricsOnOutsideTheJukebox) {
  struct TCase {
    bool Jukebox, Lyrics, Shown;
  };
  // Lyrics show only outside the jukebox with ModLyrics on; the jukebox hides them even with
  // ModLyrics set.
  for (const TCase& c :
       {TCase{false, true, true}, TCase{false, false, false}, TCase{true, true, false}}) {
    TSingGame game(ThreeSongs());
    TSingModel& s = game.Sing().State;
    s.ModJukebox = c.Jukebox;
    s.ModLyrics = c.Lyrics;
    game.Cat.Selected = game.IndexOf("Beta");
    game.Game.Show(game.SingSlot());
    game.Play(0.2);
    EXPECT_EQ(c.Shown, game.Sing().LyricsShown()) << c.Jukebox << c.Lyrics;
    if (!c.Shown)
      continue;
    EXPECT_EQ(0, game.Sing().Lyrics().Line());
    ASSERT_EQ(2u, game.Sing().Lyrics().Main.Words().size());
    EXPECT_EQ("la", game.Sing().Lyrics().Main.Words()[0].Text);
  }
}

} // namespace
} // namespace vx
