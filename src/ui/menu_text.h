#pragma once
// One or more lines of text with a soft shadow: from a theme text record
// (ViewOld, its look following the selection of its button) or as an element.

#include "theme/theme_records.h"
#include "ui/element.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Splits `text` into lines no wider than `width` render units, measuring with
// `measure` (the width of a string at the current font and size). A carriage
// return starts a new line; a word too wide for an empty line leaves that
// line empty and starts the next one.
std::vector<std::string> WrapTextLines(const std::string& text, float width,
                                       const std::function<float(std::string_view)>& measure);

class TMenuText : public TElement {
public:
  TMenuText();
  explicit TMenuText(const TThemeText& themeText);

  bool FSelectBool = false;
  std::string FTextFull;
  std::vector<std::string> FTextLine;
  float FSelectProgress = 0;
  TThemeText FThemeText;

  void Initialize() override;
  void ViewSelf(float ax, float ay) override;
  TRecS DisplayRect() const override;

  void SetText(const std::string& value);
  void SetTextOld(const std::string& value);
  void SetSelected(bool value) { FSelectBool = value; }
  void ViewOld(float px, float py);
  int32_t GetLinesCount() const;
  float GetLineHeight() const { return ElementData.Size * 2.5f; }
  float GetLineHeightOld() const { return FThemeText.Size * 2.5f; }
  float GetTextWidth() const;
};

} // namespace vx
