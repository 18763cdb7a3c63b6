// The two pitch detectors against what singers really do: every tone of the
// range and the octave above it sung up to 45 cents flat or sharp, as a pure
// sine and as a voice with vibrato and breath, at three levels; white and pink
// noise at every level and boost; how soon a note's start and end show; and
// the time per analysis next to a plain implementation of the candidate rule.
//
// Figures are `name: value` lines. VX_PITCH_CENTS_STEP (default 1) thins the
// detune scan for quick looks; the first misses of each set are listed on
// stderr, all of them with VX_PITCH_MISSES set.

#include "audio/record.h"
#include "config/options.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using vx::TBuffer;

constexpr double kRate = 44100.0;
constexpr int kLength = TBuffer::kLength;
// The detectors compare the newest 2048 samples but the very last.
constexpr int kFirstAnalysed = 2047;
constexpr int kLastAnalysed = 4094;
constexpr int kTonesScanned = 48; // C2 .. B5
constexpr int kOffsets = 5;
constexpr int kOffsetStep = 331; // samples between the buffer offsets

double ToneFrequency(double tone) { return TBuffer::kBaseFrequency * std::exp2(tone / 12.0); }

// Settings the detectors read, published for the whole run.
struct Settings {
  Settings() { vx::Options = &Store; }
  ~Settings() { vx::Options = nullptr; }
  vx::TOptions Store;
};

Settings& GameSettings() {
  static Settings settings;
  return settings;
}

// A generated signal and the tone sung at each of its samples.
struct Signal {
  std::vector<double> Samples;
  std::vector<double> Tone;
};

Signal MakeSine(double tone, int length) {
  Signal out{std::vector<double>(length), std::vector<double>(length, tone)};
  const double freq = ToneFrequency(tone);
  for (int i = 0; i < length; ++i)
    out.Samples[i] = std::sin(2 * M_PI * freq * i / kRate + 0.3);
  return out;
}

// Two-pole resonator standing for one formant of the vowel.
struct Formant {
  Formant(double freq, double bandwidth) {
    double r = std::exp(-M_PI * bandwidth / kRate);
    A1 = 2 * r * std::cos(2 * M_PI * freq / kRate);
    A2 = -r * r;
    Gain = 1 - r;
  }
  double Step(double x) {
    double y = Gain * x + A1 * Y1 + A2 * Y2;
    Y2 = Y1;
    Y1 = y;
    return y;
  }
  double A1, A2, Gain, Y1 = 0, Y2 = 0;
};

// A glottal pulse train with vibrato of 5.5 Hz and 25 cents either way,
// through the formants of an open vowel, plus white breath noise
// `breathDb` relative to the voiced part.
Signal MakeVoice(double tone, double breathDb, int length, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> noise(0, 1);
  std::uniform_real_distribution<double> startPhase(0, 2 * M_PI);
  const double vibratoPhase = startPhase(random);
  Formant f1(730, 90), f2(1090, 110), f3(2440, 170);
  const int warmUp = 4410; // the filters settle
  Signal out{std::vector<double>(length), std::vector<double>(length)};
  double phase = 0;
  for (int i = 0; i < warmUp + length; ++i) {
    double t = i / kRate;
    double sung = tone + 0.25 * std::sin(2 * M_PI * 5.5 * t + vibratoPhase);
    phase += ToneFrequency(sung) / kRate;
    phase -= std::floor(phase);
    // Smooth opening, quicker closing, then closed.
    double pulse = phase < 0.4   ? 0.5 * (1 - std::cos(M_PI * phase / 0.4))
                   : phase < 0.6 ? std::cos(M_PI * (phase - 0.4) / 0.4)
                                 : 0.0;
    double voiced = f1.Step(pulse) + 0.6 * f2.Step(pulse) + 0.25 * f3.Step(pulse);
    if (i >= warmUp) {
      out.Samples[i - warmUp] = voiced;
      out.Tone[i - warmUp] = sung;
    }
  }
  double mean = 0, power = 0;
  for (double v : out.Samples)
    mean += v / length;
  for (double& v : out.Samples) {
    v -= mean;
    power += v * v / length;
  }
  const double breath = std::sqrt(power) * std::pow(10.0, breathDb / 20.0);
  for (double& v : out.Samples)
    v += breath * noise(random);
  return out;
}

// Loads samples [offset, offset + 4096) scaled so that the analysed ones
// peak at `level` of full scale.
void Load(TBuffer& buffer, const Signal& signal, int offset, double level) {
  double peak = 1e-12;
  for (int i = kFirstAnalysed; i <= kLastAnalysed; ++i)
    peak = std::max(peak, std::abs(signal.Samples[offset + i]));
  for (int i = 0; i < kLength; ++i)
    buffer.BufferArray[i] = static_cast<int16_t>(
        std::clamp(std::lrint(signal.Samples[offset + i] / peak * level * 32767), -32768L, 32767L));
}

// The tone sung over the analysed samples of a buffer loaded at `offset`.
double AnalysedTone(const Signal& signal, int offset) {
  double sum = 0;
  for (int i = kFirstAnalysed; i <= kLastAnalysed; ++i)
    sum += signal.Tone[offset + i];
  return sum / (kLastAnalysed - kFirstAnalysed + 1);
}

int PitchClass(double tone) { return ((static_cast<int>(std::lrint(tone)) % 12) + 12) % 12; }

// Distance of two tones within the octave, 0 .. 6.
double Distance(double a, double b) {
  double d = std::fmod(std::abs(a - b), 12.0);
  return std::min(d, 12.0 - d);
}

struct Readings {
  bool FixedFound, FineFound;
  float Fixed, Fine;
};

Readings ReadBoth(TBuffer& buffer) {
  buffer.AnalizujByAutocorrelation();
  Readings r{buffer.SzczytJest, false, buffer.Ton, 0};
  buffer.AnalizujByAutocorrelationDynamic();
  r.FineFound = buffer.SzczytJest;
  r.Fine = buffer.Ton;
  return r;
}

// --- detune scan -------------------------------------------------------------

struct Tally {
  int Counted = 0, Fixed = 0, Fine = 0, Printed = 0;
};

int CentsStep() {
  const char* step = std::getenv("VX_PITCH_CENTS_STEP");
  int value = step ? std::atoi(step) : 1;
  return std::max(value, 1);
}

void Judge(Tally& tally, const Readings& r, double sung, const char* what, double level) {
  // A window whose tone lies nearer than 5 cents to the middle between two
  // semitones has no clear nearest one.
  if (std::abs(sung - std::nearbyint(sung)) > 0.45)
    return;
  const int want = PitchClass(sung);
  ++tally.Counted;
  bool fixedRight = r.FixedFound && PitchClass(r.Fixed) == want;
  // The fine steps include the half semitone itself: a reading there is as
  // near as the step allows to a tone sung 45 cents off.
  bool fineRight = r.FineFound && Distance(r.Fine, want) <= 0.5;
  tally.Fixed += fixedRight;
  tally.Fine += fineRight;
  static const bool all = std::getenv("VX_PITCH_MISSES") != nullptr;
  if ((!fixedRight || !fineRight) && (all || tally.Printed++ < 10))
    std::fprintf(stderr, "miss %s %.2f: sung %.3f, fixed %s%.3f, fine %s%.3f\n", what, level, sung,
                 r.FixedFound ? "" : "none ", r.Fixed, r.FineFound ? "" : "none ", r.Fine);
}

void BM_DetuneScan(benchmark::State& state) {
  GameSettings();
  TBuffer buffer;
  const double levels[] = {0.12, 0.5, 0.9};
  struct Kind {
    const char* Name;
    bool Voice;
    double BreathDb;
  } kinds[] = {
      {"sine", false, 0}, {"voice_breath_-20dB", true, -20}, {"voice_breath_0dB", true, 0}};
  const int length = kLength + (kOffsets - 1) * kOffsetStep;
  const int step = CentsStep();
  for (auto _ : state) {
    for (const Kind& kind : kinds) {
      Tally tallies[3];
      unsigned seed = 1;
      for (int tone = 0; tone < kTonesScanned; ++tone) {
        for (int cents = -45; cents <= 45; cents += step) {
          const double centre = tone + cents / 100.0;
          Signal signal = kind.Voice ? MakeVoice(centre, kind.BreathDb, length, seed++)
                                     : MakeSine(centre, length);
          for (int l = 0; l < 3; ++l) {
            for (int o = 0; o < kOffsets; ++o) {
              Load(buffer, signal, o * kOffsetStep, levels[l]);
              Judge(tallies[l], ReadBoth(buffer), AnalysedTone(signal, o * kOffsetStep), kind.Name,
                    levels[l]);
            }
          }
        }
      }
      for (int l = 0; l < 3; ++l) {
        char prefix[64];
        std::snprintf(prefix, sizeof prefix, "%s_at_%.2f", kind.Name, levels[l]);
        const Tally& t = tallies[l];
        state.counters[std::string(prefix) + "_buffers"] = t.Counted;
        state.counters[std::string(prefix) + "_fixed_nearest_percent"] =
            100.0 * t.Fixed / t.Counted;
        state.counters[std::string(prefix) + "_fine_nearest_percent"] = 100.0 * t.Fine / t.Counted;
      }
    }
  }
}
BENCHMARK(BM_DetuneScan)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- noise -------------------------------------------------------------------

// `count` samples of white or pink noise at an RMS of `rms` of full scale.
std::vector<int16_t> Noise(bool pink, double rms, int count, unsigned seed) {
  std::mt19937 random(seed);
  std::normal_distribution<double> white(0, 1);
  std::vector<double> out(count);
  double b[7] = {};
  for (double& v : out) {
    double w = white(random);
    if (!pink) {
      v = w;
      continue;
    }
    // Sum of first-order filters whose spectrum falls 3 dB per octave.
    b[0] = 0.99886 * b[0] + w * 0.0555179;
    b[1] = 0.99332 * b[1] + w * 0.0750759;
    b[2] = 0.96900 * b[2] + w * 0.1538520;
    b[3] = 0.86650 * b[3] + w * 0.3104856;
    b[4] = 0.55000 * b[4] + w * 0.5329522;
    b[5] = -0.7616 * b[5] - w * 0.0168980;
    v = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
    b[6] = w * 0.115926;
  }
  double power = 0;
  for (double v : out)
    power += v * v / count;
  const double scale = rms * 32767 / std::sqrt(power);
  std::vector<int16_t> samples(count);
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(std::clamp(std::lrint(out[i] * scale), -32768L, 32767L));
  return samples;
}

void BM_Noise(benchmark::State& state) {
  auto& settings = GameSettings().Store.Settings;
  TBuffer buffer;
  const int buffers = 100;
  for (auto _ : state) {
    double worst[2][2] = {}; // [pink][fine]
    for (int pink = 0; pink < 2; ++pink) {
      for (double rms : {0.02, 0.05, 0.1, 0.25, 0.5}) {
        // Pink noise needs a run-in before its low end is there.
        auto noise = Noise(pink, rms, (buffers + 1) * kLength, 7u + pink);
        double share[2] = {};
        for (int boost = 0; boost <= 3; ++boost) {
          settings.MicBoost = boost;
          int found[2] = {};
          for (int b = 1; b <= buffers; ++b) {
            std::copy_n(noise.begin() + b * kLength, kLength, buffer.BufferArray.begin());
            Readings r = ReadBoth(buffer);
            found[0] += r.FixedFound;
            found[1] += r.FineFound;
          }
          for (int d = 0; d < 2; ++d)
            share[d] = std::max(share[d], 100.0 * found[d] / buffers);
        }
        char name[64];
        for (int d = 0; d < 2; ++d) {
          std::snprintf(name, sizeof name, "%s_noise_rms_%.2f_%s_tone_percent_worst_boost",
                        pink ? "pink" : "white", rms, d ? "fine" : "fixed");
          state.counters[name] = share[d];
          worst[pink][d] = std::max(worst[pink][d], share[d]);
        }
      }
    }
    settings.MicBoost = vx::TOptionsSettings{}.MicBoost;
    for (int pink = 0; pink < 2; ++pink)
      for (int d = 0; d < 2; ++d)
        state.counters[std::string(pink ? "pink" : "white") + "_noise_" + (d ? "fine" : "fixed") +
                       "_tone_percent_worst"] = worst[pink][d];
  }
}
BENCHMARK(BM_Noise)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- note start and end --------------------------------------------------------

// Feeds a voice through the capture path in 3.3 ms pieces: silence, one note,
// another note, silence again; analyses after every piece.
struct NoteTimes {
  double Start = 0, Change = 0, End = 0; // milliseconds
};

NoteTimes FollowNotes(double first, double second, bool fine) {
  const int piece = 147;
  const int lead = 2 * kLength, noteLength = 22050, tail = 22050;
  Signal a = MakeVoice(first, -20, noteLength, 11), b = MakeVoice(second, -20, noteLength, 12);
  std::vector<double> stream(lead + 2 * noteLength + tail, 0.0);
  for (int i = 0; i < noteLength; ++i) {
    // 5 ms fades: a note starts and stops without a click.
    double fadeIn = std::min(1.0, i / 220.0), fadeOut = std::min(1.0, (noteLength - i) / 220.0);
    stream[lead + i] = a.Samples[i] * fadeIn;
    stream[lead + noteLength + i] = b.Samples[i] * fadeOut;
  }
  double peak = 1e-12;
  for (double v : stream)
    peak = std::max(peak, std::abs(v));
  TBuffer buffer;
  NoteTimes times{-1, -1, -1};
  const int changeAt = lead + noteLength, endAt = lead + 2 * noteLength;
  for (int at = 0; at + piece <= static_cast<int>(stream.size()); at += piece) {
    buffer.BufferNew.Clear();
    for (int i = at; i < at + piece; ++i)
      buffer.BufferNew.Append(static_cast<int16_t>(std::lrint(stream[i] / peak * 0.5 * 32767)));
    buffer.ProcessNewBuffer();
    if (fine)
      buffer.AnalizujByAutocorrelationDynamic();
    else
      buffer.AnalizujByAutocorrelation();
    const int now = at + piece;
    const int heard = buffer.SzczytJest ? PitchClass(buffer.Ton) : -1;
    if (times.Start < 0 && now > lead && heard == PitchClass(first))
      times.Start = (now - lead) * 1000.0 / kRate;
    if (times.Change < 0 && now > changeAt && heard == PitchClass(second))
      times.Change = (now - changeAt) * 1000.0 / kRate;
    if (buffer.SzczytJest && now > endAt)
      times.End = (now - endAt) * 1000.0 / kRate;
  }
  times.End = std::max(times.End, 0.0);
  return times;
}

void BM_NoteEdges(benchmark::State& state) {
  GameSettings();
  for (auto _ : state) {
    NoteTimes worst;
    const double pairs[][2] = {{21, 26}, {33, 28}, {40, 45}, {45, 50}, {50, 40}, {57, 52}};
    for (int fine = 0; fine < 2; ++fine) {
      for (const auto& pair : pairs) {
        NoteTimes t = FollowNotes(pair[0], pair[1], fine);
        // A note never heard counts as the whole note.
        worst.Start = std::max(worst.Start, t.Start < 0 ? 500.0 : t.Start);
        worst.Change = std::max(worst.Change, t.Change < 0 ? 500.0 : t.Change);
        worst.End = std::max(worst.End, t.End);
      }
    }
    state.counters["analysed_window_ms"] = (kLastAnalysed - kFirstAnalysed + 1) * 1000.0 / kRate;
    state.counters["note_start_to_first_report_ms_worst"] = worst.Start;
    state.counters["note_change_to_first_report_ms_worst"] = worst.Change;
    state.counters["note_end_to_last_report_ms_worst"] = worst.End;
  }
}
BENCHMARK(BM_NoteEdges)->Iterations(1)->Unit(benchmark::kMillisecond);

// --- speed -------------------------------------------------------------------

// The candidate rule written plainly: one sum of differences per candidate,
// the largest similarity wins.
struct PlainRule {
  explicit PlainRule(int candidates, double step) : Lags(candidates) {
    for (int k = 0; k < candidates; ++k)
      Lags[k] = static_cast<int>(std::nearbyint(
          44100.0 / static_cast<float>(TBuffer::kBaseFrequency * std::exp2(k * step / 12.0))));
  }
  int Analyse(const int16_t* s, int boost) const {
    int best = -1;
    float bestQ = 0;
    for (int k = 0; k < static_cast<int>(Lags.size()); ++k) {
      const int lag = Lags[k], count = 2048 - lag;
      int32_t sum = 0;
      for (int m = 0; m < count; ++m)
        sum += std::abs(s[2047 + m] - s[2047 + m + lag]);
      float q = static_cast<float>(1.0 - boost * (static_cast<double>(sum) / count) / 65536.0);
      if (q > bestQ) {
        bestQ = q;
        best = k;
      }
    }
    return best;
  }
  std::vector<int> Lags;
};

template <typename F> double MicrosecondsPerCall(F&& call) {
  using Clock = std::chrono::steady_clock;
  const int calls = 200;
  auto start = Clock::now();
  for (int i = 0; i < calls; ++i)
    call();
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count() / calls;
}

void BM_Speed(benchmark::State& state) {
  GameSettings();
  TBuffer buffer;
  Load(buffer, MakeVoice(33, -20, kLength, 3), 0, 0.5);
  const PlainRule plainFixed(TBuffer::kTones, 1.0), plainFine(TBuffer::kFineSteps, 1.0 / 8);
  int sink = 0;
  // Rounds in turn, the best of each kept: other work on the machine hits
  // all four alike.
  double best[4] = {1e9, 1e9, 1e9, 1e9};
  for (auto _ : state) {
    for (int round = 0; round < 7; ++round) {
      double t[4] = {
          MicrosecondsPerCall([&] { sink += plainFixed.Analyse(buffer.BufferArray.data(), 2); }),
          MicrosecondsPerCall([&] { buffer.AnalizujByAutocorrelation(); }),
          MicrosecondsPerCall([&] { sink += plainFine.Analyse(buffer.BufferArray.data(), 2); }),
          MicrosecondsPerCall([&] { buffer.AnalizujByAutocorrelationDynamic(); })};
      for (int i = 0; i < 4; ++i)
        best[i] = std::min(best[i], t[i]);
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["plain_fixed_us"] = best[0];
  state.counters["fixed_us"] = best[1];
  state.counters["fixed_times_faster_than_plain"] = best[0] / best[1];
  state.counters["plain_fine_us"] = best[2];
  state.counters["fine_us"] = best[3];
  state.counters["fine_times_faster_than_plain"] = best[2] / best[3];
}
BENCHMARK(BM_Speed)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
