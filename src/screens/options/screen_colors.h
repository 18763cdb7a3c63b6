#pragma once
// The colours page of the theme options: the theme screen's background and
// vignette in the colour being tried, every colour of the palette as a
// swatch with the chosen one framed, and its name. The arrow keys choose
// another colour the way the theme screen's colour select does (the
// background follows at once); Backspace or Escape returns to the theme
// options.

#include "ui/screen.h"

namespace vx {

class TScreenColors : public TScreen {
public:
  static constexpr int32_t kColumns = 13;

  TScreenColors();

  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void OnShow(bool fast) override;

  const std::string& ColorName() const { return TextOf(FTextName); }

  int32_t FTextName = -1;

private:
  void StepColor(int32_t step);
  void UpdateName();
};

} // namespace vx
