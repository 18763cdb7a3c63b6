// What singing phones cost the game's thread: six phones stream 10 ms frames
// (48 kHz) and once a frame the game pumps every phone's voice into its
// singer's capture buffer through the capture callback, as in a song. Timed:
// the pump alone (the game's thread); the frames' arrival (the server's
// thread) is printed apart.
#include "audio/phone_mics.h"
#include "audio/record.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

namespace {

constexpr int kPhones = 6;
constexpr double kFrame = 1.0 / 60;

struct TSixSingingPhones {
  double Now = 1000;
  vx::TPhoneMicrophones Phones{[this] { return Now; }};
  vx::TRecord Record;
  std::array<uint32_t, kPhones> Words{};
  uint32_t Seq = 0;
  double NextFrame = 1000; // game time of the next 10 ms frame to arrive

  TSixSingingPhones() {
    vx::Record = &Record;
    for (int phone = 1; phone <= kPhones; ++phone) {
      Phones.Start(phone, "Guest " + std::to_string(phone));
      Phones.Ping(phone, Now - 50, Now, Now - 50);
      Words[size_t(phone - 1)] = uint32_t(phone); // singer n on the left
      Phones.Open(phone - 1, [this, phone](const int16_t* stereo, int32_t frames) {
        vx::CaptureCallback(0, stereo, uint32_t(frames) * 4, &Words[size_t(phone - 1)]);
      });
    }
    Phones.Pump();
  }
  ~TSixSingingPhones() { vx::Record = nullptr; }

  // The frames that came during one game frame: a tone from every phone.
  double Arrive() {
    const auto started = std::chrono::steady_clock::now();
    for (; NextFrame + 0.01 <= Now; NextFrame += 0.01, ++Seq)
      for (int phone = 1; phone <= kPhones; ++phone) {
        vx::TPhoneFrame frame{Seq, NextFrame - 50, 48000, std::vector<int16_t>(480)};
        for (int i = 0; i < 480; ++i)
          frame.Samples[size_t(i)] =
              int16_t(8000 * std::sin(2 * M_PI * 220 * phone * (NextFrame + i / 48000.0)));
        Phones.Frame(phone, std::move(frame));
      }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
};

void BM_PumpSixSingingPhones(benchmark::State& state) {
  TSixSingingPhones phones;
  double arriving = 0;
  int64_t frames = 0;
  for (auto _ : state) {
    phones.Now += kFrame;
    arriving += phones.Arrive();
    const auto started = std::chrono::steady_clock::now();
    phones.Phones.Pump();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    ++frames;
  }
  state.counters["arrival_ns_per_frame"] = arriving / double(frames) * 1e9;
  state.counters["late_frames"] = double(phones.Phones.Counts(0)->Late);
  state.counters["silent_samples"] = double(phones.Phones.Counts(0)->Silent);
}
BENCHMARK(BM_PumpSixSingingPhones)->UseManualTime()->Iterations(3000);

} // namespace
