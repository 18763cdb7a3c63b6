#pragma once
// The shader manager as the application core sees it. The real one lives in
// render/shaders.h; until that is in the tree this small stand-in keeps the
// start-up compiling (it only reports the quality the card allows).

#if __has_include("render/shaders.h")
#include "render/shaders.h"
#else
#include <cstdint>

namespace vx {

class TCg {
public:
  TCg() = default;
  virtual ~TCg() = default;
  void Initialize() {}
  int32_t SetQualityAutoLow(int32_t quality) {
    return quality < 0 ? 0 : (quality > 4 ? 4 : quality);
  }
};

} // namespace vx
#endif
