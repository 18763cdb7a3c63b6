/*
 * Implements the draw target interface with immediate-mode OpenGL calls, keeps one shared
 * TDrawMetrics, and computes how much of the canvas a monitor of a given shape shows. DrawTarget
 * returns the target installed with SetDrawTarget if there is one, and otherwise a single OpenGL
 * target built on first use.
 */
#include "render/draw_target.h"

#include <cmath>

#include <epoxy/gl.h>

namespace vx {

namespace {

class TGLDrawTarget : public TDrawTarget {
public:
  void BindTexture(uint32_t texture) override { glBindTexture(GL_TEXTURE_2D, texture); }
  void SetTexturing(bool enabled) override {
    if (enabled)
      glEnable(GL_TEXTURE_2D);
    else
      glDisable(GL_TEXTURE_2D);
  }
  void SetBlending(bool enabled) override {
    if (enabled) {
      glEnable(GL_BLEND);
      // The source is weighted by its alpha and the framebuffer by one minus it.
      glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glDisable(GL_BLEND);
    }
  }
  void SetNearestFilter() override {
    // glTexParameteri changes the currently bound texture, so the filter stays with that texture
    // for later draws.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  void SetWrapMode(TWrapMode mode) override {
    GLint wrap = mode == TWrapMode::ClampToBorder ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  }
  void DrawQuad(const TQuad& quad) override {
    // The colour and texture coordinate are set before each glVertex3f, because a vertex takes
    // whatever values are current at that moment.
    glBegin(GL_QUADS);
    for (const TQuadVertex& v : quad) {
      glColor4f(v.Color.R, v.Color.G, v.Color.B, v.Color.A);
      glTexCoord2f(v.S, v.T);
      glVertex3f(v.X, v.Y, v.Z);
    }
    glEnd();
  }
  void DrawLineStrip(const std::vector<TPoint2>& points, const TRGBA& color) override {
    glColor4f(color.R, color.G, color.B, color.A);
    glBegin(GL_LINE_STRIP);
    for (const TPoint2& p : points)
      glVertex2f(p.X, p.Y);
    glEnd();
  }
};

TGLDrawTarget& GLTarget() {
  static TGLDrawTarget target;
  return target;
}

TDrawTarget* gTarget = nullptr;

} // namespace

TCanvasView CanvasViewFor(float canvasW, float canvasH, float aspect) {
  TCanvasView view{0, 0, canvasW, canvasH};
  // Non-positive, NaN or infinite input gives the plain canvas.
  if (!(canvasW > 0) || !(canvasH > 0) || !(aspect > 0) || !std::isfinite(aspect))
    return view;
  // On a wider monitor the height fills it and the extra width is split: 800x600 at 16:9 gives an
  // extra 133.3, so Left is -133.3 and Right 933.3.
  if (aspect >= canvasW / canvasH) {
    const float extra = (canvasH * aspect - canvasW) / 2;
    view.Left = -extra;
    view.Right = canvasW + extra;
  } else {
    const float extra = (canvasW / aspect - canvasH) / 2;
    view.Top = -extra;
    view.Bottom = canvasH + extra;
  }
  return view;
}

TDrawMetrics& DrawMetrics() {
  static TDrawMetrics metrics;
  return metrics;
}

// A function-local static builds the OpenGL target only on first use.
TDrawTarget& DrawTarget() { return gTarget ? *gTarget : GLTarget(); }

void SetDrawTarget(TDrawTarget* target) { gTarget = target; }

} // namespace vx
