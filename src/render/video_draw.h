#pragma once
// The video texture and its drawing: one texture, made when the first frame
// comes and made again only for a larger video, whose used part is replaced
// in place by each new frame and drawn over the whole canvas, cropped to
// the screen's shape.

#include "render/video_config.h"

#include <cstdint>

namespace vx {

class TTextureDevice;

class TVideoDraw {
public:
  // `device` makes and fills the texture; without one nothing is drawn.
  TVideoDraw(TVideoConfig& config, TTextureDevice* device);
  ~TVideoDraw();
  TVideoDraw(const TVideoDraw&) = delete;
  TVideoDraw& operator=(const TVideoDraw&) = delete;

  // Uploads a waiting frame and draws the video over all the window shows
  // for a screen of aspect `screenAspect` (nothing before the open video's
  // first frame).
  void Draw(float screenAspect);
  // Uploads a waiting frame; true when Draw will show a frame, which covers
  // the whole canvas.
  bool Ready();
  // The part of the texture drawn for `screenAspect`.
  TVideoTexRect TexRect(float screenAspect) const;

  uint32_t TextureIdx() const { return FTexture; }
  int32_t TextureW() const { return FTexW; }
  int32_t TextureH() const { return FTexH; }

private:
  void UploadFrame();
  bool MakeTexture(int32_t width, int32_t height);

  TVideoConfig& FConfig;
  TTextureDevice* FDevice;
  uint32_t FTexture = 0;
  int32_t FTexW = 0, FTexH = 0;
};

} // namespace vx
