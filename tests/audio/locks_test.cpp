// Who waits for the global mutex: neither the capture callback nor the
// output (with the echo) does, and stopping capture lets go of it while it
// waits for the device.

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "core/commandline.h"
#include "core/platform.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::AudioGlobals;

class GlobalMutexHeld : public ::testing::Test {
protected:
  GlobalMutexHeld() {
    SetGlobalMutex(&Mutex);
    EXPECT_EQ(Mutex.Lock(), 0); // the main thread, inside a frame
    auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
    Devices = backend.get();
    Music.UseBackend(std::move(backend));
    Music.Init();
    MusicGlobal.emplace(vx::Music, &Music);
  }
  ~GlobalMutexHeld() override {
    MusicGlobal.reset();
    Mutex.Unlock();
    SetGlobalMutex(nullptr);
  }
  AudioGlobals Globals{1};
  TGlobalMutex Mutex;
  TOfflineAudioBackend* Devices;
  TMusic Music;
  std::optional<test::ScopedGlobal<TMusic>> MusicGlobal;
};

TEST_F(GlobalMutexHeld, OutputAndEchoRunWhileTheMainThreadHoldsIt) {
  Globals.Settings().Echo = 1;
  Globals.Settings().CardList = {{"Mic", 0, 1, 0, true}};
  Music.StartRecord();
  for (int i = 0; i < 1000; ++i)
    Globals.Rec().Buffer[0]->BufferFinal.Append(8000);
  auto output = std::async(std::launch::async, [&] { return Devices->Render(2000); });
  ASSERT_EQ(output.wait_for(2s), std::future_status::ready);
  auto out = output.get();
  // 1000 recorded samples, halved, at the end of the first fill of 2000.
  EXPECT_EQ(out[2 * 999], 0);
  EXPECT_EQ(out[2 * 1000], 4000);
  Music.CaptureStop();
}

TEST_F(GlobalMutexHeld, CaptureGoesOnDuringTheFrame) {
  Globals.Settings().CardList = {{"Mic", 0, 1, 0, true}};
  Music.StartRecord();
  auto stereo = test::Stereo(test::Sine(440, 0.5, 441), {});
  auto capture =
      std::async(std::launch::async, [&] { return Devices->Deliver(0, stereo.data(), 441); });
  // The frame goes on holding the mutex: the voice arrives all the same.
  const bool arrived = capture.wait_for(2s) == std::future_status::ready;
  EXPECT_TRUE(arrived) << "the capture waits for the frame";
  EXPECT_NE(Globals.Rec().Buffer[0]->BufferArray[4095], 0);
  Music.CaptureStop(); // lets a waiting capture finish
  EXPECT_TRUE(capture.get());
}

TEST_F(GlobalMutexHeld, StoppingCaptureLetsACallbackInProgressFinish) {
  Globals.Settings().CardList = {{"Mic", 0, 1, 0, true}};
  Music.StartRecord();
  // A capture callback may still be running when the song ends.
  auto stereo = test::Stereo(test::Sine(440, 0.5, 441), {});
  auto capture =
      std::async(std::launch::async, [&] { return Devices->Deliver(0, stereo.data(), 441); });
  std::this_thread::sleep_for(50ms);
  Music.CaptureStop(); // closing waits for it
  ASSERT_EQ(capture.wait_for(2s), std::future_status::ready);
  EXPECT_FALSE(Devices->CaptureOpen(0));
  // The main thread holds the mutex again afterwards.
  auto other = std::async(std::launch::async, [&] {
    Mutex.Lock();
    Mutex.Unlock();
  });
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout);
  Mutex.Unlock();
  other.wait();
  Mutex.Lock();
}

} // namespace
} // namespace vx

namespace vx {
namespace {

TEST_F(GlobalMutexHeld, ReopeningTheOutputKeepsTheMutexWithTheMainThread) {
  Music.SetBufferSize(100);
  EXPECT_EQ(Devices->BufferFrames(), 4410);
  auto other = std::async(std::launch::async, [&] {
    Mutex.Lock();
    Mutex.Unlock();
  });
  EXPECT_EQ(other.wait_for(100ms), std::future_status::timeout);
  Mutex.Unlock();
  other.wait();
  Mutex.Lock();
}

} // namespace
} // namespace vx
