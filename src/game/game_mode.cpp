/*
 * Holds the choices for the next songs and seats party singers round by round. The count setters
 * clamp to 0..6, and SetSingers and SetPlayers also size the now-playing and all-players lists.
 * ModeReady sizes the now-playing list again, takes the round count from RoundCount and seats
 * round 0; NextRound then steps on. Seating copies entries of PlayersAll into PlayersNowPlaying:
 * everybody, one player per round, or a group read from the round tables. Player data therefore
 * has to be set before a round is seated, or the seats get empty defaults.
 */
#include "game/game_mode.h"

#include "core/log.h"
#include "core/numbers.h"

#include <algorithm>
#include <string_view>

namespace vx {

TGameMode* GameMode = nullptr;

namespace {

// Who sings in which round when fewer sing at once than take part. Each
// round lists the 1-based player numbers as digits; over all rounds every
// group of that size sings exactly once, and the order spreads the turns so
// that nobody waits long.
struct TRoundTable {
  int32_t Singers;
  int32_t Players;
  std::string_view Rounds; // rounds separated by spaces
};

// Example: for 2 of 3, round 1 is "13", so SeatFromTable seats PlayersAll[0] and PlayersAll[2].
constexpr TRoundTable kRoundTables[] = {
    {2, 3, "12 13 23"},
    {2, 4, "12 34 13 24 14 23"},
    {2, 5, "12 34 15 23 45 13 24 35 14 25"},
    {2, 6, "12 34 56 13 24 35 16 25 46 23 15 26 14 36 45"},
    {3, 4, "123 124 134 234"},
    {3, 5, "123 145 234 135 124 345 125 134 235 245"},
    {3, 6, "123 456 124 356 156 234 135 246 136 245 126 345 125 346 145 236 134 256 146 235"},
    {4, 5, "1234 1235 1245 1345 2345"},
    {4, 6, "1234 1235 1236 1245 1246 1256 1345 1346 1356 1456 2345 2346 2356 2456 3456"},
    // Round r leaves out player 6 - r, as four of five leaves out 5 - r.
    {5, 6, "12345 12346 12356 12456 13456 23456"},
};

const TRoundTable* FindRoundTable(int32_t singers, int32_t players) {
  for (const TRoundTable& table : kRoundTables)
    if (table.Singers == singers && table.Players == players)
      return &table;
  return nullptr;
}

// The returned views point into the constexpr table strings, so they stay valid for the whole run.
std::vector<std::string_view> SplitRounds(std::string_view rounds) {
  std::vector<std::string_view> result;
  size_t start = 0;
  while (start < rounds.size()) {
    size_t end = rounds.find(' ', start);
    if (end == std::string_view::npos)
      end = rounds.size();
    result.push_back(rounds.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

// Clamping means the -1 "not chosen" value can only come from SetMode, never through these
// setters. SizeOfCount turns a negative count into size 0 for resize.
int32_t LimitCount(int32_t count) { return Clamp(count, 0, TGameMode::kMaxPlayers); }

size_t SizeOfCount(int32_t count) { return static_cast<size_t>(std::max(count, 0)); }

bool InRange(int32_t index, size_t size) { return index >= 0 && static_cast<size_t>(index) < size; }

} // namespace

// One singer among n players gives n rounds, and table pairs give their listed rounds (2 of 4
// gives six). Everything else gives 1, including singers equal to players and more singers than
// players.
int32_t TGameMode::RoundCount(int32_t singers, int32_t players) {
  if (singers == 1 && players >= 1 && players <= kMaxPlayers)
    return players;
  if (const TRoundTable* table = FindRoundTable(singers, players))
    return static_cast<int32_t>(SplitRounds(table->Rounds).size());
  return 1;
}

// The range check comes first, so the everybody case only ever answers round 0. Example: (3, 3, 0)
// gives {1, 2, 3}.
std::vector<int32_t> TGameMode::RoundSingers(int32_t singers, int32_t players, int32_t round) {
  if (round < 0 || round >= RoundCount(singers, players))
    return {};
  if (singers >= 1 && singers == players && players <= kMaxPlayers) {
    std::vector<int32_t> everybody;
    for (int32_t p = 1; p <= players; ++p)
      everybody.push_back(p);
    return everybody;
  }
  if (singers == 1 && players >= 1 && players <= kMaxPlayers)
    return {round + 1};
  const TRoundTable* table = FindRoundTable(singers, players);
  if (!table)
    return {};
  std::vector<std::string_view> rounds = SplitRounds(table->Rounds);
  std::vector<int32_t> seats;
  // Each digit becomes its 1-based player number, since the tables use only the digits 1 to 6.
  for (char digit : rounds[static_cast<size_t>(round)])
    seats.push_back(digit - '0');
  return seats;
}

void TGameMode::SetMode(TGameModeType mode) {
  if (mode == gmModeParty) {
    FMicrophones = -1;
    FSingers = -1;
    FPlayers = -1;
  }
  FMode = mode;
}

void TGameMode::SetMicrophones(int32_t count) { FMicrophones = LimitCount(count); }

void TGameMode::SetSingers(int32_t count) {
  FSingers = LimitCount(count);
  // Growing keeps the existing now-playing entries. SetPlayers clears first, so every all-players
  // entry starts as ID 0 with an empty name.
  FPlayersNowPlaying.resize(SizeOfCount(FSingers));
}

void TGameMode::SetPlayers(int32_t count) {
  FPlayers = LimitCount(count);
  FPlayersAll.clear();
  FPlayersAll.resize(SizeOfCount(FPlayers));
}

bool TGameMode::SetRound(int32_t round) {
  // std::max(FRounds, 1) lets round 0 be set before ModeReady has computed FRounds, while FRounds
  // is still 0.
  if (round < 0 || round >= std::max(FRounds, 1)) {
    Log().Error("TGameMode.SetRound: round " + std::to_string(round) + " is outside the " +
                std::to_string(FRounds) + " prepared rounds");
    return false;
  }
  FRound = round;
  // Equality is checked before the one-singer case, so one singer with one player seats everybody.
  // More singers than players leaves the seats untouched but still succeeds.
  if (FSingers == FPlayers)
    SeatAllPlayers();
  else if (FSingers > FPlayers)
    return true;
  else if (FSingers == 1)
    SeatSinglePlayer();
  else if (FSingers >= 2)
    SeatFromTable();
  return true;
}

void TGameMode::SeatAllPlayers() {
  size_t count = std::min(FPlayersAll.size(), FPlayersNowPlaying.size());
  for (size_t i = 0; i < count; ++i)
    FPlayersNowPlaying[i] = FPlayersAll[i];
}

void TGameMode::SeatSinglePlayer() {
  // Round r belongs to player r + 1, so FRound indexes PlayersAll directly.
  if (!FPlayersNowPlaying.empty() && InRange(FRound, FPlayersAll.size()))
    FPlayersNowPlaying[0] = FPlayersAll[static_cast<size_t>(FRound)];
}

void TGameMode::SeatFromTable() {
  std::vector<int32_t> seats = RoundSingers(FSingers, FPlayers, FRound);
  for (size_t i = 0; i < seats.size() && i < FPlayersNowPlaying.size(); ++i) {
    // Table numbers are 1-based, while PlayersAll is 0-based.
    int32_t player = seats[i] - 1;
    if (InRange(player, FPlayersAll.size()))
      FPlayersNowPlaying[i] = FPlayersAll[static_cast<size_t>(player)];
  }
}

bool TGameMode::SetPlayerData(int32_t playerNum, int32_t playerID, const std::string& playerName) {
  if (!InRange(playerNum, FPlayersAll.size()))
    return false;
  FPlayersAll[static_cast<size_t>(playerNum)] = {playerID, playerName};
  return true;
}

std::string TGameMode::GetPlayerDataName(int32_t playerNum) const {
  return InRange(playerNum, FPlayersAll.size()) ? FPlayersAll[static_cast<size_t>(playerNum)].Name
                                                : std::string();
}

int32_t TGameMode::GetPlayerDataID(int32_t playerNum) const {
  return InRange(playerNum, FPlayersAll.size()) ? FPlayersAll[static_cast<size_t>(playerNum)].ID
                                                : -1;
}

bool TGameMode::SetPlayerNowPlayingData(int32_t playerNum, int32_t playerID,
                                        const std::string& playerName) {
  if (!InRange(playerNum, FPlayersNowPlaying.size()))
    return false;
  FPlayersNowPlaying[static_cast<size_t>(playerNum)] = {playerID, playerName};
  return true;
}

std::string TGameMode::GetPlayerNowPlayingName(int32_t number) const {
  return InRange(number, FPlayersNowPlaying.size())
             ? FPlayersNowPlaying[static_cast<size_t>(number)].Name
             : std::string();
}

int32_t TGameMode::GetPlayerNowPlayingID(int32_t number) const {
  return InRange(number, FPlayersNowPlaying.size())
             ? FPlayersNowPlaying[static_cast<size_t>(number)].ID
             : -1;
}

void TGameMode::ModeReady() {
  FPlayersNowPlaying.clear();
  // Clearing before resizing keeps seats from an earlier set-up from carrying over. RoundCount is
  // at least 1, so SetRound(0) is never refused here.
  FPlayersNowPlaying.resize(SizeOfCount(FSingers));
  FRounds = RoundCount(FSingers, FPlayers);
  SetRound(0);
}

bool TGameMode::NextRound() {
  // Non-positive counts, including the party mode's -1, refuse to advance. Example: with FRounds 3
  // and FRound 2, the result is false.
  if (FMicrophones <= 0 || FSingers <= 0 || FPlayers <= 0 || FRound >= FRounds - 1)
    return false;
  return SetRound(FRound + 1);
}

} // namespace vx
