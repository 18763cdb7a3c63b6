#pragma once
// The score screen's boxes: one per singer, in the singer's colours, with
// the name, the points for notes, line bonus and golden notes, the total, a
// rating, the avatar (or the "P" label on the default picture) and a level
// bar that rises to the singer's share of the best possible score, leaving a
// trail of sparkles.

#include "render/texture.h"
#include "theme/theme_records.h"
#include "ui/screen.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// The parts of a box, by their place in the theme's collection.
namespace score_box {
constexpr size_t kCard = 0, kAvatar = 1, kBarBack = 2, kBarBackCap = 3, kBarFill = 4,
                 kBarFillCap = 5;
constexpr size_t kName = 0, kRating = 1, kNotes = 2, kLineBonus = 3, kGolden = 4, kTotal = 5,
                 kLabel = 10;
} // namespace score_box

// Points as the boxes show them: grouped by thousands at Dynamic, else
// padded with zeros to `width` digits.
std::string FormatScore(int32_t value, int32_t width, bool dynamic);
// The translation key of the rating of `total` (whole thousands at
// Dynamic); empty outside 0 .. 10000.
std::string ScoreRatingKey(int32_t total, bool dynamic);
// The bar's final fill: the share of `maxScore`, kept within 0 .. 1 (0 when
// there is no maximum).
float ScoreBarTarget(int32_t total, int32_t maxScore);

struct TBoxPlace {
  float X = 0, Y = 0;
};
// Where the boxes of one monitor go, for 1 to 6 boxes (none otherwise), on
// a canvas `canvasW` units wide: the group stays in its middle.
std::vector<TBoxPlace> ScoreBoxPlaces(int32_t boxes, float canvasW);

class TMenuScore : public TSortedWidget {
public:
  static constexpr int32_t kMaxBoxes = 6;
  // A full bar fills in 3.33 s.
  static constexpr float kBarSpeed = 0.3f;

  explicit TMenuScore(const TThemeMenuScore& themeMenuScore);

  // Every showing: the boxes afresh for the display's monitors, the game's
  // singers and the difficulty setting, the bars empty.
  void Initialize();
  void Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty);
  // The bars rise (with their sparkles) by `seconds`.
  void Step(float seconds) override;
  void View();
  void Draw() override { View(); }

  const std::vector<std::unique_ptr<TMenuCollection>>& Collections() const { return FCollections; }
  int32_t PlayersCount(int32_t monitor) const;
  float BarNow(int32_t i) const { return Valid(i) ? FBarNow[size_t(i)] : 0; }
  float BarTarget(int32_t i) const { return Valid(i) ? FBarTarget[size_t(i)] : 0; }
  // Whether the bars rise on this layout (at most two boxes on monitor 0).
  bool BarsAnimate() const { return FPlayersCount[0] <= 2; }

private:
  bool Valid(int32_t i) const { return i >= 0 && i < int32_t(FCollections.size()); }
  bool OneSingerTwice() const { return FTotalScreens == 2 && FSingers == 1; }
  void BuildCollections();
  void AddBox(size_t themeIndex, int32_t boxCount);
  void ColorThemeCollection(TThemeCollection& collection, int32_t n) const;
  void PlaceCollections();
  void FillPlayerTexts(int32_t i);
  void ColorPlayerTexts(int32_t i);
  void InitBar(int32_t i);
  void AdvanceBar(int32_t i, float timeSkip);
  void LayoutBar(int32_t i);
  void AddBarEffect(int32_t i);
  void SetUpAvatar(int32_t i);
  void ShowCurrent();

  TThemeMenuScore FThemeMenuScore;
  std::vector<std::unique_ptr<TMenuCollection>> FCollections;
  // The coloured theme copy each box was built from (the bar's rest geometry).
  std::vector<TThemeCollection> FBoxThemes;
  std::array<int32_t, 2> FPlayersCount{};
  int32_t FTotalScreens = 1;
  int32_t FSingers = 0;
  int32_t FDifficulty = 0;
  std::array<float, kMaxBoxes> FBarNow{}, FBarLast{}, FBarTarget{};
  std::vector<TDrawObject> FTextureAvatarStatic;
};

} // namespace vx
