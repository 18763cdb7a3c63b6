/*
 * Draws the window icon procedurally, each pixel averaging a 4 x 4 grid of samples. Each sample
 * takes a vertical blue gradient and blends it toward orange by a glow that fades out from the
 * centre. It is then overwritten with light grey where the microphone covers it, and darker where
 * grille lines cross the head. The shapes are tested as distances to segments in 48-unit
 * coordinates, so any output size shows the same picture scaled.
 */
#include "render/window_icon.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

struct TVec {
  float X, Y;
};

float Distance(TVec a, TVec b) { return std::hypot(a.X - b.X, a.Y - b.Y); }

// Distance from p to the segment a-b.
float SegmentDistance(TVec p, TVec a, TVec b) {
  const float dx = b.X - a.X, dy = b.Y - a.Y;
  const float length2 = dx * dx + dy * dy;
  // t is p's projection along the segment as a fraction of its length, clamped to the ends; a
  // zero-length segment measures from its start.
  float t = length2 > 0 ? ((p.X - a.X) * dx + (p.Y - a.Y) * dy) / length2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  return Distance(p, {a.X + t * dx, a.Y + t * dy});
}

const TVec kCentre{24, 24};

// True where the microphone (head, holder, stand and foot) covers point p.
bool MicrophoneCovers(TVec p) {
  if (SegmentDistance(p, {24, 12}, {24, 21}) <= 6)
    return true; // head
  const float fromHolder = Distance(p, {24, 21});
  // Only the lower half of a 9.5-radius ring around (24, 21) counts, 2.4 units thick; for example,
  // (24, 30.5) lies on it.
  if (p.Y >= 21 && std::fabs(fromHolder - 9.5f) <= 1.2f)
    return true; // holder arc
  if (SegmentDistance(p, {24, 30.5f}, {24, 37}) <= 1.2f)
    return true;                                         // stand
  return SegmentDistance(p, {18, 38}, {30, 38}) <= 1.3f; // foot
}

// Grille lines across the head, slightly darker than the body.
bool GrilleCovers(TVec p) {
  if (SegmentDistance(p, {24, 12}, {24, 21}) > 4.5f)
    return false;
  // This repeats every 3 units: y = 13.2 gives 1.2, inside [1, 1.8), so it falls on a line.
  const float row = std::fmod(p.Y, 3.0f);
  return row >= 1.0f && row < 1.8f;
}

} // namespace

TImage DrawWindowIcon() { return DrawIcon(kWindowIconSize); }

TImage DrawIcon(int32_t size) {
  constexpr int kSamples = 4;
  // The picture is laid out on the window icon's grid.
  const float scale = float(kWindowIconSize) / float(size);
  TImage icon(size, size, 3);
  for (int32_t y = 0; y < icon.Height; ++y)
    for (int32_t x = 0; x < icon.Width; ++x) {
      float sum[3] = {0, 0, 0};
      for (int sy = 0; sy < kSamples; ++sy)
        for (int sx = 0; sx < kSamples; ++sx) {
          TVec p{(x + (sx + 0.5f) / kSamples) * scale, (y + (sy + 0.5f) / kSamples) * scale};
          const float fy = p.Y / kWindowIconSize;
          float c[3] = {20 + 20 * fy, 24 - 8 * fy, 60 + 10 * fy};
          // The glow falls linearly from 1 at the centre to 0 at 21 units, and squaring it times
          // 0.85 caps the warm share at 85%; 10.5 units out gives about 0.21.
          const float glow = std::max(0.0f, 1 - Distance(p, kCentre) / 21);
          const float share = glow * glow * 0.85f;
          const float warm[3] = {255, 170, 60};
          for (int i = 0; i < 3; ++i)
            c[i] += (warm[i] - c[i]) * share;
          if (MicrophoneCovers(p)) {
            const bool grille = GrilleCovers(p);
            c[0] = grille ? 150 : 244, c[1] = grille ? 160 : 244, c[2] = grille ? 190 : 250;
          }
          for (int i = 0; i < 3; ++i)
            sum[i] += c[i];
        }
      uint8_t* out = icon.Pixel(x, y);
      for (int i = 0; i < 3; ++i)
        out[i] = static_cast<uint8_t>(std::lround(sum[i] / (kSamples * kSamples)));
    }
  return icon;
}

std::string WindowIconBmp() { return EncodeBmp(DrawWindowIcon()); }

} // namespace vx
