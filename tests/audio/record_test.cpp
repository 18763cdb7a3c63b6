/*
 * Tests the pitch detectors, the capture path and the echo mix of the recording code. Each test
 * gets its settings and per-singer buffers from an AudioGlobals, and some change a setting such as
 * Difficulty, MicBoost, Threshold, Echo or SavePlayback between calls. Detector tests put samples
 * into a TBuffer, either straight into BufferArray or in pieces through BufferNew and
 * ProcessNewBuffer, then run a detector and read SzczytJest and Ton. Capture tests hand stereo
 * bytes and a routing word to CaptureCallback and check which singers' buffers filled. Echo tests
 * append to BufferFinal and read the mix back through EchoStreamCallback or GetMixedSamples, whose
 * read position is SamplePosition.
 */
#include "audio/record.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <random>
#include <string>
#include <thread>

namespace vx {
namespace {

using test::AudioGlobals;
using test::Sine;
using test::Stereo;

// The input must be exactly one buffer long; on a wrong size the assertion returns from Fill
// before the copy, leaving BufferArray as it was.
void Fill(TBuffer& buffer, const std::vector<int16_t>& samples) {
  ASSERT_EQ(samples.size(), static_cast<size_t>(TBuffer::kLength));
  std::copy(samples.begin(), samples.end(), buffer.BufferArray.begin());
}

// The detectors' scale: tone 0 is C at 65.405 Hz.
double ToneFrequency(double tone) { return 65.405 * std::exp2(tone / 12.0); }

// Both detectors report a tone within its octave, so 110 Hz (tone 9) and 440 Hz (tone 33, and 33 %
// 12 = 9) expect the same 9.
struct ToneCase {
  double Freq;
  float Fixed;   // tone reported by the semitone detector
  float Dynamic; // tone reported by the fine-step detector
};

class DetectorTones : public ::testing::TestWithParam<ToneCase> {};

// The first analysis runs with default settings, where TonGamy follows Ton; with Difficulty 3 the
// same AnalizujBufor call is expected to give the fine-step reading.
TEST_P(DetectorTones, ReportsTheToneWithinItsOctave) {
  AudioGlobals globals;
  TBuffer buffer;
  Fill(buffer, Sine(GetParam().Freq, 0.5, TBuffer::kLength));
  buffer.AnalizujBufor();
  EXPECT_TRUE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, GetParam().Fixed);
  EXPECT_EQ(buffer.TonGamy, buffer.Ton);
  globals.Settings().Difficulty = 3;
  buffer.AnalizujBufor();
  EXPECT_TRUE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, GetParam().Dynamic);
}

INSTANTIATE_TEST_SUITE_P(Sines, DetectorTones,
                         ::testing::Values(ToneCase{261.6, 0, 0}, ToneCase{440.0, 9, 9},
                                           ToneCase{110.0, 9, 9}, ToneCase{493.88, 11, 11},
                                           ToneCase{329.63, 4, 4}, ToneCase{65.405, 0, 0}));

// The tones are multiples of an eighth, so the reading can be compared exactly: 30.375 lies two
// octaves above 6.375.
TEST(Detector, FineStepReadsEighthsOfASemitone) {
  AudioGlobals globals;
  TBuffer buffer;
  for (auto [tone, expected] : {std::pair{12.5, 0.5f}, std::pair{30.375, 6.375f},
                                std::pair{35.875, 11.875f}, std::pair{40.25, 4.25f}}) {
    Fill(buffer, Sine(ToneFrequency(tone), 0.5, TBuffer::kLength));
    buffer.AnalizujByAutocorrelationDynamic();
    EXPECT_TRUE(buffer.SzczytJest) << tone;
    EXPECT_EQ(buffer.Ton, expected) << tone;
  }
}

// A sung vowel: pulses of the vocal folds with 5.5 Hz vibrato of 10 cents
// either way through two formants, and breath noise 20 dB below.
std::vector<int16_t> Voice(double tone, double level, unsigned seed) {
  // The seed drives the breath noise and also shifts the vibrato's phase, so no two voices are
  // alike.
  std::mt19937 random(seed);
  std::normal_distribution<double> breath(0, 0.1);
  // 2205 samples (50 ms) run first and are thrown away, so the resonators' start-up does not
  // appear in the buffer.
  const int warmUp = 2205, count = warmUp + TBuffer::kLength;
  std::vector<double> out(count);
  double phase = 0, y1 = 0, y2 = 0, z1 = 0, z2 = 0, peak = 1e-9;
  // Pole radius from bandwidth, r = exp(-pi * B / 44100), for 90 Hz and 110 Hz wide formants.
  const double r1 = std::exp(-M_PI * 90 / 44100), r2 = std::exp(-M_PI * 110 / 44100);
  for (int i = 0; i < count; ++i) {
    // A swing of 0.1 semitone is the 10 cents either way.
    double sung = tone + 0.1 * std::sin(2 * M_PI * 5.5 * i / 44100 + seed);
    phase += ToneFrequency(sung) / 44100;
    phase -= std::floor(phase);
    // Over each period the pulse rises as a half cosine until phase 0.4, falls from 1 to 0 by 0.6,
    // and stays closed for the rest.
    double pulse = phase < 0.4   ? 0.5 * (1 - std::cos(M_PI * phase / 0.4))
                   : phase < 0.6 ? std::cos(M_PI * (phase - 0.4) / 0.4)
                                 : 0.0;
    // Two two-pole resonators, at 730 Hz and 1090 Hz, each fed the same pulse and each keeping its
    // own two past outputs.
    double f1 = (1 - r1) * pulse + 2 * r1 * std::cos(2 * M_PI * 730 / 44100) * y1 - r1 * r1 * y2;
    double f2 = (1 - r2) * pulse + 2 * r2 * std::cos(2 * M_PI * 1090 / 44100) * z1 - r2 * r2 * z2;
    y2 = y1, y1 = f1, z2 = z1, z1 = f2;
    out[i] = f1 + 0.6 * f2;
  }
  // Mean and power are taken over the kept samples only. The mean is removed, and breath noise
  // with a standard deviation of 0.1 of the RMS sits 20 dB below the voice.
  double mean = 0, power = 0;
  for (int i = warmUp; i < count; ++i)
    mean += out[i] / TBuffer::kLength;
  for (int i = warmUp; i < count; ++i)
    power += (out[i] - mean) * (out[i] - mean) / TBuffer::kLength;
  std::vector<double> voice(out.begin() + warmUp, out.end());
  for (double& v : voice) {
    v = v - mean + std::sqrt(power) * breath(random);
    peak = std::max(peak, std::abs(v));
  }
  std::vector<int16_t> samples;
  for (double v : voice)
    samples.push_back(static_cast<int16_t>(std::lrint(v / peak * level * 32767)));
  return samples;
}

// Singers are often 15 or 30 cents off, and the upper octave, where a
// repeat after several periods once passed for the tone, is where high
// voices sing (C5 and up are heard through their octave below).
TEST(Detector, BothReadTheNearestSemitoneOfTonesSungOffPitch) {
  AudioGlobals globals;
  TBuffer buffer;
  unsigned seed = 0;
  // Tones 28 to 45 map to 4, 5, 6, 8, 9, 10, 11, 1, 2 and 9 in their octave. A note 30 cents sharp
  // of 33 must still read 9.
  for (int tone : {28, 29, 30, 32, 33, 34, 35, 37, 38, 45}) {
    for (int cents : {0, -15, 15, -30, 30}) {
      for (double level : {0.12, 0.9}) {
        for (bool voice : {false, true}) {
          const double sung = tone + cents / 100.0;
          Fill(buffer, voice ? Voice(sung, level, ++seed)
                             : Sine(ToneFrequency(sung), level, TBuffer::kLength));
          const std::string what = (voice ? "voice " : "sine ") + std::to_string(tone) + " " +
                                   std::to_string(cents) + " cents at " + std::to_string(level);
          buffer.AnalizujByAutocorrelation();
          EXPECT_TRUE(buffer.SzczytJest) << what;
          EXPECT_EQ(buffer.Ton, tone % 12) << what;
          buffer.AnalizujByAutocorrelationDynamic();
          EXPECT_TRUE(buffer.SzczytJest) << what;
          // Eighths of a semitone: the nearest semitone lies within half a one.
          const double off = std::abs(buffer.Ton - tone % 12);
          EXPECT_LE(std::min(off, 12 - off), 0.5) << what << ": " << buffer.Ton;
        }
      }
    }
  }
}

// White or pink noise at an RMS of `rms` of full scale.
std::vector<int16_t> Noise(bool pink, double rms, std::mt19937& random) {
  // Twice the needed length is made and only the second half kept, so the slow first filter (pole
  // 0.99765) has settled.
  std::normal_distribution<double> white(0, 1);
  std::vector<double> out(2 * TBuffer::kLength);
  double b[3] = {};
  for (double& v : out) {
    double w = white(random);
    // Three first-order filters together fall about 3 dB an octave.
    b[0] = 0.99765 * b[0] + w * 0.0990460;
    b[1] = 0.96300 * b[1] + w * 0.2965164;
    b[2] = 0.57000 * b[2] + w * 1.0526913;
    v = pink ? b[0] + b[1] + b[2] + w * 0.1848 : w;
  }
  double power = 0;
  // Scaled by the measured RMS to hit `rms`; the clamp is needed because Gaussian peaks at rms 0.5
  // pass full scale (3 sigma is 1.5 times it).
  for (int i = TBuffer::kLength; i < 2 * TBuffer::kLength; ++i)
    power += out[i] * out[i] / TBuffer::kLength;
  std::vector<int16_t> samples;
  for (int i = TBuffer::kLength; i < 2 * TBuffer::kLength; ++i)
    samples.push_back(static_cast<int16_t>(
        std::clamp(std::lrint(out[i] * rms * 32767 / std::sqrt(power)), -32768L, 32767L)));
  return samples;
}

TEST(Detector, NoiseGivesNoToneAtAnyLevelAndBoost) {
  AudioGlobals globals;
  TBuffer buffer;
  std::mt19937 random(41);
  for (bool pink : {false, true}) {
    for (double rms : {0.03, 0.1, 0.3, 0.5}) {
      for (int32_t boost : {0, 1, 3}) {
        globals.Settings().MicBoost = boost;
        int found = 0;
        const int buffers = 20;
        for (int b = 0; b < buffers; ++b) {
          Fill(buffer, Noise(pink, rms, random));
          buffer.AnalizujByAutocorrelation();
          found += buffer.SzczytJest;
          buffer.AnalizujByAutocorrelationDynamic();
          found += buffer.SzczytJest;
        }
        // Each case runs 20 buffers through two detectors, 40 analyses, and allows at most 2 * 20
        // / 20 = 2 findings.
        EXPECT_LE(found, 2 * buffers / 20) << (pink ? "pink " : "white ") << rms << " " << boost;
      }
    }
  }
}

// Delivers samples the way the capture callback does, in 10 ms pieces.
void Deliver(TBuffer& buffer, const std::vector<int16_t>& samples) {
  // Pieces of 441 samples, 10 ms at 44100 Hz; the last piece holds whatever is left.
  for (size_t at = 0; at < samples.size(); at += 441) {
    buffer.BufferNew.Clear();
    buffer.BufferNew.Append(samples.data() + at, std::min<size_t>(441, samples.size() - at));
    buffer.ProcessNewBuffer();
  }
}

TEST(Detector, NotesStartAndEndWithTheAnalysedSamples) {
  AudioGlobals globals;
  for (bool fine : {false, true}) {
    TBuffer buffer;
    auto analyse = [&] {
      fine ? buffer.AnalizujByAutocorrelationDynamic() : buffer.AnalizujByAutocorrelation();
      return buffer.SzczytJest ? std::lrint(buffer.Ton) % 12 : -1;
    };
    // A note fills half the analysed samples after silence: heard.
    Deliver(buffer, Sine(220, 0.5, 1323));
    EXPECT_EQ(analyse(), 9) << fine;
    // A new note after one window of it.
    Deliver(buffer, Sine(ToneFrequency(28), 0.5, TBuffer::kAnalysed));
    EXPECT_EQ(analyse(), 4) << fine;
    // The singer stops: once silence fills the analysed samples, nothing,
    // however loud the older samples are.
    Deliver(buffer, std::vector<int16_t>(TBuffer::kAnalysed + 1, 0));
    EXPECT_EQ(analyse(), -1) << fine;
    // A failed analysis clears SzczytJest but keeps the last Ton.
    EXPECT_EQ(buffer.Ton, 4) << "the last tone stays";
  }
}

TEST(Detector, SilenceOrQuietAnalysedSamplesReportNothing) {
  AudioGlobals globals;
  TBuffer buffer;
  buffer.Ton = 7;
  buffer.AnalizujBufor();
  EXPECT_FALSE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 7);
  // Loud only before the analysed samples.
  auto loud = Sine(440, 0.9, TBuffer::kLength);
  // Zeroes everything from kFirstAnalysed onward, so the loud part lies wholly before the analysed
  // samples.
  std::fill(loud.begin() + TBuffer::kFirstAnalysed, loud.end(), int16_t(0));
  Fill(buffer, loud);
  buffer.AnalizujBufor();
  EXPECT_FALSE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 7);
}

// Threshold 0 needs 0.03 of 65536, Threshold 4 needs 0.2, and 1 and 9 both expect 0.05, which is
// 3276.8, so 3277 passes and 3276 does not.
TEST(Detector, ThresholdSettingSetsTheLevelNeeded) {
  struct Case {
    int32_t Threshold;
    int16_t Peak;
    bool Found;
  };
  // 0.03 of 65536 is 1966.08; 0.2 is 13107.2.
  for (Case c :
       {Case{0, 1967, true}, Case{0, 1966, false}, Case{4, 13108, true}, Case{4, 13107, false},
        Case{1, 3277, true}, Case{1, 3276, false}, Case{9, 3277, true}, Case{9, 3276, false}}) {
    AudioGlobals globals;
    globals.Settings().Threshold = c.Threshold;
    TBuffer buffer;
    // The sine's peak of about 328 is below every level tried, so the one sample at 3000 decides.
    Fill(buffer, Sine(440, 0.01, TBuffer::kLength));
    buffer.BufferArray[3000] = c.Peak;
    buffer.AnalizujBufor();
    EXPECT_EQ(buffer.SzczytJest, c.Found) << c.Threshold << " " << c.Peak;
  }
}

// Full-scale uniform noise, boosted three times, must give no tone from either detector, and Ton
// keeps its 3.
TEST(Detector, BoostedLoudNoiseReportsNoTone) {
  AudioGlobals globals;
  globals.Settings().MicBoost = 3;
  TBuffer buffer;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-32768, 32767);
  for (auto& sample : buffer.BufferArray)
    sample = static_cast<int16_t>(noise(random));
  buffer.Ton = 3;
  buffer.AnalizujByAutocorrelation();
  EXPECT_FALSE(buffer.SzczytJest);
  buffer.AnalizujByAutocorrelationDynamic();
  EXPECT_FALSE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 3);
}

// A square wave of period 200 samples is 44100 / 200 = 220.5 Hz; at half that lag, 441 Hz, every
// sample differs from its partner by 2000.
TEST(Detector, SimilarityFollowsTheFormula) {
  AudioGlobals globals;
  TBuffer buffer;
  // A square wave of period 200: at lag 200 (220.5 Hz) it repeats exactly,
  // at lag 100 every difference is 2000.
  for (int i = 0; i < TBuffer::kLength; ++i)
    buffer.BufferArray[i] = (i / 100) % 2 ? 1000 : -1000;
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(220.5f), 1.0f);
  // MicBoost 1 doubles the mean difference.
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(441.0f), 1.0f - 2 * 2000.0f / 65536.0f);
  // Under the default boost the mean difference counts twice (the expectation just above); with
  // boost 0 it counts once.
  globals.Settings().MicBoost = 0;
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(441.0f), 1.0f - 2000.0f / 65536.0f);
  // Frequencies whose period does not fit the window compare as nothing.
  for (float freq : {0.0f, -5.0f, 10.0f, NAN, INFINITY})
    EXPECT_EQ(buffer.AnalyzeAutocorrelationFreq(freq), -INFINITY) << freq;
  // The newest sample never takes part.
  buffer.BufferArray[4095] = 32767;
  // Putting full scale into index 4095 leaves the similarity at exactly 1.
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(220.5f), 1.0f);
}

// Compares DifferenceSum with a plain 64-bit loop for 0, for counts just below, at and above 8 and
// 16, and for whole lengths. Differences of up to 65535 do not fit in int16.
TEST(Detector, DifferenceSumsHoldForFullScaleSamplesAndAnyLength) {
  std::mt19937 random(9);
  std::uniform_int_distribution<int> sample(-32768, 32767);
  std::vector<int16_t> a(2100), b(2100);
  for (size_t i = 0; i < a.size(); ++i) {
    a[i] = static_cast<int16_t>(sample(random));
    b[i] = static_cast<int16_t>(sample(random));
  }
  // The largest difference there is, many times over.
  std::fill(a.begin() + 1000, a.begin() + 1100, int16_t(-32768));
  std::fill(b.begin() + 1000, b.begin() + 1100, int16_t(32767));
  for (int32_t count : {0, 1, 7, 8, 15, 16, 17, 33, 1100, 2047, 2100}) {
    int64_t plain = 0;
    for (int32_t i = 0; i < count; ++i)
      plain += std::abs(a[i] - b[i]);
    EXPECT_EQ(DifferenceSum(a.data(), b.data(), count), plain) << count;
  }
}

// The first ten samples land at the end (4086 to 4095) with zeros before them. With 5000 appended
// only the newest 4096, 904 to 4999, stay in BufferArray.
TEST(Buffer, ProcessNewBufferKeepsTheNewest4096) {
  AudioGlobals globals;
  TBuffer buffer;
  for (int16_t i = 1; i <= 10; ++i)
    buffer.BufferNew.Append(i);
  buffer.ProcessNewBuffer();
  EXPECT_EQ(buffer.BufferArray[4095], 10);
  EXPECT_EQ(buffer.BufferArray[4086], 1);
  EXPECT_EQ(buffer.BufferArray[4085], 0);
  EXPECT_EQ(buffer.BufferFinal.Size(), 0); // neither echo nor saving
  buffer.BufferNew.Clear();
  for (int i = 0; i < 5000; ++i)
    buffer.BufferNew.Append(static_cast<int16_t>(i));
  globals.Settings().SavePlayback = 1;
  buffer.ProcessNewBuffer();
  EXPECT_EQ(buffer.BufferArray[0], 5000 - 4096);
  EXPECT_EQ(buffer.BufferArray[4095], 4999);
  EXPECT_EQ(buffer.BufferFinal.Size(), 5000);
}

// The cases expect the low byte, 1 to 6, to send left to buffer byte - 1, and the next byte to do
// the same for right; 0, 7 or 200 send that channel nowhere.
struct RouteCase {
  uint32_t Word;
  int LeftBuffer;  // -1: left samples go nowhere
  int RightBuffer; // -1: right samples go nowhere
};

class CaptureRouting : public ::testing::TestWithParam<RouteCase> {};

TEST_P(CaptureRouting, SendsEachChannelToItsSinger) {
  AudioGlobals globals;
  globals.Settings().Echo = 1;
  const int frames = 9000;
  auto stereo = Stereo(std::vector<int16_t>(frames, 111), std::vector<int16_t>(frames, 222));
  uint32_t word = GetParam().Word;
  // 9000 frames of two 16-bit channels make frames * 4 bytes; index 4095 holds each buffer's
  // newest sample.
  EXPECT_TRUE(CaptureCallback(1, stereo.data(), frames * 4, &word));
  for (int b = 0; b < 6; ++b) {
    auto& buffer = *globals.Rec().Buffer[b];
    int64_t expected = 0;
    int16_t value = 0;
    if (b == GetParam().LeftBuffer) {
      expected = 8000; // the left channel takes at most 8000 frames a call
      value = 111;
    }
    if (b == GetParam().RightBuffer) {
      expected = frames;
      value = 222;
    }
    EXPECT_EQ(buffer.BufferFinal.Size(), expected) << "buffer " << b;
    EXPECT_EQ(buffer.BufferArray[4095], value) << "buffer " << b;
  }
}

INSTANTIATE_TEST_SUITE_P(Words, CaptureRouting,
                         ::testing::Values(RouteCase{1, 0, -1}, RouteCase{2 + 256 * 3, 1, 2},
                                           RouteCase{256 * 6, -1, 5}, RouteCase{0, -1, -1},
                                           RouteCase{7, -1, -1}, RouteCase{4 + 256 * 7, 3, -1},
                                           RouteCase{256 * 200, -1, -1}));

// Called once with no AudioGlobals at all and once with them, both times without a routing word;
// it still returns true and no buffer receives anything.
TEST(Capture, NoUserWordAndNoRecordAreHarmless) {
  auto stereo = Stereo(Sine(440, 0.5, 441), Sine(440, 0.5, 441));
  EXPECT_TRUE(CaptureCallback(1, stereo.data(), 441 * 4, nullptr));
  AudioGlobals globals;
  EXPECT_TRUE(CaptureCallback(1, stereo.data(), 441 * 4, nullptr));
  for (auto& buffer : globals.Rec().Buffer)
    EXPECT_EQ(buffer->BufferArray[4095], 0);
}

TEST(Capture, RecordedOnlyWithEchoOrSavePlayback) {
  // Only Echo 1 keeps samples; Echo 2 without SavePlayback keeps none.
  for (auto [echo, save, kept] : {std::tuple{0, 0, false}, std::tuple{1, 0, true},
                                  std::tuple{0, 1, true}, std::tuple{2, 0, false}}) {
    AudioGlobals globals;
    globals.Settings().Echo = echo;
    globals.Settings().SavePlayback = save;
    auto stereo = Stereo(Sine(440, 0.5, 441), {});
    uint32_t word = 1;
    CaptureCallback(1, stereo.data(), 441 * 4, &word);
    EXPECT_EQ(globals.Rec().Buffer[0]->BufferFinal.Size(), kept ? 441 : 0) << echo << save;
  }
}

TEST(Echo, MissingSamplesAreSilenceInFrontAndTheMixIsHalved) {
  AudioGlobals globals(2);
  auto& rec = globals.Rec();
  for (int16_t v : {1000, -3001, 4000})
    rec.Buffer[0]->BufferFinal.Append(v);
  for (int16_t v : {200, 200, 200, 200})
    rec.Buffer[1]->BufferFinal.Append(v);
  EXPECT_EQ(rec.InputSamplesReady(), 3);
  std::vector<int16_t> out(5, 77);
  // Ten bytes are five samples, but only three are ready, the shorter singer's count, so two
  // silent samples come first; then 1000 / 2 + 200 / 2 gives 600.
  EXPECT_EQ(EchoStreamCallback(0, out.data(), 10, nullptr), 10u);
  // -3001 / 2 = -1500.5 rounds to the even -1500.
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 600, -1400, 2100}));
  EXPECT_EQ(rec.SamplePosition, 3);
  EXPECT_EQ(rec.InputSamplesReady(), 0);
  // Nothing more recorded: silence, and the read position stays.
  EXPECT_EQ(EchoStreamCallback(0, out.data(), 10, nullptr), 10u);
  EXPECT_EQ(out, (std::vector<int16_t>(5, 0)));
  EXPECT_EQ(rec.SamplePosition, 3);
}

// Halving three full-scale singers would still give 3 * 16383.5 = 49150, so the mix must clamp to
// 32767 and -32768.
TEST(Echo, LoudSingersSaturateInsteadOfWrapping) {
  AudioGlobals globals(3);
  auto& rec = globals.Rec();
  for (int s = 0; s < 3; ++s) {
    rec.Buffer[s]->BufferFinal.Append(32767);
    rec.Buffer[s]->BufferFinal.Append(-32768);
  }
  std::vector<int16_t> out(2);
  rec.GetMixedSamples(out.data(), 0, 2);
  EXPECT_EQ(out[0], 32767);
  EXPECT_EQ(out[1], -32768);
}

TEST(Echo, ReadPositionRestartsWithTheRecording) {
  AudioGlobals globals(1);
  auto& rec = globals.Rec();
  for (int i = 0; i < 100; ++i)
    rec.Buffer[0]->BufferFinal.Append(static_cast<int16_t>(i));
  std::vector<int16_t> out(100);
  // Two hundred bytes read all 100 samples, moving SamplePosition to the end.
  EchoStreamCallback(0, out.data(), 200, nullptr);
  EXPECT_EQ(rec.SamplePosition, 100);
  rec.ClearRecorded(); // a new song starts capture
  EXPECT_EQ(rec.SamplePosition, 0);
  rec.Buffer[0]->BufferFinal.Append(500);
  EXPECT_EQ(rec.InputSamplesReady(), 1);
  EchoStreamCallback(0, out.data(), 2, nullptr);
  // A single singer is halved as well: 500 becomes 250.
  EXPECT_EQ(out[0], 250);
}

TEST(Locks, BuffersLockRecursivelyAndHoldBackTheCapture) {
  AudioGlobals globals;
  auto& rec = globals.Rec();
  // Holding every buffer lock and then analysing buffer 0, which locks it again on this thread,
  // must not deadlock.
  rec.LockBuffers();
  rec.Buffer[0]->AnalizujBufor(); // locks buffer 0 again on this thread
  std::atomic<bool> delivered{false};
  std::thread capture([&] {
    auto stereo = Stereo(Sine(440, 0.5, 441), {});
    uint32_t word = 1;
    CaptureCallback(1, stereo.data(), 441 * 4, &word);
    delivered = true;
  });
  // During these 50 ms the capture thread must stay blocked on the held lock; it delivers only
  // after UnlockBuffers.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(delivered);
  rec.UnlockBuffers();
  capture.join();
  EXPECT_TRUE(delivered);
  EXPECT_NE(rec.Buffer[0]->BufferArray[4095], 0);
}

} // namespace
} // namespace vx
