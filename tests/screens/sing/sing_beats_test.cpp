// The singing on the sing screen: each detection beat scored from what the
// singer's tone source heard, line bonuses, the pause point, the click.
#include "audio/music.h"
#include "config/options.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/scoring.h"
#include "screens/shell/screen_popup.h"
#include "screens/sing/sing_beats.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "ui/input.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TSingGame;
using test::TTestSong;

class SingBeats : public ::testing::Test {
protected:
  TSingGame Game{{{"Alpha", "Sung", 1.2}}};
  TPlayers ThePlayers;
  TScoring TheScoring;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  test::ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  test::TExactSinger Singer;

  void Start(int32_t singers, bool freeplay = false) {
    Game.StartSinging(singers, &Singer, freeplay);
  }
  int32_t Total(int32_t player = 0) { return ThePlayers.Player(player)->Score.ScoreTotalI(); }
};

TEST_F(SingBeats, EveryNoteSungRightScoresTheWholeSongWithItsLineBonus) {
  Start(1);
  ASSERT_TRUE(Game.PlayUntilFade(2.0));
  ASSERT_EQ(1, ThePlayers.Count());
  EXPECT_EQ(10000, Total());
  EXPECT_GT(ThePlayers.Player(0)->Score.ScoreLineI(), 0);
  // The finished line was rated on screen.
  ASSERT_FALSE(ThePlayers.Player(0)->Sentence.empty());
  EXPECT_EQ(8, ThePlayers.Player(0)->Sentence[0].LineBonusStage);
  EXPECT_EQ("Perfect!", ThePlayers.Player(0)->LineBonus_Text);
  EXPECT_EQ(Game.FadingTo()->ScreenName(), "ScreenSong"); // the score screen's stand-in
}

TEST_F(SingBeats, SilenceScoresNothing) {
  Singer.Silent = true;
  Start(1);
  ASSERT_TRUE(Game.PlayUntilFade(2.0));
  EXPECT_EQ(0, Total());
  EXPECT_GT(Singer.Asked, 0);
}

TEST_F(SingBeats, FreePlayNeitherListensNorScores) {
  Start(1, true);
  ASSERT_TRUE(Game.PlayUntilFade(2.0));
  EXPECT_EQ(0, Total());
  EXPECT_EQ(0, Singer.Asked);
}

// A song whose audio cannot be played is not sung: the player is told which
// file it is and is back at the song selection; nothing is scored.
TEST(SingBrokenAudio, TheSingerIsToldWhichFileAndIsBackAtTheSongSelection) {
  for (const char* audio : {"garbage", "missing"}) {
    SCOPED_TRACE(audio);
    test::TSungSong sung({{"Alpha", "Broken", 1.0, audio}});
    sung.Start(1);
    TSingGame& game = sung.Game;
    ASSERT_TRUE(game.PlayUntilFade(0.5)) << "the broken song did not end";
    EXPECT_EQ(game.FadingTo()->ScreenName(), "ScreenSong") << "not back at the song selection";
    auto* popup = dynamic_cast<TScreenPopup*>(game.Game.Registry().ScreenPopup.get());
    ASSERT_TRUE(popup);
    EXPECT_TRUE(popup->Visible());
    auto* message = dynamic_cast<TMenuText*>(popup->GetElement("TextMsg"));
    ASSERT_TRUE(message);
    EXPECT_NE(message->ElementData.Text.find("music.wav"), std::string::npos)
        << message->ElementData.Text;
  }
}

// Free play as the song screen starts it: nobody sings, nothing is scored or
// listened to, and the song's end leads back to the song selection.
TEST_F(SingBeats, FreePlayWithoutSingersRunsTheSongAndReturnsToTheSongSelection) {
  Start(0, true);
  Game.Play(0.3);
  EXPECT_GT(SingClock.CurrentTime, 0.2f) << "the song does not run";
  ASSERT_TRUE(Game.PlayUntilFade(2.0));
  EXPECT_EQ(0, ThePlayers.Count());
  EXPECT_EQ(0, Singer.Asked);
  EXPECT_EQ(Game.FadingTo()->ScreenName(), "ScreenSong");
}

TEST_F(SingBeats, TheStretchReplayedAfterAPauseIsNotScoredTwice) {
  Start(1);
  Game.Play(0.45);
  const int32_t before = Total();
  EXPECT_GT(before, 0);
  Game.Sing().HandlePause();
  Game.Play(0.2);
  Game.Sing().HandleUnpause();
  ASSERT_TRUE(Game.PlayUntilFade(3.0));
  EXPECT_EQ(10000, Total());
}

// At 200 frames a second a beat lasts ten frames: each beat is still
// listened to exactly once, and none is missed.
TEST_F(SingBeats, ShortFramesListenOncePerDetectionBeat) {
  Start(1);
  for (int i = 0; i < 240 && !Game.Game.Display().Fading(); ++i)
    Game.Frame(0.005);
  const std::vector<int32_t>& beats = Singer.AskedAt;
  ASSERT_FALSE(beats.empty());
  EXPECT_TRUE(std::is_sorted(beats.begin(), beats.end()));
  EXPECT_EQ(std::adjacent_find(beats.begin(), beats.end()), beats.end()) << "a beat heard twice";
  for (int32_t noteBeat : {0, 1, 2, 3, 8, 9, 10, 11})
    EXPECT_NE(std::find(beats.begin(), beats.end(), noteBeat), beats.end()) << noteBeat;
  EXPECT_EQ(10000, Total());
}

// A pause at 42 s goes on from 39 s; the three seconds heard again score
// nothing more, what follows them scores as usual.
TEST(SingBeatsPause, ResumingReplaysThreeSecondsWithoutScoringThemAgain) {
  // Notes from 38 s to 44 s (20 beats a second).
  TSingGame game{{{"Late", "Pause", 46.0, "audio", false, false, "",
                   ": 760 40 0 la\n- 800\n: 800 40 0 la\n- 840\n: 840 40 0 la\n"}}};
  TPlayers players;
  TScoring scoring;
  test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
  test::ScopedGlobal<TScoring> scoringGlobal{Scoring, &scoring};
  test::TExactSinger singer;
  game.Mode.SetSingers(1);
  game.Sing().State.ModJukebox = false;
  game.Sing().State.ModLyrics = true;
  game.Sing().UseToneSource(&singer);
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  while (SingClock.CurrentTime < 37.5)
    game.Frame(0.1);
  while (SingClock.CurrentTime < 42.0)
    game.Frame();
  const int32_t atPause = players.Player(0)->Score.ScoreTotalI();
  EXPECT_GT(atPause, 0);
  game.Sing().HandlePause();
  game.Play(0.5);
  game.Sing().HandleUnpause();
  game.Frame();
  EXPECT_NEAR(Music->Position(), 39.0, 0.1);
  const auto scoreNow = [&] { return players.Player(0)->Score.ScoreTotalI(); };
  while (SingClock.CurrentTime < 41.9)
    game.Frame();
  EXPECT_EQ(atPause, scoreNow()) << "the replayed stretch scored again";
  ASSERT_TRUE(game.PlayUntilFade(5.0));
  EXPECT_GT(scoreNow(), atPause);
  EXPECT_EQ(10000, scoreNow());
  // The line the pause fell in is rated on everything sung in it.
  for (const TPlayerSentence& line : players.Player(0)->Sentence)
    EXPECT_EQ(8, line.LineBonusStage);
}

TEST_F(SingBeats, EverySingerGetsAPlayerAndEachIsScored) {
  Start(3);
  ASSERT_TRUE(Game.PlayUntilFade(2.0));
  ASSERT_EQ(3, ThePlayers.Count());
  for (int32_t p = 0; p < 3; ++p)
    EXPECT_EQ(10000, Total(p)) << p;
}

// A slow frame that jumps over a line's last beat still ends that line.
TEST(SingBeatsLines, ALineEndingOnASkippedBeatStillGetsItsBonus) {
  TSong song;
  TNote a;
  a.BeatStart = 0;
  a.BeatLength = 2;
  a.Tone = 0;
  song.Parts[0].AddNote(a);
  TSentence second;
  second.Start = 4;
  song.Parts[0].AddSentence(second);
  TNote b = a;
  b.BeatStart = 4;
  song.Parts[0].AddNote(b);
  song.RefreshExtData();
  ASSERT_EQ(2, song.Parts[0].GetSentencesCount());
  EXPECT_EQ(0, TSingBeats::SentenceEndingAt(song.Parts[0], 1));
  EXPECT_EQ(1, TSingBeats::SentenceEndingAt(song.Parts[0], 5));
  EXPECT_EQ(-1, TSingBeats::SentenceEndingAt(song.Parts[0], 2));

  TSingBeats beats;
  std::vector<int32_t> ended;
  beats.OnSentenceEnd = [&](int32_t, int32_t line) { ended.push_back(line); };
  beats.Start(song, 0, false);
  TSingClock clock;
  for (int32_t beat : {0, 3, 7}) { // beats 1 and 5 are never seen
    clock.OldBeatD = clock.CurrentBeatD;
    clock.CurrentBeatD = clock.CurrentBeat = beat;
    beats.Process(clock, -1, 0);
  }
  EXPECT_EQ((std::vector<int32_t>{0, 1}), ended);
}

// Four one-note lines ending at beats 4, 14, 24 and 34 (20 beats a second:
// 0.2, 0.7, 1.2 and 1.7 s); the song starts at 1 s, past the first two.
const std::string kFourLines = ": 0 4 0 la\n- 6\n: 10 4 0 la\n- 16\n: 20 4 0 la\n- 26\n"
                               ": 30 4 0 la\n";

TEST(SingBeatsLines, LinesThatEndBeforeTheSongsStartAreNotRated) {
  TSong song;
  song.Header.BPM.push_back(TBPM{1200, 0});
  song.Header.Start = 1.0f;
  for (int32_t line = 0; line < 4; ++line) {
    if (line > 0) {
      TSentence next;
      next.Start = 10 * line - 4;
      song.Parts[0].AddSentence(next);
    }
    TNote note;
    note.BeatStart = 10 * line;
    note.BeatLength = 4;
    song.Parts[0].AddNote(note);
  }
  song.RefreshExtData();
  ASSERT_EQ(4, song.Parts[0].GetSentencesCount());

  TSingBeats beats;
  std::vector<int32_t> ended;
  beats.OnSentenceEnd = [&](int32_t, int32_t line) { ended.push_back(line); };
  beats.Start(song, 0, false);
  TSingClock clock;
  // The first beat processed is the one at the start time; every later beat follows.
  for (int32_t beat = 19; beat <= 36; ++beat) {
    clock.OldBeatD = clock.CurrentBeatD;
    clock.CurrentBeatD = clock.CurrentBeat = beat;
    beats.Process(clock, -1, 0);
  }
  EXPECT_EQ((std::vector<int32_t>{2, 3}), ended);
}

TEST(SingBeatsLines, ASongThatStartsLateShowsNoRatingBeforeItsStartAndRatesTheRest) {
  test::TSungSong sung{{{"Late", "Start", 2.2, "audio", false, false, "#START:1.0\n", kFourLines}}};
  sung.Start(1);
  const TPlayer& singer = *sung.ThePlayers.Player(0);
  std::vector<std::string> shown;
  for (int i = 0; i < 300 && !sung.Game.Game.Display().Fading(); ++i) {
    sung.Game.Frame();
    if (!singer.LineBonus_Text.empty() && (shown.empty() || shown.back() != singer.LineBonus_Text))
      shown.push_back(singer.LineBonus_Text);
  }
  ASSERT_TRUE(sung.Game.Game.Display().Fading()) << "the song did not end";
  EXPECT_EQ(shown, std::vector<std::string>{"Perfect!"}) << "a rating before the start";
  ASSERT_GE(singer.Sentence.size(), 4u);
  EXPECT_EQ(8, singer.Sentence[2].LineBonusStage);
  EXPECT_EQ(8, singer.Sentence[3].LineBonusStage);
}

TEST(SingBeatsClick, TheClickSoundsOnTheResolutionsBeatsOnlyWhenSwitchedOn) {
  TSingGame game{{{"Alpha", "Clicks", 1.0, "audio", false, false, "#RESOLUTION:0\n"}}};
  for (int32_t on : {0, 1}) {
    game.Game.Options().Settings.BeatClick = on;
    game.Sing().State.ModJukebox = false;
    game.Cat.Selected = 0;
    game.Game.ClearSounds();
    game.Game.Show(game.SingSlot());
    game.Play(0.5);
    const auto& sounds = game.Game.Sounds();
    const auto clicks = std::count(sounds.begin(), sounds.end(), "click");
    if (on)
      EXPECT_GE(clicks, 2); // ~8 beats at a resolution of 4 (0 counts as 4)
    else
      EXPECT_EQ(0, clicks);
    game.Sing().HandleQuit();
    game.FinishFade();
  }
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST(SingNoteModifiers, CtrlWithDigitsFunctionKeysAndMPicksTheModifier) {
  TSingGame game{{{"Alpha", "Keys", 2.0}}};
  TNoteMods mods;
  test::ScopedGlobal<TNoteMods> modsGlobal{NoteMods, &mods};
  game.Sing().State.ModJukebox = false;
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  const struct {
    uint32_t Key;
    uint32_t Modifiers;
    int32_t Mode;
  } cases[] = {{'3', kmLCtrl, 1024},        {'0', kmRCtrl, 0},    {keys::F1 + 5, kmLCtrl, 2},
               {keys::F1 + 11, kmLCtrl, 7}, {'9', kmLCtrl, 4000}, {'5', 0, 4000}};
  for (const auto& c : cases) {
    game.Game.Press(c.Key, 0, c.Modifiers);
    EXPECT_EQ(c.Mode, mods.Mode()) << c.Key;
  }
  mods.SetMode(0);
  game.Game.Press('m', 0, kmLCtrl);
  EXPECT_NE(0, mods.Mode());
  EXPECT_FALSE(game.Game.Display().Fading()); // none of them leaves the song
}

} // namespace
} // namespace vx
