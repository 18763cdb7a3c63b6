// libFuzzer target: the song file reader (header and notes passes).
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::CheckSongReader(data, size);
  return 0;
}
