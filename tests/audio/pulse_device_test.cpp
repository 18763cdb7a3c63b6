// Two capture devices at once through SDL's PulseAudio driver, against a
// sound server this test starts for itself: a null output and two sources
// fed from pipes the test writes tones into.

#include "audio/music.h"

#include "audio_test_util.h"
#include "pulse_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx {
namespace {

using namespace std::chrono_literals;
using test::AudioGlobals;
using test::ScopedEnv;

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

// Two singing microphones fed from pipes in `dir`; the server and its
// clients keep their files in `dir` too.
std::vector<std::string> PipeSources(const std::filesystem::path& dir) {
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  setenv("HOME", dir.c_str(), 1);
  std::vector<std::string> modules;
  for (const char* name : {"mic1", "mic2"})
    modules.push_back(std::string("module-pipe-source source_name=") + name +
                      " file=" + (dir / name).string() +
                      " format=s16le rate=44100 channels=2"
                      " source_properties=device.description=Singing-Mic");
  return modules;
}

class PulseServer : public test::TPulseServer {
public:
  explicit PulseServer(const std::filesystem::path& dir) : TPulseServer(dir, PipeSources(dir)) {}
};

// Writes a tone into a source's pipe at the pace of real time.
class PipeFeeder {
public:
  PipeFeeder(const std::filesystem::path& pipe, double freq) {
    FThread = std::thread([this, pipe, freq] {
      int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0)
        return;
      auto left = test::Sine(freq, 0.5, 44100);
      auto stereo = test::Stereo(left, left);
      size_t at = 0;
      while (!FStop) {
        // 10 ms a step; 44100 frames hold a whole number of periods of
        // neither tone, but a jump once a second does not matter here.
        ssize_t written = ::write(fd, stereo.data() + 2 * at, 441 * 4);
        if (written > 0)
          at = (at + static_cast<size_t>(written) / 4) % (44100 - 441);
        std::this_thread::sleep_for(10ms);
      }
      ::close(fd);
    });
  }
  ~PipeFeeder() {
    FStop = true;
    FThread.join();
  }

private:
  std::atomic<bool> FStop{false};
  std::thread FThread;
};

TEST(PulseDevices, TwoDevicesWithUniqueNamesCaptureAtOnce) {
  if (!Executable("/usr/bin/pulseaudio") || !Executable("/usr/bin/timeout"))
    GTEST_SKIP() << "no PulseAudio daemon installed";
  test::TempDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
  ScopedEnv home("HOME", dir.path().string());
  PulseServer server(dir.path());
  ASSERT_TRUE(server.Running()) << test::ReadFile(dir / "pulse.log");
  ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  ScopedEnv address("PULSE_SERVER", "unix:" + (dir / "pulse.sock").string());
  PipeFeeder first(dir / "mic1", 440.0);
  PipeFeeder second(dir / "mic2", 261.63);

  AudioGlobals globals(2);
  TMusic music;
  music.Init();
  test::ScopedGlobal musicGlobal(Music, &music);
  ASSERT_EQ(music.GetSoundCardCount(), 2);
  EXPECT_EQ(music.GetSoundCardDescription(0), "Singing-Mic");
  EXPECT_EQ(music.GetSoundCardDescription(1), "Singing-Mic (2)");
  globals.Settings().CardList = {{"Singing-Mic", 0, 1, 0, true},
                                 {"Singing-Mic (2)", 0, 0, 2, true}};
  music.StartRecord();
  auto& singer1 = *globals.Rec().Buffer[0];
  auto& singer2 = *globals.Rec().Buffer[1];
  auto filled = [](TBuffer& buffer) {
    std::lock_guard lock(buffer.Mutex);
    return buffer.BufferArray[0] != 0 && buffer.BufferArray[4095] != 0;
  };
  auto end = std::chrono::steady_clock::now() + 8s;
  while ((!filled(singer1) || !filled(singer2)) && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(20ms);
  singer1.AnalizujBufor();
  singer2.AnalizujBufor();
  EXPECT_TRUE(singer1.SzczytJest);
  EXPECT_EQ(singer1.Ton, 9);
  EXPECT_TRUE(singer2.SzczytJest);
  EXPECT_EQ(singer2.Ton, 0);
  music.CaptureStop();
}

} // namespace
} // namespace vx
