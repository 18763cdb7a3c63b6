#pragma once
// The singing view and the song browser view.
// Foundation stage: the singletons exist and draw nothing.

namespace vx {

class TSongsDisplay {
public:
  TSongsDisplay() = default;
  virtual ~TSongsDisplay() = default;
};

class TSingDraw {
public:
  TSingDraw() = default;
  virtual ~TSingDraw() = default;
};

} // namespace vx
