#include "audio/record.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace vx {
namespace {

using test::AudioGlobals;
using test::Sine;
using test::Stereo;

void Fill(TBuffer& buffer, const std::vector<int16_t>& samples) {
  ASSERT_EQ(samples.size(), static_cast<size_t>(TBuffer::kLength));
  std::copy(samples.begin(), samples.end(), buffer.BufferArray.begin());
}

struct ToneCase {
  double Freq;
  float Fixed;   // tone reported by the semitone detector
  float Dynamic; // tone reported by the fine-step detector
};

class DetectorTones : public ::testing::TestWithParam<ToneCase> {};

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
                                           ToneCase{65.405 * std::pow(2.0, 12.5 / 12), 0, 0.5f},
                                           ToneCase{110.0, 9, 9}, ToneCase{493.88, 11, 11},
                                           ToneCase{329.63, 4, 4}));

TEST(Detector, SilenceOrQuietOldestPartReportsNothing) {
  AudioGlobals globals;
  TBuffer buffer;
  buffer.Ton = 7;
  buffer.AnalizujBufor();
  EXPECT_FALSE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 7);
  auto loud = Sine(440, 0.9, TBuffer::kLength);
  std::fill(loud.begin(), loud.begin() + 1024, int16_t(0));
  Fill(buffer, loud);
  buffer.AnalizujBufor();
  EXPECT_FALSE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, 7);
}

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
    Fill(buffer, Sine(440, 0.01, TBuffer::kLength));
    buffer.BufferArray[500] = c.Peak;
    buffer.AnalizujBufor();
    EXPECT_EQ(buffer.SzczytJest, c.Found) << c.Threshold << " " << c.Peak;
  }
}

TEST(Detector, BoostedNoiseDrivesEverySimilarityBelowZero) {
  AudioGlobals globals;
  globals.Settings().MicBoost = 3;
  TBuffer buffer;
  std::mt19937 random(5);
  std::uniform_int_distribution<int> noise(-32768, 32767);
  for (auto& sample : buffer.BufferArray)
    sample = static_cast<int16_t>(noise(random));
  buffer.AnalizujByAutocorrelation();
  EXPECT_TRUE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, -1);
  buffer.AnalizujByAutocorrelationDynamic();
  EXPECT_TRUE(buffer.SzczytJest);
  EXPECT_EQ(buffer.Ton, -1);
}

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
  globals.Settings().MicBoost = 0;
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(441.0f), 1.0f - 2000.0f / 65536.0f);
  // Frequencies whose period does not fit the window compare as nothing.
  for (float freq : {0.0f, -5.0f, 10.0f, NAN, INFINITY})
    EXPECT_EQ(buffer.AnalyzeAutocorrelationFreq(freq), -INFINITY) << freq;
  // The newest sample never takes part.
  buffer.BufferArray[4095] = 32767;
  EXPECT_FLOAT_EQ(buffer.AnalyzeAutocorrelationFreq(220.5f), 1.0f);
}

TEST(Detector, PickTakesTheLowestOfEqualBestsAndNothingBelowZero) {
  float flat[4] = {0.5f, 0.9f, 0.9f, 0.2f};
  EXPECT_EQ(PickLargest(flat, 4), 1);
  float negative[3] = {-0.1f, -0.5f, 0.0f};
  EXPECT_EQ(PickLargest(negative, 3), -1);
  EXPECT_EQ(PickCandidate(negative, 3), -1);
  // A shorter lag a hair below the best wins; one clearly below does not.
  float subHarmonic[6] = {0.2f, 0.99f, 0.3f, 0.2f, 0.989f, 0.1f};
  EXPECT_EQ(PickCandidate(subHarmonic, 6), 4);
  float clear[6] = {0.2f, 0.99f, 0.3f, 0.2f, 0.9f, 0.1f};
  EXPECT_EQ(PickCandidate(clear, 6), 1);
}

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

TEST(Capture, NoUserWordAndNoRecordAreHarmless) {
  auto stereo = Stereo(Sine(440, 0.5, 441), Sine(440, 0.5, 441));
  EXPECT_TRUE(CaptureCallback(1, stereo.data(), 441 * 4, nullptr));
  AudioGlobals globals;
  EXPECT_TRUE(CaptureCallback(1, stereo.data(), 441 * 4, nullptr));
  for (auto& buffer : globals.Rec().Buffer)
    EXPECT_EQ(buffer->BufferArray[4095], 0);
}

TEST(Capture, RecordedOnlyWithEchoOrSavePlayback) {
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
  EchoStreamCallback(0, out.data(), 200, nullptr);
  EXPECT_EQ(rec.SamplePosition, 100);
  rec.ClearRecorded(); // a new song starts capture
  EXPECT_EQ(rec.SamplePosition, 0);
  rec.Buffer[0]->BufferFinal.Append(500);
  EXPECT_EQ(rec.InputSamplesReady(), 1);
  EchoStreamCallback(0, out.data(), 2, nullptr);
  EXPECT_EQ(out[0], 250);
}

TEST(Locks, BuffersLockRecursivelyAndHoldBackTheCapture) {
  AudioGlobals globals;
  auto& rec = globals.Rec();
  rec.LockBuffers();
  rec.Buffer[0]->AnalizujBufor(); // locks buffer 0 again on this thread
  std::atomic<bool> delivered{false};
  std::thread capture([&] {
    auto stereo = Stereo(Sine(440, 0.5, 441), {});
    uint32_t word = 1;
    CaptureCallback(1, stereo.data(), 441 * 4, &word);
    delivered = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(delivered);
  rec.UnlockBuffers();
  capture.join();
  EXPECT_TRUE(delivered);
  EXPECT_NE(rec.Buffer[0]->BufferArray[4095], 0);
}

} // namespace
} // namespace vx
