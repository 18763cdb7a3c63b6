#pragma once
// The game settings: song display, language, tabs, sorting and debug
// figures. A new language takes effect at the next start.

#include "screens/options/screen_options_base.h"

namespace vx {

class TScreenOptionsGame : public TScreenOptionsBase {
public:
  TScreenOptionsGame();

  bool IsRestartRequired() const override;
  void ActionRevertChanges() override;

  int32_t FSelectSongDisplay = -1, FSelectLanguage = -1, FSelectTabs = -1, FSelectSorting = -1,
          FSelectDebug = -1;

protected:
  void StepFocused(int32_t direction) override { StepFocusedSelect(direction); }
};

} // namespace vx
