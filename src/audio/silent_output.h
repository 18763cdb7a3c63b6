#pragma once
// The output the sound engine falls back to when no sound device can be
// opened: nothing is heard, but the mix is taken at the pace a device would
// take it, so songs run in real time and their lyrics and notes scroll (a
// singer can sing along to another source).

#include "audio/backend.h"

#include <atomic>
#include <cstdint>
#include <thread>

namespace vx {

class TSilentOutput {
public:
  // Takes `chunkFrames` stereo frames at a time from `fill` on a thread of
  // its own until destroyed.
  TSilentOutput(int32_t chunkFrames, IAudioBackend::OutputFn fill);
  ~TSilentOutput();
  TSilentOutput(const TSilentOutput&) = delete;
  TSilentOutput& operator=(const TSilentOutput&) = delete;

  // Whole chunks owed after `elapsedSeconds` of real time when `takenFrames`
  // were taken. A thread that overslept catches up, but by at most a second
  // of sound, so a suspended machine does not rush through the song.
  static int64_t ChunksDue(double elapsedSeconds, int64_t takenFrames, int32_t chunkFrames);

private:
  void Run();

  const int32_t FChunkFrames;
  IAudioBackend::OutputFn FFill;
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

} // namespace vx
