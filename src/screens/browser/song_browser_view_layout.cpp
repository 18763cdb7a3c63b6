// The two layouts of the song browser's view: where the covers go, which of
// them are on screen (only those are shown and given a texture), and where
// the elements around them stand in each layout.
#include "screens/browser/song_browser_view.h"

#include "core/log.h"
#include "render/draw_target.h"
#include "screens/browser/songs_layout.h"
#include "songs/songs.h"
#include "theme/theme_screens.h"
#include "ui/screen.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace layout = songs_layout;

namespace {

// One step nearer than any other cover of the board, so the enlarged
// selection is drawn over its neighbours.
constexpr float kChessSelectedLift = 0.1f;
// Unselected chessboard covers are drawn at 0.6 intensity; the selected one at 1 (SInt).
constexpr float kChessUnselectedIntensity = 0.6f;

template <class T> T* At(std::vector<std::unique_ptr<T>>& list, int32_t index) {
  // Negative or out-of-range indices, such as a theme element set to -1, give null, so callers
  // skip the element.
  return index >= 0 && size_t(index) < list.size() ? list[size_t(index)].get() : nullptr;
}

// Rounds to the nearest whole number in the current rounding mode. NaN and infinities become 0.
float Round(float value) { return std::isfinite(value) ? std::nearbyint(value) : 0; }

// Both looks of a button at one place and size.
void PlaceButton(TThemeButton& t, float x, float xs, float y, float w, float h, float z) {
  // The plain, selected (S) and deselected (D) looks all get the same values, with WS 0 and Size
  // 1. Callers then change only the selected values they want to differ.
  t.X = t.SX = t.DX = x;
  t.XS = t.SXS = t.DXS = xs;
  t.Y = t.SY = t.DY = y;
  t.W = t.SW = t.DW = w;
  t.WS = t.SWS = t.DWS = 0;
  t.H = t.SH = t.DH = h;
  t.Z = t.SZ = t.DZ = z;
  t.Size = t.SSize = t.DSize = 1;
}

// The picture where the button's next draw will put it, so the mouse finds
// a cover that has not been drawn there yet.
void SyncPicture(TMenuButton& b) {
  const TThemeButton& t = b.FThemeButton;
  const float p = b.SelectProgress;
  // p 0 gives the deselected look and 1 the selected one. For example, DX 100, SX 140 and p 0.5
  // give 120.
  auto mix = [p](float from, float to) { return from + (to - from) * p; };
  TDrawObject& d = b.DrawObject;
  d.X = mix(t.DX, t.SX);
  d.XS = mix(t.DXS, t.SXS);
  d.Y = mix(t.DY, t.SY);
  d.W = mix(t.DW, t.SW);
  d.WS = mix(t.DWS, t.SWS);
  d.H = mix(t.DH, t.SH);
  d.Z = mix(t.DZ, t.SZ);
  d.Size = mix(t.DSize, t.SSize);
}

TDrawObject* StaticPicture(TMenuCollection* collection, size_t index) {
  // Null when the collection is missing or has fewer statics than the index needs.
  if (!collection || index >= collection->Static.size())
    return nullptr;
  return &collection->Static[index]->FDrawObject;
}

void MoveStatic(TMenuStatic& s, float x, float xs) {
  // Both the theme record and the drawn object are set, so the next draw and hit tests agree.
  s.FThemeStatic.X = s.FDrawObject.X = x;
  s.FThemeStatic.XS = s.FDrawObject.XS = xs;
}

} // namespace

// --- the elements around the covers --------------------------------------------

void TSongBrowserView::TakeArrangement() {
  TScreen& screen = FScreen;
  const TSongBrowserElements& e = FElements;
  TArrangement& a = FArrangement;
  // Recorded once only. Both layouts move these elements, so recording again would capture moved
  // places instead of the theme's.
  if (a.Taken)
    return;
  a.Taken = true;
  auto collectionPlace = [](TMenuCollection* c, TPlace& place, std::vector<TPlace>& statics) {
    // A missing collection leaves its place and statics at their defaults.
    if (!c)
      return;
    const TThemeCollection& t = c->FThemeCollection;
    // The collection's width and height are not recorded; only its position and visibility are
    // restored later.
    place = {t.X, t.XS, t.Y, 0, 0, 0, t.Visible};
    statics.clear();
    for (const auto& s : c->Static)
      statics.push_back({s->FDrawObject.X, s->FDrawObject.XS, s->FDrawObject.Y, s->FDrawObject.W,
                         s->FDrawObject.WS, s->FDrawObject.H, s->FThemeStatic.Visible});
  };
  collectionPlace(At(screen.Collection, e.CollectionInfo), a.InfoCollection, a.InfoStatics);
  collectionPlace(At(screen.Collection, e.CollectionChessboard), a.ChessCollection, a.ChessStatics);
  const std::array<int32_t, 4> texts = {e.TextArtist, e.TextTitle, e.TextYear, e.TextNumber};
  // A missing text or icon keeps a default place of zeros, visible.
  for (size_t i = 0; i < texts.size(); ++i)
    if (TMenuText* t = At(screen.Text, texts[i]))
      a.Texts[i] = {t->FThemeText.X, t->FThemeText.XS, t->FThemeText.Y, 0, 0, 0, true};
  const std::array<int32_t, 4> icons = {e.StaticHardDisk, e.StaticLyrics, e.StaticNotes,
                                        e.StaticVideo};
  for (size_t i = 0; i < icons.size(); ++i)
    if (TMenuStatic* s = At(screen.Static, icons[i]))
      a.Icons[i] = {s->FDrawObject.X, s->FDrawObject.XS, s->FDrawObject.Y, 0, 0, 0, true};
  const std::array<int32_t, 2> arrows = {e.ButtonLeft, e.ButtonRight};
  for (size_t i = 0; i < arrows.size(); ++i)
    if (TMenuButton* b = At(screen.Button, arrows[i]))
      a.Arrows[i] = {b->FThemeButton.X, 0, 0, 0, 0, 0, b->FThemeButton.Visible};
}

namespace {

void RestoreCollection(TMenuCollection* c, const auto& place, const auto& statics) {
  if (!c)
    return;
  c->FThemeCollection.X = place.X;
  c->FThemeCollection.XS = place.XS;
  c->FThemeCollection.Y = place.Y;
  c->FThemeCollection.Visible = place.Visible;
  // Statics are restored pairwise, up to the shorter of the screen's list and the recorded list.
  for (size_t i = 0; i < c->Static.size() && i < statics.size(); ++i) {
    TMenuStatic& s = *c->Static[i];
    MoveStatic(s, statics[i].X, statics[i].XS);
    s.FThemeStatic.Y = s.FDrawObject.Y = statics[i].Y;
    s.FThemeStatic.W = s.FDrawObject.W = statics[i].W;
    s.FThemeStatic.WS = s.FDrawObject.WS = statics[i].WS;
    s.FThemeStatic.H = s.FDrawObject.H = statics[i].H;
    s.FThemeStatic.Visible = statics[i].Visible;
  }
}

void SetArrowX(TMenuButton* b, float x, bool visible) {
  if (!b)
    return;
  // All three looks get the same X, so selecting an arrow does not move it.
  b->FThemeButton.X = b->FThemeButton.SX = b->FThemeButton.DX = x;
  b->FThemeButton.Visible = visible;
}

} // namespace

void TSongBrowserView::ArrangeRoulette() {
  TScreen& screen = FScreen;
  const TSongBrowserElements& e = FElements;
  // On the first layout the places are recorded here, before anything is moved.
  TakeArrangement();
  const TArrangement& a = FArrangement;
  RestoreCollection(At(screen.Collection, e.CollectionInfo), a.InfoCollection, a.InfoStatics);
  const std::array<int32_t, 4> texts = {e.TextArtist, e.TextTitle, e.TextYear, e.TextNumber};
  // Only X and XS are restored, since the chessboard changes only those for the texts.
  for (size_t i = 0; i < texts.size(); ++i)
    if (TMenuText* t = At(screen.Text, texts[i])) {
      t->FThemeText.X = a.Texts[i].X;
      t->FThemeText.XS = a.Texts[i].XS;
    }
  const std::array<int32_t, 4> icons = {e.StaticHardDisk, e.StaticLyrics, e.StaticNotes,
                                        e.StaticVideo};
  for (size_t i = 0; i < icons.size(); ++i)
    if (TMenuStatic* s = At(screen.Static, icons[i]))
      MoveStatic(*s, a.Icons[i].X, a.Icons[i].XS);
  if (TMenuCollection* board = At(screen.Collection, e.CollectionChessboard)) {
    // The chessboard collection is parked at X 0, XS 10, with its first static set to the render
    // width and a WS of -20.
    board->FThemeCollection.X = 0;
    board->FThemeCollection.XS = 10;
    if (TDrawObject* first = StaticPicture(board, 0)) {
      board->Static[0]->FThemeStatic.W = first->W = DrawMetrics().RenderW;
      board->Static[0]->FThemeStatic.WS = first->WS = -20;
    }
  }
  // The arrows return to their theme X and are shown.
  SetArrowX(At(screen.Button, e.ButtonLeft), a.Arrows[0].X, true);
  SetArrowX(At(screen.Button, e.ButtonRight), a.Arrows[1].X, true);
  // The roulette shows the selection in front: the single cover the
  // chessboard shows beside the board would only be a stale picture.
  if (TMenuButton* cover = At(screen.Button, e.ButtonCover)) {
    cover->FThemeButton.Visible = false;
    cover->DrawObject.Name.clear();
    cover->DrawObject2.Name.clear();
    cover->FThemeButton.Tex2.clear();
  }
}

void TSongBrowserView::ArrangeChess() {
  TScreen& screen = FScreen;
  const TSongBrowserElements& e = FElements;
  TakeArrangement();
  const TArrangement& a = FArrangement;
  // The info collection is moved to X 0, XS 10, and its second static is hidden.
  if (TMenuCollection* info = At(screen.Collection, e.CollectionInfo)) {
    info->FThemeCollection.X = 0;
    info->FThemeCollection.XS = 10;
    if (info->Static.size() > 1)
      info->Static[1]->FThemeStatic.Visible = false;
  }
  RestoreCollection(At(screen.Collection, e.CollectionChessboard), a.ChessCollection,
                    a.ChessStatics);
  if (TMenuText* t = At(screen.Text, e.TextArtist))
    t->FThemeText.X = 0, t->FThemeText.XS = 110;
  if (TMenuText* t = At(screen.Text, e.TextTitle))
    t->FThemeText.X = 0, t->FThemeText.XS = 110;
  // The year and number keep their theme XS shifted by 110. For example, a theme XS of 30 becomes
  // 140.
  if (TMenuText* t = At(screen.Text, e.TextYear))
    t->FThemeText.X = 0, t->FThemeText.XS = a.Texts[2].XS + 110;
  if (TMenuText* t = At(screen.Text, e.TextNumber))
    t->FThemeText.X = 0, t->FThemeText.XS = a.Texts[3].XS + 110;
  const std::array<int32_t, 4> icons = {e.StaticHardDisk, e.StaticLyrics, e.StaticNotes,
                                        e.StaticVideo};
  for (size_t i = 0; i < icons.size(); ++i)
    if (TMenuStatic* s = At(screen.Static, icons[i]))
      MoveStatic(*s, 0, a.Icons[i].XS + 110);
  if (TMenuButton* cover = At(screen.Button, e.ButtonCover)) {
    cover->FThemeButton.Visible = true;
    // The single cover copies the selection's pictures and fade state. With no selection it keeps
    // its previous pictures.
    if (const TMenuButton* selected = CoverButton(FModel.SelectedEntry())) {
      cover->DrawObject.Name = selected->DrawObject.Name;
      cover->DrawObject.FromCache = selected->DrawObject.FromCache;
      cover->DrawObject2.Name = selected->DrawObject2.Name;
      cover->DrawObject2.FromCache = selected->DrawObject2.FromCache;
      cover->DrawObject2.Alpha = selected->DrawObject2.Alpha;
      cover->FThemeButton.Tex2 = selected->FThemeButton.Tex2;
    }
  }
  // The arrows are moved to x 1000 and hidden.
  SetArrowX(At(screen.Button, e.ButtonLeft), 1000, false);
  SetArrowX(At(screen.Button, e.ButtonRight), 1000, false);
}

// --- the covers ------------------------------------------------------------------

void TSongBrowserView::HideOnScreen() {
  std::vector<int32_t>& shown = FOnScreen;
  // Only the covers the last layout showed are hidden, so the cost follows the screen, not the
  // library size.
  for (int32_t entry : shown)
    if (TMenuButton* button = CoverButton(entry))
      button->FThemeButton.Visible = false;
  shown.clear();
}

void TSongBrowserView::ShowCover(TMenuButton& button, int32_t catSongNum) {
  button.FThemeButton.Visible = true;
  // Recorded for the next HideOnScreen and for PlaceDuetBadges.
  FOnScreen.push_back(catSongNum);
  const std::string& picture = button.FThemeButton.Tex;
  // When Touch returns false, the button takes its name and cache flag from Acquire's draw object.
  // Otherwise the picture name itself is used.
  if (!FCoverTextures.Touch(picture)) {
    const TDrawObject d = FCoverTextures.Acquire(picture);
    button.DrawObject.Name = d.Name;
    button.DrawObject.FromCache = d.FromCache;
  } else {
    // The texture may have been made before this button showed it
    // (preloading, or the other screen's button of the same song).
    const bool fromCache = !FCoverTextures.HoldsFromFile(picture);
    // The string is rewritten only when it differs.
    if (button.DrawObject.Name != picture)
      button.DrawObject.Name = picture;
    button.DrawObject.FromCache = fromCache;
  }
}

void TSongBrowserView::SetScrollRoulette() {
  Log().Debug("Set Scroll Roulette");
  ArrangeRoulette();
  HideOnScreen();
  // Previous covers are hidden first; only the covers that land on the canvas are shown again.
  const std::vector<int32_t>& visible = FModel.VisibleEntries();
  const int32_t count = int32_t(visible.size());
  const TThemeCover& theme = FElements.CoverTheme();
  const layout::TCoverBox box{float(theme.X), float(theme.Y), float(theme.H)};
  const float aspect = DrawMetrics().ScreenAspectW;
  const float current = FModel.SongCurrent;
  // Rank is the position in the visible list, which is not the entry index used for buttons.
  for (int32_t rank = 0; rank < count; ++rank) {
    const layout::TRoulettePlace p = layout::RoulettePlace(rank, current, count, box, aspect);
    // Off-canvas covers stay hidden and are given no texture.
    if (!layout::OnCanvas(p.X, p.Y, p.W, p.H, DrawMetrics().View))
      continue;
    const int32_t entry = visible[size_t(rank)];
    TMenuButton* button = CoverButton(entry);
    if (!button)
      continue;
    TThemeButton& t = button->FThemeButton;
    // Position and size are rounded, depth is not, and XS is always 0.
    PlaceButton(t, Round(p.X), 0, Round(p.Y), Round(p.W), Round(p.H), p.Z);
    // Both looks are the same, so selection does not enlarge a roulette cover.
    t.SInt = t.DInt = 1;
    t.SAlpha = t.DAlpha = 1;
    button->DrawObject.Int = 1;
    button->DrawObject.Reflection = theme.Reflections ? 1 : 0;
    // Scales with the cover's height against the theme's. For example, a theme H of 200 and p.H of
    // 100 give 2.5; a theme H of 0 gives 0.
    button->DrawObject.ReflectionSpacing = theme.H != 0 ? p.H * 5 / float(theme.H) : 0;
    SyncPicture(*button);
    ShowCover(*button, entry);
  }
}

void TSongBrowserView::SetScrollChess() {
  ArrangeChess();
  HideOnScreen();
  // These defaults apply when the chessboard collection or its first static is missing; otherwise
  // the theme's values replace them.
  layout::TChessBoard board{600, DrawMetrics().RenderW, 0, 0, 0};
  if (TMenuCollection* c = At(FScreen.Collection, FElements.CollectionChessboard)) {
    board.CollectionXS = c->FThemeCollection.XS;
    board.CollectionY = c->FThemeCollection.Y;
    if (!c->Static.empty()) {
      const TThemeStatic& first = c->Static[0]->FThemeStatic;
      board.H = first.H;
      board.W = first.W;
      board.WS = first.WS;
    }
  }
  const int32_t countH = FModel.ChessCountH;
  const layout::TChessGeometry g =
      layout::ChessGeometry(board, countH, DrawMetrics().ScreenAspectW);
  // The model's chessboard moves count in the columns the board has room for.
  FModel.ChessCountW = g.CountW;
  const int32_t countW = g.CountW;
  const int32_t topLine = FModel.FChessTopLine;
  const std::vector<int32_t>& visible = FModel.VisibleEntries();
  const int32_t count = int32_t(visible.size());
  const int32_t buttons = CatSongs ? CatSongs->GetSongCount() : 0;
  const bool reflections = FElements.CoverTheme().Reflections;
  const int64_t first = std::max<int64_t>(int64_t(topLine) * countW, 0);
  // Indices of the visible list from the top line through countH rows (at least one). For example,
  // topLine 2, countW 5 and countH 3 give 10..24, clipped to count. The 64-bit products avoid
  // overflow, and a countW of 0 runs no loop and so never divides by it.
  const int64_t last = std::min<int64_t>(int64_t(topLine + std::max(countH, 1)) * countW, count);
  for (int64_t j = first; j < last; ++j) {
    const int32_t entry = visible[size_t(j)];
    TMenuButton* button = CoverButton(entry);
    if (!button)
      continue;
    // Index 12 with countW 5 and topLine 2 gives column 2, row 0.
    const float column = float(j % countW);
    const float row = float(j / countW - topLine);
    const float depth = layout::ChessDepth(entry, buttons);
    TThemeButton& t = button->FThemeButton;
    PlaceButton(t, 0, g.Left + column * g.Cell, g.Top + row * g.Cell, g.Cell, g.Cell, depth);
    // Selected, the cover shifts left by a quarter cell, grows to 1.5 times its size and is lifted
    // above its neighbours.
    t.SXS -= g.Cell / 4;
    t.SSize = 1.5f;
    t.SZ = depth + kChessSelectedLift;
    t.DInt = kChessUnselectedIntensity;
    t.SInt = 1;
    t.SAlpha = t.DAlpha = 1;
    button->DrawObject.Reflection = reflections ? 1 : 0;
    // Chessboard reflections use no spacing.
    button->DrawObject.ReflectionSpacing = 0;
    SyncPicture(*button);
    ShowCover(*button, entry);
  }
}

} // namespace vx
