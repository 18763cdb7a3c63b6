#pragma once
// The network settings: the check for a newer version and the song
// services.

#include "screens/options/options_column.h"

namespace vx {

class TScreenOptionsNetwork : public TOptionsColumnScreen {
public:
  TScreenOptionsNetwork();
};

} // namespace vx
