#pragma once
// Game rules and player data: one include for everything the game set-up,
// the sing screen and the score screens use.

#include "game/game_mode.h"

#include <cstdint>
#include <string>

namespace vx {

class TProfile {
public:
  TProfile() = default;
  virtual ~TProfile() = default;
  void SetFolder(const std::string& folder) { FPath = folder; }
  void LoadProfiles() {}
  // Position of the profile named `name` in the list, or -1.
  int32_t GetProfileNumber(const std::string& /*name*/) const { return -1; }

private:
  std::string FPath;
};

class TScoring {
public:
  TScoring() = default;
  virtual ~TScoring() = default;
};

class TPlayers {
public:
  TPlayers() = default;
  virtual ~TPlayers() = default;
};

class TScores {
public:
  TScores() = default;
  virtual ~TScores() = default;
  void LoadScoresAllProfiles() {}
};

class TNoteMods {
public:
  TNoteMods() = default;
  virtual ~TNoteMods() = default;
};

} // namespace vx
