// Accuracy and speed of the two pitch detectors over the 36 candidate
// semitones (65.4 Hz to 494 Hz), for pure sines and for voice-like tones,
// at several input levels. Prints a table of the pitch class reported
// against the one sung, once with the plain largest-similarity choice and
// once with the shorter-lag preference the game uses, and the time per
// analysis.

#include "audio/record.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::TBuffer;

constexpr double kRate = 44100.0;
constexpr int kLength = TBuffer::kLength;
const char* const kNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};

double ToneFrequency(int tone) { return TBuffer::kBaseFrequency * std::pow(2.0, tone / 12.0); }

std::vector<double> PureSine(double freq) {
  std::vector<double> out(kLength);
  for (int i = 0; i < kLength; ++i)
    out[i] = std::sin(2 * M_PI * freq * i / kRate + 0.3);
  return out;
}

// Two-pole resonator used as a vowel formant.
struct Formant {
  Formant(double freq, double bandwidth) {
    double r = std::exp(-M_PI * bandwidth / kRate);
    a1 = 2 * r * std::cos(2 * M_PI * freq / kRate);
    a2 = -r * r;
    gain = 1 - r;
  }
  double Step(double x) {
    double y = gain * x + a1 * y1 + a2 * y2;
    y2 = y1;
    y1 = y;
    return y;
  }
  double a1, a2, gain, y1 = 0, y2 = 0;
};

// A glottal-like source rich in harmonics, 5 Hz vibrato of a third of a
// semitone, through the formants of an open "a" vowel, with a little noise.
std::vector<double> VoiceLike(double freq, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 1);
  Formant f1(730, 90), f2(1090, 110), f3(2440, 170);
  const int warmUp = 8820; // 0.2 s, so the filters and vibrato settle
  std::vector<double> out(kLength);
  double phase = 0;
  for (int i = 0; i < warmUp + kLength; ++i) {
    double t = i / kRate;
    double f = freq * std::pow(2.0, (1.0 / 3.0) * std::sin(2 * M_PI * 5 * t) / 12.0);
    phase += f / kRate;
    phase -= std::floor(phase);
    // Rosenberg-like pulse: smooth opening, quicker closing, then closed.
    double pulse = phase < 0.4   ? 0.5 * (1 - std::cos(M_PI * phase / 0.4))
                   : phase < 0.6 ? std::cos(M_PI * (phase - 0.4) / 0.4)
                                 : 0.0;
    double source = pulse - 0.3 + 0.02 * noise(random);
    double voiced = f1.Step(source) + 0.6 * f2.Step(source) + 0.25 * f3.Step(source);
    if (i >= warmUp)
      out[i - warmUp] = voiced + 0.01 * noise(random);
  }
  return out;
}

void Load(TBuffer& buffer, const std::vector<double>& signal, double level) {
  double peak = 0;
  for (double v : signal)
    peak = std::max(peak, std::abs(v));
  for (int i = 0; i < kLength; ++i)
    buffer.BufferArray[i] = static_cast<int16_t>(std::lrint(signal[i] / peak * level * 32767));
}

struct Reading {
  int Fixed;   // pitch class from the semitone detector, -1 for none
  int Dynamic; // nearest pitch class from the fine-step detector
};

Reading Read(TBuffer& buffer, bool preferShorterLag) {
  auto pick = [&](const float* q, int count) {
    return preferShorterLag ? vx::PickCandidate(q, count) : vx::PickLargest(q, count);
  };
  std::array<float, TBuffer::kTones> coarse{};
  for (int i = 0; i < TBuffer::kTones; ++i)
    coarse[i] = buffer.AnalyzeAutocorrelationFreq(static_cast<float>(ToneFrequency(i)));
  std::array<float, TBuffer::kFineSteps> fine{};
  for (int k = 0; k < TBuffer::kFineSteps; ++k)
    fine[k] = buffer.AnalyzeAutocorrelationFreq(
        static_cast<float>(TBuffer::kBaseFrequency * std::pow(2.0, (k / 8.0) / 12.0)));
  int c = pick(coarse.data(), TBuffer::kTones);
  int f = pick(fine.data(), TBuffer::kFineSteps);
  return {c < 0 ? -1 : c % 12, f < 0 ? -1 : static_cast<int>(std::lrint(f / 8.0)) % 12};
}

const char* Name(int pitchClass) { return pitchClass < 0 ? "-" : kNames[pitchClass]; }

// Prints the tables once and reports the number of semitones read right
// as counters.
void BM_PitchAccuracy(benchmark::State& state) {
  vx::TBuffer buffer;
  for (auto _ : state) {
    for (int kind = 0; kind < 2; ++kind) {
      const char* kindName = kind == 0 ? "sine" : "voice";
      for (double level : {0.12, 0.5, 0.9}) {
        std::printf("\n%s tones at %.2f of full scale\n", kindName, level);
        std::printf("tone  sung | plain: fixed fine | shorter lag: fixed fine\n");
        int correct[2][2] = {};
        for (int tone = 0; tone < TBuffer::kTones; ++tone) {
          double freq = ToneFrequency(tone);
          Load(buffer, kind == 0 ? PureSine(freq) : VoiceLike(freq, 17u + tone), level);
          Reading plain = Read(buffer, false);
          Reading mended = Read(buffer, true);
          int sung = tone % 12;
          correct[0][0] += plain.Fixed == sung;
          correct[0][1] += plain.Dynamic == sung;
          correct[1][0] += mended.Fixed == sung;
          correct[1][1] += mended.Dynamic == sung;
          std::printf("%4d  %-4s |        %-5s %-4s |              %-5s %-4s%s\n", tone, Name(sung),
                      Name(plain.Fixed), Name(plain.Dynamic), Name(mended.Fixed),
                      Name(mended.Dynamic),
                      mended.Fixed != sung || mended.Dynamic != sung ? "  <- wrong" : "");
        }
        char prefix[32];
        std::snprintf(prefix, sizeof prefix, "%s_%.2f", kindName, level);
        state.counters[std::string(prefix) + "_plain_fixed_correct"] = correct[0][0];
        state.counters[std::string(prefix) + "_plain_fine_correct"] = correct[0][1];
        state.counters[std::string(prefix) + "_shorter_lag_fixed_correct"] = correct[1][0];
        state.counters[std::string(prefix) + "_shorter_lag_fine_correct"] = correct[1][1];
      }
    }
    std::fflush(stdout);
  }
}
BENCHMARK(BM_PitchAccuracy)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FixedStepAnalysis(benchmark::State& state) {
  TBuffer buffer;
  Load(buffer, VoiceLike(220, 3), 0.5);
  for (auto _ : state) {
    buffer.AnalizujByAutocorrelation();
    benchmark::DoNotOptimize(buffer.Ton);
  }
}
BENCHMARK(BM_FixedStepAnalysis)->Unit(benchmark::kMicrosecond);

void BM_FineStepAnalysis(benchmark::State& state) {
  TBuffer buffer;
  Load(buffer, VoiceLike(220, 3), 0.5);
  for (auto _ : state) {
    buffer.AnalizujByAutocorrelationDynamic();
    benchmark::DoNotOptimize(buffer.Ton);
  }
}
BENCHMARK(BM_FineStepAnalysis)->Unit(benchmark::kMicrosecond);

} // namespace
