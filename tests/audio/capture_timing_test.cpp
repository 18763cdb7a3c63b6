// The voice must reach the singer's buffer when it was sung. A capture
// device that paces itself by its callback (as SDL's disk driver does) falls
// behind by every wait inside the callback; one that waited for the main
// thread's frame would be scored against notes long gone.

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "core/platform.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <thread>

namespace vx {
namespace {

using test::AudioGlobals;
using test::OfflineMusic;

constexpr int64_t kPeriodMs = 10;
constexpr int32_t kPeriodFrames = 441;

// Whether thread `tid` of this process sleeps, i.e. waits for a lock.
bool Sleeping(pid_t tid) {
  std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = text.rfind(')');
  return name != std::string::npos && name + 2 < text.size() && text[name + 2] == 'S';
}

// Capture device 0 of the offline backend as SDL's disk driver runs it: on
// its own thread, it hands over the next 10 ms of `voice` 10 ms (on the
// test's virtual clock) after its previous callback returned. The clock
// moves only when the main thread calls Service; Service waits for a
// callback it started until it returns or sleeps on a lock, so the clock
// stands still while the callback works and runs on while it waits.
class TSelfPacedMic {
public:
  TSelfPacedMic(TOfflineAudioBackend& devices, const std::vector<int16_t>& voice)
      : FDevices(devices), FVoice(voice), FThread([this] { Run(); }) {
    while (FTid.load() == 0)
      std::this_thread::yield();
  }
  ~TSelfPacedMic() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
    }
    FWake.notify_all();
    FThread.join();
  }
  TSelfPacedMic(const TSelfPacedMic&) = delete;
  TSelfPacedMic& operator=(const TSelfPacedMic&) = delete;

  // The main thread at virtual time `nowMs`.
  void Service(int64_t nowMs) {
    Settle(nowMs);
    if (FBusy || nowMs < FDueMs || FDelivered + kPeriodFrames > Frames())
      return;
    {
      std::lock_guard lock(FMutex);
      ++FKicks;
    }
    FWake.notify_all();
    FBusy = true;
    while (FStarted.load() != FKicks)
      std::this_thread::yield();
    Settle(nowMs);
  }

private:
  int64_t Frames() const { return static_cast<int64_t>(FVoice.size() / 2); }

  void Settle(int64_t nowMs) {
    if (!FBusy)
      return;
    while (FFinished.load() != FKicks) {
      // Asleep once it finished counts as finished: it waits for the next kick.
      if (Sleeping(FTid.load()) && FFinished.load() != FKicks)
        return;
      std::this_thread::yield();
    }
    FBusy = false;
    FDelivered += kPeriodFrames;
    FDueMs = nowMs + kPeriodMs;
  }

  void Run() {
    FTid = static_cast<pid_t>(syscall(SYS_gettid));
    int64_t position = 0;
    for (;;) {
      int64_t kick;
      {
        std::unique_lock lock(FMutex);
        FWake.wait(lock, [&] { return FStop || FKicks > FFinished.load(); });
        if (FStop)
          return;
        kick = FKicks;
      }
      FStarted = kick;
      FDevices.Deliver(0, FVoice.data() + 2 * position, kPeriodFrames);
      position += kPeriodFrames;
      FFinished = kick;
    }
  }

  TOfflineAudioBackend& FDevices;
  const std::vector<int16_t>& FVoice;
  std::mutex FMutex;
  std::condition_variable FWake;
  bool FStop = false;
  int64_t FKicks = 0; // written by the main thread under FMutex
  std::atomic<int64_t> FStarted{0}, FFinished{0};
  std::atomic<pid_t> FTid{0};
  // The main thread's view of the device.
  bool FBusy = false;
  int64_t FDueMs = kPeriodMs;
  int64_t FDelivered = 0;
  std::thread FThread;
};

// The game's main loop on the virtual clock: every frame holds the global
// mutex for `frameMs`, then lets go of it for the 1 ms pause. At the start of
// each frame it looks at the buffers, as the sing screen does.
class VirtualFrames : public ::testing::TestWithParam<int> {
protected:
  VirtualFrames() { SetGlobalMutex(&Mutex); }
  ~VirtualFrames() override { SetGlobalMutex(nullptr); }

  void Tick() {
    const int64_t frames = (NowMs + 1) * 441 / 10 - NowMs * 441 / 10;
    Game.Devices->Render(static_cast<int32_t>(frames));
    ++NowMs;
    Mic->Service(NowMs);
  }

  // Plays `seconds` of the song; returns the largest lag of the voice seen.
  double Sing(double seconds, int frameMs) {
    double worst = 0;
    while (NowMs < seconds * 1000) {
      EXPECT_EQ(Mutex.Lock(), 0);
      Mic->Service(NowMs);
      worst = std::max(worst, std::abs(test::VoiceLag(Globals.Rec(), Game.Music)));
      for (int ms = 0; ms < frameMs; ++ms)
        Tick();
      Mutex.Unlock();
      Mic->Service(NowMs);
      Tick();
    }
    return worst;
  }

  TGlobalMutex Mutex;
  AudioGlobals Globals{1};
  OfflineMusic Game;
  int64_t NowMs = 0;
  std::optional<TSelfPacedMic> Mic;
};

TEST_P(VirtualFrames, TheVoiceKeepsUpWithTheMusicForAWholeSong) {
  const double song = 40;
  test::TempDir dir;
  test::WriteFile(dir / "song.wav", test::SineWav(song + 1, 220));
  const auto voice = test::ClickVoice(static_cast<int>((song + 1) * 44100));
  Globals.Settings().SavePlayback = 1; // the recording tells how much arrived
  Globals.Settings().CardList = {{"Mic", 0, 1, 0, true}};
  ASSERT_TRUE(Game.Music.OpenMusic((dir / "song.wav").string()));
  Mic.emplace(*Game.Devices, voice);
  Game.Music.StartRecord();
  Game.Music.Play();

  const double worst = Sing(song, GetParam());

  Mic.reset();
  Game.Music.CaptureStop();
  EXPECT_LE(worst, 0.020) << "frames of " << GetParam() << " ms";
  EXPECT_GE(Game.Music.Position(), song - 0.1);
  EXPECT_TRUE(test::RecordedInOrder(*Globals.Rec().Buffer[0], voice));
}

INSTANTIATE_TEST_SUITE_P(FrameLengths, VirtualFrames, ::testing::Values(5, 16, 50));

} // namespace
} // namespace vx
