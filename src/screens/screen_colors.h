#pragma once
// The colours page of the theme options: the theme screen's background and
// vignette in the colour being tried. Backspace or Escape returns to the
// theme options.

#include "ui/screen.h"

namespace vx {

class TScreenColors : public TScreen {
public:
  TScreenColors();

  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
};

} // namespace vx
