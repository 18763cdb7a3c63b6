#pragma once
// The first step of setting up a game: a normal game, a party, or the
// tournament, which is not offered yet.

#include "ui/screen.h"

#include <cstdint>

namespace vx {

class TScreenMode : public TScreen {
public:
  TScreenMode();

  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  int32_t ButtonNormal = -1, ButtonParty = -1, ButtonTournament = -1;

private:
  void Choose();
};

} // namespace vx
