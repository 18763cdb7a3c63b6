// Finding the microphone delay: the correlation alone on made-up signals,
// a whole calibration on the offline devices with a delay line between the
// output and the capture, and one through a real sound server whose output
// is fed back into a capture source.

#include "audio/mic_delay.h"

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "audio_test_util.h"
#include "pulse_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <deque>
#include <fcntl.h>
#include <random>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace vx {
namespace {

using namespace std::chrono_literals;

constexpr int32_t kRate = 44100;
int32_t Frames(double ms) { return static_cast<int32_t>(std::lrint(ms * kRate / 1000.0)); }
int32_t MinLag() { return Frames(TMicDelayCalibration::kMinDelayMs); }
int32_t MaxLag() { return Frames(TMicDelayCalibration::kMaxDelayMs); }

// The clicks as a microphone would hear them `delayMs` late, at `gain`, over
// a little noise, with the recording starting `lead` frames before the track.
std::vector<float> Heard(double delayMs, float gain, float noise, int32_t lead = 0) {
  const auto& track = CalibrationClicks().Samples;
  const size_t shift = size_t(lead + Frames(delayMs));
  std::vector<float> out(track.size() + shift + 2000, 0.0f);
  std::mt19937 random(7);
  std::normal_distribution<float> hiss(0.0f, noise);
  for (auto& v : out)
    v = noise > 0 ? hiss(random) : 0.0f;
  for (size_t i = 0; i < track.size(); ++i)
    out[i + shift] += gain * track[i];
  return out;
}

TEST(MicDelayEstimate, FindsTheDelayOfTheClicksAtAnyOffsetAndLevel) {
  struct TCase {
    double DelayMs;
    float Gain, Noise;
    int32_t Lead;
  };
  const TCase cases[] = {
      {0, 1, 0, 0},
      {120, 0.05f, 0.01f, 0},
      {333, 0.3f, 0.05f, 0},
      {500, 0.2f, 0.01f, 0},
      {80, -0.4f, 0.02f, 0},     // a path that turns the signal over
      {45, 0.3f, 0.02f, 3000},   // capture running before the clicks
      {-120, 0.3f, 0.02f, 9000}, // an output that reports more latency than it has
  };
  for (const TCase& c : cases) {
    // Heard frame i lies at track frame i - lead.
    const TDelayEstimate e =
        EstimateDelay(CalibrationClicks(), Heard(c.DelayMs, c.Gain, c.Noise, c.Lead), -c.Lead,
                      MinLag(), MaxLag());
    EXPECT_TRUE(e.Found) << c.DelayMs;
    EXPECT_NEAR(e.DelayMs, c.DelayMs, 0.1) << c.DelayMs;
    EXPECT_GT(e.Confidence, 0.5) << c.DelayMs;
  }
}

TEST(MicDelayEstimate, SilenceNoiseOrAMissingRecordingFindNothing) {
  std::mt19937 random(3);
  std::normal_distribution<float> hiss(0.0f, 0.2f);
  std::vector<float> noise(CalibrationClicks().Samples.size() + size_t(MaxLag()));
  for (auto& v : noise)
    v = hiss(random);
  std::vector<float> silence(noise.size(), 0.0f);
  for (const auto* heard : {&noise, &silence}) {
    const TDelayEstimate e = EstimateDelay(CalibrationClicks(), *heard, 0, MinLag(), MaxLag());
    EXPECT_FALSE(e.Found) << e.DelayMs << " " << e.Confidence;
  }
  EXPECT_FALSE(EstimateDelay(CalibrationClicks(), {}, 0, MinLag(), MaxLag()).Found);
  // Clicks later than the search reaches are not taken for a shorter delay.
  EXPECT_FALSE(
      EstimateDelay(CalibrationClicks(), Heard(700, 0.5f, 0.01f), 0, MinLag(), MaxLag()).Found);
}

// An offline output whose sound reaches the capture device `delayMs` later.
struct TDelayLine {
  TOfflineAudioBackend* Devices;
  std::deque<int16_t> Line;
  explicit TDelayLine(TOfflineAudioBackend* devices, double delayMs)
      : Devices(devices), Line(size_t(2 * Frames(delayMs)), 0) {}
  // 10 ms of output rendered and, at the same moment, 10 ms captured.
  void Step() {
    for (int16_t v : Devices->Render(441))
      Line.push_back(int16_t(v / 3)); // a quiet room
    std::vector<int16_t> captured(Line.begin(), Line.begin() + 882);
    Line.erase(Line.begin(), Line.begin() + 882);
    Devices->Deliver(0, captured.data(), 441);
  }
};

TEST(MicDelayCalibration, FindsTheDelayOfTheOfflineDevices) {
  for (double delayMs : {120.0, 0.0, 275.0}) {
    auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
    TOfflineAudioBackend* devices = backend.get();
    TSoundEngine engine(std::move(backend));
    ASSERT_TRUE(engine.OpenOutput(441));
    TDelayLine line(devices, delayMs);
    TMicDelayCalibration calibration(engine);
    ASSERT_TRUE(calibration.Start(0));
    EXPECT_TRUE(devices->CaptureOpen(0));
    int steps = 0;
    while (calibration.Poll() == TMicDelayCalibration::TState::Running && steps++ < 1000)
      line.Step();
    ASSERT_EQ(calibration.State(), TMicDelayCalibration::TState::Done) << delayMs;
    EXPECT_NEAR(calibration.Result().DelayMs, delayMs, 5.0);
    // The devices are let go as soon as the delay is known.
    EXPECT_FALSE(devices->CaptureOpen(0));
  }
}

TEST(MicDelayCalibration, ADeviceThatDeliversNothingFailsAfterTheTimeout) {
  auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
  TOfflineAudioBackend* devices = backend.get();
  TSoundEngine engine(std::move(backend));
  ASSERT_TRUE(engine.OpenOutput(441));
  TMicDelayCalibration calibration(engine);
  // A device number the backend does not have cannot start at all.
  EXPECT_FALSE(calibration.Start(3));
  EXPECT_EQ(calibration.State(), TMicDelayCalibration::TState::Failed);

  ASSERT_TRUE(calibration.Start(0));
  const double limit = double(CalibrationClicks().Samples.size()) / kRate +
                       TMicDelayCalibration::kTimeoutSeconds + 0.1;
  for (int i = 0;
       i < int(limit * 100) && calibration.Poll() == TMicDelayCalibration::TState::Running; ++i)
    devices->Render(441);
  EXPECT_EQ(calibration.State(), TMicDelayCalibration::TState::Failed);
  EXPECT_FALSE(devices->CaptureOpen(0));
}

TEST(MicDelaySetting, IsReadFromTheSettingsInSeconds) {
  EXPECT_EQ(MicDelaySeconds(), 0.0); // no settings at all
  test::AudioGlobals globals;
  EXPECT_EQ(MicDelaySeconds(), 0.0);
  globals.Settings().MicDelay = 135;
  EXPECT_DOUBLE_EQ(MicDelaySeconds(), 0.135);
}

// --- through a sound server --------------------------------------------------

bool Executable(const char* path) { return ::access(path, X_OK) == 0; }

// A sound server whose only capture source is the sound of its only output.
class LoopbackServer : public test::TPulseServer {
public:
  explicit LoopbackServer(const std::filesystem::path& dir)
      : TPulseServer(dir, {"module-remap-source source_name=loop master=speakers.monitor"
                           " source_properties=device.description=Loopback-Mic"}) {}
};

TEST(MicDelayCalibration, FindsTheDelayOfASoundServerLoopback) {
  if (!Executable("/usr/bin/pulseaudio") || !Executable("/usr/bin/timeout"))
    GTEST_SKIP() << "no PulseAudio daemon installed";
  test::TempDir dir;
  test::ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path().string());
  test::ScopedEnv home("HOME", dir.path().string());
  LoopbackServer server(dir.path());
  ASSERT_TRUE(server.Running()) << test::ReadFile(dir / "pulse.log");
  test::ScopedEnv driver("SDL_AUDIODRIVER", "pulseaudio");
  test::ScopedEnv address("PULSE_SERVER", "unix:" + (dir / "pulse.sock").string());

  test::AudioGlobals globals;
  TMusic music;
  music.Init();
  test::ScopedGlobal musicGlobal(Music, &music);
  ASSERT_EQ(music.GetSoundCardCount(), 1);
  ASSERT_EQ(music.GetSoundCardDescription(0), "Loopback-Mic");
  TMicDelayCalibration calibration(MusicBass()->Engine());
  ASSERT_TRUE(calibration.Start(0));
  auto end = std::chrono::steady_clock::now() + 15s;
  while (calibration.Poll() == TMicDelayCalibration::TState::Running &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(10ms);
  ASSERT_EQ(calibration.State(), TMicDelayCalibration::TState::Done)
      << calibration.Result().Confidence;
  // What the server buffers beyond (or short of) what the output reports:
  // some tens of milliseconds either way, never the ends of the range.
  EXPECT_GT(calibration.Result().DelayMs, TMicDelayCalibration::kMinDelayMs + 50.0);
  EXPECT_LT(calibration.Result().DelayMs, TMicDelayCalibration::kMaxDelayMs - 100.0);
  EXPECT_GT(calibration.Result().Confidence, 0.5);
}

} // namespace
} // namespace vx
