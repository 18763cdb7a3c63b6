#pragma once
// A picture that moves smoothly between a deselected and a selected look
// (place, size, colour, opacity), carrying its own statics and texts.

#include "render/texture.h"
#include "theme/theme_records.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <memory>
#include <vector>

namespace vx {

class TMenuButton : public TElement {
public:
  TMenuButton();
  explicit TMenuButton(const TDrawObject& drawObject);
  explicit TMenuButton(const TThemeButton& themeButton);
  ~TMenuButton() override;

  bool SelectBool = false;
  std::vector<std::unique_ptr<TMenuStatic>> Static;
  std::vector<std::unique_ptr<TMenuText>> Text;
  TDrawObject DrawObject;
  TDrawObject DrawObject2;
  int32_t DeselectType = 0;
  bool Selectable = true;
  float SelectProgress = 0;
  TThemeButton FThemeButton;

  void ModelSelf(float timeSkip) override { TElement::ModelSelf(timeSkip); }
  void ViewSelf(float, float) override {}
  TRecS DisplayRect() const override;

  void SetX(float value);
  void SetY(float value);
  void SetZ(float value);
  void SetSelect(bool value);
  void ViewOld(float px, float py);
  void RecolorOld();
  TRect DisplayRectOld() const;
  std::string Dump() const { return {}; }

private:
  bool HasSecondPicture() const { return !FThemeButton.Tex2.empty(); }
};

} // namespace vx
