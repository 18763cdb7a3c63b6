/*
 * Turns draw objects, glyph quads and plain rectangles into quads sent to the current draw target.
 * DrawTextureObject drives the main path. DrawObjectCorners places the object, and an area check
 * and HorizontallyVisible cull it. The texture manager then supplies the texture, and shadow, body
 * and reflection are each drawn through DrawTextureSlices, which emits one quad or three. Shader
 * effects are started and stopped in matched pairs through Cg, and texturing, blending and wrap
 * mode are switched on the shared target and set back after use.
 */
#include "render/draw.h"

#include "core/log.h"
#include "render/draw_target.h"
#include "render/shaders.h"
#include "render/texture.h"

#include <cmath>
#include <exception>

namespace vx {

namespace {

// Vertex i takes corner i and texture point i, so both arrays must use the same corner order.
TQuad MakeQuad(const TCorners& corners, const TCorners& tex, float z, const TRGBA& color) {
  TQuad quad;
  for (size_t i = 0; i < 4; ++i)
    quad[i] = {corners[i].X, corners[i].Y, z, tex[i].X, tex[i].Y, color};
  return quad;
}

// Texture coordinates that follow the corners.
TCorners TexCorners(const TTexRect& t) {
  // S1 goes on the left corners and S2 on the right, T1 on top and T2 on the bottom, matching the
  // top-left, bottom-left, bottom-right, top-right order.
  return {TPoint2{t.S1, t.T1}, TPoint2{t.S1, t.T2}, TPoint2{t.S2, t.T2}, TPoint2{t.S2, t.T1}};
}

void Quad(const TCorners& corners, const TTexRect& tex, float z, const TRGBA& color) {
  DrawTarget().DrawQuad(MakeQuad(corners, TexCorners(tex), z, color));
}

// Caps as wide as half the quad's height at both ends, the middle stretched.
void DrawWidthSlices(const TCorners& c, const TTexRect& t, float z, const TRGBA& color) {
  // The cap width is half the quad's height, so a 40-unit-high quad gets caps 20 units wide.
  const float e = (c[1].Y - c[0].Y) / 2;
  // Each cap takes a quarter of the texture's width: for S from 0 to 1, the left cap uses 0..0.25,
  // the middle 0.25..0.75 and the right 0.75..1.
  const float sLeft = t.S1 + 0.25f * (t.S2 - t.S1);
  const float sRight = t.S1 + 0.75f * (t.S2 - t.S1);
  TCorners left = {c[0], c[1], TPoint2{c[1].X + e, c[1].Y}, TPoint2{c[0].X + e, c[0].Y}};
  TCorners right = {TPoint2{c[3].X - e, c[3].Y}, TPoint2{c[2].X - e, c[2].Y}, c[2], c[3]};
  // The middle quad reuses the inner edges of both caps, so the three pieces meet exactly.
  TCorners middle = {left[3], left[2], right[1], right[0]};
  Quad(left, {t.S1, sLeft, t.T1, t.T2}, z, color);
  Quad(middle, {sLeft, sRight, t.T1, t.T2}, z, color);
  Quad(right, {sRight, t.S2, t.T1, t.T2}, z, color);
}

void DrawHeightSlices(float factor, const TCorners& c, const TTexRect& t, float z,
                      const TRGBA& color) {
  // The cap height is factor times a quarter of the edge's width: factor 0.5 on a 100-unit-wide
  // quad gives 12.5 units.
  const float topCap = factor * (c[3].X - c[0].X) / 4;
  const float bottomCap = factor * (c[2].X - c[1].X) / 4;
  // Each cap takes factor/2 of the texture's height: height2 gives each cap 0.25 of it, height8
  // only 0.0625.
  const float tTop = t.T1 + (factor / 2) * (t.T2 - t.T1);
  const float tBottom = t.T2 - (factor / 2) * (t.T2 - t.T1);
  TCorners top = {c[0], TPoint2{c[0].X, c[0].Y + topCap}, TPoint2{c[3].X, c[3].Y + topCap}, c[3]};
  TCorners bottom = {TPoint2{c[1].X, c[1].Y - bottomCap}, c[1], c[2],
                     TPoint2{c[2].X, c[2].Y - bottomCap}};
  TCorners middle = {top[1], bottom[0], bottom[3], top[2]};
  Quad(top, {t.S1, t.S2, t.T1, tTop}, z, color);
  Quad(middle, {t.S1, t.S2, tTop, tBottom}, z, color);
  Quad(bottom, {t.S1, t.S2, tBottom, t.T2}, z, color);
}

// Without a shader manager no effect starts, and the caller then skips its effect-specific work.
bool StartEffect(std::string_view name) { return Cg && Cg->StartCg(name); }
void StopEffect(std::string_view name) {
  if (Cg)
    Cg->StopCg(name);
}

// Only these names are started as a draw object's own shader; any other name draws the object
// without an effect.
bool IsDrawObjectShader(std::string_view shader) {
  return shader == "emboss64" || shader == "emboss32" || shader == "blurbehind";
}

// Draws an upside-down copy under the object that fades from half the object's alpha, times
// Reflection, to fully transparent.
void DrawReflection(const TDrawObject& d, const TCorners& c, const TTexRect& t,
                    const TRGBA& color) {
  DrawTarget().SetBlending(true);
  // The copy starts ReflectionSpacing below the bottom edge and is half the object's scaled height
  // tall.
  const float top = c[1].Y + d.ReflectionSpacing;
  const float bottom = top + d.H * d.Size / 2;
  const float tEnd = d.TexY1 + 0.5f * d.TexH;
  TRGBA near = color, far = color;
  near.A = d.Alpha * 0.5f * d.Reflection;
  far.A = 0;
  TQuad quad;
  // Only the corners' X values are used; Y comes from top and bottom, and the top edge samples row
  // T2, which flips the image.
  quad[0] = {c[0].X, top, d.Z, t.S1, t.T2, near};
  quad[1] = {c[1].X, bottom, d.Z, t.S1, tEnd, far};
  quad[2] = {c[2].X, bottom, d.Z, t.S2, tEnd, far};
  quad[3] = {c[3].X, top, d.Z, t.S2, t.T2, near};
  DrawTarget().DrawQuad(quad);
}

} // namespace

// Align scales the left shift by half the full width: 0 keeps X as the left edge, 1 centres the
// object on X, and 2 puts its right edge at X.
TCorners DrawObjectCorners(const TDrawObject& d, float offsetX, float offsetY, float aspectW) {
  const float fullWidth = d.Size * d.W + d.Size * d.WS / aspectW;
  const float left = d.X + d.XS / aspectW - (d.Align / 2) * fullWidth;
  const float right = left + fullWidth;
  // Size grows the object about its vertical middle: with H 100 and Size 2, top is Y-50 and bottom
  // is Y+150, so the centre stays at Y+50.
  const float top = d.Y - (d.Size - 1) * d.H / 2;
  const float bottom = top + d.Size * d.H;
  TCorners c = {TPoint2{left, top}, TPoint2{left, bottom}, TPoint2{right, bottom},
                TPoint2{right, top}};
  // Rotation by Rot radians turns each corner about the unscaled centre (X+W/2, Y+H/2), before the
  // offset is added.
  if (d.Rot != 0) {
    const float cx = d.X + d.W / 2, cy = d.Y + d.H / 2;
    const float cosR = std::cos(d.Rot), sinR = std::sin(d.Rot);
    for (TPoint2& p : c) {
      const float dx = p.X - cx, dy = p.Y - cy;
      p = {cosR * dx - sinR * dy + cx, sinR * dx + cosR * dy + cy};
    }
  }
  for (TPoint2& p : c) {
    p.X += offsetX;
    p.Y += offsetY;
  }
  return c;
}

// Returns false only when every corner lies left of the view's Left or every corner lies right of
// its Right; vertical position is not tested.
bool HorizontallyVisible(const TCorners& corners) {
  const TCanvasView& view = DrawMetrics().View;
  bool someRight = false, someLeft = false;
  for (const TPoint2& p : corners) {
    someRight = someRight || p.X >= view.Left;
    someLeft = someLeft || p.X <= view.Right;
  }
  return someRight && someLeft;
}

void DrawTextureSlices(std::string_view slice, float z, const TCorners& corners,
                       const TTexRect& tex, const TRGBA& color) {
  // The empty mode draws the whole quad; a name not listed here draws nothing.
  if (slice.empty())
    Quad(corners, tex, z, color);
  else if (slice == "width")
    DrawWidthSlices(corners, tex, z, color);
  else if (slice == "height2")
    DrawHeightSlices(0.5f, corners, tex, z, color);
  else if (slice == "height4")
    DrawHeightSlices(0.25f, corners, tex, z, color);
  else if (slice == "height8")
    DrawHeightSlices(0.125f, corners, tex, z, color);
}

// Draws a dark copy through the "shadow" effect, shifted 10 screen pixels right and down and grown
// 7 pixels on each side; nothing is drawn when the effect cannot start.
void DrawTextureShadow(const TDrawObject& d, const TCorners& corners, const TTexRect& tex,
                       float z) {
  if (!StartEffect("shadow"))
    return;
  const TDrawMetrics& screen = DrawMetrics();
  // px and py are canvas units per screen pixel, so the offsets keep the same pixel size whatever
  // the window size.
  const float px = screen.View.W() / float(screen.ScreenW);
  const float py = screen.View.H() / float(screen.ScreenH);
  TCorners c = corners;
  // Left corners move 10-7 = 3 pixels right and right corners move 17; top and bottom corners do
  // the same vertically, so the quad grows by 14 pixels each way.
  c[0].X += 10 * px - 7 * px;
  c[1].X += 10 * px - 7 * px;
  c[2].X += 10 * px + 7 * px;
  c[3].X += 10 * px + 7 * px;
  c[0].Y += 10 * py - 7 * py;
  c[3].Y += 10 * py - 7 * py;
  c[1].Y += 10 * py + 7 * py;
  c[2].Y += 10 * py + 7 * py;
  // This early return also stops the effect, because it was already started.
  const float oldW = corners[3].X - corners[0].X, oldH = corners[1].Y - corners[0].Y;
  if (oldW == 0 || oldH == 0) {
    StopEffect("shadow"); // no area: the step would be infinite
    return;
  }
  const float newW = c[3].X - c[0].X, newH = c[1].Y - c[0].Y;
  // The picture keeps its scale inside the larger quad.
  const float sMid = (tex.S1 + tex.S2) / 2, tMid = (tex.T1 + tex.T2) / 2;
  // The texture span grows by the same ratio as the quad: a 100-unit quad grown to 114 stretches S
  // 0..1 to -0.07..1.07, so the picture keeps its size.
  const float sHalf = (tex.S2 - tex.S1) / 2 * (newW / oldW);
  const float tHalf = (tex.T2 - tex.T1) / 2 * (newH / oldH);
  TTexRect wide{sMid - sHalf, sMid + sHalf, tMid - tHalf, tMid + tHalf};
  // STEP2 is texture units per screen pixel: the texture span per canvas unit divided by the
  // screen pixels per canvas unit.
  Cg->SetCgParam2("shadow", "STEP2",
                  (wide.S2 - wide.S1) / newW / (float(screen.ScreenW) / screen.View.W()),
                  (wide.T2 - wide.T1) / newH / (float(screen.ScreenH) / screen.View.H()));
  TDrawTarget& target = DrawTarget();
  target.SetBlending(true);
  // Samples outside the texture take the border colour instead of repeating edge texels;
  // ClampToEdge is set again after the shadow.
  target.SetWrapMode(TWrapMode::ClampToBorder);
  DrawTextureSlices(d.Slice, z, c, wide, TRGBA{0, 0, 0, d.Shadow * d.Alpha});
  target.SetWrapMode(TWrapMode::ClampToEdge);
  StopEffect("shadow");
}

void DrawTextureObject(TDrawObject& d, float offsetX, float offsetY) {
  try {
    const TCorners c = DrawObjectCorners(d, offsetX, offsetY, DrawMetrics().ScreenAspectW);
    // A quad without area shows nothing, and its shadow would divide by zero.
    const float width = d.Size * d.W + d.Size * d.WS / DrawMetrics().ScreenAspectW;
    const float height = d.Size * d.H;
    if (!(width != 0 && std::isfinite(width)) || !(height != 0 && std::isfinite(height)))
      return;
    if (!HorizontallyVisible(c))
      return;
    // A missing texture manager or an unknown name draws nothing.
    TTextureEntry* entry = Texture ? Texture->FindTextureEntry(d.Name, d.FromCache) : nullptr;
    if (!entry)
      return;
    TDrawTarget& target = DrawTarget();
    const bool textured = entry->HasGraphicsTexture();
    // With a graphics texture, its share is written back into d. Without one, texturing is
    // switched off and only the colour shows.
    if (textured) {
      target.BindTexture(uint32_t(entry->GrTexNum));
      d.TexW = entry->TexW();
      d.TexH = entry->TexH();
    } else {
      target.SetTexturing(false);
    }
    if (d.Filter == "nearest")
      target.SetNearestFilter();
    // The TexX/TexY fractions are scaled by the texture's share: with TexW 0.5 and TexX2 1, S2
    // becomes 0.5.
    const TTexRect tex{d.TexW * d.TexX1, d.TexW * d.TexX2, d.TexH * d.TexY1, d.TexH * d.TexY2};
    // The shadow goes first so the object covers it.
    if (d.Shadow > 0)
      DrawTextureShadow(d, c, tex, d.Z);
    // The shader is stopped only if it started, which keeps StartEffect and StopEffect paired.
    const bool shader = IsDrawObjectShader(d.Shader) && StartEffect(d.Shader);
    const TRGBA color{d.ColR * d.Int, d.ColG * d.Int, d.ColB * d.Int, d.Alpha};
    DrawTextureSlices(d.Slice, d.Z, c, tex, color);
    if (shader)
      StopEffect(d.Shader);
    // The reflection comes after the effect has stopped, so it is never shaded.
    if (d.Reflection > 0)
      DrawReflection(d, c, tex, color);
    // Texturing is turned back on only if this call turned it off.
    if (!textured)
      target.SetTexturing(true);
  } catch (const std::exception& e) {
    Log().Error(std::string("DrawTextureObject: ") + e.what());
  }
}

void DrawQuadColored(const TRGBA& color, const TCorners& corners, const TCorners& texCoords,
                     float z) {
  DrawTarget().DrawQuad(MakeQuad(corners, texCoords, z, color));
}

// Blending is off, so the rectangle is opaque. The default texture rectangle gives every corner
// texture coordinate 0,0.
void DrawColorRect(double x, double y, double w, double h, double r, double g, double b) {
  TDrawTarget& target = DrawTarget();
  target.SetTexturing(false);
  target.SetBlending(false);
  const TRGBA color{float(r), float(g), float(b), 1.0f};
  const float x1 = float(x), y1 = float(y), x2 = float(x + w), y2 = float(y + h);
  Quad({TPoint2{x1, y1}, TPoint2{x1, y2}, TPoint2{x2, y2}, TPoint2{x2, y1}}, {}, 0.0f, color);
  // Both switches are left on afterwards, whatever their state before the call.
  target.SetTexturing(true);
  target.SetBlending(true);
}

} // namespace vx
