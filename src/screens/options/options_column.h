#pragma once
// What the sound, lyrics, network and recording settings screens share: a
// column of selects bound straight to the settings, buttons under them, the
// keys that step and leave, the mouse doing on every select what the keys
// do, and leaving, which saves config.ini and goes back to the options menu.

#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TOptionsColumnScreen : public TScreen {
public:
  explicit TOptionsColumnScreen(std::string screenName);

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) override;
  void ParseMouseScroll(int32_t i, bool up) override;

  // Leaves when nothing holds the screen: saves the settings, plays the back
  // sound and fades to the options menu. True (the game goes on) either way.
  virtual bool HandleBack();

  // The interaction of the exit button.
  int32_t ExitInteraction() const { return FExitInteraction; }

protected:
  // The translated names of a setting's values, as its select shows them.
  static std::vector<std::string> OptionNames(const std::string& category,
                                              const std::string& option);
  int32_t AddOptionSelect(const TThemeSelect& themeSelect, int32_t& field,
                          const std::string& category, const std::string& option);
  // A select that shows its bound value afresh every time the screen is
  // shown (the value may have changed elsewhere meanwhile).
  int32_t AddBoundSelect(const TThemeSelect& themeSelect, const TSelectBinding& binding,
                         const std::vector<std::string>& optionNames);
  void AddExitButton(const TThemeButton& themeButton);
  // The select index of interaction `i`, or -1 when it is no select.
  int32_t SelectOf(int32_t i) const;

  // After a key, a click or a wheel step changed the value of the select
  // at interaction `i` (a step at the end of a list changes nothing).
  virtual void OnSelectStepped(int32_t) {}
  // Return on a button other than the exit.
  virtual bool OnButton(int32_t) { return true; }

  // Saves the settings and fades back.
  void Leave();

private:
  // Runs `step` on the select at interaction `i`, and follows a change up.
  template <class F> void StepSelect(int32_t i, F step);

  int32_t FExitInteraction = -1;
  std::vector<std::pair<int32_t, TSelectBinding>> FBindings;
};

} // namespace vx
