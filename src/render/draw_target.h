#pragma once
// Where textured quads go. Drawing code (draw objects, text, particles)
// talks to a small target instead of OpenGL, so its geometry can be checked
// by a recording target without a window; the OpenGL target is the default.

#include "render/colors.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vx {

// The part of the canvas a monitor shows, in canvas units: the layout's
// canvas widened (or heightened) to the window's shape and centred on it, so
// nothing is ever stretched unevenly. Left and Top are 0 or negative.
struct TCanvasView {
  float Left = 0, Top = 0, Right = 800, Bottom = 600;
  float W() const { return Right - Left; }
  float H() const { return Bottom - Top; }
  bool operator==(const TCanvasView&) const = default;
};

// The view of a canvas of `canvasW` x `canvasH` units in a monitor of
// `aspect` (width / height): the canvas's height (or, for a monitor
// narrower than the canvas, its width) fills the monitor, the rest is
// shared equally on both sides.
TCanvasView CanvasViewFor(float canvasW, float canvasH, float aspect);

// The screen as the drawing routines see it. The display keeps it current
// (size and aspect at start-up, ScreenCur while it draws each monitor).
struct TDrawMetrics {
  float RenderW = 800; // the canvas the theme's layout was made for
  float RenderH = 600;
  TCanvasView View;      // what each monitor shows of it
  int32_t ScreenW = 800; // the window in pixels, all monitors side by side
  int32_t ScreenH = 600;
  int32_t ScreenWSingle = 800; // one monitor
  // Kept at 1: the canvas follows the window's shape, so the parts of
  // positions that made up for a stretched canvas (XS, WS) need no scaling.
  float ScreenAspectW = 1;
  int32_t ScreenCur = 0; // monitor being drawn
  int32_t Screens = 1;   // monitors side by side
};
TDrawMetrics& DrawMetrics();

struct TQuadVertex {
  float X = 0, Y = 0, Z = 0;
  float S = 0, T = 0; // texture coordinate
  TRGBA Color;
};
using TQuad = std::array<TQuadVertex, 4>;

enum class TWrapMode { ClampToEdge, ClampToBorder };

struct TPoint2 {
  float X = 0, Y = 0;
};

class TDrawTarget {
public:
  virtual ~TDrawTarget() = default;
  virtual void BindTexture(uint32_t texture) = 0;
  virtual void SetTexturing(bool enabled) = 0;
  // On: source alpha / one minus source alpha.
  virtual void SetBlending(bool enabled) = 0;
  // Nearest-neighbour filtering for the bound texture (stays with it).
  virtual void SetNearestFilter() = 0;
  virtual void SetWrapMode(TWrapMode mode) = 0;
  virtual void DrawQuad(const TQuad& quad) = 0;
  // One connected line through `points`, one pixel wide, in one colour.
  virtual void DrawLineStrip(const std::vector<TPoint2>& points, const TRGBA& color) = 0;
};

// The current target: the OpenGL one unless a test installed another.
TDrawTarget& DrawTarget();
// nullptr restores the OpenGL target.
void SetDrawTarget(TDrawTarget* target);

} // namespace vx
