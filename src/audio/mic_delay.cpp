#include "audio/mic_delay.h"

#include "audio/music.h"
#include "audio/phone_mics.h"

#include "audio/sound_engine.h"
#include "config/options.h"
#include "core/log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace vx {

namespace {

constexpr int32_t kRate = TSoundEngine::kRate;
constexpr double kPi = 3.14159265358979323846;
// Below this a match is chance: a 10 ms burst against noise correlates
// around 0.02, and the best of every lag searched stays near 0.1.
constexpr double kMinConfidence = 0.3;

int32_t MsToFrames(double ms) { return static_cast<int32_t>(std::lrint(ms * kRate / 1000.0)); }

TCalibrationClicks MakeClicks() {
  TCalibrationClicks clicks;
  clicks.ClickFrames = MsToFrames(10);
  // Further apart than the range of delays searched, and unevenly.
  const double startsMs[] = {300, 1100, 1900, 2750, 3650};
  for (double ms : startsMs)
    clicks.Starts.push_back(MsToFrames(ms));
  const int32_t tail = MsToFrames(TMicDelayCalibration::kMaxDelayMs + 100);
  clicks.Samples.assign(size_t(clicks.Starts.back() + clicks.ClickFrames + tail), 0.0f);
  uint32_t state = 0x9E3779B9u; // the same clicks on every run
  for (int32_t start : clicks.Starts) {
    for (int32_t j = 0; j < clicks.ClickFrames; ++j) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      const double noise = double(state) / double(std::numeric_limits<uint32_t>::max()) * 2 - 1;
      // A soft edge: a hard one would ring in small speakers.
      const double window = 0.5 - 0.5 * std::cos(2 * kPi * (j + 0.5) / clicks.ClickFrames);
      clicks.Samples[size_t(start + j)] = float(0.7 * noise * window);
    }
  }
  return clicks;
}

} // namespace

double MicDelaySeconds() { return Options ? Options->Settings.MicDelay / 1000.0 : 0.0; }

int32_t CardDelayMs(const TSoundCard& card) {
  if (card.Delay >= 0)
    return card.Delay;
  if (IsPhoneDevice(card.Name))
    return kPhoneDefaultDelayMs;
  return Options ? Options->Settings.MicDelay : 0;
}

std::vector<double> SingerDelaysSeconds(int32_t singers) {
  std::vector<double> delays(size_t(std::clamp(singers, 0, 6)), MicDelaySeconds());
  if (!Options)
    return delays;
  const auto& cards = Options->Settings.CardList;
  static const std::array<int32_t, 6> kNoChoice{-1, -1, -1, -1, -1, -1};
  const auto plan =
      DeviceSingers(cards, int32_t(delays.size()), Music ? Music->SongDevices() : kNoChoice);
  for (size_t i = 0; i < plan.size(); ++i)
    for (int32_t singer : {plan[i].first, plan[i].second})
      if (singer >= 1 && singer <= int32_t(delays.size()))
        delays[size_t(singer - 1)] = CardDelayMs(cards[i]) / 1000.0;
  return delays;
}

const TCalibrationClicks& CalibrationClicks() {
  static const TCalibrationClicks clicks = MakeClicks();
  return clicks;
}

TDelayEstimate EstimateDelay(const TCalibrationClicks& clicks, const std::vector<float>& heard,
                             int64_t heardOffset, int32_t minLagFrames, int32_t maxLagFrames) {
  TDelayEstimate result;
  // Energy of the heard signal up to each frame, for the normalisation.
  std::vector<double> prefix(heard.size() + 1, 0.0);
  for (size_t i = 0; i < heard.size(); ++i)
    prefix[i + 1] = prefix[i] + double(heard[i]) * heard[i];
  double clickEnergy = 0;
  for (int32_t start : clicks.Starts)
    for (int32_t j = 0; j < clicks.ClickFrames; ++j)
      clickEnergy += double(clicks.Samples[size_t(start + j)]) * clicks.Samples[size_t(start + j)];
  const int64_t size = int64_t(heard.size());
  auto clampIndex = [size](int64_t i) { return std::clamp<int64_t>(i, 0, size); };
  double best = 0;
  std::optional<int32_t> bestLag;
  for (int32_t lag = minLagFrames; lag <= maxLagFrames; ++lag) {
    double sum = 0, energy = 0;
    for (int32_t start : clicks.Starts) {
      // Track frame s is heard at index s + lag - offset.
      const int64_t first = int64_t(start) + lag - heardOffset;
      const int64_t from = std::max<int64_t>(0, -first);
      const int64_t to = std::min<int64_t>(clicks.ClickFrames, size - first);
      const float* c = clicks.Samples.data() + start;
      for (int64_t j = from; j < to; ++j)
        sum += double(c[j]) * heard[size_t(first + j)];
      energy += prefix[size_t(clampIndex(first + clicks.ClickFrames))] -
                prefix[size_t(clampIndex(first))];
    }
    if (energy <= 0)
      continue;
    // A path that turns the signal upside down still shows the clicks.
    const double score = std::abs(sum) / std::sqrt(clickEnergy * energy);
    if (score > best) {
      best = score;
      bestLag = lag;
    }
  }
  result.Confidence = best;
  result.Found = bestLag && best >= kMinConfidence;
  result.DelayMs = bestLag ? *bestLag * 1000.0 / kRate : 0;
  return result;
}

// --- TMicDelayCalibration ----------------------------------------------------

// What the output and capture threads share with the main thread.
struct TMicDelayCalibration::TShared {
  std::mutex Mutex;
  IAudioBackend* Backend = nullptr;
  int64_t Played = 0; // frames of the track handed to the output
  double LastFill = -1;
  std::vector<float> Heard;
  // Estimates of the track frame that heard frame 0 lies at, one per capture
  // call while the track plays. Their median is taken: a device that hands
  // over a backlog at once, or a late call, moves single estimates only.
  std::vector<int64_t> Offsets;
  // The median of the estimates, or nothing yet.
  std::optional<int64_t> Offset() {
    if (Offsets.empty())
      return std::nullopt;
    std::vector<int64_t> sorted = Offsets;
    auto middle = sorted.begin() + std::ptrdiff_t(sorted.size() / 2);
    std::nth_element(sorted.begin(), middle, sorted.end());
    return *middle;
  }
};

TMicDelayCalibration::TMicDelayCalibration(TSoundEngine& engine) : FEngine(engine) {}

TMicDelayCalibration::~TMicDelayCalibration() { StopDevices(); }

bool TMicDelayCalibration::Start(int32_t device) {
  Cancel();
  FResult = {};
  FShared = std::make_shared<TShared>();
  FShared->Backend = &FEngine.Backend();
  FShared->Heard.reserve(CalibrationClicks().Samples.size() * 2);
  std::shared_ptr<TShared> shared = FShared;
  FStream = FEngine.StreamCreate([shared](uint32_t, void* buffer, uint32_t bytes) -> uint32_t {
    const auto& track = CalibrationClicks().Samples;
    auto* out = static_cast<int16_t*>(buffer);
    const int64_t want = bytes / 2;
    std::lock_guard lock(shared->Mutex);
    const int64_t left = std::max<int64_t>(0, int64_t(track.size()) - shared->Played);
    const int64_t n = std::min(want, left);
    for (int64_t i = 0; i < n; ++i)
      out[i] = int16_t(std::lrint(track[size_t(shared->Played + i)] * 32767.0f));
    shared->Played += n;
    // Past the end the listener hears what was handed before: the time of
    // the last real fill keeps telling where.
    if (n > 0)
      shared->LastFill = shared->Backend->Now();
    return uint32_t(n * 2);
  });
  FState = TState::Failed;
  if (FStream == 0 || !FEngine.Play(FStream, false)) {
    Log().Error("TMicDelayCalibration.Start: the clicks cannot be played");
    StopDevices();
    return false;
  }
  FCapture = FEngine.RecordStart(device, &TMicDelayCalibration::Receive, FShared.get());
  if (FCapture == 0) {
    Log().Error("TMicDelayCalibration.Start: capture device " + std::to_string(device) +
                " cannot be opened: " + FEngine.LastError());
    StopDevices();
    return false;
  }
  FStartTime = FEngine.Backend().Now();
  FState = TState::Running;
  Log().Info("TMicDelayCalibration.Start: listening on capture device " + std::to_string(device));
  return true;
}

bool TMicDelayCalibration::Receive(uint32_t, const void* buffer, uint32_t bytes, void* user) {
  auto& shared = *static_cast<TShared*>(user);
  const auto* in = static_cast<const int16_t*>(buffer);
  const size_t frames = bytes / 4;
  const double now = shared.Backend->Now();
  const int64_t latency = shared.Backend->OutputLatencyFrames();
  std::lock_guard lock(shared.Mutex);
  // Both channels: the microphone may be on either.
  for (size_t i = 0; i < frames; ++i)
    shared.Heard.push_back((float(in[2 * i]) + float(in[2 * i + 1])) / 65536.0f);
  if (shared.LastFill < 0)
    return true; // nothing played yet: no point of the track to tie to
  // The track frame the listener hears now, as the engine reckons it for
  // the music, tied to the newest frame captured.
  const int64_t since = std::llround(std::max(0.0, now - shared.LastFill) * kRate);
  const int64_t heard =
      std::clamp(shared.Played - latency + since, shared.Played - latency, shared.Played);
  const int64_t trackEnd = int64_t(CalibrationClicks().Samples.size());
  if (heard > 0 && heard < trackEnd)
    shared.Offsets.push_back(heard - int64_t(shared.Heard.size()));
  return true;
}

TMicDelayCalibration::TState TMicDelayCalibration::Poll() {
  if (FState != TState::Running)
    return FState;
  const auto& clicks = CalibrationClicks();
  const int64_t needed = int64_t(clicks.Samples.size());
  bool complete = false;
  {
    std::lock_guard lock(FShared->Mutex);
    const auto offset = FShared->Offset();
    complete = offset && int64_t(FShared->Heard.size()) + *offset >= needed;
  }
  if (complete) {
    Finish();
  } else if (FEngine.Backend().Now() - FStartTime > double(needed) / kRate + kTimeoutSeconds) {
    Log().Error("TMicDelayCalibration.Poll: the capture device delivered too little in time");
    StopDevices();
    FState = TState::Failed;
  }
  return FState;
}

void TMicDelayCalibration::Finish() {
  StopDevices();
  FResult = EstimateDelay(CalibrationClicks(), FShared->Heard, FShared->Offset().value_or(0),
                          MsToFrames(kMinDelayMs), MsToFrames(kMaxDelayMs));
  FState = FResult.Found ? TState::Done : TState::Failed;
  Log().Info("TMicDelayCalibration.Finish: " +
             (FResult.Found ? "delay " + std::to_string(std::lrint(FResult.DelayMs)) + " ms"
                            : std::string("no clicks heard")) +
             ", match " + std::to_string(FResult.Confidence));
}

void TMicDelayCalibration::Cancel() {
  StopDevices();
  FState = TState::Idle;
}

void TMicDelayCalibration::StopDevices() {
  // The capture first: closing waits for a callback in progress, after
  // which nothing touches the shared state from another thread but the
  // output's fill, which the stream's removal ends.
  if (FCapture != 0)
    FEngine.RecordStop(FCapture);
  FCapture = 0;
  if (FStream != 0) {
    FEngine.Stop(FStream);
    FEngine.StreamFree(FStream);
  }
  FStream = 0;
}

} // namespace vx
