#pragma once
// The online check for a newer version.
// Foundation stage: exists and checks nothing.

namespace vx {

class TNetVocalumen {
public:
  TNetVocalumen() = default;
  virtual ~TNetVocalumen() = default;
};

} // namespace vx
