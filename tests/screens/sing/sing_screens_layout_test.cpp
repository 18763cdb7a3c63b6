// The sing screen laid out over two monitors and for three singers, and a
// song's video kept with the music through a pause, the resume a few seconds
// back and a restart.
#include "config/options.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/video.h"
#include "render/video_fixtures.h"
#include "screens/sing/sing_data.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "support/recording_target.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

namespace vx {
namespace {

using test::TRecordingTarget;
using test::TSingGame;

// Keeps, with every quad, the monitor that was being drawn.
class TMonitorTarget : public TRecordingTarget {
public:
  void DrawQuad(const TQuad& quad) override {
    TRecordingTarget::DrawQuad(quad);
    Monitors.push_back(DrawMetrics().ScreenCur);
  }
  void Forget() {
    Clear();
    Monitors.clear();
  }
  // Quads drawn on `monitor` with these corners (give or take half a unit)
  // and, unless null, this colour.
  int32_t QuadsAt(int32_t monitor, float left, float top, float right, float bottom,
                  const TRGBA* color = nullptr) const {
    int32_t n = 0;
    for (size_t i = 0; i < Quads.size(); ++i) {
      const TQuad& q = Quads[i];
      if (Monitors[i] == monitor && std::fabs(q[0].X - left) < 0.5f &&
          std::fabs(q[0].Y - top) < 0.5f && std::fabs(q[2].X - right) < 0.5f &&
          std::fabs(q[2].Y - bottom) < 0.5f &&
          (!color || (std::fabs(q[0].Color.R - color->R) < 0.01f &&
                      std::fabs(q[0].Color.G - color->G) < 0.01f &&
                      std::fabs(q[0].Color.B - color->B) < 0.01f)))
        ++n;
    }
    return n;
  }
  std::vector<int32_t> Monitors;
};

// Sings every note for the first singer; the second stays silent.
class TFirstSingerOnly : public test::TExactSinger {
public:
  TDetectedTone DetectTone(int32_t player) override {
    return player == 0 ? TExactSinger::DetectTone(player) : TDetectedTone{};
  }
};

// One line of notes at beats 0..3 (tone 0) and 8..11 (tone 2), 0.05 s a
// beat, sung by two singers at Easy on two monitors of 800 x 600.
class SingTwoMonitors : public ::testing::Test {
protected:
  SingTwoMonitors() {
    Game.Game.Display().SetGeometry(2, 800, 600);
    SetDrawTarget(&Drawn);
  }
  ~SingTwoMonitors() override { SetDrawTarget(&Game.Game.Target()); }

  void Start() {
    Game.Game.Options().Settings.Difficulty = 0;
    Game.StartSinging(2, &Singer);
  }

  TSingGame Game{{{"Alpha", "Notes", 1.5}}};
  TPlayers ThePlayers;
  TScoring TheScoring;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  test::ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  TFirstSingerOnly Singer;
  TMonitorTarget Drawn;
};

TEST_F(SingTwoMonitors, EachMonitorDrawsItsOwnSingersNotesScoreBoxAndRating) {
  Start();
  Game.Play(0.9); // both notes sung by the first singer, the line rated
  ASSERT_TRUE(Game.Sing().State.FSinging);
  const TPlayer& first = *ThePlayers.Player(0);
  const TPlayer& second = *ThePlayers.Player(1);
  ASSERT_EQ(first.Sentence.at(0).LineBonusStage, 8);
  ASSERT_EQ(second.Sentence.at(0).LineBonusStage, 0);
  ASSERT_TRUE(first.LineBonus_Visible);
  ASSERT_TRUE(second.LineBonus_Visible);
  Drawn.Forget();
  Game.Frame();
  // One viewport a monitor, side by side.
  const auto& viewports = Game.Game.Device().Viewports;
  ASSERT_GE(viewports.size(), 2u);
  EXPECT_EQ(viewports[viewports.size() - 2].X, 0);
  EXPECT_EQ(viewports.back().X, 800);
  EXPECT_EQ(viewports.back().W, 800);

  const auto& boxes = Game.Sing().SingData()->Collections();
  const auto boxColour = [&](int32_t player) {
    const TDrawObject& box = boxes[size_t(player)]->Static[0]->FDrawObject;
    return TRGBA{box.ColR, box.ColG, box.ColB, 1};
  };
  const auto bonusColour = [&](const TPlayer& p) {
    return TRGBA{p.LineBonus_Color.R, p.LineBonus_Color.G, p.LineBonus_Color.B, 1};
  };
  const TPlayer* singers[] = {&first, &second};
  // The two singers' boxes and ratings are told apart by their colours.
  ASSERT_NE(boxColour(0).B, boxColour(1).B);
  ASSERT_NE(bonusColour(first).G, bonusColour(second).G);
  // Monitor m shows singer m alone: both frames sit where one singer's
  // frame sits (base line 450), so only what is drawn tells them apart.
  for (int32_t m = 0; m < 2; ++m) {
    SCOPED_TRACE("monitor " + std::to_string(m));
    const int32_t other = 1 - m;
    // The base line of the singer's pitch lines.
    EXPECT_EQ(Drawn.QuadsAt(m, 20, 449, 780, 451), 1);
    // Both notes' middles: the song's note, and over it the note sung (the
    // first singer sang them, the second was silent).
    const int32_t drawnPerNote = m == 0 ? 2 : 1;
    EXPECT_EQ(Drawn.QuadsAt(m, 51, 439, 269, 461), drawnPerNote);
    EXPECT_EQ(Drawn.QuadsAt(m, 531, 419, 749, 441), drawnPerNote);
    // The score box, 120 wide, ends at 37 + 693 above the frame, in the
    // singer's colour.
    const TRGBA own = boxColour(m), others = boxColour(other);
    EXPECT_EQ(Drawn.QuadsAt(m, 610, 290, 730, 328, &own), 1);
    EXPECT_EQ(Drawn.QuadsAt(m, 610, 290, 730, 328, &others), 0);
    // The line's rating, perfect for the first singer and awful for the
    // second, rises over the right end of the frame.
    const TPlayer& p = *singers[m];
    const TRGBA rating = bonusColour(p), otherRating = bonusColour(*singers[other]);
    EXPECT_EQ(Drawn.QuadsAt(m, 670, p.LineBonus_PosY, 770, p.LineBonus_PosY + 50, &rating), 1);
    EXPECT_EQ(Drawn.QuadsAt(m, 670, p.LineBonus_PosY, 770, p.LineBonus_PosY + 50, &otherRating), 0);
  }
}

// --- three singers -------------------------------------------------------------

class SingThreeSingers : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  TPlayers ThePlayers;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};

  const TMenuCollection& Box(const TMenuSingData& data, size_t i) { return *data.Collections()[i]; }
};

// Three singers share one monitor in three small frames at y 200, 330 and
// 460; their boxes stand in a row along the top, 290 apart, left to right in
// the singers' order.
TEST_F(SingThreeSingers, TheBoxesStandInARowAlongTheTop) {
  const TThemeSingData& theme = Game.Theme().Sing.SingData;
  ASSERT_GE(theme.Collections.size(), 4u);
  const float themeWS = theme.Collections[0].Static[0].WS;
  const float themeH = theme.Collections[0].Static[0].H;
  const struct {
    int32_t Difficulty;
    float BoxX, BoxWS, ScoreX, ScoreSize;
    const char* Score;
  } cases[] = {{0, 73, 0.91f * themeWS, 72, 10, "01230"},
               {3, 80, 0.91f * 140, 79, 9, "1.230"}}; // Dynamic: wider boxes, smaller digits
  for (const auto& c : cases) {
    SCOPED_TRACE("difficulty " + std::to_string(c.Difficulty));
    TMenuSingData data(theme);
    ThePlayers.SetCount(3);
    ThePlayers.Player(1)->Score.Score = 1230;
    data.Initialize(1, 3, c.Difficulty);
    data.View();
    const float rowX[] = {57, 347, 637}; // 20 + 37 + 290 n
    for (size_t i = 0; i < 3; ++i) {
      const TMenuCollection& box = Box(data, i);
      EXPECT_TRUE(box.FThemeCollection.Visible) << i;
      EXPECT_FLOAT_EQ(rowX[i], box.FThemeCollection.X) << i;
      EXPECT_FLOAT_EQ(61, box.FThemeCollection.Y) << i;
      EXPECT_FLOAT_EQ(c.BoxX, box.Static[0]->FDrawObject.X) << i;
      EXPECT_FLOAT_EQ(c.BoxWS, box.Static[0]->FDrawObject.WS) << i;
      EXPECT_FLOAT_EQ(0.85f * themeH, box.Static[0]->FDrawObject.H) << i;
      ASSERT_FALSE(box.Text.empty());
      EXPECT_FLOAT_EQ(c.ScoreX, box.Text[0]->FThemeText.X) << i;
      EXPECT_FLOAT_EQ(3, box.Text[0]->FThemeText.DeselectY) << i;
      EXPECT_FLOAT_EQ(c.ScoreSize, box.Text[0]->FThemeText.DeselectSize) << i;
    }
    EXPECT_EQ(c.Score, Box(data, 1).Text[0]->FTextFull);
    for (size_t i = 3; i < data.Collections().size(); ++i)
      EXPECT_FALSE(Box(data, i).FThemeCollection.Visible) << i;
  }
}

// --- the video through a pause and a restart -----------------------------------

// A song of 4.5 s whose video (3 s, 25 frames a second, each frame showing
// its number) starts half a second into the music.
class SingVideoPause : public ::testing::Test {
protected:
  SingVideoPause() {
    std::filesystem::copy_file(test::VideoFixture("colours.avi"),
                               Game.Folder.path() / "Alpha - Clip" / "clip.avi");
  }

  void Start() {
    Game.Mode.SetSingers(1);
    TSingModel& s = Game.Sing().State;
    s.ModJukebox = false;
    s.ModLyrics = true;
    s.ModFreeplay = false;
    Game.Sing().UseToneSource(&Singer);
    Game.Cat.Selected = 0;
    Game.Game.Show(Game.SingSlot());
  }
  void PlayUntil(double seconds) {
    for (int i = 0; i < 600 && SingClock.CurrentTime < seconds; ++i)
      Game.Frame();
  }
  // The video's frame for the music's position now.
  static double FrameForMusic() { return std::floor((SingClock.CurrentTime - 0.5) * 25); }
  static int32_t Shown() { return test::FrameNumberOf(Video->Config()); }

  TSingGame Game{
      {{"Alpha", "Clip", 4.5, "audio", false, false, "#VIDEO:clip.avi\n#VIDEOGAP:-0.5\n"}}};
  TPlayers ThePlayers;
  TScoring TheScoring;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  test::ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  test::TExactSinger Singer;
};

TEST_F(SingVideoPause, TheVideoFollowsTheMusicThroughPauseResumeAndRestart) {
  Start();
  ASSERT_NE(Video, nullptr);
  ASSERT_TRUE(Video->IsOpen());
  PlayUntil(3.4);
  EXPECT_NEAR(Shown(), FrameForMusic(), 1) << "at " << SingClock.CurrentTime;
  ASSERT_GE(Shown(), 70);

  // Paused, music and video stand still.
  Game.Sing().HandlePause();
  const float pausedAt = SingClock.CurrentTime;
  const int32_t pausedFrame = Shown();
  Game.Play(0.5);
  EXPECT_FLOAT_EQ(SingClock.CurrentTime, pausedAt);
  EXPECT_EQ(Shown(), pausedFrame);

  // Resumed 3 s back, the video goes back with the music and runs on.
  Game.Sing().HandleUnpause();
  Game.Frame();
  EXPECT_NEAR(SingClock.CurrentTime, pausedAt - 3, 0.1);
  for (double until : {0.7, 1.3, 2.0}) {
    PlayUntil(until);
    EXPECT_NEAR(Shown(), FrameForMusic(), 1) << "at " << SingClock.CurrentTime;
  }
  ASSERT_GE(Shown(), 30);

  // Started again from the pause menu: the song and its video from the start.
  Game.Sing().HandlePause();
  Game.Sing().HandleRestart();
  Game.FinishFade();
  EXPECT_LT(SingClock.CurrentTime, 0.2);
  for (double until : {0.6, 1.0}) {
    PlayUntil(until);
    EXPECT_NEAR(Shown(), FrameForMusic(), 1) << "at " << SingClock.CurrentTime;
  }
  EXPECT_LE(Shown(), 15);
}

} // namespace
} // namespace vx
