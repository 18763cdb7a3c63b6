#pragma once
// The rows of the top five: element "TopFiveList" of the top-five screen's
// tree. Each showing builds one row per stored result (the best five of all
// profiles for the current song at the difficulty): the rank on its badge,
// or the singer's avatar instead, the name and the score; on a duet the
// name is followed by the part the result was sung in. The rows appear one
// after another.

#include "render/texture.h"
#include "ui/element.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

// A top-five score: grouped by thousands at Dynamic, plain digits otherwise.
std::string FormatTop5Score(int32_t score, bool dynamic);

class TMenuTop5 : public TElement {
public:
  static constexpr int32_t kRows = 5;
  // Rows stand this far apart and start showing this much later than the one
  // above them.
  static constexpr float kRowStep = 50;
  static constexpr float kRowDelay = 0.05f;

  void Initialize() override;
  // The rows for the current song at the difficulty setting.
  void SetPlayersData();

  int32_t PlayersCount() const { return FPlayersCount; }
  const std::array<int32_t, kRows>& PlayersProfileNums() const { return FPlayersProfileNums; }
  const std::array<int32_t, kRows>& PlayersScores() const { return FPlayersScores; }
  // The duet part of each row's result (1 or 2; 0 for a song of one part).
  const std::array<int32_t, kRows>& PlayersParts() const { return FPlayersParts; }
  // The row of rank `i` (from 0), or null.
  TElement* Row(int32_t i) const;

private:
  void BuildRows(int32_t count);
  void AddRow(int32_t i);
  void SetUpRowAvatar(int32_t i, int32_t profileNum);

  std::vector<TDrawObject> FTextureStaticNumber;
  int32_t FPlayersCount = 0;
  std::array<int32_t, kRows> FPlayersProfileNums{};
  std::array<int32_t, kRows> FPlayersScores{};
  std::array<int32_t, kRows> FPlayersParts{};
  // The list's show time as the theme gives it; each build adds the rows'
  // delays to this, never to the time of the build before.
  float FThemeShowAnimationTime = 0;
};

} // namespace vx
