#pragma once
// Before each song of a party: which round it is and who sings in it.

#include "ui/screen.h"

#include <array>
#include <cstdint>
#include <string>

namespace vx {

class TScreenNowPlaying : public TScreen {
public:
  TScreenNowPlaying();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void Step(float seconds) override;
  // On to the song selection, when there are songs to choose from.
  void HandleContinue();

  // Where singer `index` of `singers` stands (the top centre of the card):
  // three to a row, each row centred on a canvas `canvasW` units wide.
  struct TPlace {
    float X, Y;
  };
  static TPlace PlaceOf(int32_t index, int32_t singers, float canvasW);

  int32_t FTextRound = -1;
  std::array<int32_t, 6> FCollectionPlayer{-1, -1, -1, -1, -1, -1};

  const std::string& RoundText() const { return TextOf(FTextRound); }
  // The name collection `index` shows, or empty.
  std::string PlayerText(int32_t index) const;
  bool PlayerVisible(int32_t index) const;
};

} // namespace vx
