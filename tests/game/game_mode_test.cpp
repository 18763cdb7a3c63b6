/*
 * Drives TGameMode through party setups built by PartyOf, and reads each round's seating back
 * through Seated, which also checks every seated ID against its player's name. The tests pin how
 * many rounds ModeReady prepares: every group of the chosen size once, or each player once in turn
 * when only one sings. They also pin how NextRound and SetRound move between rounds and stop at
 * the ends, and how counts and player slots outside their limits are clamped or refused. The
 * prepared tests set counts, fill player data and only then call ModeReady.
 */
#include "game/game_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace vx {
namespace {

// Number of ways to choose k of n.
int32_t Choose(int32_t n, int32_t k) {
  // Multiplying before dividing keeps every step exact, because the running product of i
  // consecutive integers divides by i: Choose(4, 2) goes 1*3/1 = 3, then 3*4/2 = 6; the 64-bit
  // accumulator holds the intermediate product, which exceeds the final count.
  int64_t result = 1;
  for (int32_t i = 1; i <= k; ++i)
    result = result * (n - k + i) / i;
  return static_cast<int32_t>(result);
}

// Uses as many microphones as singers and gives player p the ID 10 + p and the name P<p+1>, so
// Seated can tell players apart by name; ModeReady comes last so the rounds are built from the
// finished list.
TGameMode PartyOf(int32_t singers, int32_t players) {
  TGameMode mode;
  mode.SetMode(gmModeParty);
  mode.SetMicrophones(singers);
  mode.SetSingers(singers);
  mode.SetPlayers(players);
  for (int32_t p = 0; p < players; ++p)
    mode.SetPlayerData(p, 10 + p, "P" + std::to_string(p + 1));
  mode.ModeReady();
  return mode;
}

// Player numbers (1-based) seated in the current round, read from the names.
std::vector<int32_t> Seated(const TGameMode& mode) {
  std::vector<int32_t> seated;
  for (int32_t i = 0; i < mode.Singers(); ++i) {
    std::string name = mode.GetPlayerNowPlayingName(i);
    // Names start at P1 while IDs start at 10, so P3 must carry ID 12.
    EXPECT_EQ(mode.GetPlayerNowPlayingID(i), 10 + std::stoi(name.substr(1)) - 1);
    seated.push_back(std::stoi(name.substr(1)));
  }
  return seated;
}

TEST(GameModeTest, EveryRoundTableSeatsEachGroupExactlyOnce) {
  for (int32_t players = 1; players <= 6; ++players) {
    for (int32_t singers = 1; singers <= players; ++singers) {
      SCOPED_TRACE(std::to_string(singers) + " of " + std::to_string(players));
      TGameMode mode = PartyOf(singers, players);
      // One singer of n: everybody once in turn; otherwise every group once.
      int32_t expected = singers == 1 ? players : Choose(players, singers);
      ASSERT_EQ(mode.Rounds(), expected);
      std::set<std::vector<int32_t>> groups;
      int32_t rounds = 0;
      do {
        std::vector<int32_t> seated = Seated(mode);
        ASSERT_EQ(seated.size(), static_cast<size_t>(singers));
        std::vector<int32_t> sorted = seated;
        std::sort(sorted.begin(), sorted.end());
        // No player may take two seats in one group: adjacent_find on the sorted copy finds any
        // repeat.
        EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
        EXPECT_GE(sorted.front(), 1);
        EXPECT_LE(sorted.back(), players);
        // Sorting first makes {2, 1} and {1, 2} the same group, so a group repeated in another
        // seat order is still caught.
        EXPECT_TRUE(groups.insert(sorted).second) << "group sings twice";
        ++rounds;
      } while (mode.NextRound());
      EXPECT_EQ(rounds, expected);
      // Once NextRound returns false, Round stays on the last index, one less than Rounds.
      EXPECT_EQ(mode.Round(), expected - 1);
    }
  }
}

TEST(GameModeTest, TwoOfFourSecondRoundSeatsPlayersThreeAndFour) {
  TGameMode mode = PartyOf(2, 4);
  EXPECT_EQ(mode.Rounds(), 6);
  ASSERT_TRUE(mode.NextRound());
  EXPECT_EQ(Seated(mode), (std::vector<int32_t>{3, 4}));
}

TEST(GameModeTest, OneOfThreeSingsInTurn) {
  TGameMode mode = PartyOf(1, 3);
  EXPECT_EQ(mode.Rounds(), 3);
  for (int32_t r = 1; r <= 3; ++r) {
    EXPECT_EQ(Seated(mode), std::vector<int32_t>{r});
    mode.NextRound();
  }
}

TEST(GameModeTest, FiveOfSixLeavesOutPlayerSixMinusRound) {
  TGameMode mode = PartyOf(5, 6);
  ASSERT_EQ(mode.Rounds(), 6);
  for (int32_t r = 0; r < 6; ++r) {
    std::vector<int32_t> seated = Seated(mode);
    // Round r must not seat player 6 - r: player 6 sits out first, player 1 last.
    EXPECT_EQ(std::count(seated.begin(), seated.end(), 6 - r), 0) << "round " << r;
    mode.NextRound();
  }
}

TEST(GameModeTest, NextRoundInTheLastRoundChangesNothing) {
  TGameMode mode = PartyOf(2, 3);
  mode.NextRound();
  mode.NextRound();
  ASSERT_EQ(mode.Round(), 2);
  EXPECT_FALSE(mode.NextRound());
  EXPECT_EQ(mode.Round(), 2);
  EXPECT_EQ(Seated(mode), (std::vector<int32_t>{2, 3}));
}

TEST(GameModeTest, PartyModeCountsAreUnsetUntilChosen) {
  TGameMode mode;
  EXPECT_EQ(mode.Mode(), gmModeNormal);
  EXPECT_EQ(mode.Singers(), 0);
  mode.SetMode(gmModeParty);
  EXPECT_EQ(mode.Microphones(), -1);
  EXPECT_EQ(mode.Singers(), -1);
  EXPECT_EQ(mode.Players(), -1);
  // Preparing rounds before the counts are chosen must not size anything
  // from -1, and there is nothing to advance to.
  mode.ModeReady();
  EXPECT_TRUE(mode.PlayersNowPlaying().empty());
  EXPECT_EQ(mode.Rounds(), 1);
  EXPECT_FALSE(mode.NextRound());
  EXPECT_EQ(mode.GetPlayerNowPlayingID(0), -1);
}

TEST(GameModeTest, CountsAreLimitedToSix) {
  TGameMode mode;
  mode.SetSingers(9);
  mode.SetPlayers(-3);
  mode.SetMicrophones(7);
  EXPECT_EQ(mode.Singers(), 6);
  // Singers is clamped to 6 and the now-playing list is sized to match; a negative player count
  // becomes 0 and leaves the player list empty.
  EXPECT_EQ(mode.PlayersNowPlaying().size(), 6u);
  EXPECT_EQ(mode.Players(), 0);
  EXPECT_TRUE(mode.PlayersAll().empty());
  EXPECT_EQ(mode.Microphones(), 6);
}

TEST(GameModeTest, PlayerDataOutsideTheListIsRefused) {
  TGameMode mode;
  mode.SetPlayers(2);
  EXPECT_TRUE(mode.SetPlayerData(1, 4, "Anna"));
  EXPECT_FALSE(mode.SetPlayerData(2, 5, "Bob"));
  EXPECT_FALSE(mode.SetPlayerData(-1, 5, "Bob"));
  EXPECT_EQ(mode.GetPlayerDataName(1), "Anna");
  EXPECT_EQ(mode.GetPlayerDataID(1), 4);
  EXPECT_EQ(mode.GetPlayerDataName(2), "");
  EXPECT_EQ(mode.GetPlayerDataID(-1), -1);
}

TEST(GameModeTest, SetRoundRefusesRoundsThatWereNotPrepared) {
  TGameMode mode = PartyOf(2, 3);
  ASSERT_TRUE(mode.SetRound(1));
  EXPECT_FALSE(mode.SetRound(3));
  EXPECT_FALSE(mode.SetRound(-1));
  EXPECT_EQ(mode.Round(), 1);
  EXPECT_EQ(Seated(mode), (std::vector<int32_t>{1, 3}));
}

TEST(GameModeTest, NormalModeSeatsEveryPlayerInOneRound) {
  TGameMode mode;
  mode.SetMicrophones(3);
  mode.SetSingers(3);
  mode.SetPlayers(3);
  for (int32_t p = 0; p < 3; ++p)
    mode.SetPlayerData(p, 10 + p, "P" + std::to_string(p + 1));
  mode.ModeReady();
  EXPECT_EQ(mode.Rounds(), 1);
  EXPECT_EQ(Seated(mode), (std::vector<int32_t>{1, 2, 3}));
  EXPECT_FALSE(mode.NextRound());
}

TEST(GameModeTest, MoreSingersThanPlayersPlayOneRoundAndSeatNobody) {
  TGameMode mode = PartyOf(3, 2);
  EXPECT_EQ(mode.Rounds(), 1);
  // No group of three can be drawn from two players, so the single round seats nobody and a seat
  // reads back an empty name.
  EXPECT_EQ(mode.GetPlayerNowPlayingName(0), "");
}

} // namespace
} // namespace vx
