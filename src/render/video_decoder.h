#pragma once
// What the video player needs from a decoder: open a file, jump to a time,
// and keep the newest due frame converted into the shared frame buffer.

#include "render/video_config.h"

#include <string>

namespace vx {

class TVideoDecoder {
public:
  virtual ~TVideoDecoder() = default;

  // Opens `fileName` (a local file); false with the reason in `error`.
  virtual bool Open(const std::string& fileName, std::string& error) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() const = 0;
  // Makes the next Update decode forward from the key frame before `time`
  // (seconds of video time). False when the file cannot be positioned.
  virtual bool Seek(double time) = 0;
  // Decodes up to the newest frame whose time is not later than `time` and
  // converts that one into `config` (frames passed on the way are skipped).
  // A later frame waits for a later call; a time far behind or ahead of the
  // frame shown seeks first. False on a failure that ends the video, with
  // the reason in `error`; the end of the file is no failure.
  virtual bool Update(double time, TVideoConfig& config, std::string& error) = 0;
  // The time of the frame last converted, negative before the first.
  virtual double FrameTime() const = 0;
};

} // namespace vx
