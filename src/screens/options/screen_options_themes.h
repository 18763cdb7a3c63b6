#pragma once
// The theme settings: theme, skin and colour. Theme and skin take effect at
// the next start; a new colour recolours this screen at once and every
// other screen when this one is left. Left Ctrl+C opens the colours page.

#include "screens/options/screen_options_base.h"

namespace vx {

class TScreenOptionsThemes : public TScreenOptionsBase {
public:
  TScreenOptionsThemes();

  bool IsRestartRequired() const override;
  // Puts the theme back first, then the skin list of that theme, then the
  // skin, so the skin number means a skin of the restored theme.
  void ActionRevertChanges() override;
  // Chooses a colour as the colour select does, with the same preview (the
  // colours page uses it).
  void ChooseColor(int32_t color);

  int32_t FSelectTheme = -1, FSelectSkin = -1, FSelectColor = -1;

protected:
  void StepFocused(int32_t direction) override;
  bool ParseOtherKey(uint32_t pressedKey, char32_t charCode) override;
  void BeforeLeaving() override;

private:
  void StepTheme(int32_t direction);
  void ReloadSkins();
  void ApplyColor();
  void OpenColors();
};

} // namespace vx
