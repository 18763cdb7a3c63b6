#pragma once
// The network settings: the check for a newer version and the song
// services, and whether guests' phones may reach the game (with the way
// to the phones screen).

#include "screens/options/options_column.h"

namespace vx {

class TScreenOptionsNetwork : public TOptionsColumnScreen {
public:
  TScreenOptionsNetwork();

protected:
  // The phones button: the settings are kept, then the phones screen shows.
  bool OnButton(int32_t i) override;

private:
  int32_t FPhonesInteraction = -1;
};

} // namespace vx
