#include "ui/menu_static.h"

#include "core/log.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "ui/input.h"
#include "ui/pad_input.h"
#include "ui/widget_support.h"

#include <algorithm>

namespace vx {

namespace {

// Picture types whose pixels carry their own colour: drawn in white.
bool KeepsOwnColour(const std::string& typ) { return typ == "Transparent" || typ == "BA Colored"; }

// Draws `d` at (px, py); a picture that spans the canvas's whole width (a
// vignette, a legend bar) spans the whole window where the window shows
// more than the canvas, so a theme laid out for a narrower shape has no
// seam at the canvas's sides.
void DrawAcrossWindow(TDrawObject& d, float px, float py) {
  const TDrawMetrics& m = DrawMetrics();
  const float left = px + d.X + d.XS, right = left + d.W + d.WS;
  const bool spans = d.Align == 0 && left <= 0.5f && right >= m.RenderW - 0.5f;
  if (!spans || (m.View.Left >= 0 && m.View.Right <= m.RenderW)) {
    DrawTextureObject(d, px, py);
    return;
  }
  const float x = d.X, w = d.W;
  d.X = std::min(left, m.View.Left) - px - d.XS;
  d.W = std::max(right, m.View.Right) - std::min(left, m.View.Left) - d.WS;
  DrawTextureObject(d, px, py);
  d.X = x;
  d.W = w;
}

} // namespace

TMenuStatic::TMenuStatic() = default;

TMenuStatic::TMenuStatic(const TDrawObject& drawObject) : FDrawObject(drawObject) {}

TMenuStatic::TMenuStatic(const TThemeStatic& themeStatic) : FThemeStatic(themeStatic) {
  const TThemeStatic& t = FThemeStatic;
  FDrawObject = widget::LoadPicture(widget::SkinTextureFile(t.Tex), t.Typ, t.Hue);
  TDrawObject& d = FDrawObject;
  d.Filter = t.Filter;
  d.X = t.X;
  d.XS = t.XS;
  d.Y = t.Y;
  d.W = t.W;
  d.WS = t.WS;
  d.H = t.H;
  d.Z = t.Z;
  d.Align = t.Align;
  d.Slice = t.Slice;
  d.Alpha = t.Alpha;
  d.TexX1 = t.TexX1;
  d.TexY1 = t.TexY1;
  d.TexX2 = t.TexX2;
  d.TexY2 = t.TexY2;
  d.Reflection = t.Reflection;
  d.ReflectionSpacing = t.ReflectionSpacing;
  d.Shader = t.Shader;
  d.Shadow = t.Shadow;
  d.ScaleRes = 1.0f;
  if (KeepsOwnColour(t.Typ)) {
    d.ColR = d.ColG = d.ColB = 1;
  } else {
    d.ColR = t.ColR;
    d.ColG = t.ColG;
    d.ColB = t.ColB;
  }
  LoadPadPicture(t.Tex, t.Typ, t.Hue);
}

void TMenuStatic::LoadPadPicture(const std::string& keyPicture, const std::string& type,
                                 float hue) {
  FPicture = keyPicture;
  FPadPicture.clear();
  const std::string pad = PadPictureFor(keyPicture);
  if (pad.empty())
    return;
  const std::string file = widget::SkinTextureFile(pad);
  if (file.empty())
    return; // a skin without controller pictures keeps showing the keys
  FPadDrawObject = widget::LoadPicture(file, type, hue);
  FPadPicture = pad;
}

std::string TMenuStatic::ShownPicture() const {
  return !FPadPicture.empty() && LastInputFromPad() ? FPadPicture : FPicture;
}

TDrawObject& TMenuStatic::Shown() {
  if (FPadPicture.empty() || !LastInputFromPad())
    return FDrawObject;
  // The static's place, size and colour with the other picture.
  FDrawn = FDrawObject;
  FDrawn.Name = FPadDrawObject.Name;
  FDrawn.FromCache = FPadDrawObject.FromCache;
  FDrawn.TexWPix = FPadDrawObject.TexWPix;
  FDrawn.TexHPix = FPadDrawObject.TexHPix;
  return FDrawn;
}

void TMenuStatic::Initialize() {
  const std::string file = widget::SkinTextureFile(ElementData.Tex);
  if (file.empty()) {
    Log().Error("TMenuStatic.Initialize Can't resolve texture filename for static:" +
                ElementData.Name);
    // Shows nothing rather than the picture an earlier theme gave it.
    FDrawObject = widget::LoadPicture({}, {}, -1);
    FPicture = ElementData.Tex;
    FPadPicture.clear();
    return;
  }
  FDrawObject = widget::LoadPicture(file, ElementData.TexType, ElementData.Hue);
  LoadPadPicture(ElementData.Tex, ElementData.TexType, ElementData.Hue);
}

void TMenuStatic::ViewSelf(float ax, float ay) {
  TDrawObject& d = FDrawObject;
  widget::PlaceFromElement(d, ElementData);
  d.TexX1 = d.TexY1 = 0;
  d.TexX2 = d.TexY2 = 1;
  DrawAcrossWindow(Shown(), ax, ay);
}

void TMenuStatic::Recolor() {
  TElement::Recolor();
  FDrawObject.ColR = ElementData.ColR;
  FDrawObject.ColG = ElementData.ColG;
  FDrawObject.ColB = ElementData.ColB;
}

void TMenuStatic::ViewOld(float px, float py) {
  if (FThemeStatic.Visible)
    DrawAcrossWindow(Shown(), px, py);
}

void TMenuStatic::RecolorOld() {
  FDrawObject.ColR = FThemeStatic.ColR;
  FDrawObject.ColG = FThemeStatic.ColG;
  FDrawObject.ColB = FThemeStatic.ColB;
}

TRect TMenuStatic::DisplayRectOld() const { return widget::AlignedRect(FDrawObject); }

} // namespace vx
