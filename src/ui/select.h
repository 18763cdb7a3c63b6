#pragma once
// The option chooser of the settings screens (a caption bar, option names and
// two arrows, bound to one integer setting) and the click-through switch.

#include "render/texture.h"
#include "theme/theme_records.h"
#include "ui/menu_button.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// How a select reaches the integer it edits. A plain field binds by
// reference; an entry of a list that may grow binds through functions that
// look it up every time, so the select never holds a pointer into the list.
struct TSelectBinding {
  std::function<int32_t()> Get;
  std::function<void(int32_t)> Set;
  static TSelectBinding Of(int32_t& field);
};

class TSelect {
public:
  TSelect();
  // `optionNames` are the translated names of the setting's values.
  TSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
          const std::vector<std::string>& optionNames);
  ~TSelect();

  bool FSelectBool = false;
  std::unique_ptr<TMenuText> TextMain;
  std::vector<std::unique_ptr<TMenuText>> TextOpt;
  std::unique_ptr<TMenuButton> ButtonLeft, ButtonRight;
  TDrawObject Texture;    // the caption bar
  TDrawObject TextureSBG; // the options background
  std::vector<std::string> TextOptT;
  int32_t SelectOptInt = 0;
  float SelectProgress = 0;
  TThemeSelect FThemeSelect;

  void SetSelectedData(TSelectBinding binding);
  void RemoveOptions();
  void AddOption(const std::string& name);
  void SetSelect(bool value);
  void SetSelectOpt(int32_t value);
  void Refresh();
  void Draw();
  void Recolor();
  void SelectNextOption();
  void SelectPrevOption();
  TRect DisplayRect() const;
  void ParseMouseOver(int32_t x, int32_t y);
  bool ParseMouseLeftClick(int32_t x, int32_t y);
  void ParseMouseScroll(bool up);
  // Which arrow a point relative to DisplayRect is on: -1 the left (previous)
  // one, 1 the right (next) one, 0 neither. Screens that step their selects
  // their own way ask this instead of letting a click step the select.
  int32_t ArrowAt(int32_t x, int32_t y) const;
  // Reloads the option names (the list of values changed).
  void UpdateSelectedOptions(const std::vector<std::string>& optionNames);

  bool SlideMode() const { return FThemeSelect.Mode == "slide"; }

private:
  void MarkOption(size_t i, bool chosen);

  TSelectBinding FBinding;
};

class TMenuSwitch {
public:
  explicit TMenuSwitch(const TThemeSwitch& themeSwitch);
  ~TMenuSwitch();

  bool SelectBool = false;
  std::vector<std::unique_ptr<TMenuStatic>> Static;
  std::vector<std::unique_ptr<TMenuText>> Text;
  int32_t State = 0;
  std::vector<std::string> StateTextList;
  TDrawObject Texture, Texture2;
  bool Selectable = true;
  float SelectProgress = 0;
  TThemeSwitch FThemeSwitch;

  void SetSelect(bool value);
  void SetState(int32_t value);
  void NextState();
  void ParseMouseOver(int32_t, int32_t) {}
  bool ParseMouseLeftClick(int32_t x, int32_t y);
  void Draw(float px, float py);
  void Recolor();
  TRect DisplayRect() const;
};

} // namespace vx
