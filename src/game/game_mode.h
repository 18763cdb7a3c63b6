#pragma once
// How the next songs are played: mode, microphones, singers, players,
// difficulty and the party rounds that decide who sings when.

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

enum TGameModeType : int32_t { gmModeNormal = 0, gmModeParty = 1, gmModeTournament = 2 };

enum TGameModeDifficulty : int32_t {
  gmDifficultyEasy = 0,
  gmDifficultyMedium = 1,
  gmDifficultyHard = 2,
  gmDifficultyDynamic = 3
};

struct TGameModePlayer {
  int32_t ID = 0; // the player's position in the profile list
  std::string Name;
};

class TGameMode {
public:
  static constexpr int32_t kMaxPlayers = 6;

  TGameMode() = default;
  virtual ~TGameMode() = default;

  TGameModeType Mode() const { return FMode; }
  int32_t Microphones() const { return FMicrophones; }
  int32_t Singers() const { return FSingers; }
  int32_t Players() const { return FPlayers; }
  TGameModeDifficulty Difficulty() const { return FDifficulty; }
  int32_t Round() const { return FRound; }
  int32_t Rounds() const { return FRounds; }
  const std::vector<TGameModePlayer>& PlayersAll() const { return FPlayersAll; }
  const std::vector<TGameModePlayer>& PlayersNowPlaying() const { return FPlayersNowPlaying; }

  // Party mode starts with every count at -1: "not chosen yet".
  void SetMode(TGameModeType mode);
  void SetMicrophones(int32_t count);
  void SetSingers(int32_t count);
  void SetPlayers(int32_t count);
  void SetDifficulty(TGameModeDifficulty difficulty) { FDifficulty = difficulty; }
  // Makes `round` current and seats its singers. A round outside the
  // prepared ones is refused (false, logged) and nothing changes.
  bool SetRound(int32_t round);

  bool SetPlayerData(int32_t playerNum, int32_t playerID, const std::string& playerName);
  std::string GetPlayerDataName(int32_t playerNum) const;
  int32_t GetPlayerDataID(int32_t playerNum) const;
  bool SetPlayerNowPlayingData(int32_t playerNum, int32_t playerID, const std::string& playerName);
  std::string GetPlayerNowPlayingName(int32_t number) const;
  int32_t GetPlayerNowPlayingID(int32_t number) const;

  // Works out the rounds for the chosen singers and players and seats round 0.
  void ModeReady();
  // Moves to the next round; false (nothing changes) after the last one.
  bool NextRound();

  // Number of rounds for `singers` of `players`: every combination once.
  // Pairs that need no rotation (or make no sense) play one round.
  static int32_t RoundCount(int32_t singers, int32_t players);
  // The 1-based player numbers singing in `round`, or empty when the pair
  // has no rotation table or the round is out of range.
  static std::vector<int32_t> RoundSingers(int32_t singers, int32_t players, int32_t round);

private:
  void SeatAllPlayers();
  void SeatSinglePlayer();
  void SeatFromTable();

  TGameModeType FMode = gmModeNormal;
  int32_t FMicrophones = 0;
  int32_t FSingers = 0;
  int32_t FPlayers = 0;
  TGameModeDifficulty FDifficulty = gmDifficultyEasy;
  int32_t FRound = 0;
  int32_t FRounds = 0;
  std::vector<TGameModePlayer> FPlayersAll;
  std::vector<TGameModePlayer> FPlayersNowPlaying;
};

// The game mode of the round: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TGameMode* GameMode;

} // namespace vx
