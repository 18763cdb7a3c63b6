#pragma once
// How many take part in a party: always more than sing at once, up to six.
// The buttons are laid out anew on every showing.

#include "ui/screen.h"

#include <cstdint>
#include <string>

namespace vx {

class TScreenPlayerCount : public TScreen {
public:
  TScreenPlayerCount();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  // The layout code of the buttons for `singers` singing at once; empty (no
  // buttons) for a number a party does not have.
  static std::string LayoutFor(int32_t singers);

private:
  void Choose();
};

} // namespace vx
