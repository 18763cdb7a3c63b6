#pragma once
// The main menu: sing, jukebox, options and exit, with the theme's animated
// element tree (section "2") over the background.

#include "ui/screen.h"

namespace vx {

class TScreenMain : public TScreen {
public:
  TScreenMain();
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool Draw() override;
  void OnShow(bool fast) override;

  int32_t ButtonSolo = -1, ButtonJukebox = -1, ButtonOptions = -1, ButtonExit = -1;
  int32_t TextDescription = -1, TextDescriptionLong = -1;

private:
  void ShowDescription();
  int32_t FDescribed = -1; // the interaction the description texts show
};

} // namespace vx
