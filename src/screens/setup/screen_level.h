#pragma once
// The difficulty of the game: Easy, Medium, Hard or Dynamic. Confirming it
// prepares the rounds and goes on to the song selection (normal game) or to
// the first round's singers (party).

#include "ui/screen.h"

#include <cstdint>

namespace vx {

class TScreenLevel : public TScreen {
public:
  TScreenLevel();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void ActionContinue();

  int32_t ButtonEasy = -1, ButtonMedium = -1, ButtonHard = -1, ButtonDynamic = -1;
};

} // namespace vx
