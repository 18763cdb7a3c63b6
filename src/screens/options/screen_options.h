#pragma once
// The options menu: eight buttons in two columns that open the settings
// screens or go back to the main menu, and a line describing the focused
// button. Leaving it saves the settings. During a fade the buttons grow
// from (or shrink to) zero width.

#include "ui/screen.h"

#include <array>

namespace vx {

class TScreenOptions : public TScreen {
public:
  static constexpr int32_t kButtonCount = 8;

  TScreenOptions();

  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void ParseMouseOver(int32_t i, float x, float y) override;
  void InteractNext() override;
  void InteractPrev() override;
  void SetAnimationProgress(float progress) override;
  void ShowFinish() override;
  bool Draw() override;

  // Saves the settings and returns to the main menu.
  void HandleBack();

  const std::string& DescriptionText() const { return TextOf(FTextDescription); }

  int32_t FTextDescription = -1;

private:
  void UpdateDescription();
  bool OpenFocused();
  // The slot button `i` opens (0 game ... 6 network).
  PScreen SlotOfButton(int32_t i) const;
  void ScaleButtonWidths(float scale);
};

} // namespace vx
