#pragma once
// The graphics settings: resolution, full screen, effect quality,
// oscilloscope and video size. Resolution and full screen take effect at
// the next start; a new quality is built at once, lowered to the best level
// the graphics card can build.

#include "screens/options/screen_options_base.h"

namespace vx {

class TScreenOptionsGraphics : public TScreenOptionsBase {
public:
  TScreenOptionsGraphics();

  bool IsRestartRequired() const override;
  void ActionRevertChanges() override;
  // Raising needs pixel shaders; without them the value stays and a pop-up
  // says why.
  void HandleQualityChangeNext();
  void HandleQualityChangePrev();

  int32_t FSelectResolution = -1, FSelectFullscreen = -1, FSelectQuality = -1, FSelectOsc = -1,
          FSelectMovieSize = -1;

protected:
  void StepFocused(int32_t direction) override;

private:
  void ApplyQuality();
};

} // namespace vx
