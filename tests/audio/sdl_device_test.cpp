// The SDL2 backend on real SDL audio drivers: the "disk" driver reads its
// capture device from a file and writes its output to another.

#include "audio/music.h"
#include "audio/sound_engine.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::AudioGlobals;
using test::ScopedEnv;

std::string RawBytes(const std::vector<int16_t>& samples) {
  return std::string(reinterpret_cast<const char*>(samples.data()), samples.size() * 2);
}

template <typename Pred> bool WaitFor(Pred done, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end)
      return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

class DiskDriver : public ::testing::Test {
protected:
  DiskDriver()
      : Driver("SDL_AUDIODRIVER", "disk"), In("SDL_DISKAUDIOFILEIN", (Dir / "in.raw").string()),
        Out("SDL_DISKAUDIOFILE", (Dir / "out.raw").string()) {}
  test::TempDir Dir;
  ScopedEnv Driver, In, Out;
};

TEST_F(DiskDriver, ToneFromTheCaptureDeviceReachesBufferOne) {
  // Three seconds of 440 Hz on the left, 262 Hz on the right.
  const int frames = 3 * 44100;
  test::WriteFile(Dir / "in.raw", RawBytes(test::Stereo(test::Sine(440, 0.5, frames),
                                                        test::Sine(261.63, 0.5, frames))));
  AudioGlobals globals(1);
  TMusic music;
  music.SetSoundsPath(test::AudioFixture(""));
  music.Init();
  test::ScopedGlobal musicGlobal(Music, &music);
  ASSERT_EQ(music.GetSoundCardCount(), 1);
  EXPECT_FALSE(music.GetSoundCardDescription(0).empty());
  globals.Settings().CardList = {{music.GetSoundCardDescription(0), 0, 1, 0, true}};
  music.StartRecord();
  auto& buffer = *globals.Rec().Buffer[0];
  // Wait until a whole analysis window has come through the device.
  EXPECT_TRUE(WaitFor(
      [&] {
        std::lock_guard lock(buffer.Mutex);
        return buffer.BufferArray[0] != 0 && buffer.BufferArray[4095] != 0;
      },
      5000ms));
  buffer.AnalizujBufor();
  EXPECT_TRUE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 9);
  // Nobody sings on the right channel: no other buffer got anything.
  for (int b = 1; b < 6; ++b)
    EXPECT_EQ(globals.Rec().Buffer[b]->BufferArray[4095], 0);
  music.CaptureStop();
}

TEST_F(DiskDriver, SongPlaysThroughTheOutputDevice) {
  test::WriteFile(Dir / "in.raw", "");
  AudioGlobals globals;
  {
    TMusic music;
    music.Init();
    ASSERT_TRUE(music.OpenMusic(test::AudioFixture("sweep_cbr.mp3")));
    music.MoveTo(0.5);
    music.Play();
    double previous = music.Position();
    EXPECT_GE(previous, 0.5);
    // Heard position moves on with time and never goes backwards.
    for (int i = 0; i < 20; ++i) {
      std::this_thread::sleep_for(15ms);
      double now = music.Position();
      EXPECT_GE(now, previous);
      previous = now;
    }
    EXPECT_GT(previous, 0.55);
    EXPECT_LT(previous, 1.5);
    EXPECT_FALSE(music.Finished());
  }
  std::string written = test::ReadFile(Dir / "out.raw");
  ASSERT_GT(written.size(), 4u * 4410);
  const auto* samples = reinterpret_cast<const int16_t*>(written.data());
  int loud = 0;
  for (size_t i = 0; i < written.size() / 2; ++i)
    loud += std::abs(samples[i]) > 3000;
  EXPECT_GT(loud, 1000);
}

} // namespace
} // namespace vx
