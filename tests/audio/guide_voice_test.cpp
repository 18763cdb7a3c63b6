// The guide voice: a song's voice alone, mixed into its instrumental frame
// for frame. What the offline output plays must be exactly the sum of the
// two files at the music's position, through moves, stops, restarts and the
// guide being turned off and on.

#include "audio/decoder.h"
#include "audio/music.h"
#include "audio/sound_engine.h"

#include "audio_test_util.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::AudioFixture;
using test::OfflineMusic;
using test::TempDir;
using test::TLogCapture;

constexpr int64_t kRate = 44100;

// The instrumental: a 400 Hz sine on both channels, two seconds.
std::vector<int16_t> Instrumental() {
  return test::Stereo(test::Sine(400, 0.25, 2 * kRate), test::Sine(400, 0.25, 2 * kRate));
}

// The voice: silence with a burst from 0.5 to 0.8 s whose loudness rises
// frame by frame, so that no stretch of it looks like another; 1.5 s long,
// shorter than the instrumental.
std::vector<int16_t> Voice() {
  const int64_t frames = 3 * kRate / 2;
  auto tone = test::Sine(1000, 0.2, int(frames));
  std::vector<int16_t> out(size_t(frames) * 2, 0);
  for (int64_t i = kRate / 2; i < kRate * 8 / 10; ++i) {
    const double rise = 0.2 + 0.8 * double(i - kRate / 2) / (0.3 * kRate);
    out[2 * i] = int16_t(std::lrint(tone[i] * rise));
    out[2 * i + 1] = int16_t(-out[2 * i]);
  }
  return out;
}

// What the output must hold for `frames` frames from music frame `from`:
// the instrumental plus the voice where it has one, when it is heard.
std::vector<int16_t> Expected(const std::vector<int16_t>& music, const std::vector<int16_t>& voice,
                              int64_t from, int64_t frames, bool heard = true) {
  std::vector<int16_t> out(size_t(frames) * 2);
  for (size_t i = 0; i < out.size(); ++i) {
    const size_t at = size_t(from) * 2 + i;
    int32_t v = at < music.size() ? music[at] : 0;
    if (heard && at < voice.size())
      v += voice[at];
    out[i] = int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
  }
  return out;
}

std::vector<int16_t> DecodeWhole(const std::string& path) {
  auto decoder = TAudioDecoder::Open(path);
  std::vector<int16_t> out(size_t(decoder->Length() + kRate) * 2);
  out.resize(size_t(decoder->Read(out.data(), decoder->Length() + kRate)) * 2);
  return out;
}

class GuideVoice : public ::testing::Test {
protected:
  GuideVoice() {
    test::WriteFile(MusicFile, test::StereoWav(Music));
    test::WriteFile(VoiceFile, test::StereoWav(Voice()));
  }
  // Renders `frames` and checks them against the sum at music frame `from`.
  void ExpectHeard(int64_t from, int64_t frames, bool voiceHeard = true) {
    EXPECT_EQ(Out.Devices->Render(int32_t(frames)),
              Expected(Music, VoiceSamples, from, frames, voiceHeard))
        << "from frame " << from;
  }

  TempDir Folder;
  std::string MusicFile = (Folder / "instrumental.wav").string();
  std::string VoiceFile = (Folder / "vocals.wav").string();
  std::vector<int16_t> Music = Instrumental();
  std::vector<int16_t> VoiceSamples = Voice();
  OfflineMusic Out{{"Mic"}, {"vocalumen", "-nosfx"}};
};

TEST_F(GuideVoice, PlaysInStepWithTheMusicThroughMovesStopsAndRestarts) {
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
  ASSERT_TRUE(Out.Music.OpenGuideVoice(VoiceFile));
  EXPECT_EQ(Out.Music.GuideFileName(), VoiceFile);
  Out.Music.Play();
  ExpectHeard(0, 30000); // up to the burst
  ExpectHeard(30000, 10000);
  Out.Music.MoveTo(0.6); // into the burst
  EXPECT_DOUBLE_EQ(Out.Music.Position(), 0.6);
  ExpectHeard(26460, 5000);
  Out.Music.MoveTo(0.1); // back before it
  ExpectHeard(4410, 20000);
  Out.Music.Stop();
  EXPECT_TRUE(test::Silent(Out.Devices->Render(3000)));
  Out.Music.Play(); // goes on where it stopped
  ExpectHeard(24410, 6000);
  Out.Music.MoveTo(0.5);
  Out.Music.Stop();
  Out.Music.Play();
  ExpectHeard(22050, 3000);
  ASSERT_TRUE(Out.Music.Bass()->Engine().Play(Out.Music.Bass()->FBass, true)); // from the start
  ExpectHeard(0, 2000);
}

TEST_F(GuideVoice, TurnedOffTheMusicPlaysAloneAndTurnedOnTheVoiceComesBackInStep) {
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
  ASSERT_TRUE(Out.Music.OpenGuideVoice(VoiceFile));
  Out.Music.Play();
  ExpectHeard(0, 20000);
  Out.Music.SetGuideVoiceHeard(false);
  ExpectHeard(20000, 14000, false); // through the burst's start: no voice
  Out.Music.SetGuideVoiceHeard(true);
  ExpectHeard(34000, 4000);
  Out.Music.SetGuideVoiceHeard(false);
  Out.Music.MoveTo(0.55);
  ExpectHeard(24255, 3000, false);
  Out.Music.SetGuideVoiceHeard(true);
  ExpectHeard(27255, 3000);
}

TEST_F(GuideVoice, AVoiceShorterThanTheMusicEndsAndComesBackWithAMoveBack) {
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
  ASSERT_TRUE(Out.Music.OpenGuideVoice(VoiceFile));
  Out.Music.MoveTo(1.4);
  Out.Music.Play();
  ExpectHeard(61740, 10000); // across the voice's end at 1.5 s
  Out.Music.MoveTo(1.7);     // past the voice's end
  ExpectHeard(74970, 3000);
  Out.Music.MoveTo(0.55);
  ExpectHeard(24255, 5000);
}

// A compressed voice seeks by its own frames; it must still land exactly
// where the music is.
TEST_F(GuideVoice, ACompressedVoiceFollowsMovesExactly) {
  const std::string voiceFile = AudioFixture("sweep_vbr.mp3");
  VoiceSamples = DecodeWhole(voiceFile);
  ASSERT_GT(VoiceSamples.size(), size_t(2 * kRate) * 2);
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
  Out.Music.MoveTo(1.0); // the guide starts where the music stands
  ASSERT_TRUE(Out.Music.OpenGuideVoice(voiceFile));
  Out.Music.Play();
  ExpectHeard(44100, 3000);
  for (int64_t frame : {70000, 10000, 50000}) {
    Out.Music.MoveTo(double(frame) / kRate);
    ExpectHeard(frame, 2000);
  }
}

TEST_F(GuideVoice, OtherMusicOrClosingDropsTheVoice) {
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
  ASSERT_TRUE(Out.Music.OpenGuideVoice(VoiceFile));
  ASSERT_TRUE(Out.Music.OpenMusic(MusicFile)); // opened again: no guide
  EXPECT_EQ(Out.Music.GuideFileName(), "");
  Out.Music.MoveTo(0.6);
  Out.Music.Play();
  ExpectHeard(26460, 3000, false);
  ASSERT_TRUE(Out.Music.OpenGuideVoice(VoiceFile));
  Out.Music.CloseGuideVoice();
  EXPECT_EQ(Out.Music.GuideFileName(), "");
  ExpectHeard(29460, 3000, false);
  Out.Music.Close();
  EXPECT_FALSE(Out.Music.OpenGuideVoice(VoiceFile)) << "no music to guide";
  EXPECT_TRUE(test::Silent(Out.Devices->Render(2000)));
}

TEST_F(GuideVoice, AVoiceThatCannotBeReadIsLoggedAndTheMusicPlaysOn) {
  test::WriteFile(Folder / "broken.ogg", "no sound here");
  for (const std::string& voice :
       {(Folder / "broken.ogg").string(), (Folder / "gone.ogg").string()}) {
    TLogCapture log;
    ASSERT_TRUE(Out.Music.OpenMusic(MusicFile));
    EXPECT_FALSE(Out.Music.OpenGuideVoice(voice));
    EXPECT_TRUE(log.Has("TSoundEngine.AttachGuide: " + voice)) << log.All();
    EXPECT_EQ(Out.Music.GuideFileName(), "");
    Out.Music.MoveTo(0.6);
    Out.Music.Play();
    ExpectHeard(26460, 3000, false);
  }
}

} // namespace
} // namespace vx
