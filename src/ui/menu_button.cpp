/*
 * Draws a themed button. Its main picture's place, size, intensity and (when there is no second
 * picture) opacity blend between the theme's deselected D… values and selected S… values, weighted
 * by SelectProgress. ViewOld advances SelectProgress from SelectBool on every frame. SetSelect and
 * RecolorOld set colours and opacities at once, and ViewOld then animates the geometry. An
 * optional second picture (theme Tex2) copies the main picture's geometry and colour and is drawn
 * only while its opacity is above zero. Child statics and texts are drawn relative to the button's
 * position, and the texts share its progress.
 */
#include "ui/menu_button.h"

#include "core/log.h"
#include "core/vxtime.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "ui/widget_support.h"

#include <cmath>

namespace vx {

namespace {

void SetColour(TDrawObject& d, float r, float g, float b) {
  d.ColR = r;
  d.ColG = g;
  d.ColB = b;
}

void SetWhite(TDrawObject& d) {
  SetColour(d, 1, 1, 1);
  d.Int = 1;
}

// Linear blend: p = 0 gives from and p = 1 gives to; for example, from 10, to 30 and p 0.25 give
// 10 + 20 × 0.25 = 15.
float Mix(float from, float to, float p) { return from + (to - from) * p; }

} // namespace

TMenuButton::TMenuButton() {
  SetWhite(DrawObject);
  DrawObject.Alpha = 1;
  DrawObject.Size = 1;
}

// Whatever colour and opacity the given object had, the button starts white at full opacity; Size
// comes from drawObject.
TMenuButton::TMenuButton(const TDrawObject& drawObject) : TMenuButton() {
  DrawObject = drawObject;
  SetWhite(DrawObject);
  DrawObject.Alpha = 1;
}

TMenuButton::TMenuButton(const TThemeButton& themeButton) : TMenuButton() {
  FThemeButton = themeButton;
  const TThemeButton& t = FThemeButton;
  DrawObject = widget::ButtonPicture(t);
  TDrawObject& d = DrawObject;
  SetWhite(d);
  d.TexX1 = t.TexX1;
  d.TexY1 = t.TexY1;
  d.TexX2 = t.TexX2;
  d.TexY2 = t.TexY2;
  d.Reflection = t.Reflection;
  d.ReflectionSpacing = t.ReflectionSpacing;

  // Without Tex2 the second object is just a copy held at opacity 0, and ViewOld never draws it.
  DrawObject2 = DrawObject;
  if (HasSecondPicture()) {
    // Loaded with hue -1, and given the main picture's alignment, scaling, slice and reflection so
    // both pictures line up.
    DrawObject2 = widget::LoadPicture(widget::SkinTextureFile(t.Tex2), t.Typ, -1);
    DrawObject2.Align = d.Align;
    DrawObject2.ScaleRes = d.ScaleRes;
    DrawObject2.Slice = d.Slice;
    DrawObject2.Reflection = d.Reflection;
    DrawObject2.ReflectionSpacing = d.ReflectionSpacing;
  }
  DrawObject2.Alpha = 0;

  // Runs before Static and Text are filled, so no child text receives SetSelected here.
  SetSelect(false);
  for (const TThemeStatic& s : t.Static)
    Static.push_back(std::make_unique<TMenuStatic>(s));
  for (const TThemeText& text : t.Text)
    Text.push_back(std::make_unique<TMenuText>(text));
}

TMenuButton::~TMenuButton() = default;

void TMenuButton::SetX(float value) {
  if (DrawObject.X != value)
    DrawObject.X = value;
}

void TMenuButton::SetY(float value) {
  if (DrawObject.Y != value)
    DrawObject.Y = value;
}

void TMenuButton::SetZ(float value) {
  if (DrawObject.Z != value)
    DrawObject.Z = value;
}

void TMenuButton::SetSelect(bool value) {
  SelectBool = value;
  const TThemeButton& t = FThemeButton;
  // When selected, the main picture takes SAlpha and the second is hidden. When deselected, the
  // second shows at SAlpha, and the main picture takes DAlpha only when there is no second
  // picture.
  if (value) {
    SetColour(DrawObject, t.SColR, t.SColG, t.SColB);
    DrawObject.Int = t.SInt;
    DrawObject.Alpha = t.SAlpha;
    SetColour(DrawObject2, t.SColR, t.SColG, t.SColB);
    DrawObject2.Int = t.SInt;
    DrawObject2.Alpha = 0;
  } else {
    SetColour(DrawObject, t.DColR, t.DColG, t.DColB);
    DrawObject.Int = t.DInt;
    if (!HasSecondPicture())
      DrawObject.Alpha = t.DAlpha;
    SetColour(DrawObject2, t.DColR, t.DColG, t.DColB);
    DrawObject2.Int = t.DInt;
    DrawObject2.Alpha = t.SAlpha;
  }
  for (auto& text : Text)
    text->SetSelected(value);
}

void TMenuButton::ViewOld(float px, float py) {
  if (!FThemeButton.Visible)
    return;
  // The blends below give the D values at progress 0 and the S values at 1.
  SelectProgress = widget::StepProgress(SelectProgress, SelectBool);
  const float p = SelectProgress;
  const TThemeButton& t = FThemeButton;
  TDrawObject& d = DrawObject;
  d.X = Mix(t.DX, t.SX, p);
  d.XS = Mix(t.DXS, t.SXS, p);
  d.Y = Mix(t.DY, t.SY, p);
  d.W = Mix(t.DW, t.SW, p);
  d.WS = Mix(t.DWS, t.SWS, p);
  d.H = Mix(t.DH, t.SH, p);
  d.Z = Mix(t.DZ, t.SZ, p);
  d.Size = Mix(t.DSize, t.SSize, p);
  d.Int = Mix(t.DInt, t.SInt, p);
  if (!HasSecondPicture())
    d.Alpha = Mix(t.DAlpha, t.SAlpha, p);
  DrawTextureObject(d, px, py);

  if (HasSecondPicture()) {
    TDrawObject& d2 = DrawObject2;
    d2.ScaleRes = d.ScaleRes;
    d2.X = d.X;
    d2.XS = d.XS;
    d2.Y = d.Y;
    d2.W = d.W;
    d2.WS = d.WS;
    d2.H = d.H;
    d2.Z = d.Z;
    d2.Size = d.Size;
    SetColour(d2, d.ColR, d.ColG, d.ColB);
    d2.Int = d.Int;
    d2.Align = d.Align;
    // The opacity stays as SetSelect left it; at 0 the draw is skipped.
    if (d2.Alpha > 0)
      DrawTextureObject(d2, px, py);
  }

  // XS is divided by ScreenAspectW, in the same way as in DisplayRect.
  const float ox = px + d.X + d.XS / DrawMetrics().ScreenAspectW;
  const float oy = py + d.Y;
  for (auto& s : Static) {
    s->Model(float(TimeSkip));
    s->ViewOld(ox, oy);
  }
  for (auto& text : Text) {
    // Texts take the button's progress, so their blending follows the button's.
    text->FSelectProgress = SelectProgress;
    text->Model(float(TimeSkip));
    text->ViewOld(ox, oy);
  }
}

// Unlike SetSelect, this sets the main picture's opacity in both states and leaves the second
// picture's opacity as it was.
void TMenuButton::RecolorOld() {
  Log().Debug("Recolor");
  const TThemeButton& t = FThemeButton;
  if (SelectBool) {
    SetColour(DrawObject, t.SColR, t.SColG, t.SColB);
    DrawObject.Int = t.SInt;
    DrawObject.Alpha = t.SAlpha;
    SetColour(DrawObject2, t.SColR, t.SColG, t.SColB);
    DrawObject2.Int = t.SInt;
  } else {
    SetColour(DrawObject, t.DColR, t.DColG, t.DColB);
    DrawObject.Int = t.DInt;
    DrawObject.Alpha = t.DAlpha;
    SetColour(DrawObject2, t.DColR, t.DColG, t.DColB);
    DrawObject2.Int = t.DInt;
  }
}

TRect TMenuButton::DisplayRectOld() const { return widget::GrownRect(DrawObject); }

// The rectangle of the child named StaticSelected, moved by the button's rounded position; without
// that child, a default-constructed rectangle.
TRecS TMenuButton::DisplayRect() const {
  const TElement* selected = GetElement("StaticSelected");
  if (!selected)
    return {};
  const TElementData& e = ElementData;
  const float dx = std::nearbyint(e.X + e.XS / DrawMetrics().ScreenAspectW);
  const float dy = std::nearbyint(e.Y);
  TRecS r = selected->DisplayRect();
  r.Left = std::nearbyint(r.Left + dx);
  r.Right = std::nearbyint(r.Right + dx);
  r.Top = std::nearbyint(r.Top + dy);
  r.Bottom = std::nearbyint(r.Bottom + dy);
  return r;
}

} // namespace vx
