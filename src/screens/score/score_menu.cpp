/*
 * Builds and drives the score screen's boxes. Initialize sets each monitor's box count, then
 * builds one themed collection per box, places and hides them, and fills texts, colours, bars and
 * avatars in that order. Step raises the bars toward their targets and adds sparkles, and View
 * shows only the current monitor's boxes before drawing. Boxes are stored monitor by monitor, so
 * those of monitor c start at c times monitor 0's count. The free functions format points, pick
 * the rating key, compute a bar's final fill and place boxes on the canvas.
 */
#include "screens/score/score_menu.h"

#include "config/language.h"
#include "config/options.h"
#include "core/text.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scoring.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/particles.h"
#include "render/texture.h"
#include "screens/sing/sing_notes_layout.h"
#include "ui/display.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <algorithm>
#include <cmath>

namespace vx {

using namespace score_box;

namespace {

// The difficulty value treated as Dynamic: it switches number formatting, the rating scale and the
// total's size in crowded boxes.
constexpr int32_t kDynamic = 3;

// Without a loaded language the key itself is returned.
std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

const TPlayerScore* ScoreOf(int32_t singer) {
  const TPlayer* player = Players ? Players->Player(singer) : nullptr;
  return player ? &player->Score : nullptr;
}

// Colour names are P, the player number from 1 and the shade, e.g. P2Dark; white when there is no
// colour table.
TRGB PlayerColor(int32_t n, const char* shade) {
  if (!Colors)
    return {1, 1, 1};
  return Colors->GetColor("P" + std::to_string(n) + shade);
}

// The theme collection a box is built from, by how many boxes share its
// monitor: one alone, the left and right of two, each of three, each of more.
size_t ThemeIndexFor(int32_t boxCount, int32_t place) {
  // E.g. two boxes on a monitor give theme 1 to the left box and theme 2 to the right; each of
  // five boxes takes theme 4.
  switch (boxCount) {
  case 1: return 0;
  case 2: return place == 0 ? 1 : 2;
  case 3: return 3;
  default: return 4;
  }
}

} // namespace

// At Dynamic the width is ignored; otherwise zeros go in front up to the width and a longer number
// stays whole: 42 at width 4 gives 0042, 123456 stays 123456.
std::string FormatScore(int32_t value, int32_t width, bool dynamic) {
  if (dynamic)
    return GroupThousands(value);
  std::string text = std::to_string(value);
  if (int32_t(text.size()) < width)
    text.insert(0, size_t(width) - text.size(), '0');
  return text;
}

std::string ScoreRatingKey(int32_t total, bool dynamic) {
  // At Dynamic a total is counted in whole thousands; one that falls between
  // two ranges (2005) takes the lower rating, as if it were a multiple of ten.
  const int32_t s = dynamic ? int32_t(std::lrint(total / 1000.0)) : total;
  // Negative totals and those above 10000 after scaling get the empty key, which FillPlayerTexts
  // shows as a blank rating.
  if (s < 0 || s > 10000)
    return {};
  struct TRange {
    int32_t Upper;
    const char* Key;
  };
  static const TRange kRanges[] = {
      {2000, "SING_RATING_DEAF"},       {4000, "SING_RATING_AMATEUR"},
      {5000, "SING_RATING_WANNABE"},    {6000, "SING_RATING_BACKING_SINGER"},
      {7000, "SING_RATING_RISING"},     {8000, "SING_RATING_LEAD_SINGER"},
      {9000, "SING_RATING_HIT_ARTIST"}, {9800, "SING_RATING_SUPERSTAR"},
      {10000, "SING_RATING_VOCALUMEN"},
  };
  // Each range reaches ten points past its upper bound: 6005 is still BACKING_SINGER and 6010 is
  // RISING; 10000 itself gets VOCALUMEN, so the final empty return is not reached for any s in 0
  // .. 10000.
  for (const TRange& r : kRanges)
    if (s < r.Upper + 10)
      return r.Key;
  return {};
}

float ScoreBarTarget(int32_t total, int32_t maxScore) {
  if (maxScore <= 0)
    return 0;
  // E.g. 7500 of 10000 gives 0.75; a negative total gives 0 and one above the maximum gives a full
  // bar.
  return std::clamp(float(total) / float(maxScore), 0.0f, 1.0f);
}

std::vector<TBoxPlace> ScoreBoxPlaces(int32_t boxes, float canvasW) {
  // The places on the 800-unit canvas ...
  std::vector<TBoxPlace> places;
  switch (boxes) {
  case 1: places = {{173, 130}}; break;
  case 2: places = {{18, 130}, {387, 130}}; break;
  case 3: places = {{20, 160}, {280, 160}, {540, 160}}; break;
  case 4: places = {{110, 120}, {110, 340}, {450, 120}, {450, 340}}; break;
  case 5: places = {{20, 120}, {110, 340}, {280, 120}, {450, 340}, {540, 120}}; break;
  case 6: places = {{20, 120}, {20, 340}, {280, 120}, {280, 340}, {540, 120}, {540, 340}}; break;
  default: break;
  }
  // ... moved to the middle of a wider one.
  for (TBoxPlace& place : places)
    place.X += (canvasW - 800) / 2;
  return places;
}

TMenuScore::TMenuScore(const TThemeMenuScore& themeMenuScore) : FThemeMenuScore(themeMenuScore) {}

int32_t TMenuScore::PlayersCount(int32_t monitor) const {
  // Any monitor other than 0 or 1 counts no boxes.
  return monitor >= 0 && monitor < 2 ? FPlayersCount[size_t(monitor)] : 0;
}

void TMenuScore::Initialize() {
  // Without a display one monitor is assumed; without a game mode there are no singers and so no
  // boxes.
  Initialize(Display ? Display->FScreens : 1, GameMode ? GameMode->Singers() : 0,
             Options ? Options->Settings.Difficulty : 0);
}

void TMenuScore::Initialize(int32_t totalScreens, int32_t singers, int32_t difficulty) {
  // At most two monitors and kMaxBoxes singers are handled, matching FPlayersCount's two slots and
  // the bar arrays' kMaxBoxes slots.
  FTotalScreens = std::clamp(totalScreens, 1, 2);
  FSingers = std::clamp(singers, 0, kMaxBoxes);
  FDifficulty = difficulty;
  FCollections.clear();
  FBoxThemes.clear();
  // Counts are reset before filling, so on one monitor the second count stays 0.
  FPlayersCount = {};
  for (int32_t c = 0; c < FTotalScreens; ++c)
    FPlayersCount[size_t(c)] = GetNotesFrameCount(c, FTotalScreens, FSingers);
  // The order matters: boxes must exist and be placed before texts, colours, bars and avatars are
  // set. SetUpAvatar runs last because it reads the pictures BuildCollections saved and may
  // recolour the texts again.
  BuildCollections();
  PlaceCollections();
  // All boxes start hidden; ShowCurrent chooses the visible ones on every View.
  for (auto& box : FCollections)
    box->FThemeCollection.Visible = false;
  const int32_t boxes = int32_t(FCollections.size());
  for (int32_t i = 0; i < boxes; ++i)
    FillPlayerTexts(i);
  for (int32_t i = 0; i < boxes; ++i)
    ColorPlayerTexts(i);
  for (int32_t i = 0; i < boxes; ++i)
    InitBar(i);
  for (int32_t i = 0; i < boxes; ++i)
    SetUpAvatar(i);
}

// --- building ----------------------------------------------------------------

void TMenuScore::BuildCollections() {
  // One singer on two monitors gets a single box, built with the lone-box theme; ShowCurrent and
  // AddBarEffect show and sparkle it on both monitors.
  if (OneSingerTwice()) {
    AddBox(0, 1);
  } else {
    for (int32_t c = 0; c < FTotalScreens; ++c)
      for (int32_t place = 0; place < FPlayersCount[size_t(c)]; ++place)
        AddBox(ThemeIndexFor(FPlayersCount[size_t(c)], place), FPlayersCount[size_t(c)]);
  }
  FTextureAvatarStatic.clear();
  // The theme's avatar picture is kept per box, both as the fallback and as the geometry a loaded
  // avatar is fitted to; a box without an avatar static stores an empty object, which keeps
  // indices aligned with FCollections.
  for (const auto& box : FCollections)
    FTextureAvatarStatic.push_back(box->Static.size() > kAvatar ? box->Static[kAvatar]->FDrawObject
                                                                : TDrawObject{});
}

void TMenuScore::AddBox(size_t themeIndex, int32_t boxCount) {
  // Boxes past kMaxBoxes are dropped, since the bar arrays have only kMaxBoxes slots.
  if (FCollections.size() >= size_t(kMaxBoxes))
    return;
  TThemeCollection theme;
  const auto& collections = FThemeMenuScore.Collections;
  if (!collections.empty())
    theme = collections[std::min(themeIndex, collections.size() - 1)];
  // n is the player number from 1, which is the box's place in build order.
  const int32_t n = int32_t(FCollections.size()) + 1;
  ColorThemeCollection(theme, n);
  if (boxCount >= 4 && FDifficulty == kDynamic && theme.Text.size() > kTotal) {
    // The millions of Dynamic need a smaller total in the narrow boxes.
    TThemeText& total = theme.Text[kTotal];
    // E.g. size 20 at Y 50 becomes size 17 at Y 54, in all three states.
    total.Size = total.SelectSize = total.DeselectSize = total.Size - 3;
    total.Y = total.SelectY = total.DeselectY = total.Y + 4;
  }
  // FBoxThemes and FCollections grow together, so index i names the same box in both.
  FBoxThemes.push_back(theme);
  FCollections.push_back(std::make_unique<TMenuCollection>(theme));
}

void TMenuScore::ColorThemeCollection(TThemeCollection& collection, int32_t n) const {
  // Only hues are taken from the player's colours: the bar back and its cap use the Lightest hue,
  // the card, fill and fill cap the Dark hue. Each texture name gets the player number appended,
  // and parts missing from the theme are skipped.
  const float dark = TColors::RGBToHSL(PlayerColor(n, "Dark")).H;
  const float lightest = TColors::RGBToHSL(PlayerColor(n, "Lightest")).H;
  for (size_t k : {kCard, kBarBack, kBarBackCap, kBarFill, kBarFillCap}) {
    if (k >= collection.Static.size())
      continue;
    TThemeStatic& s = collection.Static[k];
    s.Tex += std::to_string(n);
    s.Hue = (k == kBarBack || k == kBarBackCap) ? lightest : dark;
  }
}

void TMenuScore::PlaceCollections() {
  for (int32_t c = 0; c < FTotalScreens; ++c) {
    // With 3 boxes on monitor 0, monitor 1's first box is index 3.
    const size_t first = size_t(c) * size_t(FPlayersCount[0]);
    const std::vector<TBoxPlace> places =
        ScoreBoxPlaces(FPlayersCount[size_t(c)], DrawMetrics().RenderW);
    for (size_t k = 0; k < places.size() && first + k < FCollections.size(); ++k) {
      FCollections[first + k]->FThemeCollection.X = places[k].X;
      FCollections[first + k]->FThemeCollection.Y = places[k].Y;
    }
  }
}

// --- texts and colours -------------------------------------------------------

void TMenuScore::FillPlayerTexts(int32_t i) {
  auto& texts = FCollections[size_t(i)]->Text;
  // Texts missing from the theme are skipped rather than indexed.
  auto set = [&](size_t k, const std::string& value) {
    if (k < texts.size())
      texts[k]->SetTextOld(value);
  };
  // A singer without player data shows the values of a default TPlayerScore.
  const TPlayerScore none;
  const TPlayerScore& score = ScoreOf(i) ? *ScoreOf(i) : none;
  const bool dynamic = FDifficulty == kDynamic;
  set(kName, GameMode ? GameMode->GetPlayerNowPlayingName(i) : std::string());
  set(kNotes, FormatScore(score.ScoreI(), 4, dynamic));
  set(kLineBonus, FormatScore(score.ScoreLineI(), 4, dynamic));
  set(kGolden, FormatScore(score.ScoreGoldenI(), 4, dynamic));
  // Notes, line bonus and golden are padded to 4 digits and the total to 5, except at Dynamic; an
  // empty key leaves the rating blank instead of being translated.
  const std::string key = ScoreRatingKey(score.ScoreTotalI(), dynamic);
  set(kRating, key.empty() ? std::string() : T(key));
  set(kTotal, FormatScore(score.ScoreTotalI(), 5, dynamic));
  set(kLabel, "P" + std::to_string(i + 1));
}

void TMenuScore::ColorPlayerTexts(int32_t i) {
  TMenuCollection& box = *FCollections[size_t(i)];
  // The name text and the avatar tint take the player's Dark colour; RecolorOld is called after
  // the avatar's theme colour changes.
  const TRGB c = PlayerColor(i + 1, "Dark");
  if (box.Text.size() > kName) {
    TThemeText& name = box.Text[kName]->FThemeText;
    name.ColR = c.R;
    name.ColG = c.G;
    name.ColB = c.B;
  }
  if (box.Static.size() > kAvatar) {
    TMenuStatic& avatar = *box.Static[kAvatar];
    avatar.FThemeStatic.ColR = c.R;
    avatar.FThemeStatic.ColG = c.G;
    avatar.FThemeStatic.ColB = c.B;
    avatar.RecolorOld();
  }
}

void TMenuScore::SetUpAvatar(int32_t i) {
  TMenuCollection& box = *FCollections[size_t(i)];
  if (box.Static.size() <= kAvatar)
    return;
  TMenuStatic& avatar = *box.Static[kAvatar];
  auto showLabel = [&](bool visible) {
    if (box.Text.size() > kLabel)
      box.Text[kLabel]->FThemeText.Visible = visible;
  };
  // The singer of this round, whose result the box shows.
  const int32_t q = GameMode ? GameMode->GetPlayerNowPlayingID(i) : -1;
  // With no profile module or no avatar path for q, no texture is loaded and the default picture
  // is used.
  const auto file = Profile ? Profile->AvatarPath(q) : std::nullopt;
  TDrawObject picture;
  if (file && Texture)
    picture = Texture->GetDrawObject(file->string(), "plain", false, 0, 0);
  avatar.FThemeStatic.Visible = true;
  // An empty name means no texture was loaded: the theme's picture comes back with the P label
  // shown and tinted.
  if (picture.Name.empty()) {
    avatar.FDrawObject = FTextureAvatarStatic[size_t(i)];
    showLabel(true);
    ColorPlayerTexts(i);
    return;
  }
  // A loaded avatar takes its position, alignment and depth from the theme's draw object and its
  // size from the theme static. It is drawn untinted and opaque, and the P label is hidden.
  const TDrawObject& d = FTextureAvatarStatic[size_t(i)];
  const TThemeStatic& t = avatar.FThemeStatic;
  picture.X = d.X;
  picture.XS = d.XS;
  picture.Y = d.Y;
  picture.Align = d.Align;
  picture.Z = d.Z;
  picture.W = t.W;
  picture.WS = t.WS;
  picture.H = t.H;
  picture.ColR = picture.ColG = picture.ColB = 1;
  picture.Int = picture.Alpha = 1;
  avatar.FDrawObject = picture;
  showLabel(false);
}

// --- the bars ----------------------------------------------------------------

void TMenuScore::InitBar(int32_t i) {
  const TPlayerScore* score = ScoreOf(i);
  // Bars start just below zero, so Step's target-above-now test holds even for a target of 0; the
  // bar then advances once to exactly 0 and stops.
  FBarNow[size_t(i)] = FBarLast[size_t(i)] = -1e-10f;
  FBarTarget[size_t(i)] =
      ScoreBarTarget(score ? score->ScoreTotalI() : 0, TScoring::GetMaxScore({FDifficulty, 0, 0}));
  if (!BarsAnimate()) {
    // Too many boxes to watch them rise: each stands at its level at once.
    FBarNow[size_t(i)] = FBarLast[size_t(i)] = FBarTarget[size_t(i)];
  }
  LayoutBar(i);
}

void TMenuScore::Step(float seconds) {
  if (!BarsAnimate())
    return;
  for (int32_t i = 0; i < int32_t(FCollections.size()); ++i) {
    // The negated test also skips a NaN target; a bar is laid out and sparkles only while it
    // rises.
    if (!(FBarTarget[size_t(i)] > FBarNow[size_t(i)]))
      continue;
    AdvanceBar(i, seconds);
    LayoutBar(i);
    AddBarEffect(i);
  }
}

void TMenuScore::AdvanceBar(int32_t i, float timeSkip) {
  const size_t k = size_t(i);
  FBarLast[k] = FBarNow[k];
  // At 0.3 per second and 60 frames a second a bar gains 0.005 per frame, and min keeps it from
  // passing its target.
  FBarNow[k] = std::min(FBarNow[k] + timeSkip * kBarSpeed, FBarTarget[k]);
}

void TMenuScore::LayoutBar(int32_t i) {
  TMenuCollection& box = *FCollections[size_t(i)];
  const TThemeCollection& theme = FBoxThemes[size_t(i)];
  if (box.Static.size() <= kBarFillCap || theme.Static.size() <= kBarFillCap)
    return;
  const TDrawObject& back = box.Static[kBarBack]->FDrawObject;
  const float h = box.Static[kBarBackCap]->FDrawObject.H;
  // e is the filled height over back plus cap: at level 0.5 with a back 200 high and a cap 20
  // high, e is 110, the fill is 90 high and the cap sits on top of it, 110 units above the bottom.
  const float e = std::max(0.0f, FBarNow[size_t(i)] * (back.H + h));
  TMenuStatic& fill = *box.Static[kBarFill];
  TMenuStatic& cap = *box.Static[kBarFillCap];
  fill.FDrawObject.H = e - h;
  // The fill height is negative, and the fill hidden, whenever e is below the cap's height.
  fill.FThemeStatic.Visible = fill.FDrawObject.H >= 0;
  fill.FDrawObject.Y = back.Y + back.H - fill.FDrawObject.H;
  const float themeTexY2 = theme.Static[kBarFillCap].TexY2;
  if (e < h) {
    // Below the cap's height only the cap shows, cut to the level.
    cap.FDrawObject.H = e;
    cap.FDrawObject.Y = back.Y + back.H - e;
    // The cap's texture is cut in proportion: e of 10 under a cap 20 high shows half the texture's
    // height; a cap of zero height keeps the full texture.
    cap.FDrawObject.TexY2 = h > 0 ? e / h * themeTexY2 : themeTexY2;
  } else {
    cap.FDrawObject.H = h;
    cap.FDrawObject.TexY1 = 0;
    cap.FDrawObject.TexY2 = themeTexY2;
    cap.FDrawObject.Y = fill.FDrawObject.Y - h;
  }
}

void TMenuScore::AddBarEffect(int32_t i) {
  TMenuCollection& box = *FCollections[size_t(i)];
  if (!Effects || box.Static.size() <= kBarFillCap)
    return;
  // The cap's rectangle is relative to its box, so the box's position is added.
  const TRect r = box.Static[kBarFillCap]->DisplayRectOld();
  const float x = box.FThemeCollection.X, y = box.FThemeCollection.Y;
  const float height = box.Static[kBarBack]->FDrawObject.H + box.Static[kBarBackCap]->FDrawObject.H;
  const float x1 = float(r.Left) + x, x2 = float(r.Right) + x, y1 = float(r.Top) + y;
  // The strip gained in this frame, above the cap.
  const float y2 = y1 + (FBarLast[size_t(i)] - FBarNow[size_t(i)]) * height;
  // Boxes at or past monitor 0's count belong to monitor 1.
  const int32_t screen = i >= FPlayersCount[0] ? 1 : 0;
  Effects->AddScoreBarEffect(screen, x1, y1, x2, y2, i);
  // The lone box of one singer on two monitors sparkles on both.
  if (OneSingerTwice())
    Effects->AddScoreBarEffect(1, x1, y1, x2, y2, i);
}

// --- drawing -----------------------------------------------------------------

void TMenuScore::ShowCurrent() {
  // Every box is hidden first, then only the boxes of the monitor DrawMetrics names as current are
  // shown.
  for (auto& box : FCollections)
    box->FThemeCollection.Visible = false;
  if (OneSingerTwice()) {
    if (!FCollections.empty())
      FCollections[0]->FThemeCollection.Visible = true;
    return;
  }
  // ScreenCur is clamped to 0 or 1 to match FPlayersCount's two slots.
  const int32_t c = std::clamp(DrawMetrics().ScreenCur, 0, 1);
  const size_t first = size_t(c) * size_t(FPlayersCount[0]);
  for (size_t k = 0; k < size_t(FPlayersCount[size_t(c)]) && first + k < FCollections.size(); ++k)
    FCollections[first + k]->FThemeCollection.Visible = true;
}

void TMenuScore::View() {
  // Visibility is set again on each call, following the current monitor.
  ShowCurrent();
  for (auto& box : FCollections)
    box->Draw(0, 0);
}

} // namespace vx
