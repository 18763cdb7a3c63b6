/*
 * Each draw or state call appends to its own list and to Events, which Clear empties together, and
 * the queries only read those lists.
 */
#include "support/recording_target.h"

#include <algorithm>
#include <cmath>

namespace vx::test {

void TRecordingTarget::BindTexture(uint32_t texture) {
  Bound.push_back(texture);
  Events.push_back("bind " + std::to_string(texture));
}

void TRecordingTarget::SetTexturing(bool on) {
  Events.push_back(on ? "texturing on" : "texturing off");
}

void TRecordingTarget::SetBlending(bool on) { Events.push_back(on ? "blend on" : "blend off"); }

void TRecordingTarget::SetNearestFilter() { Events.push_back("nearest"); }

void TRecordingTarget::SetWrapMode(TWrapMode mode) {
  Events.push_back(mode == TWrapMode::ClampToBorder ? "wrap border" : "wrap edge");
}

void TRecordingTarget::DrawQuad(const TQuad& quad) {
  Quads.push_back(quad);
  Events.push_back("quad");
}

void TRecordingTarget::DrawLineStrip(const std::vector<TPoint2>& points, const TRGBA& color) {
  LineStrips.push_back({points, color});
  Events.push_back("lines");
}

void TRecordingTarget::Clear() {
  Quads.clear();
  LineStrips.clear();
  Bound.clear();
  Events.clear();
}

// An exact string match over all events, so a bind must be asked for with its texture number, as
// in "bind 3".
bool TRecordingTarget::Has(const std::string& event) const {
  return std::find(Events.begin(), Events.end(), event) != Events.end();
}

// Only corners 0 and 2 of each quad are compared, each coordinate within 0.5: a quad from (10, 20)
// to (110, 70) matches DrewQuadAt(t, 10.3, 19.8, 110, 70).
bool DrewQuadAt(const TRecordingTarget& target, float left, float top, float right, float bottom) {
  for (const TQuad& q : target.Quads)
    if (std::abs(q[0].X - left) < 0.5f && std::abs(q[0].Y - top) < 0.5f &&
        std::abs(q[2].X - right) < 0.5f && std::abs(q[2].Y - bottom) < 0.5f)
      return true;
  return false;
}

} // namespace vx::test
