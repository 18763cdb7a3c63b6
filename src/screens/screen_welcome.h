#pragma once
// The first picture of the game: the logo on the theme's welcome background.

#include "ui/screen.h"

namespace vx {

class TScreenWelcome : public TScreen {
public:
  TScreenWelcome();
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
};

} // namespace vx
