#pragma once
// The song list filled by the folder scan, and the categorised list.
// Foundation stage: the lists exist empty; the library fills them in.

#include <cstdint>
#include <string>

namespace vx {

class TSongs {
public:
  TSongs() = default;
  virtual ~TSongs() = default;
};

class TCatSongs {
public:
  TCatSongs() = default;
  virtual ~TCatSongs() = default;
  int32_t Sorting = 0;
};

} // namespace vx
