#include "audio/backend_offline.h"
#include "audio/silent_output.h"
#include "audio/sound_engine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vx {
namespace {

TEST(SilentOutput, OwesWholeChunksAtTheRateOfADeviceAndCatchesUpAtMostASecond) {
  struct Case {
    double Elapsed;
    int64_t Taken;
    int32_t Chunk;
    int64_t Due;
  };
  const Case cases[] = {
      {0.0, 0, 441, 0},        {0.005, 0, 441, 0},     // half a chunk is not yet owed
      {0.01, 0, 441, 1},                               // 441 frames are 10 ms
      {0.1, 0, 441, 10},       {0.1, 441 * 9, 441, 1}, // what was taken counts
      {0.1, 441 * 10, 441, 0},                         // nothing ahead of time
      {0.1, 441 * 12, 441, 0},                         // nor below zero
      {30.0, 0, 441, 100},                             // after a stall: one second's worth at most
      {1.0, 0, 0, 0},                                  // a chunk of nothing owes nothing
      {-1.0, 0, 441, 0},                               // a clock that went back
  };
  for (const Case& c : cases)
    EXPECT_EQ(TSilentOutput::ChunksDue(c.Elapsed, c.Taken, c.Chunk), c.Due)
        << c.Elapsed << " s, " << c.Taken << " taken, chunks of " << c.Chunk;
}

TEST(SilentOutput, TakesTheMixUntilDestroyed) {
  std::atomic<int64_t> frames{0};
  {
    TSilentOutput output(441, [&](int16_t*, int32_t n) { frames += n; });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (frames < 4410 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(frames.load(), 4410);
  const int64_t stopped = frames;
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(frames.load(), stopped) << "taken after the output was destroyed";
}

TEST(SilentOutput, TheEngineFallsBackToItAndBackToTheDeviceWhenItOpens) {
  auto backend = std::make_unique<TOfflineAudioBackend>();
  TOfflineAudioBackend* devices = backend.get();
  devices->SetOutputFails(true);
  TSoundEngine engine(std::move(backend));
  EXPECT_TRUE(engine.OpenOutput(441));
  EXPECT_TRUE(engine.OutputOpen());
  EXPECT_EQ(engine.OutputProblem(), "no output device");
  EXPECT_EQ(engine.MinBufferMs(), 10);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (engine.MixedFrames() < 441 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_GE(engine.MixedFrames(), 441);

  // A device that opens on a later try replaces the silent output.
  devices->SetOutputFails(false);
  EXPECT_TRUE(engine.OpenOutput(441));
  EXPECT_EQ(engine.OutputProblem(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(engine.MixedFrames(), 0) << "the silent output still takes the mix";
  devices->Render(441);
  EXPECT_EQ(engine.MixedFrames(), 441);
}

} // namespace
} // namespace vx
