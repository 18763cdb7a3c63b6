/*
 * Places and fills the sing screen's score boxes each time the screen is drawn. Initialize stores
 * the monitors, singers and difficulty and resets every collection to the theme's. View then hides
 * all boxes and asks the notes layout for each frame on the monitor being drawn. It shows and
 * arranges the box of that frame's player. LayoutFor gives per-layout offsets for the box, avatar,
 * score and label; PlaceBox positions the whole collection relative to the frame. View draws
 * nothing until Initialize has run.
 */
#include "screens/sing_data.h"

#include "config/options.h"
#include "core/singletons.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "render/draw_target.h"
#include "screens/sing_line_bonus.h"
#include "screens/sing_notes_layout.h"
#include "ui/display.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

namespace vx {

namespace {

// The Difficulty setting value of the dynamic difficulty, as in CreateNotesFrame's list (0 easy to
// 3 dynamic).
constexpr int32_t kDynamic = 3;

// The box's place and size, the avatar's place and the texts' places and
// sizes for each of the four layouts of the frames.
struct TBoxLayout {
  float BoxX, BoxScaleW, BoxScaleH;
  float AvatarX, AvatarY;
  float ScoreX, ScoreY, ScoreSize;
  float LabelX, LabelY;
};

// Layout types 1 to 3 have their own values; 0 and any other value take the default at X 693.
// Under Dynamic, type 3 moves the box and score 7 to the right (80 instead of 73).
TBoxLayout LayoutFor(int32_t type, bool dynamic) {
  switch (type) {
  case 1: return {303, 1, 1, 0, 2, 302, 4, 11, 0, 10};
  case 2: return {303, 0.91f, 0.85f, 0, 2, 302, 3, 10, 0, 10};
  case 3: return {dynamic ? 80.f : 73.f, 0.91f, 0.85f, 0, 0, dynamic ? 79.f : 72.f, 3, 10, 0, 8};
  default: return {693, 1, 1, 0, 2, 692, 4, 11, 0, 10};
  }
}

} // namespace

TMenuSingData::TMenuSingData(const TThemeSingData& themeSingData) : FThemeSingData(themeSingData) {
  for (const TThemeCollection& c : FThemeSingData.Collections)
    FCollections.push_back(std::make_unique<TMenuCollection>(c));
}

void TMenuSingData::Initialize() {
  Initialize(Display ? Display->FScreens : 1, GameMode ? GameMode->Singers() : 0,
             Options ? Options->Settings.Difficulty : 0);
}

// The vector keeps its size, but each entry becomes a new collection, so earlier positions,
// visibility and texts are dropped.
void TMenuSingData::Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty) {
  FTotalScreens = totalScreens;
  FSingers = singers;
  FDifficulty = difficulty;
  // Every song starts from the theme's boxes, the default avatar and label.
  for (size_t i = 0; i < FCollections.size(); ++i)
    FCollections[i] = std::make_unique<TMenuCollection>(FThemeSingData.Collections[i]);
  FInitialized = true;
}

void TMenuSingData::ArrangeBox(TMenuCollection& c, const TThemeCollection& theme, int32_t type) {
  const bool dynamic = FDifficulty == kDynamic;
  const TBoxLayout l = LayoutFor(type, dynamic);
  // The box is the first static and the avatar the second; each part is set only when it exists.
  // For type 2 the box is 0.91 of the theme's width and 0.85 of its height. Under Dynamic the
  // width base is 140 instead of the theme's.
  if (!c.Static.empty() && !theme.Static.empty()) {
    TDrawObject& box = c.Static[0]->FDrawObject;
    const float themeWS = dynamic ? 140 : theme.Static[0].WS;
    box.X = l.BoxX;
    box.WS = l.BoxScaleW * themeWS;
    box.H = l.BoxScaleH * theme.Static[0].H;
  }
  if (c.Static.size() > 1) {
    c.Static[1]->FDrawObject.X = l.AvatarX;
    c.Static[1]->FDrawObject.Y = l.AvatarY;
  }
  if (!c.Text.empty()) {
    TThemeText& score = c.Text[0]->FThemeText;
    score.X = l.ScoreX;
    score.DeselectY = score.SelectY = l.ScoreY;
    // The millions of the Dynamic difficulty take one size less.
    score.DeselectSize = score.SelectSize = l.ScoreSize - (dynamic ? 1 : 0);
  }
  if (c.Text.size() > 1) {
    TThemeText& label = c.Text[1]->FThemeText;
    label.X = l.LabelX;
    label.DeselectY = label.SelectY = l.LabelY;
  }
}

// A player number outside the collections is ignored. Types 0 and 1 put the box 160 above the
// frame's Y, and type 2 puts it 120 above. Type 3 lines the boxes up at Y 61, 290 apart per frame,
// so frame 2 sits at x + 617.
void TMenuSingData::PlaceBox(int32_t player, int32_t type, float x, float y, int32_t frameNum) {
  if (player < 0 || size_t(player) >= FCollections.size())
    return;
  TMenuCollection& c = *FCollections[size_t(player)];
  c.FThemeCollection.Visible = true;
  ArrangeBox(c, FThemeSingData.Collections[size_t(player)], type);
  c.FThemeCollection.XS = 0;
  switch (type) {
  case 0:
  case 1:
    c.FThemeCollection.X = x + 17;
    c.FThemeCollection.Y = y - 160;
    break;
  case 2:
    c.FThemeCollection.X = x + 17;
    c.FThemeCollection.Y = y - 120;
    break;
  case 3:
    c.FThemeCollection.X = x + 37 + 290 * float(frameNum);
    c.FThemeCollection.Y = 61;
    break;
  default: break;
  }
}

void TMenuSingData::SetScoreAllPlayers() {
  // Only the first FSingers players get a score, and never more players than there are
  // collections.
  for (int32_t i = 0; i < FSingers && size_t(i) < FCollections.size(); ++i) {
    const TPlayer* player = Players ? Players->Player(i) : nullptr;
    auto& texts = FCollections[size_t(i)]->Text;
    if (player && !texts.empty())
      texts[0]->SetTextOld(SingScoreText(player->Score.ScoreTotalI(), FDifficulty == kDynamic));
  }
}

void TMenuSingData::View() {
  if (!FInitialized)
    return;
  const TDrawMetrics& m = DrawMetrics();
  for (auto& c : FCollections)
    c->FThemeCollection.Visible = false;
  // All boxes are hidden first, so a player with no frame on this monitor keeps a hidden box.
  for (int32_t n = 0; n < GetNotesFrameCount(m.ScreenCur, FTotalScreens, FSingers); ++n) {
    const TNotesFrame f =
        CreateNotesFrame(n, m.ScreenCur, FTotalScreens, FSingers, FDifficulty, m.ScreenAspectW);
    PlaceBox(f.PlayerNum, f.DataPositionType, f.X, f.Y, n);
  }
  SetScoreAllPlayers();
  for (auto& c : FCollections)
    c->Draw(0, 0);
}

} // namespace vx
