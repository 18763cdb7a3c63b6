#pragma once
// The top five after the score screen (or from the song menu): the five best
// results stored for the current song at the difficulty, over all profiles.
// The screen is the theme's element tree "6"; its list "TopFiveList" builds
// the rows (top5_menu.h). Leaving it goes on with the game: back to the song
// selection or the jukebox, or in a party to the next round, or after the
// last round to the main menu.

#include "ui/screen.h"

namespace vx {

class TMenuTop5;

class TScreenTop5 : public TScreen {
public:
  TScreenTop5();

  // Shown afresh every time, so every row's show animation starts again.
  void Show(bool fast) override;
  void OnShow(bool fast) override;
  // Leaving the screen lets go of the results it loaded.
  void OnHideStart(bool fast) override;
  // The element tree (the rows' animations, the particles) advances.
  void Step(float seconds) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  // Goes on with the game; only once per showing.
  void ActionContinue();

  TMenuTop5* List() const;

private:
  void SetTexts();
  PScreen NextScreen() const;
};

} // namespace vx
