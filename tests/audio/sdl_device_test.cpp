// The SDL2 backend on real SDL audio drivers: the "disk" driver reads its
// capture device from a file and writes its output to another.

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "core/platform.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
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

// The disk driver's capture paces itself by its callback: 10 ms of sleep, then
// the callback, so every wait inside the callback holds back all the voice
// that follows. Its output paces itself the same way, so the music is the
// clock to measure the voice against.
class DiskDriverFrames : public DiskDriver, public ::testing::WithParamInterface<int> {
protected:
  DiskDriverFrames() { SetGlobalMutex(&Mutex); }
  ~DiskDriverFrames() override { SetGlobalMutex(nullptr); }

  struct TRun {
    double Settled = 0; // where the voice stood to the music at the start
    double Worst = 0;   // the furthest it moved from there
    double At = 0;      // and where in the song
    bool InOrder = false;
  };

  // Sings `seconds` of a song in the game's frames: the global mutex held for
  // `frameMs`, then a 1 ms pause; each frame looks at the voice first.
  TRun Sing(double seconds, int frameMs) {
    const auto voice = test::ClickVoice(static_cast<int>((seconds + 3) * 44100));
    test::WriteFile(Dir / "in.raw", RawBytes(voice));
    test::WriteFile(Dir / "song.wav", test::SineWav(seconds + 3, 220));
    AudioGlobals globals(1);
    globals.Settings().SavePlayback = 1; // the recording tells how much arrived
    TMusic music;
    music.Init();
    test::ScopedGlobal musicGlobal(Music, &music);
    music.SetBufferSize(10); // one fill per delay of the driver, as the capture has
    globals.Settings().CardList = {{music.GetSoundCardDescription(0), 0, 1, 0, true}};
    EXPECT_TRUE(music.OpenMusic((Dir / "song.wav").string()));
    music.StartRecord();
    music.Play();
    std::vector<std::pair<double, double>> seen; // music position, lag
    for (int frame = 0; frame < 3000 && music.Position() < seconds; ++frame) {
      EXPECT_EQ(Mutex.Lock(), 0);
      seen.emplace_back(music.Position(), test::VoiceLag(globals.Rec(), music));
      std::this_thread::sleep_for(std::chrono::milliseconds(frameMs));
      Mutex.Unlock();
      std::this_thread::sleep_for(1ms);
    }
    music.CaptureStop();
    EXPECT_GE(music.Position(), seconds);
    return Measure(seen, test::RecordedInOrder(*globals.Rec().Buffer[0], voice));
  }

  // The two devices start a few ms apart: the lag is taken from where it
  // settles in the first moments of the song.
  static TRun Measure(const std::vector<std::pair<double, double>>& seen, bool inOrder) {
    TRun run;
    run.InOrder = inOrder;
    std::vector<double> start;
    for (auto [position, lag] : seen)
      if (position >= 0.1 && position < 0.3)
        start.push_back(lag);
    if (start.empty())
      return {0, INFINITY, 0, inOrder};
    std::nth_element(start.begin(), start.begin() + start.size() / 2, start.end());
    run.Settled = start[start.size() / 2];
    for (auto [position, lag] : seen)
      if (position >= 0.1 && std::abs(lag - run.Settled) > run.Worst) {
        run.Worst = std::abs(lag - run.Settled);
        run.At = position;
      }
    return run;
  }

  ScopedEnv Delay{"SDL_DISKAUDIODELAY", "10"};
  TGlobalMutex Mutex;
};

// Both devices sleep between their callbacks, and on a busy machine either
// oversleeps now and then, so the two drift apart by chance (by tens of ms in
// a second on a loaded one). A voice that waits for the frames falls behind
// by more than 100 ms in every second, every time; so the check stands when
// one of three songs keeps within 20 ms.
TEST_P(DiskDriverFrames, TheVoiceKeepsUpWithTheMusic) {
  const int frameMs = GetParam();
  std::string runs;
  bool kept = false;
  for (int attempt = 0; attempt < 3 && !kept; ++attempt) {
    const TRun run = Sing(1.0, frameMs);
    EXPECT_TRUE(run.InOrder);
    kept = run.Worst <= 0.020;
    runs += " " + std::to_string(run.Worst) + " at " + std::to_string(run.At) + " s (from " +
            std::to_string(run.Settled) + ")";
  }
  EXPECT_TRUE(kept) << "frames of " << frameMs << " ms: lag moved by" << runs;
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, DiskDriverFrames, ::testing::Values(5, 16, 50));

} // namespace
} // namespace vx
