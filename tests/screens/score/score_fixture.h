#pragma once
// The score screen and the top five with the game around them: profiles in a
// temporary folder with the real score store, the singers' points, the game
// mode and a song just sung; the screens they lead to are stand-ins.

#include "audio/music.h"
#include "config/options.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "render/image.h"
#include "screens/score/score_menu.h"
#include "screens/score/screen_score.h"
#include "screens/score/screen_top5.h"
#include "screens/score/top5_menu.h"
#include "songs/song.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/display.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class ScoreFixture {
public:
  static constexpr const char* kArtist = "Mira Vale";
  static constexpr const char* kTitle = "Paper Lanterns";

  explicit ScoreFixture(TScreenHarness& game) : Game(game) {
    Profiles.SetFolder((Folder.path() / "Profiles").string() + "/");
    Song.Header.Artist = kArtist;
    Song.Header.Title = kTitle;
    Song.Header.Creator = "Tester";
    TScreens& r = Game.Registry();
    r.ScreenScore = std::make_unique<TScreenScore>();
    r.ScreenTop5 = std::make_unique<TScreenTop5>();
    for (auto slot : {&TScreens::ScreenSong, &TScreens::ScreenMain, &TScreens::ScreenNowPlaying,
                      &TScreens::ScreenJukebox})
      (r.*slot) = std::make_unique<TScreen>("Stand-in");
  }

  TScreenScore& Score() { return static_cast<TScreenScore&>(*Game.Registry().ScreenScore); }
  TScreenTop5& Top5() { return static_cast<TScreenTop5&>(*Game.Registry().ScreenTop5); }
  TMenuScore& Boxes() { return *Score().MenuScore(); }
  TMenuTop5& List() { return *Top5().List(); }

  // Profiles named `names`, in this order.
  void MakeProfiles(const std::vector<std::string>& names) {
    for (const std::string& name : names)
      ASSERT_TRUE(Profiles.CreateProfile(name)) << name;
  }
  std::filesystem::path FileOf(int32_t profile) const { return Profiles.ProfileFile(profile); }

  // A normal game of as many singers as `totals` (singer i is profile i),
  // each with that many points from notes, at `difficulty`.
  void Sing(const std::vector<int32_t>& totals, int32_t difficulty = 1) {
    const int32_t n = int32_t(totals.size());
    Mode.SetMode(gmModeNormal);
    Mode.SetMicrophones(n);
    Mode.SetSingers(n);
    Mode.SetPlayers(n);
    for (int32_t i = 0; i < n; ++i)
      Mode.SetPlayerData(i, i,
                         Profiles.IsValidPosition(i) ? Profiles.Profile[size_t(i)].Name
                                                     : "Guest " + std::to_string(i));
    Mode.ModeReady();
    SetDifficulty(difficulty);
    ThePlayers.SetCount(n);
    for (int32_t i = 0; i < n; ++i) {
      ThePlayers.Player(i)->Score.Clear();
      ThePlayers.Player(i)->Score.Score = totals[size_t(i)];
    }
  }
  void SetDifficulty(int32_t difficulty) {
    Mode.SetDifficulty(TGameModeDifficulty(difficulty));
    Game.Options().Settings.Difficulty = difficulty;
  }

  // Shown afresh, as a fade would, even when it is current already.
  void ShowScore() {
    if (TScreen* current = Game.Current())
      current->Hide(true);
    Game.Show(&Game.Registry().ScreenScore);
  }
  void ShowTop5() {
    if (TScreen* current = Game.Current())
      current->Hide(true);
    Game.Show(&Game.Registry().ScreenTop5);
  }

  TScreenHarness& Game;
  TempDir Folder;
  TProfile Profiles;
  ScopedGlobal<TProfile> ProfileGlobal{Profile, &Profiles};
  TScores TheScores;
  ScopedGlobal<TScores> ScoresGlobal{Scores, &TheScores};
  TPlayers ThePlayers;
  ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  TGameMode Mode;
  ScopedGlobal<TGameMode> ModeGlobal{GameMode, &Mode};
  TSong Song;
  ScopedGlobal<TSong> SongGlobal{CurrentSong, &Song};
};

} // namespace vx::test
