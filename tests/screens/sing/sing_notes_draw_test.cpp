// The notes of the sing screen as drawn: the quads of a line's notes, their
// glows and the sung notes over them, the pitch lines of every frame, and the
// sparkles of golden notes.
#include "config/options.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/particles.h"
#include "screens/sing/sing_draw.h"
#include "screens/sing/sing_model.h"
#include "screens/sing/sing_notes.h"
#include "screens/sing_test_support.h"
#include "songs/song.h"
#include "support/recording_target.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

using test::DrewQuadAt;
using test::TRecordingTarget;
using test::TSingGame;

// Counts the recorded quads whose first corner lies within half a unit of (left, top) and whose
// third corner lies within half a unit of (right, bottom). Unlike DrewQuadAt it returns how many
// matched, so a song's note with a sung note drawn over it at the same place counts 2.
int32_t QuadsAt(const TRecordingTarget& t, float left, float top, float right, float bottom) {
  int32_t n = 0;
  for (const TQuad& q : t.Quads)
    if (std::fabs(q[0].X - left) < 0.5f && std::fabs(q[0].Y - top) < 0.5f &&
        std::fabs(q[2].X - right) < 0.5f && std::fabs(q[2].Y - bottom) < 0.5f)
      ++n;
  return n;
}

// The test song: one line of notes at beats 0..3 (tone 0) and 8..11 (tone
// 2), 0.05 s a beat. One singer at Easy: notes 22 high, 60 units a beat.
class SingNotesScreen : public ::testing::Test {
protected:
  TSingGame Game{{{"Alpha", "Notes", 1.2}}};
  TPlayers ThePlayers;
  TScoring TheScoring;
  // These members are declared after ThePlayers and TheScoring. The objects the globals point at
  // are therefore built first and destroyed last.
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  test::ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  test::TExactSinger Singer;

  // The difficulty is set to 0 (Easy) before singing starts, so the frames are built with Easy's
  // 22-high notes, which every coordinate below assumes.
  void Start(int32_t singers) {
    Game.Game.Options().Settings.Difficulty = 0;
    Game.StartSinging(singers, &Singer);
  }
  TRecordingTarget& Drawn() { return Game.Game.Target(); }
  // Draws one more frame, keeping only what it drew.
  void OneFrame() {
    // The drawing is cleared before the frame so that Drawn() holds only this frame's quads.
    // Without it, quads from frames run by Play would match as well and inflate QuadsAt's counts.
    Game.Game.ClearDrawing();
    Game.Frame();
  }
};

// The notes start at x 40, the frame's x 20 plus a margin of 20. The first note's 4 beats at 60
// units each span 40..280, and its 22 height centred on 450 gives y 439..461. The ends are 11
// wide, giving 40..51 and 269..280. The second note starts at beat 8, so 40 + 8 * 60 = 520. Its
// glow is 44 high (428..472), and its ends reach 11 further out, to 29 and 291.
TEST_F(SingNotesScreen, TheLinesNotesAndGlowsAreDrawnWhereTheyBelong) {
  Start(1);
  Game.Play(0.1);
  OneFrame();
  // First note: x 40..280 on the base line 450; the ends are half its height.
  EXPECT_TRUE(DrewQuadAt(Drawn(), 40, 439, 51, 461));
  EXPECT_TRUE(DrewQuadAt(Drawn(), 51, 439, 269, 461));
  EXPECT_TRUE(DrewQuadAt(Drawn(), 269, 439, 280, 461));
  // The second, two semitones (one line) higher.
  EXPECT_TRUE(DrewQuadAt(Drawn(), 520, 419, 531, 441));
  EXPECT_TRUE(DrewQuadAt(Drawn(), 749, 419, 760, 441));
  // The first note's glow, twice its height and a quarter beyond its ends.
  EXPECT_TRUE(DrewQuadAt(Drawn(), 29, 428, 51, 472));
  EXPECT_TRUE(DrewQuadAt(Drawn(), 269, 428, 291, 472));
}

TEST_F(SingNotesScreen, EightPitchLinesSpanTheFrameFromOneSpacingBelowTheBaseLine) {
  Start(1);
  OneFrame();
  for (int32_t i = 0; i < 8; ++i) {
    const float y = 450 - float(i - 1) * 20 - 1;
    EXPECT_TRUE(DrewQuadAt(Drawn(), 20, y, 780, y + 2)) << "line " << i;
  }
}

// Each end of the first note counts 2, the song's quad and the sung quad at the same place. The
// second note's left end shows only the song's quad.
TEST_F(SingNotesScreen, ASungNoteIsDrawnOverTheSongsNote) {
  Start(1);
  Game.Play(0.45); // the first note sung whole, the second not begun
  OneFrame();
  EXPECT_EQ(QuadsAt(Drawn(), 40, 439, 51, 461), 2);
  EXPECT_EQ(QuadsAt(Drawn(), 269, 439, 280, 461), 2);
  EXPECT_EQ(QuadsAt(Drawn(), 520, 419, 531, 441), 1);
}

// With a silent singer nothing is sung, so the first note's left end has only the song's quad.
TEST_F(SingNotesScreen, SilenceLeavesOnlyTheSongsNotes) {
  Singer.Silent = true;
  Start(1);
  Game.Play(0.45);
  OneFrame();
  EXPECT_EQ(QuadsAt(Drawn(), 40, 439, 51, 461), 1);
}

TEST_F(SingNotesScreen, FourSingersGetTwoColumnsOfNarrowFrames) {
  Start(4);
  OneFrame();
  const auto& c = Game.Sing().Notes()->Collections();
  ASSERT_GE(c.size(), 4u);
  const float places[4][2] = {{20, 270}, {20, 450}, {410, 270}, {410, 450}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_TRUE(c[i]->FThemeCollection.Visible) << i;
    EXPECT_FLOAT_EQ(c[i]->FThemeCollection.X, places[i][0]);
    EXPECT_FLOAT_EQ(c[i]->FThemeCollection.Y, places[i][1]);
    // The base line of each frame, 370 wide.
    EXPECT_TRUE(
        DrewQuadAt(Drawn(), places[i][0], places[i][1] - 1, places[i][0] + 370, places[i][1] + 1))
        << i;
  }
  for (size_t i = 4; i < c.size(); ++i)
    EXPECT_FALSE(c[i]->FThemeCollection.Visible) << i;
}

// The first collection holds its theme's own statics plus 8 pitch lines. After the restart it must
// still hold own + 8, not own + 16, and the second singer's collection is hidden.
TEST_F(SingNotesScreen, ANewSongReplacesThePitchLinesInsteadOfAddingMore) {
  Start(2);
  const size_t own = Game.Sing().Notes()->Collections()[0]->FThemeCollection.Static.size();
  EXPECT_EQ(Game.Sing().Notes()->Collections()[0]->Static.size(), own + 8);
  Game.Play(0.2);
  // The same screen shows the song again, now for one singer.
  Game.Mode.SetSingers(1);
  Game.Sing().HandleRestart();
  Game.FinishFade();
  Game.Play(0.1);
  const auto& c = Game.Sing().Notes()->Collections();
  EXPECT_EQ(c[0]->Static.size(), own + 8);
  EXPECT_FALSE(c[1]->FThemeCollection.Visible);
}

// At BPM 1200 the resolution doubles from 4 until 1200 / resolution is at most 80: 300, then 150,
// then 75, which ends at 16.
TEST_F(SingNotesScreen, TheFirstFrameRaisesTheResolutionToAtMostEightyBeats) {
  Start(1);
  OneFrame();
  ASSERT_NE(CurrentSong, nullptr);
  ASSERT_DOUBLE_EQ(CurrentSong->Header.BPM.front().BPM, 1200);
  EXPECT_EQ(CurrentSong->Header.Resolution, 16);
}

// Here the song's header declares a resolution of 0, and the sing screen is started by hand: one
// singer, no jukebox, the first song selected.
TEST(SingNotesResolution, AZeroResolutionIsSungAndDrawnSafely) {
  TSingGame game{{{"Alpha", "Zero", 0.6, "audio", false, false, "#RESOLUTION:0\n"}}};
  game.Mode.SetSingers(1);
  game.Sing().State.ModJukebox = false;
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());
  game.Play(0.3);
  ASSERT_NE(CurrentSong, nullptr);
  // After 0.3 s of play the zero has been replaced by 16.
  EXPECT_EQ(CurrentSong->Header.Resolution, 16);
}

// In jukebox mode the first note's left end is not drawn, and every notes collection is hidden.
TEST_F(SingNotesScreen, TheJukeboxShowsNoNotes) {
  Game.Mode.SetSingers(1);
  Game.StartJukebox("Alpha");
  Game.Play(0.1);
  OneFrame();
  EXPECT_FALSE(DrewQuadAt(Drawn(), 40, 439, 51, 461));
  for (const auto& c : Game.Sing().Notes()->Collections())
    EXPECT_FALSE(c->FThemeCollection.Visible);
}

// --- the drawing on its own ---------------------------------------------------

class SingDrawGolden : public ::testing::Test {
protected:
  // Every test in this suite starts from one golden note ('*') covering beats 0..9 at tone 0, at
  // BPM 600. The fixed random source makes the sparkles' positions repeatable.
  void SetUp() override {
    SetDrawTarget(&Target);
    TNote n;
    n.TypeChar = "*";
    n.BeatStart = 0;
    n.BeatLength = 10;
    n.Tone = 0;
    Song.Parts[0].AddNote(n);
    Song.Header.BPM.push_back({600, 0});
    Song.RefreshExtData();
    Effects.SetRandomSource([] { return 0.01; });
    Draw.State.Song = &Song;
    Draw.State.Clock = &Clock;
    Draw.State.Effects = &Effects;
    Draw.State.TimeSkip = 0.1f;
  }
  // The draw target is reset so that later drawing does not go into this fixture's Target after it
  // is destroyed.
  void TearDown() override { SetDrawTarget(nullptr); }

  TRecordingTarget Target;
  TSong Song;
  TSingClock Clock;
  TEffects Effects;
  TSingDraw Draw;
};

// A note is drawn as three quads: left end, middle and right end. With LineAlpha 0 these are still
// drawn but no sparkles are added. With LineAlpha 1 every sparkle lies within x 40..761 and has
// alpha 0.7.
TEST_F(SingDrawGolden, GoldenNotesSparkleOnlyWhileTheLyricsShow) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  Draw.State.LineAlpha = 0;
  Draw.DrawSentence(frame, 0, false);
  Draw.AddGoldenSparkles(frame, 0);
  EXPECT_EQ(Effects.CountEffects(etNote, 0), 0);
  EXPECT_EQ(Target.Quads.size(), 3u); // still drawn, only invisible
  Draw.State.LineAlpha = 1;
  Draw.AddGoldenSparkles(frame, 0);
  EXPECT_GT(Effects.CountEffects(etNote, 0), 0);
  for (const TEffect& e : Effects.EffectArray) {
    EXPECT_GE(e.X, 40);
    EXPECT_LE(e.X, 761);
    EXPECT_FLOAT_EQ(e.A, 0.7f);
  }
  EXPECT_EQ(Target.Quads.size(), 3u); // the sparkles' step draws nothing
}

// Two draws give 6 quads and no sparkles; sparkles come only from AddGoldenSparkles.
TEST_F(SingDrawGolden, DrawingThrowsNoSparkles) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  Draw.State.LineAlpha = 1;
  Draw.DrawSentence(frame, 0, false);
  Draw.DrawSentence(frame, 0, false);
  EXPECT_EQ(Effects.CountEffects(etNote, 0), 0);
  EXPECT_EQ(Target.Quads.size(), 6u);
}

// The frame is on the second of two monitors, and ScreenCur is 1, so no sparkles are added.
TEST_F(SingDrawGolden, OnlyTheFirstMonitorSparkles) {
  const TNotesFrame frame = CreateNotesFrame(0, 1, 2, 1, 1, 800);
  Draw.State.ScreenCur = 1;
  Draw.AddGoldenSparkles(frame, 0);
  EXPECT_EQ(Effects.CountEffects(etNote, 0), 0);
}

// Three notes give 9 quads, yet the texture is bound only 3 times. The quads come grouped by part:
// the three left ends in order of x, then the middles. Quad 3 is wider than 11, so it is a middle,
// not an end.
TEST_F(SingDrawGolden, EachPassBindsItsTextureOnceForTheWholeLine) {
  TNote more;
  more.BeatStart = 12;
  more.BeatLength = 4;
  Song.Parts[0].AddNote(more);
  more.BeatStart = 20;
  Song.Parts[0].AddNote(more);
  Song.RefreshExtData();
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  Draw.DrawSentence(frame, 0, false);
  EXPECT_EQ(Target.Quads.size(), 9u);
  // Three passes: lefts, middles, rights, each bound once (all grey notes).
  EXPECT_EQ(Target.Bound.size(), 3u);
  // All left ends come first.
  EXPECT_LT(Target.Quads[0][0].X, Target.Quads[1][0].X);
  EXPECT_LT(Target.Quads[1][0].X, Target.Quads[2][0].X);
  EXPECT_GT(Target.Quads[3][2].X - Target.Quads[3][0].X, 11);
}

// The sung copy of the golden note is marked perfect. CurrentBeatD 30 puts the clock well past its
// end at beat 10. The expected alphas drop by 0.17 every 0.1 s after that end, the same slope
// StarAlpha shows in the layout tests, and at 2 s no star is drawn. The star is the fourth quad,
// after the sung note's three, and is 72 square.
TEST_F(SingDrawGolden, AStarFadesOverAPerfectNoteOnceItEnds) {
  TPlayers players;
  players.SetCount(1);
  TPlayerSentence line;
  TNote sung = Song.Parts[0].Sentences[0].Notes[0];
  sung.TypeChar = ":";
  sung.Perfect = true;
  line.Nuta.push_back(sung);
  players.Player(0)->Sentence.push_back(line);
  Draw.State.Players = &players;
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  const float end = GetTimeFromBeat(Song, 10);
  for (auto [after, alpha] : {std::pair{0.1f, 0.83f}, {0.3f, 0.49f}, {2.0f, 0.0f}}) {
    SCOPED_TRACE(after);
    Target.Clear();
    Clock.CurrentTime = end + after;
    Clock.CurrentBeatD = 30;
    Clock.MidBeatD = 30.5f;
    Draw.DrawSentenceSang(frame, 0);
    const bool star = Target.Quads.size() == 4;
    EXPECT_EQ(star, alpha > 0);
    if (star) {
      const TQuad& q = Target.Quads.back();
      EXPECT_NEAR(q[0].Color.A, alpha, 1e-3);
      EXPECT_FLOAT_EQ(q[2].X - q[0].X, 72);
      EXPECT_FLOAT_EQ(q[2].Y - q[0].Y, 72);
    }
  }
}

// --- the burst round a line sung perfectly ------------------------------------

class PerfectLineBoxes : public ::testing::Test {
protected:
  // Two players each get one sentence, and the frames are built for one screen and two singers.
  // StateSource captures this, so it reads the fixture's members each time it is called, including
  // later changes to Mods.
  void SetUp() override {
    ThePlayers.SetCount(2);
    for (int32_t p = 0; p < 2; ++p)
      ThePlayers.Player(p)->Sentence.resize(1);
    Song.Header.BPM.push_back({300, 0});
    Notes.StateSource = [this] {
      TSingDrawState s;
      s.Song = &Song;
      s.Players = &ThePlayers;
      s.Clock = &Clock;
      s.Mods = &Mods;
      return s;
    };
    Notes.Initialize(1, 2, 1);
  }
  // Sets a player's first sentence bonus stage; only stage 8 counts as perfect here.
  void Stage(int32_t player, int32_t stage) {
    ThePlayers.Player(player)->Sentence[0].LineBonusStage = stage;
  }

  TPlayers ThePlayers;
  TSong Song;
  TSingClock Clock;
  TNoteMods Mods;
  TMenuSingNotes Notes{TThemeSingNotes{}};
};

// Only player 1 is at stage 8, so the only box is around the second frame. Its x runs 10..790, the
// frame's 20..780 widened by 10 on each side. Its y runs from 450 - 5 * 20 = 350 down to 450 + 10
// = 460.
TEST_F(PerfectLineBoxes, OnlyAPerfectSingersFrameBursts) {
  Stage(0, 7);
  Stage(1, 8);
  const std::vector<TPerfectLineBox> boxes = Notes.PerfectLineBoxes(0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  // The second frame (base line 450), five spacings up to half one down.
  EXPECT_EQ(boxes[0].Screen, -1);
  EXPECT_FLOAT_EQ(boxes[0].X1, 10);
  EXPECT_FLOAT_EQ(boxes[0].Y1, 350);
  EXPECT_FLOAT_EQ(boxes[0].X2, 790);
  EXPECT_FLOAT_EQ(boxes[0].Y2, 460);
}

TEST_F(PerfectLineBoxes, LinesAndSingersOutsideTheResultsGiveNothing) {
  Stage(0, 8);
  Stage(1, 8);
  EXPECT_TRUE(Notes.PerfectLineBoxes(0, 1).empty());
  EXPECT_TRUE(Notes.PerfectLineBoxes(0, -1).empty());
  ThePlayers.SetCount(1); // the second frame's singer is gone
  EXPECT_EQ(Notes.PerfectLineBoxes(0, 0).size(), 1u);
}

// Swaying shifts the box 50 to the left: 10 - 50 = -40 and 790 - 50 = 740. The first frame's top
// is 270 - 100 = 170.
TEST_F(PerfectLineBoxes, TheBoxFollowsTheSwayingFrame) {
  Stage(0, 8);
  Mods.SetMode(1); // sways sideways: 50 left at beat 0
  const std::vector<TPerfectLineBox> boxes = Notes.PerfectLineBoxes(0, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_FLOAT_EQ(boxes[0].X1, -40);
  EXPECT_FLOAT_EQ(boxes[0].X2, 740);
  EXPECT_FLOAT_EQ(boxes[0].Y1, 170);
}

// After 0.9 s the exact singer's line has been scored at stage 8, so line-perfect effects exist.
TEST_F(SingNotesScreen, ALineSungPerfectlyBurstsIntoSparkles) {
  Start(1);
  Game.Play(0.9); // the line's end scored
  ASSERT_EQ(ThePlayers.Player(0)->Sentence.at(0).LineBonusStage, 8);
  EXPECT_GT(Game.Sing().Effects->CountEffects(etLinePerfect, 0), 0);
}

// The sung notes' own sparkles are the golden-coloured ones (the song's line
// sparkles white).
int32_t SungGoldenSparkles(const TEffects& effects) {
  // Counts note sparkles whose blue is below 0.5. This leaves out the song's white sparkles.
  return int32_t(std::count_if(effects.EffectArray.begin(), effects.EffectArray.end(),
                               [](const TEffect& e) { return e.Typ == etNote && e.RGB.B < 0.5f; }));
}

// Each of the two songs is played for 50 frames, keeping the highest count seen, because sparkles
// come and go from frame to frame. Golden notes ('*') must show at least one sparkle, and plain
// notes (':') none.
TEST(SingNotesGolden, GoldenNotesSungSparkleAndPlainOnesDoNot) {
  for (const bool golden : {true, false}) {
    SCOPED_TRACE(golden);
    const std::string notes = golden ? "* 0 8 0 la\n* 10 8 2 la\n" : ": 0 8 0 la\n: 10 8 2 la\n";
    test::TSungSong sung{{{"Gold", "Notes", 1.5, "audio", false, false, "", notes}}};
    sung.Start(1);
    int32_t most = 0;
    for (int i = 0; i < 50; ++i) {
      sung.Game.Frame();
      most = std::max(most, SungGoldenSparkles(*sung.Game.Sing().Effects));
    }
    EXPECT_EQ(most > 0, golden) << most << " golden sparkles";
  }
}

// A silent singer scores no perfect line, so there is no burst.
TEST_F(SingNotesScreen, ASilentLineDoesNot) {
  Singer.Silent = true;
  Start(1);
  Game.Play(0.9);
  EXPECT_EQ(Game.Sing().Effects->CountEffects(etLinePerfect, 0), 0);
}

// The black background is drawn with blending and texturing off as one quad covering 0..800 by
// 0..600. It must be fully opaque, and its red is 0.
TEST(SingDrawBackdrop, BlackCoversTheCanvasOpaquely) {
  TRecordingTarget target;
  SetDrawTarget(&target);
  TSingDraw draw;
  draw.DrawBlackBackground();
  SetDrawTarget(nullptr);
  EXPECT_TRUE(target.Has("blend off"));
  EXPECT_TRUE(target.Has("texturing off"));
  ASSERT_TRUE(DrewQuadAt(target, 0, 0, 800, 600));
  EXPECT_FLOAT_EQ(target.Quads[0][0].Color.A, 1);
  EXPECT_FLOAT_EQ(target.Quads[0][0].Color.R, 0);
}

// A 4:3 canvas in a 16:9 window: the black reaches the window's sides.
TEST(SingDrawBackdrop, BlackCoversTheWholeWindowPastTheCanvas) {
  // The metrics are saved and then restored before the checks, so the wider view does not leak
  // into other tests. At 600 high, a 16:9 window is about 1066.67 wide, which leaves 400 / 3 on
  // each side of the 800 canvas.
  const TDrawMetrics saved = DrawMetrics();
  DrawMetrics().View = CanvasViewFor(800, 600, 16.0f / 9);
  TRecordingTarget target;
  SetDrawTarget(&target);
  TSingDraw draw;
  draw.DrawBlackBackground();
  SetDrawTarget(nullptr);
  DrawMetrics() = saved;
  EXPECT_TRUE(DrewQuadAt(target, -400.0f / 3, 0, 800 + 400.0f / 3, 600));
}

} // namespace
} // namespace vx
