#pragma once
// The singing view.
// Foundation stage: the singletons exist and draw nothing.

#include "screens/songs_display.h"

namespace vx {

class TSingDraw {
public:
  TSingDraw() = default;
  virtual ~TSingDraw() = default;
};

} // namespace vx
