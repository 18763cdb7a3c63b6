// The offline sound of automated runs: the microphone hears the recording
// at the music's position, nothing while no music plays, and a slow frame
// never moves the sound on by more than one step.
#include "audio/offline_audio.h"

#include <gtest/gtest.h>

#include <numeric>

namespace vx {
namespace {

// A recording whose every frame tells its own number (left) and its
// negative (right).
std::vector<int16_t> NumberedRecording(int32_t frames) {
  std::vector<int16_t> samples(size_t(frames) * 2);
  for (int32_t i = 0; i < frames; ++i) {
    samples[2 * size_t(i)] = int16_t(i);
    samples[2 * size_t(i) + 1] = int16_t(-i);
  }
  return samples;
}

struct TListener {
  std::vector<int16_t> Heard;
  IAudioBackend::CaptureFn Receive() {
    return [this](const int16_t* in, int32_t frames) {
      Heard.insert(Heard.end(), in, in + 2 * size_t(frames));
    };
  }
};

TEST(OfflineAudio, TheMicrophoneHearsTheRecordingUnderTheMusicJustPlayed) {
  TOfflineAudio audio(NumberedRecording(20000));
  auto backend = audio.TakeBackend();
  TListener listener;
  ASSERT_NE(0u, backend->OpenCapture(0, listener.Receive()));
  // 0.01 s is 441 frames; the music stands at frame 5000 after them.
  audio.Advance(0.01, [] { return 5000.0 / IAudioBackend::kRate; });
  ASSERT_EQ(2u * 441, listener.Heard.size());
  for (size_t i = 0; i < 441; ++i) {
    EXPECT_EQ(int16_t(5000 - 441 + int(i)), listener.Heard[2 * i]) << i;
    EXPECT_EQ(int16_t(-(5000 - 441 + int(i))), listener.Heard[2 * i + 1]) << i;
  }
}

TEST(OfflineAudio, WithoutMusicAndPastTheRecordingTheMicrophoneHearsSilence) {
  TOfflineAudio audio(NumberedRecording(1000));
  auto backend = audio.TakeBackend();
  TListener listener;
  ASSERT_NE(0u, backend->OpenCapture(0, listener.Receive()));
  const struct {
    double Position;
    const char* What;
  } cases[] = {{-1.0, "no music"}, {5.0, "past the recording's end"}};
  for (const auto& c : cases) {
    listener.Heard.clear();
    audio.Advance(0.01, [&] { return c.Position; });
    ASSERT_EQ(2u * 441, listener.Heard.size()) << c.What;
    EXPECT_EQ(0, std::accumulate(listener.Heard.begin(), listener.Heard.end(), 0,
                                 [](int sum, int16_t v) { return sum + std::abs(int(v)); }))
        << c.What;
  }
}

TEST(OfflineAudio, ASlowFrameMovesTheSoundOnByOneStepOnly) {
  TOfflineAudio audio({});
  auto backend = audio.TakeBackend();
  ASSERT_TRUE(backend->OpenOutput(441, [](int16_t* out, int32_t frames) {
    std::fill(out, out + 2 * size_t(frames), int16_t(0));
  }));
  audio.Advance(2.0, [] { return -1.0; });
  EXPECT_NEAR(TOfflineAudio::kMaxStepSeconds, backend->Now(), 1.0 / IAudioBackend::kRate);
  audio.Advance(0.01, [] { return -1.0; });
  EXPECT_NEAR(TOfflineAudio::kMaxStepSeconds + 0.01, backend->Now(), 1.0 / IAudioBackend::kRate);
}

TEST(OfflineAudio, AFileThatIsNoAudioIsRefusedWithAReason) {
  std::string error;
  EXPECT_EQ(nullptr, TOfflineAudio::FromFile("/nonexistent/voice.wav", &error));
  EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace vx
