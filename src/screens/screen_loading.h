#pragma once
// Shown while the game builds its screens: the logo and a progress bar that
// grows with every screen made.

#include "ui/screen.h"

namespace vx {

class TScreenLoading : public TScreen {
public:
  TScreenLoading();
  // The share of the load done, 0..1.
  void SetProgress(float progress);
  float Progress() const { return FProgress; }

private:
  int32_t FStaticProgress = -1;
  int32_t FTextProgress = -1;
  float FProgressW = 0;
  float FProgress = 0;
};

} // namespace vx
