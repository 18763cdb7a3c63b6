#pragma once
// What the video decoder and the video drawer share: the latest converted
// frame, its size and shape, and the part of the video texture to show.

#include <cstdint>
#include <vector>

namespace vx {

enum class TVideoDrawType { vdtStretch, vdtCrop };

// Texture coordinates of the shown part, as fractions of the texture.
struct TVideoTexRect {
  float Left = 0, Top = 0, Right = 0, Bottom = 0;
};

struct TVideoSize {
  int32_t Width = 0, Height = 0;
};

class TVideoConfig {
public:
  // The largest frame the texture holds; larger videos are scaled down to
  // fit, keeping their shape.
  static constexpr int32_t MaxVideoWidth = 2048;
  static constexpr int32_t MaxVideoHeight = 2048;

  // The latest frame, 24-bit RGB, rows top to bottom, tightly packed:
  // Width x Height x 3 bytes.
  std::vector<uint8_t> Bmp;
  // A new frame waits in Bmp.
  bool TextureNeedRefresh = false;
  // A frame of the open video has been converted; until then nothing of the
  // video shows (never the previous song's last frame).
  bool HasFrame = false;
  int32_t Width = 0, Height = 0;
  // The shape the video is meant to be seen in (pixels need not be square).
  float Aspect = 0;
  // Vertical crop share; always 0.
  float CropH = 0;
  TVideoDrawType DrawType = TVideoDrawType::vdtCrop;

  // Forgets the frame of the previous video.
  void Reset();
};

// The size a frame of `width` x `height` is converted to: itself, or shrunk
// to fit MaxVideoWidth x MaxVideoHeight with its shape kept (at least one
// pixel each way). Zero for an empty frame.
TVideoSize FitVideoSize(int32_t width, int32_t height);

// The part of the texture (`texW` x `texH` pixels, the frame of `width` x
// `height` in its top-left corner) that fills a screen of aspect
// `screenAspect`: for vdtCrop the middle of the picture, cut left and right
// on a narrower screen and top and bottom on a wider one, so the picture
// fills the screen unstretched (a video of aspect `videoAspect`); for
// vdtStretch the whole picture.
TVideoTexRect VideoTexRect(TVideoDrawType type, int32_t width, int32_t height, int32_t texW,
                           int32_t texH, float videoAspect, float screenAspect);

} // namespace vx
