/*
 * Keeps one device texture for the video, growing it only when a frame does not fit, and copies
 * each new frame from the shared config into its top-left corner. It then draws the mapped part
 * over the canvas view. Ready is where frames are uploaded, reached from Draw and from the
 * player's cover check. Clearing HasFrame here hides the video until the decoder converts another
 * frame.
 */
#include "render/video_draw.h"

#include "render/draw_target.h"
#include "render/image.h"
#include "render/texture.h"

#include <algorithm>
#include <vector>

namespace vx {

namespace {
// Textures start at least this large, so that a song library of small
// videos keeps one texture.
constexpr int32_t kMinTextureSide = 256;
} // namespace

TVideoDraw::TVideoDraw(TVideoConfig& config, TTextureDevice* device)
    : FConfig(config), FDevice(device) {}

TVideoDraw::~TVideoDraw() {
  if (FDevice && FTexture != 0)
    FDevice->DeleteTexture(FTexture);
}

// The texture is made black, so that filtering at the frame's right and
// bottom edges blends with black rather than with whatever the card held.
bool TVideoDraw::MakeTexture(int32_t width, int32_t height) {
  // The texture is reused while the frame fits in it, so a video of steady size uploads into the
  // same texture every frame.
  if (FTexture != 0 && width <= FTexW && height <= FTexH)
    return true;
  // A frame needing more than the smaller of the frame maximum and the device limit fails here,
  // and UploadFrame then shows no frame.
  const int32_t limit = std::min(TVideoConfig::MaxVideoWidth, FDevice->MaxTextureSize());
  // Each axis keeps at least its old size, so a wide video followed by a tall one ends with a
  // texture large both ways.
  const int32_t w = std::max({kMinTextureSide, NextPowerOfTwo(width), FTexW});
  const int32_t h = std::max({kMinTextureSide, NextPowerOfTwo(height), FTexH});
  if (w > limit || h > limit)
    return false;
  if (FTexture != 0)
    FDevice->DeleteTexture(FTexture);
  FTexture = FDevice->GenerateTexture();
  const std::vector<uint8_t> black(size_t(w) * size_t(h) * 3, 0);
  // The new texture is filled whole only once; later frames replace only the corner they cover.
  FDevice->UploadTexture(w, h, TPixelFormat::RGB, black.data(), false);
  FTexW = w;
  FTexH = h;
  return true;
}

void TVideoDraw::UploadFrame() {
  if (!FConfig.TextureNeedRefresh)
    return;
  // The flag is cleared before the checks, so a frame that cannot be shown is dropped rather than
  // retried on every draw.
  FConfig.TextureNeedRefresh = false;
  const size_t bytes = size_t(FConfig.Width) * size_t(FConfig.Height) * 3;
  // Bmp must hold the full frame; for example, 640 x 360 needs 691200 bytes.
  if (FConfig.Width <= 0 || FConfig.Height <= 0 || FConfig.Bmp.size() < bytes ||
      !MakeTexture(FConfig.Width, FConfig.Height)) {
    FConfig.HasFrame = false;
    return;
  }
  FDevice->UpdateSubTexture(FTexture, 0, 0, FConfig.Width, FConfig.Height, TPixelFormat::RGB,
                            FConfig.Bmp.data());
}

TVideoTexRect TVideoDraw::TexRect(float screenAspect) const {
  return VideoTexRect(FConfig.DrawType, FConfig.Width, FConfig.Height, FTexW, FTexH, FConfig.Aspect,
                      screenAspect);
}

bool TVideoDraw::Ready() {
  if (!FDevice)
    return false;
  UploadFrame();
  return FConfig.HasFrame && FTexture != 0;
}

void TVideoDraw::Draw(float screenAspect) {
  if (!Ready())
    return;
  FConfig.CropH = 0;
  const TVideoTexRect r = TexRect(screenAspect);
  const TRGBA white{1, 1, 1, 1};
  const TCanvasView& v = DrawMetrics().View;
  TQuad quad;
  // Each corner of the view is paired with the same corner of the texture rectangle, so the
  // frame's top row lands at the top of the view.
  quad[0] = {v.Left, v.Top, 0, r.Left, r.Top, white};
  quad[1] = {v.Left, v.Bottom, 0, r.Left, r.Bottom, white};
  quad[2] = {v.Right, v.Bottom, 0, r.Right, r.Bottom, white};
  quad[3] = {v.Right, v.Top, 0, r.Right, r.Top, white};
  TDrawTarget& target = DrawTarget();
  // The video is drawn opaque because it covers everything below it, and blending is turned back
  // on for what is drawn over it.
  target.SetBlending(false);
  target.SetTexturing(true);
  target.BindTexture(FTexture);
  target.DrawQuad(quad);
  target.SetBlending(true);
}

} // namespace vx
