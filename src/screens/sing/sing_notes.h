#pragma once
// The sing screen's notes view: one collection per singer carrying the eight
// pitch lines of that singer's frame, and every frame the frames of the
// monitor being drawn with their notes.

#include "render/particles.h"
#include "screens/sing/sing_draw.h"
#include "theme/theme_records.h"
#include "ui/screen.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace vx {

class TMenuSingNotes : public TSortedWidget {
public:
  explicit TMenuSingNotes(const TThemeSingNotes& themeSingNotes);
  ~TMenuSingNotes() override;

  // Asked every frame for the song, singers and clock to draw with; nothing
  // is drawn without it.
  std::function<TSingDrawState()> StateSource;

  // A song starts: the layout from the display's monitors, the game's
  // singers and the difficulty setting.
  void Initialize();
  void Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty);
  // The golden notes of the first monitor's frames throw sparkles.
  void Step(float seconds) override;
  void View();
  void Draw() override { View(); }

  // The boxes round every frame whose singer sang line `sentence`
  // perfectly (its bonus stage 8), each moved as the note modifiers move
  // the frame. A single monitor's boxes show on every monitor (-1).
  std::vector<TPerfectLineBox> PerfectLineBoxes(int32_t part, int32_t sentence);

  const std::vector<std::unique_ptr<TMenuCollection>>& Collections() const { return FCollections; }
  TSingDraw& Drawer() { return FDraw; }

private:
  // The collection rebuilt from its theme record, so the previous song's
  // lines are gone, with the eight pitch lines of `frame`.
  void SetUpPitchLines(size_t collection, const TNotesFrame& frame);

  TThemeSingNotes FThemeSingNotes;
  std::vector<std::unique_ptr<TMenuCollection>> FCollections;
  TSingDraw FDraw;
  bool FInitialized = false;
  bool FHookInstalled = false;
  int32_t FTotalScreens = 1;
  int32_t FSingers = 0;
  int32_t FDifficulty = 0;
};

} // namespace vx
