#pragma once
// A draw target that keeps what the drawing code sends instead of drawing:
// every quad, every texture bound and every state change, in order.

#include "render/draw_target.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx::test {

class TRecordingTarget : public TDrawTarget {
public:
  void BindTexture(uint32_t texture) override;
  void SetTexturing(bool on) override;
  void SetBlending(bool on) override;
  void SetNearestFilter() override;
  void SetWrapMode(TWrapMode mode) override;
  void DrawQuad(const TQuad& quad) override;
  void DrawLineStrip(const std::vector<TPoint2>& points, const TRGBA& color) override;

  // Whether `event` was recorded at all.
  bool Has(const std::string& event) const;
  // Forgets everything recorded so far.
  void Clear();

  std::vector<TQuad> Quads;
  struct TLineStrip {
    std::vector<TPoint2> Points;
    TRGBA Color;
  };
  std::vector<TLineStrip> LineStrips;
  std::vector<uint32_t> Bound; // textures, in the order they were bound
  // Everything, in order: "bind <texture>", "texturing on|off", "blend on|off",
  // "nearest", "wrap border|edge", "quad" and "lines".
  std::vector<std::string> Events;
};

// Whether a quad was drawn with its top-left and bottom-right corners at
// those places, give or take half a unit.
bool DrewQuadAt(const TRecordingTarget& target, float left, float top, float right, float bottom);

} // namespace vx::test
