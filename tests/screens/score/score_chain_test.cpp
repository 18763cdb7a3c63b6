// A song sung to its end goes on to the score screen, which stores the
// result, then to the top five, which lists it, then back to the song
// selection.
#include "config/inifile.h"
#include "core/vxtime.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
#include "screens/score/screen_score.h"
#include "screens/score/screen_top5.h"
#include "screens/score/top5_menu.h"
#include "screens/sing_test_support.h"
#include "ui/input.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ScoreChain, ASungSongIsStoredListedAndLeadsBackToTheSongSelection) {
  test::TSingGame game{{{"Alpha", "Sung", 1.2}}};
  TPlayers players;
  TScoring scoring;
  test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
  test::ScopedGlobal<TScoring> scoringGlobal{Scoring, &scoring};
  test::TempDir folder;
  TProfile profiles;
  profiles.SetFolder((folder.path() / "Profiles").string() + "/");
  ASSERT_TRUE(profiles.CreateProfile("Anna"));
  test::ScopedGlobal<TProfile> profileGlobal{Profile, &profiles};
  TScores scores;
  test::ScopedGlobal<TScores> scoresGlobal{Scores, &scores};
  TScreens& registry = game.Game.Registry();
  registry.ScreenScore = std::make_unique<TScreenScore>();
  ASSERT_NE(dynamic_cast<TScreenTop5*>(registry.ScreenTop5.get()), nullptr);

  game.Mode.SetMicrophones(1);
  game.Mode.SetSingers(1);
  game.Mode.SetPlayers(1);
  game.Mode.SetPlayerData(0, 0, "Anna");
  game.Mode.ModeReady();
  test::TExactSinger singer;
  TSingModel& s = game.Sing().State;
  s.ModJukebox = false;
  s.ModLyrics = true;
  s.ModFreeplay = false;
  s.ScreenAfterQuit = 0;
  game.Sing().UseToneSource(&singer);
  game.Cat.Selected = 0;
  game.Game.Show(game.SingSlot());

  ASSERT_TRUE(game.PlayUntilFade(2.0));
  EXPECT_EQ(200, FPSLimit); // the song asked for as many frames as can be drawn
  EXPECT_EQ(game.FadingTo(), registry.ScreenScore.get());
  game.FinishFade();
  EXPECT_EQ(60, FPSLimit); // and the menus for 60
  const auto ini = TIniFile::Load(profiles.ProfileFile(0));
  ASSERT_TRUE(ini);
  EXPECT_EQ(ini->Get("song00001", "scoreE1"), "10000");
  EXPECT_EQ(ini->Get("song00001", "timesplayedE"), "1");

  game.Game.Press(keys::Return);
  EXPECT_EQ(game.FadingTo(), registry.ScreenTop5.get());
  game.FinishFade();
  auto& top5 = static_cast<TScreenTop5&>(*registry.ScreenTop5);
  ASSERT_EQ(top5.List()->PlayersCount(), 1);
  auto* name = dynamic_cast<TMenuText*>(top5.List()->Row(0)->GetElement("TextName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->ElementData.Text, "Anna");

  game.Game.Press(keys::Return);
  EXPECT_EQ(game.FadingTo(), registry.ScreenSong.get());
}

} // namespace
} // namespace vx
