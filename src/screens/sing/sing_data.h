#pragma once
// The sing screen's score boxes: one collection per singer (the box, the
// singer's avatar or the theme's with a player label, and the running
// score), placed by each notes frame's layout on the monitor being drawn,
// with an optional oscilloscope of each singer's microphone.

#include "game/notes_frame.h"
#include "render/draw_target.h"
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
  void Draw() override { View(); }

  const std::vector<std::unique_ptr<TMenuCollection>>& Collections() const { return FCollections; }

  // The newest samples of singer `singer`'s microphone as the scope draws
  // them: copied under the capture buffer's lock, boosted like the
  // detection, in the box's rectangle. Empty without capture.
  static std::vector<TPoint2> OscilloscopePoints(int32_t singer, float left, float top);

private:
  void PlaceBox(int32_t player, const TNotesFrame& frame, int32_t frameNum);
  void ArrangeBox(TMenuCollection& c, const TThemeCollection& theme, int32_t type,
                  float frameWidth);
  void SetScoreAllPlayers();
  void SetUpAvatars();
  void SetUpAvatar(int32_t player);
  void DrawAllOscilloscopes();

  TThemeSingData FThemeSingData;
  std::vector<std::unique_ptr<TMenuCollection>> FCollections;
  bool FInitialized = false;
  int32_t FTotalScreens = 1;
  int32_t FSingers = 0;
  int32_t FDifficulty = 0;
};

} // namespace vx
