#pragma once
// How many microphones: 1, 2, 3, 4 or 6 in a normal game (one singer each),
// 1 to 3 in a party. The buttons are laid out anew on every showing.

#include "ui/screen.h"

#include <cstdint>
#include <string>

namespace vx {

class TScreenMicrophoneCount : public TScreen {
public:
  TScreenMicrophoneCount();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  // The layout code of the buttons for the game mode chosen.
  static std::string LayoutFor(bool party);

private:
  void Choose();
};

} // namespace vx
