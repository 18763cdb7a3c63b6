#pragma once
// Capture buffers of the six singers.
// Foundation stage: exists empty.

namespace vx {

class TRecord {
public:
  TRecord() = default;
  virtual ~TRecord() = default;
};

} // namespace vx
