/*
 * Gives a cover button a duet badge made of two extra statics, a dark disc and an icon inset
 * within it, found again later by their theme names. ShowDuetBadge sizes and places both from the
 * button's current draw object each time it shows them, so it must be called again after the cover
 * moves or zooms. DuetBadgeArea reports the disc as last placed, in screen coordinates.
 */
#include "screens/browser/duet_badge.h"

#include "render/draw_target.h"
#include "ui/menu_button.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace vx {

namespace {

constexpr const char* kDisc = "DuetBadge";
constexpr const char* kIcon = "DuetBadgeIcon";
// A share of the cover's height, kept readable on the small covers of a
// crowded chessboard and modest on the large front cover.
constexpr float kShare = 0.24f, kMinSize = 18, kMaxSize = 44;
constexpr float kMarginShare = 0.04f, kIconInset = 0.14f;

TMenuStatic* Find(const TMenuButton& button, const char* name) {
  for (const auto& s : button.Static)
    if (s->FThemeStatic.Name == name)
      return s.get();
  return nullptr;
}

void Add(TMenuButton& button, const char* name, const char* texture, float shade, float alpha) {
  TThemeStatic record;
  record.Name = name;
  record.Tex = texture;
  record.Typ = "rgba";
  record.ColR = record.ColG = record.ColB = shade;
  record.Alpha = alpha;
  record.Visible = false;
  button.Static.push_back(std::make_unique<TMenuStatic>(record));
}

// The badge's square relative to where the button draws its statics
// (the picture's place before alignment and zoom).
struct TSquare {
  float X = 0, Y = 0, Size = 0;
};

// For example, a 100 x 100 cover at zoom 1 gets 0.24 × 100 = 24, within the clamp of 18 to 44, and
// a margin of 4, so it lands at left + 72, top + 4. A cover 300 high gets 44.
TSquare BadgeSquare(const TDrawObject& d) {
  const float aspect = DrawMetrics().ScreenAspectW;
  const float zoom = d.Size > 0 ? d.Size : 1;
  const float width = zoom * d.W + zoom * d.WS / (aspect != 0 ? aspect : 1);
  const float height = zoom * d.H;
  const float left = -(d.Align / 2) * width;
  // Zoom grows the picture around its centre, so zoom 2 on height 100 moves the top up by 50.
  const float top = -(zoom - 1) * d.H / 2;
  const float size = std::clamp(kShare * std::min(width, height), kMinSize, kMaxSize);
  const float margin = kMarginShare * height;
  return {left + width - size - margin, top + margin, size};
}

void Place(TMenuStatic& s, float x, float y, float size, const TDrawObject& cover) {
  TDrawObject& d = s.FDrawObject;
  d.X = x;
  d.Y = y;
  d.XS = d.WS = 0;
  d.W = d.H = size;
  d.Z = cover.Z;
  // A zero Int falls back to 1, and the alpha follows the cover's, clamped to 0..1, so the badge
  // fades with it.
  d.Int = cover.Int != 0 ? cover.Int : 1;
  d.Alpha = s.FThemeStatic.Alpha * std::clamp(cover.Alpha, 0.0f, 1.0f);
}

} // namespace

void ShowDuetBadge(TMenuButton& button, bool duet) {
  TMenuStatic* disc = Find(button, kDisc);
  // A button that never had a badge stays untouched when asked to hide it.
  if (!disc && !duet)
    return;
  if (!disc) {
    Add(button, kDisc, "Badge", 0.08f, 0.9f);
    Add(button, kIcon, "IconDuet", 1, 1);
    disc = Find(button, kDisc);
  }
  TMenuStatic* icon = Find(button, kIcon);
  // The two statics are always added together, so icon exists whenever disc does.
  disc->FThemeStatic.Visible = icon->FThemeStatic.Visible = duet;
  if (!duet)
    return;
  const TSquare square = BadgeSquare(button.DrawObject);
  Place(*disc, square.X, square.Y, square.Size, button.DrawObject);
  const float inset = kIconInset * square.Size;
  Place(*icon, square.X + inset, square.Y + inset, square.Size - 2 * inset, button.DrawObject);
}

bool DuetBadgeShown(const TMenuButton& button) {
  const TMenuStatic* disc = Find(button, kDisc);
  // The badge counts as shown only while both the disc and the button itself are visible.
  return disc && disc->FThemeStatic.Visible && button.FThemeButton.Visible;
}

TRect DuetBadgeArea(const TMenuButton& button) {
  const TMenuStatic* disc = Find(button, kDisc);
  if (!disc)
    return {};
  const TDrawObject& d = button.DrawObject;
  const float aspect = DrawMetrics().ScreenAspectW;
  // This is the same origin the button draws from, with XS scaled by the screen aspect as WS is in
  // BadgeSquare.
  const float ox = d.X + d.XS / (aspect != 0 ? aspect : 1), oy = d.Y;
  const TDrawObject& s = disc->FDrawObject;
  return {int32_t(std::lround(ox + s.X)), int32_t(std::lround(oy + s.Y)),
          int32_t(std::lround(ox + s.X + s.W)), int32_t(std::lround(oy + s.Y + s.H))};
}

} // namespace vx
