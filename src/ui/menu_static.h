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
};

} // namespace vx
