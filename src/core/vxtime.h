#pragma once
// The frame clock. It reads the monotonic clock, which counts from the
// machine's start and never jumps with the wall clock.

#include <cstdint>

namespace vx {

// Seconds between the two latest frame marks. Set to 0 where the next frame
// must move nothing (after a screen change, during loading).
extern double TimeSkip;

// The frame rate the current screen asks for: 60 in the menus, 200 while a
// song is sung, so the beats are read as often as the machine allows. The
// loop does not wait to meet it.
extern int32_t FPSLimit;

class TVXTime {
public:
  TVXTime();
  // Seconds since the machine started.
  static long double GetTime();
  // Sets a new frame mark and recomputes TimeSkip.
  void NextFrame();
  void FirstFrame() { NextFrame(); }

private:
  int64_t FMarkNanoseconds = 0;
};

// The frame clock: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TVXTime* VXTime;

} // namespace vx
