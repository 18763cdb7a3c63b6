/*
 * Helpers the themed widgets share: skin lookup, picture loading with a blank fallback, guarded
 * float-to-int rounding, the time-based selection progress and the integer rectangles of drawn
 * pictures. AlignedRect and GrownRect share one horizontal computation and differ only in whether
 * the height grows with Size. Loading and the shader calls check the global skin, texture and
 * effect managers first, and return a blank result or do nothing when one is absent.
 */
#include "ui/widget_support.h"

#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/shaders.h"
#include "render/texture.h"
#include "theme/skin.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace vx::widget {

std::string SkinTextureFile(const std::string& textureName) {
  if (!Skin || textureName.empty())
    return {};
  return Skin->GetTextureFileName(textureName);
}

TDrawObject LoadPicture(const std::string& file, const std::string& type, float hue) {
  if (Texture && !file.empty())
    return Texture->GetDrawObject(file, type, false, 0, hue);
  TDrawObject d;
  // Every scale, colour and opacity is 1 and the texture corners end at 1, so a caller only needs
  // to set the place and size.
  d.Size = d.ScaleW = d.ScaleH = d.Int = d.Alpha = 1;
  d.ColR = d.ColG = d.ColB = 1;
  d.TexX2 = d.TexY2 = 1;
  return d;
}

int32_t RoundToInt(double value) {
  if (std::isnan(value))
    return 0;
  constexpr double kLimit = 1e9;
  // The clamp keeps lrint inside the int32 range. lrint rounds in the current mode, which by
  // default sends halves to even, so 2.5 gives 2.
  return int32_t(std::lrint(std::clamp(value, -kLimit, kLimit)));
}

float StepProgress(float progress, bool selected) {
  const float step = float(TimeSkip) * 8;
  const float p = selected ? progress + step : progress - step;
  // The negated test also sends NaN to 0. With TimeSkip 0.05 the step is 0.4, so 0.8 while
  // selected becomes 1.2, which is clamped to 1.
  if (!(p > 0))
    return 0;
  return std::min(p, 1.0f);
}

namespace {

TRect OrderedRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  if (right < left)
    std::swap(left, right);
  return {left, top, right, bottom};
}

// Left and right edges from the alignment, size and the aspect-scaled parts.
std::pair<int32_t, int32_t> HorizontalEdges(const TDrawObject& d) {
  const double s = d.Size, a = d.Align, aw = DrawMetrics().ScreenAspectW;
  // With X 100, W 200, Size 1, Align 1 and no aspect parts, left is 100 - 100 = 0 and right is
  // 200.
  const int32_t left = RoundToInt(d.X - d.W * s * a / 2 + (d.XS - a * s * d.WS / 2) / aw);
  const int32_t right = RoundToInt(d.W * s + s * d.WS / aw) + left;
  return {left, right};
}

} // namespace

TRect AlignedRect(const TDrawObject& d) {
  auto [left, right] = HorizontalEdges(d);
  return OrderedRect(left, RoundToInt(d.Y), right, RoundToInt(double(d.Y) + d.H));
}

TRect GrownRect(const TDrawObject& d) {
  auto [left, right] = HorizontalEdges(d);
  // Size 1.2 with H 50 grows the rectangle by 5 at each end: the top becomes Y - 5 and the bottom
  // Y + 55.
  const double grow = (double(d.Size) - 1) * d.H / 2;
  return OrderedRect(left, RoundToInt(d.Y - grow), right, RoundToInt(grow + d.H + d.Y));
}

void StartShader(std::string_view name) {
  if (Cg)
    Cg->StartCg(name);
}

void StopShader(std::string_view name) {
  if (Cg)
    Cg->StopCg(name);
}

TDrawObject ButtonPicture(const TThemeButton& t) {
  TDrawObject d = LoadPicture(SkinTextureFile(t.Tex), t.Typ, -1);
  d.X = t.X;
  d.XS = t.XS;
  d.Y = t.Y;
  d.W = t.W;
  d.WS = t.WS;
  d.H = t.H;
  d.Alpha = t.Alpha;
  d.Align = t.Align;
  d.ScaleRes = t.ScaleRes;
  d.Slice = t.Slice;
  return d;
}

void PlaceFromElement(TDrawObject& d, const TElementData& e) {
  d.Filter.clear();
  d.X = e.X;
  d.XS = e.XS;
  d.Y = e.Y;
  d.W = e.W;
  d.WS = e.WS;
  d.H = e.H;
  d.Z = e.Z;
  d.Align = e.AlignH;
  // ScaleRes is fixed at 1, whatever the element says.
  d.ScaleRes = 1;
  d.Slice = e.Slice;
  d.ColR = e.ColR;
  d.ColG = e.ColG;
  d.ColB = e.ColB;
  d.Alpha = e.Alpha;
  d.Reflection = d.ReflectionSpacing = 0;
  d.Shader = e.Shader;
  d.Shadow = e.Shadow;
}

} // namespace vx::widget
