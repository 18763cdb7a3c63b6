#pragma once
// What the settings screens whose changes can need a restart share: the copy
// of the settings taken when the screen is shown, the restart hint of the
// screen's element tree, the keys of a column of selects above an exit
// button, and mouse clicks and wheel steps on a select that take the same
// road as the arrow keys (so a check or a side effect of a step is never
// skipped by the mouse).

#include "screens/shell/screen_popup.h"
#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TScreenOptionsBase : public TScreen, public TPopupRevertActions {
public:
  // `treeSection` names the theme section of the element tree holding the
  // restart hint ("StaticIconRestart" and "TextRestart").
  TScreenOptionsBase(std::string screenName, std::string treeSection);

  void OnShow(bool fast) override;
  // The theme's element tree (the restart hint) animates.
  void Step(float seconds) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) override;
  void ParseMouseScroll(int32_t i, bool up) override;

  // Whether a setting that only takes effect at the next start differs from
  // its value when the screen was shown.
  virtual bool IsRestartRequired() const = 0;
  // The back action: the restart question when a restart is needed,
  // otherwise the settings are saved and the options menu comes back.
  virtual void ActionBack();
  // True while the hint is shown (or on its way in).
  bool RestartHintShown() const;

  // The interaction index of the exit button.
  int32_t FButtonExit = -1;

protected:
  // The element tree, background, vignette, legend, statics and texts.
  void BuildBasic(const TThemeBasic& basic);
  int32_t AddSettingSelect(const TThemeSelect& themeSelect, int32_t& field,
                           const std::string& category, const std::string& option);
  void AddExitButton(const TThemeButton& themeButton);

  // One step of the focused widget: +1 next value, -1 previous. Keys,
  // clicks on a select's arrows and wheel steps all come here.
  virtual void StepFocused(int32_t direction) = 0;
  // Keys the column does not handle itself; true keeps the game running.
  virtual bool ParseOtherKey(uint32_t, char32_t) { return true; }
  // Runs first in the back action.
  virtual void BeforeLeaving() {}

  // The index in Selects of the focused select, or -1.
  int32_t FocusedSelect() const;
  void StepFocusedSelect(int32_t direction);
  void UpdateRestartHint();
  // Saves the settings, plays the back sound and returns to the options menu
  // (the end of a revert).
  void FinishRevert();
  void LeaveToOptionsMenu();
  static void PlayOptionSound();
  static void PlayBackSound();
  static TScreenPopup* Popup();
  // The translated names of a setting's allowed values.
  static std::vector<std::string> OptionNames(const std::string& category,
                                              const std::string& option);
  // Set before opening a page of this screen: the next showing keeps the
  // copy of the settings, the focus and the hint.
  bool FKeepSnapshotOnce = false;

private:
  void PlaceRestartHint();
  // Settings change elsewhere too (the debug key of the main menu, the
  // quality check at start-up): each showing starts from their values.
  void ReloadSelects();
  void SetHintShown(bool shown);

  std::string FTreeSection;
  // The setting behind each select, by select index.
  std::vector<int32_t*> FBoundFields;
};

} // namespace vx
