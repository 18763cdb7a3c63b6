#pragma once
// A splash screen with the logo on a grey frame. The start-up goes straight
// to the loading screen, so nothing shows it today; it stays ready for a
// start-up that wants a splash first.

#include "ui/screen.h"

namespace vx {

class TScreenWelcome : public TScreen {
public:
  TScreenWelcome();
  void OnShow(bool) override {}
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  int32_t FStaticLogo = -1, FTextLogo = -1;
  bool FadeOut = false;
};

} // namespace vx
