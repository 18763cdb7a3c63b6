#pragma once
// The sing screen's score boxes: one collection per singer (the box, the
// default avatar, the running score and the player label), placed by each
// notes frame's layout on the monitor being drawn.

#include "theme/theme_records.h"
#include "ui/screen.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class TMenuSingData : public TSortedWidget {
public:
  explicit TMenuSingData(const TThemeSingData& themeSingData);

  // A song starts: the layout from the display's monitors, the game's
  // singers and the difficulty setting.
  void Initialize();
  void Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty);
  void View();
  void ModelAndDraw(float) override { View(); }

  const std::vector<std::unique_ptr<TMenuCollection>>& Collections() const { return FCollections; }

private:
  void PlaceBox(int32_t player, int32_t type, float x, float y, int32_t frameNum);
  void ArrangeBox(TMenuCollection& c, const TThemeCollection& theme, int32_t type);
  void SetScoreAllPlayers();

  TThemeSingData FThemeSingData;
  std::vector<std::unique_ptr<TMenuCollection>> FCollections;
  bool FInitialized = false;
  int32_t FTotalScreens = 1;
  int32_t FSingers = 0;
  int32_t FDifficulty = 0;
};

} // namespace vx
