/*
 * Computes the size a decoded frame is scaled to and the part of the texture that fills the
 * screen, and clears a frame config between videos.
 */
#include "render/video_config.h"

#include <algorithm>
#include <cmath>

namespace vx {

// DrawType is left as it is, so the chosen draw mode survives a change of video.
void TVideoConfig::Reset() {
  Bmp.clear();
  TextureNeedRefresh = false;
  HasFrame = false;
  Width = Height = 0;
  Aspect = 0;
  CropH = 0;
}

TVideoSize FitVideoSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0)
    return {};
  // The smallest of the three ratios wins, capped at 1 so small frames are never enlarged; for
  // example, 4096 x 1024 gives a scale of 0.5 and 2048 x 512.
  const double scale = std::min({1.0, double(TVideoConfig::MaxVideoWidth) / width,
                                 double(TVideoConfig::MaxVideoHeight) / height});
  if (scale >= 1.0)
    return {width, height};
  auto side = [scale](int32_t v) {
    return std::max<int32_t>(1, static_cast<int32_t>(std::lrint(v * scale)));
  };
  // The min keeps a rounded side from passing the limit, and side() keeps a very flat frame from
  // rounding to 0.
  return {std::min(side(width), TVideoConfig::MaxVideoWidth),
          std::min(side(height), TVideoConfig::MaxVideoHeight)};
}

TVideoTexRect VideoTexRect(TVideoDrawType type, int32_t width, int32_t height, int32_t texW,
                           int32_t texH, float videoAspect, float screenAspect) {
  if (width <= 0 || height <= 0 || texW <= 0 || texH <= 0)
    return {};
  const float w = float(width) / float(texW);
  const float h = float(height) / float(texH);
  const TVideoTexRect whole{0, 0, w, h};
  const bool usable = std::isfinite(videoAspect) && videoAspect > 0 &&
                      std::isfinite(screenAspect) && screenAspect > 0;
  if (type == TVideoDrawType::vdtStretch || !usable)
    return whole;
  // For example, a 4:3 video on a 16:9 screen gives a = (1.333 / 1.778) / 2 = 0.375, so the rows
  // from 0.125h to 0.875h show. Equal aspects show the whole frame.
  if (screenAspect >= videoAspect) {
    // The screen is wider: the top and bottom of the picture are cut.
    const float a = (videoAspect / screenAspect) / 2;
    return {0, (0.5f - a) * h, w, (0.5f + a) * h};
  }
  const float a = (screenAspect / videoAspect) / 2;
  return {(0.5f - a) * w, 0, (0.5f + a) * w, h};
}

} // namespace vx
