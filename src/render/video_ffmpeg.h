#pragma once
// The video decoder over FFmpeg's send and receive interface: frames are
// chosen by their presentation time, a seek lands on the key frame before
// its target and decodes forward, and the due frame is converted to RGB with
// swscale (bilinear), shrunk when it is larger than the video texture.

#include "render/video_decoder.h"

#include <memory>

namespace vx {

class TVideoFFmpeg : public TVideoDecoder {
public:
  // A jump of the target time further ahead than this seeks instead of
  // decoding every frame in between.
  static constexpr double kSeekAheadSeconds = 3.0;
  // Packets one Update reads and frames it decodes at most: a file that
  // never yields a frame, or a seek far from a key frame, costs a few game
  // frames their time and never hangs the game; the video then catches up
  // over the next updates.
  static constexpr int kPacketsPerUpdate = 1000;
  static constexpr int kFramesPerUpdate = 100;

  TVideoFFmpeg();
  ~TVideoFFmpeg() override;
  TVideoFFmpeg(const TVideoFFmpeg&) = delete;
  TVideoFFmpeg& operator=(const TVideoFFmpeg&) = delete;

  bool Open(const std::string& fileName, std::string& error) override;
  void Close() override;
  bool IsOpen() const override;
  bool Seek(double time) override;
  bool Update(double time, TVideoConfig& config, std::string& error) override;
  double FrameTime() const override;

  // The stream's size and shape (width / height corrected by the sample
  // aspect ratio); zero when closed.
  int32_t FFWidth() const;
  int32_t FFHeight() const;
  float FFAspect() const;
  // The time of one frame by the stream's rate (1/25 s when unknown).
  double FrameDuration() const;

  struct TState;

private:
  bool Convert(TVideoConfig& config, std::string& error);
  // After a seek that landed after its target: seek further back, and
  // after a few tries start the file again.
  bool SeekEarlier(std::string& error);
  bool Reopen(std::string& error);
  std::unique_ptr<TState> F;
};

} // namespace vx
