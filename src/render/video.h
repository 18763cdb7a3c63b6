#pragma once
// Video backgrounds. Placeholder until the video work.

namespace vx {

class TVideo {
public:
  TVideo() = default;
  virtual ~TVideo() = default;
};

} // namespace vx
