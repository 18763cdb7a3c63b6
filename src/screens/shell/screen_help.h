#pragma once
// The keyboard-shortcut overlay. It is never the current screen: a screen
// opens one of its pages with ShowPage, the display then draws it over the
// current screen, and while it is visible the input routing hands it every
// key and mouse action, so the screen underneath sees none of them.
//
// A page is a list of lines; a line is up to three keys (a skin picture, or a
// caption when the skin has no picture of that name) and a description.
// While the last input came from a game controller, a key's picture gives
// way to the controller button's that stands for it (TMenuStatic), except in
// lines of two or more keys held together.

#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct THelpLine {
  std::string Descr;               // translation key of the description
  std::string Icon1, Icon2, Icon3; // skin picture names, key captions or empty
};
using THelpScreen = std::vector<THelpLine>;

class TScreenHelp : public TScreen {
public:
  // The pages: 0 profiles, 1 main menu, 2 song selection, 3 song selection in
  // a party, 4 song choice in a party round.
  static constexpr int32_t kPageCount = 5;
  // Column and row spacing of the items of a page, in render units.
  static constexpr float kColumnStep = 70, kRowStep = 40;
  // The last row's distance below the first: ten rows at kRowStep.
  static constexpr float kLastRowY = 9 * kRowStep;

  TScreenHelp();

  // Opens the overlay on `page`. A number without a page leaves the overlay
  // closed (and is logged).
  void ShowPage(int32_t page);
  // The page on show, or -1.
  int32_t Page() const { return FPage; }

  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  const std::vector<THelpScreen>& HelpScreens() const { return FHelpScreens; }
  // The statics and texts the theme gives the overlay; the items of the page
  // on show follow them.
  int32_t BasicStatics() const { return FBasicStatics; }
  int32_t BasicTexts() const { return FBasicTexts; }

private:
  void BuildPages();
  void ClearPage();
  void AddItem(const std::string& name, int32_t column, int32_t row, bool keysOnly);

  int32_t FBasicStatics = 0;
  int32_t FBasicTexts = 0;
  std::vector<THelpScreen> FHelpScreens;
  int32_t FPage = -1;
  float FRowStep = kRowStep;
};

} // namespace vx
