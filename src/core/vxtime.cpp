/*
 * Keeps the frame clock on the monotonic clock. The constructor takes the first mark, and each
 * NextFrame replaces the mark and writes the seconds since the previous mark into the shared
 * TimeSkip.
 */
#include "core/vxtime.h"

#include <ctime>

namespace vx {

TVXTime* VXTime = nullptr;

double TimeSkip = 0;
int32_t FPSLimit = 60;

namespace {
int64_t MonotonicNanoseconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

TVXTime::TVXTime() : FMarkNanoseconds(MonotonicNanoseconds()) {}

long double TVXTime::GetTime() { return static_cast<long double>(MonotonicNanoseconds()) / 1e9L; }

void TVXTime::NextFrame() {
  int64_t previous = FMarkNanoseconds;
  FMarkNanoseconds = MonotonicNanoseconds();
  // Example: two marks 16,666,667 ns apart give a TimeSkip of 0.016666667.
  TimeSkip = static_cast<double>(FMarkNanoseconds - previous) / 1e9;
}

} // namespace vx
