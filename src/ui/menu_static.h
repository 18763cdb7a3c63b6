#pragma once
// A textured picture: from a theme static record (drawn by its screen with
// ViewOld) or as an element of a theme tree (drawn through View).

#include "render/texture.h"
#include "theme/theme_records.h"
#include "ui/element.h"

namespace vx {

// Integer-edged rectangle of the old record-based widgets (render units).
struct TRect {
  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0;
};

class TMenuStatic : public TElement {
public:
  TMenuStatic();
  explicit TMenuStatic(const TDrawObject& drawObject);
  explicit TMenuStatic(const TThemeStatic& themeStatic);

  TDrawObject FDrawObject;
  TThemeStatic FThemeStatic;

  void Initialize() override;
  void ViewSelf(float ax, float ay) override;
  void Recolor() override;
  void ViewOld(float px, float py);
  void RecolorOld();
  TRect DisplayRectOld() const;

  // The skin picture drawn now: the controller's picture standing in for a
  // key's (ui/pad_input.h) while the last input came from a controller and
  // the skin has it, else the static's own.
  std::string ShownPicture() const;
  // Shows the key's picture whatever the last input was (a key held with
  // another, which no controller button stands for).
  void KeepKeyPicture() { FPadPicture.clear(); }

private:
  void LoadPadPicture(const std::string& keyPicture, const std::string& type, float hue);
  // The draw object with the controller's picture when that is the one shown.
  TDrawObject& Shown();

  std::string FPicture, FPadPicture; // skin names; FPadPicture empty without one
  TDrawObject FPadDrawObject, FDrawn;
};

} // namespace vx
