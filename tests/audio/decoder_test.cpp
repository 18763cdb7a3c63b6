#include "audio/decoder.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace vx {
namespace {

std::string Fixture(const std::string& name) { return test::AudioFixture(name); }

std::vector<int16_t> ReadAll(TAudioDecoder& decoder) {
  std::vector<int16_t> all;
  std::vector<int16_t> chunk(2 * 1000);
  while (true) {
    int64_t got = decoder.Read(chunk.data(), 1000);
    all.insert(all.end(), chunk.begin(), chunk.begin() + 2 * got);
    if (got < 1000)
      return all;
  }
}

class DecoderFormats : public ::testing::TestWithParam<const char*> {};

TEST_P(DecoderFormats, DecodesThreeSecondsOfStereoAt44100) {
  auto decoder = TAudioDecoder::Open(Fixture(GetParam()));
  ASSERT_TRUE(decoder);
  auto all = ReadAll(*decoder);
  int64_t frames = static_cast<int64_t>(all.size() / 2);
  // Encoders pad the ends a little; the sweep is 3 s long.
  EXPECT_NEAR(frames, 3 * 44100, 2500) << GetParam();
  EXPECT_EQ(decoder->Position(), frames);
  EXPECT_TRUE(decoder->AtEnd());
  EXPECT_NEAR(decoder->Length(), 3 * 44100, 2500);
  // The left channel rises and the right one falls: in the first tenth of
  // a second the right one crosses zero far more often.
  auto crossings = [&](int channel) {
    int count = 0;
    for (size_t i = 2 * 2000 + channel; i + 2 < 2 * 6000; i += 2)
      count += (all[i] < 0) != (all[i + 2] < 0);
    return count;
  };
  EXPECT_GT(crossings(1), 3 * crossings(0)) << GetParam();
}

TEST_P(DecoderFormats, SeekIsExactToTheSample) {
  auto reference = TAudioDecoder::Open(Fixture(GetParam()));
  ASSERT_TRUE(reference);
  auto all = ReadAll(*reference);
  auto decoder = TAudioDecoder::Open(Fixture(GetParam()));
  ASSERT_TRUE(decoder);
  // AAC decodes in floating point: after a seek its values may differ in
  // the last bit; the place must still be exact.
  const int tolerance = std::string(GetParam()).ends_with(".m4a") ? 3 : 0;
  for (int64_t target : {100000, 44100, 12345, 0, 70001, 1, 8191, 8192}) {
    ASSERT_TRUE(decoder->SeekTo(target)) << target;
    EXPECT_EQ(decoder->Position(), target);
    std::vector<int16_t> got(2 * 512);
    ASSERT_EQ(decoder->Read(got.data(), 512), 512);
    int worst = 0;
    for (size_t i = 0; i < got.size(); ++i)
      worst = std::max(worst, std::abs(got[i] - all[2 * target + i]));
    EXPECT_LE(worst, tolerance) << GetParam() << " at " << target;
  }
}

INSTANTIATE_TEST_SUITE_P(Fixtures, DecoderFormats,
                         ::testing::Values("sweep_cbr.mp3", "sweep_vbr.mp3", "sweep.ogg",
                                           "sweep.flac", "sweep.m4a", "sweep.wav"));

TEST(Decoder, ConvertsRateAndChannels) {
  auto decoder = TAudioDecoder::Open(Fixture("tone440_mono22k.mp3"));
  ASSERT_TRUE(decoder);
  auto all = ReadAll(*decoder);
  EXPECT_NEAR(static_cast<double>(all.size() / 2), 0.5 * 44100, 3000);
  // Both channels carry the tone; count the rising zero crossings of the
  // left one over 0.2 s to check the pitch survived the rate change.
  int rising = 0;
  for (size_t i = 2 * 4410; i + 2 < 2 * 13230; i += 2) {
    EXPECT_EQ(all[i], all[i + 1]);
    rising += all[i] < 0 && all[i + 2] >= 0;
  }
  EXPECT_NEAR(rising, 88, 2);
}

TEST(Decoder, ResampledSeekLandsOnTheSameSamples) {
  auto reference = TAudioDecoder::Open(Fixture("sweep_48k.ogg"));
  ASSERT_TRUE(reference);
  auto all = ReadAll(*reference);
  auto decoder = TAudioDecoder::Open(Fixture("sweep_48k.ogg"));
  ASSERT_TRUE(decoder->SeekTo(60000));
  EXPECT_EQ(decoder->Position(), 60000);
  std::vector<int16_t> got(2 * 256);
  ASSERT_EQ(decoder->Read(got.data(), 256), 256);
  // The converter starts afresh after a seek, so the values differ by a
  // fraction of a sample; no whole-sample shift may match better.
  auto error = [&](int shift) {
    double sum = 0;
    for (size_t i = 64; i < got.size(); ++i)
      sum += std::abs(got[i] - all[2 * (60000 + shift) + i]);
    return sum;
  };
  for (int shift : {-3, -2, -1, 1, 2, 3})
    EXPECT_LT(error(0), error(shift)) << shift;
}

TEST(Decoder, RefusesWhatIsNotAnAudioFile) {
  test::TempDir dir;
  std::string error;
  EXPECT_FALSE(TAudioDecoder::Open(Fixture("not_audio.mp3"), &error));
  EXPECT_FALSE(error.empty());
  EXPECT_FALSE(TAudioDecoder::Open(Fixture("playlist.m3u8")));
  EXPECT_FALSE(TAudioDecoder::Open((dir / "missing.mp3").string()));
  EXPECT_FALSE(TAudioDecoder::Open("http://127.0.0.1:9/song.mp3"));
  EXPECT_FALSE(TAudioDecoder::Open(dir.path().string())); // a folder
  test::WriteFile(dir / "empty.ogg", "");
  EXPECT_FALSE(TAudioDecoder::Open((dir / "empty.ogg").string()));
}

TEST(Decoder, TruncatedFileDecodesWhatIsThere) {
  test::TempDir dir;
  std::string bytes = test::ReadFile(Fixture("sweep_cbr.mp3"));
  test::WriteFile(dir / "cut.mp3", bytes.substr(0, bytes.size() / 2));
  auto decoder = TAudioDecoder::Open((dir / "cut.mp3").string());
  ASSERT_TRUE(decoder);
  auto all = ReadAll(*decoder);
  EXPECT_NEAR(static_cast<double>(all.size() / 2), 1.5 * 44100, 4000);
  EXPECT_TRUE(decoder->SeekTo(10 * 44100));
  EXPECT_TRUE(decoder->AtEnd());
}

} // namespace
} // namespace vx
