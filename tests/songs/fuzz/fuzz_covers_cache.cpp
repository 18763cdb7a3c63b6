// libFuzzer target: the covers.cache loader.
#include "fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  vx::fuzz::CheckCoversCache(data, size);
  vx::fuzz::CheckCoversIndex(data, size);
  return 0;
}
