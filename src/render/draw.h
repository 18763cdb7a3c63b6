#pragma once
// Textured drawing on the 800 x 600 canvas: draw objects with alignment,
// scaling, rotation, slicing, drop shadow, reflection and shader effects;
// coloured quads for text; plain rectangles.

#include "render/colors.h"
#include "render/draw_target.h"

#include <array>
#include <string_view>

namespace vx {

struct TDrawObject;

// Corners in the order top-left, bottom-left, bottom-right, top-right.
using TCorners = std::array<TPoint2, 4>;

struct TTexRect {
  float S1 = 0, S2 = 0, T1 = 0, T2 = 0;
};

// The corners of a draw object after alignment, size, rotation and offset.
TCorners DrawObjectCorners(const TDrawObject& d, float offsetX, float offsetY, float aspectW);
// True when some corner lies at x >= 0 and some at x <= 800.
bool HorizontallyVisible(const TCorners& corners);

// Draws `d` (looked up by name in the texture manager); stores the texture's
// share of its OpenGL texture into d.TexW / d.TexH.
void DrawTextureObject(TDrawObject& d, float offsetX = 0, float offsetY = 0);
// One quad, or three for a slicing mode; an unknown mode draws nothing.
void DrawTextureSlices(std::string_view slice, float z, const TCorners& corners,
                       const TTexRect& tex, const TRGBA& color);
void DrawTextureShadow(const TDrawObject& d, const TCorners& corners, const TTexRect& tex, float z);
// One quad in `color` with the given corners and texture coordinates; the
// texture must already be bound.
void DrawQuadColored(const TRGBA& color, const TCorners& corners, const TCorners& texCoords,
                     float z);
// An opaque untextured rectangle.
void DrawColorRect(double x, double y, double w, double h, double r, double g, double b);

} // namespace vx
