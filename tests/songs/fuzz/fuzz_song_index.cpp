// libFuzzer target: the scan's index of song headers (songs.index).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::CheckSongIndex(data, size);
  return 0;
}
