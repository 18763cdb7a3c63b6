// Keys and mouse shared by the song selection screen and the jukebox: both
// browse the same library view, so filter typing, stepping, categories and
// the sort and chessboard keys behave the same on either.
#include "screens/browser/screen_song_browser.h"

#include "config/options.h"
#include "render/colors.h"
#include "render/particles.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "ui/input.h"

#include <random>

namespace vx {

namespace {

bool InFilterAlphabet(char32_t c) {
  return c == U' ' || (c >= U'0' && c <= U'9') || (c >= U'a' && c <= U'z');
}

char32_t Lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

// A whole number from 0 to k - 1: where a sparkle starts and heads.
int32_t Random(int32_t k) {
  static std::mt19937 engine{std::random_device{}()};
  return k > 0 ? std::uniform_int_distribution<int32_t>(0, k - 1)(engine) : 0;
}

bool Roulette() { return !Options || Options->Settings.SongDisplay == 0; }

bool LeftAlt() { return (KeyModifiers() & kmLAlt) != 0; }

bool ShiftHeld() { return (KeyModifiers() & (kmLShift | kmRShift)) != 0; }

} // namespace

bool TScreenSongBrowser::IsFilterKey(uint32_t key, char32_t charCode) {
  if (key != 0)
    return key < 0x80 && InFilterAlphabet(char32_t(key));
  // A character typed without a key symbol (an input script, a test).
  return InFilterAlphabet(Lower(charCode));
}

bool TScreenSongBrowser::ParseKeyboard(uint32_t key, char32_t charCode, bool pressedDown) {
  // The menu drawn on top has the keys while it is open, releases included.
  if (SongMenuVisible())
    return SongMenu()->ParseKeyboard(key, charCode, pressedDown);
  if (!pressedDown)
    return true;
  bool result = true;
  if (ParseOwnKey(key, charCode, result))
    return result;

  std::string& filter = FModel.FilterStr;
  switch (key) {
  case keys::Backspace:
    if (!filter.empty()) {
      filter.pop_back();
      FModel.UpdateFilter();
    }
    break;
  case keys::Return: result = ConfirmSelection(); break;
  case keys::Escape:
    if (!filter.empty()) {
      filter.clear();
      FModel.UpdateFilter();
    } else {
      result = OnEscape();
    }
    break;
  case keys::Right: StepWithParticle(true); break;
  case keys::Left: StepWithParticle(false); break;
  case keys::F4:
    if (LeftAlt())
      return false;
    break;
  default:
    if (!CtrlHeld() && IsFilterKey(key, charCode)) {
      // The filter alphabet is plain ASCII: take the typed character when it
      // is one (a capital with Shift), else the key's own letter.
      const char32_t c = charCode > 0 && charCode < 0x80 ? charCode : char32_t(key);
      filter.push_back(char(c));
      FModel.UpdateFilter();
    }
    break;
  }
  ParseSortAndChessKeys(key);
  return result;
}

void TScreenSongBrowser::ParseSortAndChessKeys(uint32_t key) {
  TSongBrowserModel& model = FModel;
  if (Roulette()) {
    if (!Options)
      return;
    if (key == Options->Settings.KeySortPrev)
      model.SortNext(true);
    else if (key == Options->Settings.KeySortNext)
      model.SortNext(false);
    return;
  }
  const bool sortKey = FullChessKeys && ShiftHeld();
  switch (key) {
  case keys::Up: sortKey ? model.SortNext(true) : model.SelectChessUp(); return;
  case keys::Down: sortKey ? model.SortNext(false) : model.SelectChessDown(); return;
  default: break;
  }
  if (!FullChessKeys)
    return;
  switch (key) {
  case keys::PageUp: model.SelectChessPageUp(); break;
  case keys::PageDown: model.SelectChessPageDown(); break;
  case keys::Home: model.SelectChessHome(); break;
  case keys::End: model.SelectChessEnd(); break;
  default: break;
  }
}

bool TScreenSongBrowser::ConfirmSelection() {
  if (!Songs || Songs->GetCount() == 0 || !CatSongs || CatSongs->GetVisibleCoversCount() <= 0)
    return true;
  const TSong* entry = CatSongs->Entry(Selected());
  if (!entry)
    return true;
  if (!entry->Main)
    OnSongConfirmed();
  else
    FModel.ToggleCategory();
  return true;
}

void TScreenSongBrowser::AddArrowParticle(bool next, float x, float y, float x2, float y2) {
  // The game's particle layer, drawn over the covers, not the screen's own.
  if (vx::Effects)
    vx::Effects->AddEffect(next ? etSongNext : etSongPrev, 0, -1, x, 0, x2, y, 0, y2, 0.7f, -0.2f,
                           TRGB{1, 1, 1});
}

void TScreenSongBrowser::StepWithParticle(bool next) {
  // A sparkle leaves the edge the songs come from and drifts across.
  const float y = float(215 + Random(11));
  const float y2 = float(Random(601) - 80);
  if (next)
    AddArrowParticle(true, float(753 + Random(13)), y, float(759 - Random(301)), y2);
  else
    AddArrowParticle(false, float(29 + Random(13)), y, float(29 + Random(301)), y2);
  FModel.SelectSongNextVisible(!next, false);
}

// --- mouse ---------------------------------------------------------------------

bool TScreenSongBrowser::ParseMouse(int32_t action, int32_t x, int32_t y) {
  if (SongMenuVisible())
    return SongMenu()->ParseMouse(action, x, y);
  return TScreen::ParseMouse(action, x, y);
}

namespace {

int32_t ButtonOf(const std::vector<TInteract>& interactions, int32_t i) {
  if (i < 0 || size_t(i) >= interactions.size() || interactions[size_t(i)].Typ != itButton)
    return -1;
  return interactions[size_t(i)].Num;
}

} // namespace

void TScreenSongBrowser::ParseMouseOver(int32_t i, float, float) {
  const int32_t button = ButtonOf(Interactions, i);
  if (Roulette()) {
    // Only the arrows light up under the pointer: the roulette's selection
    // is the cover in front, whatever the pointer is on.
    for (int32_t arrow : {ButtonLeft, ButtonRight})
      if (arrow >= 0 && size_t(arrow) < Button.size())
        Button[size_t(arrow)]->SetSelect(button >= 0 && button == arrow);
    return;
  }
  if (i == SelInteraction)
    return;
  const int32_t first = FView.ButtonCoverStart;
  if (button < first)
    return;
  SetInteraction(i);
  // Not immediately: the board glides to a hovered cover instead of jumping.
  FModel.SelectSong(button - first, false);
}

bool TScreenSongBrowser::ParseMouseLeftClick(int32_t i, int32_t, int32_t) {
  const int32_t button = ButtonOf(Interactions, i);
  if (button >= 0 && (button == ButtonLeft || button == ButtonRight)) {
    const bool next = button == ButtonRight;
    const TRect r = Button[size_t(button)]->DisplayRectOld();
    const float cx = float(r.Left + r.Right) / 2, cy = float(r.Top + r.Bottom) / 2;
    AddArrowParticle(next, cx, cy, cx + float(Random(300) - 150), cy + float(Random(300) - 150));
    FModel.SelectSongNextVisible(!next, false);
    return true;
  }
  if (i >= 0 && i == SelInteraction)
    return ParseKeyboard(keys::Return, 0, true);
  return true;
}

} // namespace vx
