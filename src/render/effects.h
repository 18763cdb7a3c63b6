#pragma once
// The particle effects as the application core sees them. The real ones live
// in render/particles.h; until that is in the tree this empty stand-in keeps
// the start-up compiling.

#if __has_include("render/particles.h")
#include "render/particles.h"
#else
namespace vx {

class TEffects {
public:
  TEffects() = default;
  virtual ~TEffects() = default;
};

} // namespace vx
#endif
