#pragma once
// How late the singers' voices reach the game. Every microphone path has a
// delay of its own (a USB microphone, a wireless receiver, a sound server),
// and a late voice is scored as if it had been sung late. The calibration
// plays a few clicks, listens on one capture device and finds the delay by
// cross-correlation; the sing screen adds the chosen delay to the detection
// lag (MicDelaySeconds).

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace vx {

class TSoundEngine;

// The MicDelay setting in seconds (0 without settings). The sing screen adds
// it to the lag of the detection beat behind the lyric beat.
double MicDelaySeconds();

struct TSoundCard;
// How late the voices of capture device `card` come, in ms: its own delay
// when it has one, else a phone's usual delay or the common MicDelay.
int32_t CardDelayMs(const TSoundCard& card);
// The delay of each of `singers` singers' devices in seconds (MicDelay for
// a singer no device serves).
std::vector<double> SingerDelaysSeconds(int32_t singers);

// The click track: short bursts of noise, each different, at uneven
// distances, so that no click can be taken for another at any delay the
// search allows. Mono, 44100 Hz, values within [-1, 1].
struct TCalibrationClicks {
  std::vector<float> Samples;
  // Where each click starts and how long it is, in frames.
  std::vector<int32_t> Starts;
  int32_t ClickFrames = 0;
};
const TCalibrationClicks& CalibrationClicks();

struct TDelayEstimate {
  bool Found = false;
  double DelayMs = 0; // below 0 when the voice seems to come early
  // The normalised correlation at the delay found (1 for an exact copy).
  double Confidence = 0;
};

// The lag in [minLagFrames, maxLagFrames] at which `heard` (on the timeline of the
// played track, shifted by `heardOffset`: heard frame c lies at track frame
// c + heardOffset) matches the clicks best. Not found when the best match is
// too weak to be the clicks (silence, another sound, a muted microphone).
TDelayEstimate EstimateDelay(const TCalibrationClicks& clicks, const std::vector<float>& heard,
                             int64_t heardOffset, int32_t minLagFrames, int32_t maxLagFrames);

// One calibration run: plays the clicks through the engine's output and
// listens on one capture device until the clicks could have come back.
class TMicDelayCalibration {
public:
  // The delays searched. The output's own latency is already allowed for
  // (the music position is where the listener is), and an output that
  // reports more latency than it has makes the voice seem early.
  static constexpr int32_t kMinDelayMs = -250, kMaxDelayMs = 500;
  // Beyond the clicks and the longest delay searched, before giving up on a
  // device that delivers nothing.
  static constexpr double kTimeoutSeconds = 3;

  enum class TState { Idle, Running, Done, Failed };

  explicit TMicDelayCalibration(TSoundEngine& engine);
  ~TMicDelayCalibration();
  TMicDelayCalibration(const TMicDelayCalibration&) = delete;
  TMicDelayCalibration& operator=(const TMicDelayCalibration&) = delete;

  // Starts playing and listening on capture device `device`; false (and
  // Failed) when either cannot start.
  bool Start(int32_t device);
  // Called from the main loop: ends the run once the clicks and the time
  // they may take to come back are over, or on the timeout.
  TState Poll();
  // Stops playing and listening; the state goes back to Idle.
  void Cancel();
  TState State() const { return FState; }
  const TDelayEstimate& Result() const { return FResult; }

private:
  struct TShared;
  static bool Receive(uint32_t handle, const void* buffer, uint32_t bytes, void* user);
  void StopDevices();
  void Finish();

  TSoundEngine& FEngine;
  std::shared_ptr<TShared> FShared;
  uint32_t FStream = 0, FCapture = 0;
  double FStartTime = 0;
  TState FState = TState::Idle;
  TDelayEstimate FResult;
};

} // namespace vx
