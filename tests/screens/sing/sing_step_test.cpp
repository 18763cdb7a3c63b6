// The sing screen advances in its model step and only shows in Draw: a frame
// drawn again (a second monitor, a screenshot) leaves the song, the scores,
// the pop-ups and the sparkles as they were.
#include "config/options.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/particles.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "ui/menu_static.h"

#include <gtest/gtest.h>

#include <tuple>

namespace vx {
namespace {

using test::TSingGame;
using test::TTestSong;

// What a frame of the sing screen moves on.
struct TSingSnapshot {
  float Time = 0, MidBeat = 0;
  int32_t BeatD = 0;
  bool Singing = false;
  int32_t Score = 0;
  float BonusX = 0, BonusY = 0, BonusAlpha = 0;
  bool BonusVisible = false;
  size_t Sparkles = 0;
  float FirstSparkleY = 0;
  std::string TimeText;
  float TimeBar = 0;
  int32_t Line = 0;
  bool Leaving = false;

  auto Tie() const {
    return std::tie(Time, MidBeat, BeatD, Singing, Score, BonusX, BonusY, BonusAlpha, BonusVisible,
                    Sparkles, FirstSparkleY, TimeText, TimeBar, Line, Leaving);
  }
  bool operator==(const TSingSnapshot& o) const { return Tie() == o.Tie(); }
};

// One line with a golden note (beats 0..3) and a normal one (8..11), 0.05 s
// a beat, sung exactly by one singer.
class SingStep : public ::testing::Test {
protected:
  SingStep() {
    Game.Game.Options().Settings.Difficulty = 0;
    Game.StartSinging(1, &Singer);
  }

  TSingSnapshot Snapshot() {
    TScreenSing& sing = Game.Sing();
    const TPlayer& p = *ThePlayers.Player(0);
    const auto& sparkles = sing.Effects->EffectArray;
    TSingSnapshot s;
    s.Time = SingClock.CurrentTime;
    s.MidBeat = SingClock.MidBeat;
    s.BeatD = SingClock.CurrentBeatD;
    s.Singing = sing.State.FSinging;
    s.Score = p.Score.ScoreTotalI();
    s.BonusX = p.LineBonus_PosX;
    s.BonusY = p.LineBonus_PosY;
    s.BonusAlpha = p.LineBonus_Color.A;
    s.BonusVisible = p.LineBonus_Visible;
    s.Sparkles = sparkles.size();
    s.FirstSparkleY = sparkles.empty() ? 0 : sparkles.front().Y;
    s.TimeText = sing.TextOf(sing.TextTime);
    s.TimeBar = sing.Static[size_t(sing.StaticTime)]->FDrawObject.W;
    s.Line = sing.Lyrics().Line();
    s.Leaving = Game.Game.Display().Fading();
    return s;
  }

  TSingGame Game{{{"Alpha", "Gold", 1.2, "audio", false, false, "", "* 0 4 0 la\n: 8 4 2 la\n"}}};
  TPlayers ThePlayers;
  TScoring TheScoring;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  test::ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  test::TExactSinger Singer;
};

TEST_F(SingStep, DrawingAFrameAgainChangesNothingWhileTheNextStepMovesOn) {
  Game.Play(0.1); // the golden note is being sung
  const TSingSnapshot singing = Snapshot();
  ASSERT_TRUE(singing.Singing);
  ASSERT_GT(singing.Sparkles, 0u) << "the golden note throws sparkles";
  Game.Game.Display().View();
  EXPECT_TRUE(Snapshot() == singing);

  Game.Play(0.7); // the line is over, its pop-up rising
  const TSingSnapshot rating = Snapshot();
  ASSERT_TRUE(rating.BonusVisible);
  ASSERT_GT(rating.Score, singing.Score);
  Game.Game.Display().View();
  Game.Game.Display().View();
  EXPECT_TRUE(Snapshot() == rating);

  Game.Frame();
  const TSingSnapshot next = Snapshot();
  EXPECT_GT(next.Time, rating.Time);
  EXPECT_NE(next.BonusY, rating.BonusY);
  EXPECT_NE(next.TimeBar, rating.TimeBar);
}

} // namespace
} // namespace vx
