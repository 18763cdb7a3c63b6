/*
 * Stands in for a sound device: a thread of its own measures real time, asks ChunksDue how many
 * whole chunks that time owes beyond the frames already taken, and has the callback fill that many
 * buffers, whose content is dropped. The destructor sets the stop flag and joins the thread, so no
 * fill runs after it returns.
 */
#include "audio/silent_output.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace vx {

namespace {
constexpr auto kPoll = std::chrono::milliseconds(5);
} // namespace

TSilentOutput::TSilentOutput(int32_t chunkFrames, IAudioBackend::OutputFn fill)
    : FChunkFrames(std::clamp(chunkFrames, 64, 32768)), FFill(std::move(fill)) {
  FThread = std::thread([this] { Run(); });
}

TSilentOutput::~TSilentOutput() {
  FStop = true;
  if (FThread.joinable())
    FThread.join();
}

int64_t TSilentOutput::ChunksDue(double elapsedSeconds, int64_t takenFrames, int32_t chunkFrames) {
  if (!(elapsedSeconds > 0) || chunkFrames <= 0)
    return 0;
  const double owed = elapsedSeconds * IAudioBackend::kRate - double(takenFrames);
  if (owed < chunkFrames)
    return 0;
  const int64_t maxChunks = std::max<int64_t>(1, IAudioBackend::kRate / chunkFrames);
  // Example: 2500 owed frames at 1024 per chunk give 2 chunks; the other 452 frames carry into the
  // next poll.
  return std::min(int64_t(owed / chunkFrames), maxChunks);
}

void TSilentOutput::Run() {
  using Clock = std::chrono::steady_clock;
  std::vector<int16_t> chunk(size_t(FChunkFrames) * 2);
  auto start = Clock::now();
  int64_t taken = 0;
  while (!FStop) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const int64_t due = ChunksDue(elapsed, taken, FChunkFrames);
    for (int64_t i = 0; i < due && !FStop; ++i) {
      FFill(chunk.data(), FChunkFrames);
      taken += FChunkFrames;
    }
    // After a long stall the clock starts again from here rather than
    // owing the lost time.
    if (due > 0 && elapsed * IAudioBackend::kRate - double(taken) > IAudioBackend::kRate) {
      start = Clock::now();
      taken = 0;
    }
    std::this_thread::sleep_for(kPoll);
  }
}

} // namespace vx
