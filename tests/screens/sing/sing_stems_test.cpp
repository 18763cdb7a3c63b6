// Songs that come with their stems: the instrumental plays as the music and
// the voice alone is heard with it, in step through moves, pauses and a
// restart; the V key and the GuideVoice setting turn the voice off and on.
// What the offline output played is listened to tone by tone: the song's
// audio file at 330 Hz, the instrumental at 600 Hz, the voice at 1200 Hz.

#include "audio/music.h"
#include "config/options.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "support/log_capture.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

using test::TLogCapture;
using test::TSungSong;
using test::TTestSong;

constexpr int32_t kRate = 44100;
constexpr int32_t kFrameSamples = kRate / 60; // 735: 10 waves of 600 Hz, 20 of 1200 Hz
constexpr double kAudioHz = 330, kInstrumentalHz = 600, kVoiceHz = 1200;
constexpr double kSongSeconds = 2.0;
// The voice sings from here for 0.3 s; silent before and after.
constexpr double kVoiceStart = 1.0, kVoiceSeconds = 0.3;
constexpr double kLevel = 8000.0 / 32767; // of every tone, of full scale

std::string ToneWav(double freq, double from, double seconds) {
  std::vector<int16_t> samples(size_t(std::lrint(kSongSeconds * kRate)) * 2, 0);
  const size_t first = size_t(std::lrint(from * kRate));
  const size_t end = std::min(samples.size() / 2, first + size_t(std::lrint(seconds * kRate)));
  for (size_t i = first; i < end; ++i)
    samples[2 * i] = samples[2 * i + 1] =
        int16_t(std::lrint(8000 * std::sin(2 * M_PI * freq * double(i) / kRate)));
  return test::StereoWav(samples);
}

// The amplitude (of full scale) of the `freq` Hz sine in the left channel.
double ToneLevel(const std::vector<int16_t>& stereo, double freq) {
  double s = 0, c = 0;
  const size_t n = stereo.size() / 2;
  for (size_t i = 0; i < n; ++i) {
    const double phase = 2 * M_PI * freq * double(i) / kRate;
    s += stereo[2 * i] * std::sin(phase);
    c += stereo[2 * i] * std::cos(phase);
  }
  return n == 0 ? 0 : 2 * std::hypot(s, c) / double(n) / 32767;
}

bool Heard(double level) { return level > kLevel / 2; }

// What one frame of the game played, and the music's position after it.
struct THeardFrame {
  double Audio = 0, Instrumental = 0, Voice = 0;
  double MusicEnd = 0;
};

// The song "Stem - Song": the audio file, and the stems its header names.
class TStemSong {
public:
  explicit TStemSong(std::string header = "#INSTRUMENTAL:instrumental.wav\n#VOCALS:vocals.wav\n")
      : Song({TTestSong{"Stem", "Song", kSongSeconds, "audio", false, false, std::move(header)}}) {
    test::WriteFile(Dir() / "instrumental.wav", ToneWav(kInstrumentalHz, 0, kSongSeconds));
    test::WriteFile(Dir() / "vocals.wav", ToneWav(kVoiceHz, kVoiceStart, kVoiceSeconds));
  }
  std::filesystem::path Dir() const { return Song.Game.Folder.path() / "Stem - Song"; }
  TOptionsSettings& Settings() { return Song.Game.Game.Options().Settings; }
  TSingModel& State() { return Song.Game.Sing().State; }
  void Press(uint32_t key, char32_t text = 0) { Song.Game.Game.Press(key, text); }

  // Shows the sing screen for one singer; the music runs from its first frame.
  void Start() {
    Song.Start(1);
    Frame();
  }
  // Plays one frame and listens to it.
  THeardFrame Frame() {
    const std::vector<int16_t> out = Song.Game.Devices->Render(kFrameSamples);
    Song.Game.Game.Frame(1.0 / 60);
    return {ToneLevel(out, kAudioHz), ToneLevel(out, kInstrumentalHz), ToneLevel(out, kVoiceHz),
            Music->Position()};
  }
  std::vector<THeardFrame> Play(double seconds) {
    std::vector<THeardFrame> frames;
    for (int i = 0; i < int(std::lrint(seconds * 60)); ++i)
      frames.push_back(Frame());
    return frames;
  }
  // Plays until the voice is heard (at most `seconds`); the music position
  // at the end of the first frame that holds it, or -1.
  double PlayUntilTheVoice(double seconds) {
    for (int i = 0; i < int(std::lrint(seconds * 60)); ++i)
      if (const THeardFrame f = Frame(); Heard(f.Voice))
        return f.MusicEnd;
    return -1;
  }

  TSungSong Song;
};

// The voice comes in during the frame that ends at `end`: more than half of
// that frame lies past its start.
void ExpectTheVoiceStartsIn(double end) {
  EXPECT_GT(end, kVoiceStart + 0.4 / 60);
  EXPECT_LE(end, kVoiceStart + 1.0 / 60 + 1e-6);
}

std::string FileName(const std::string& path) {
  return std::filesystem::path(path).filename().string();
}

TEST(SingStems, TheInstrumentalPlaysWithTheVoiceInStepThroughMovesPausesAndARestart) {
  TStemSong s;
  s.Start();
  EXPECT_EQ(FileName(Music->FileName()), "instrumental.wav");
  EXPECT_EQ(FileName(Music->GuideFileName()), "vocals.wav");
  for (const THeardFrame& f : s.Play(0.5)) {
    EXPECT_TRUE(Heard(f.Instrumental));
    EXPECT_FALSE(Heard(f.Audio)) << "the audio file plays too";
    EXPECT_FALSE(Heard(f.Voice)) << "the voice before its time, at " << f.MusicEnd;
  }
  ExpectTheVoiceStartsIn(s.PlayUntilTheVoice(1.0));
  // The song's clock is the instrumental's position.
  EXPECT_NEAR(SingClock.CurrentTime, kVoiceStart, 0.02);

  // Moved back into the silence before the voice: it comes in on time.
  Music->MoveTo(0.9);
  ExpectTheVoiceStartsIn(s.PlayUntilTheVoice(0.3));

  // A pause at 1.25 s goes on three seconds back (the start).
  s.Play(0.15);
  s.Press(keys::Space);
  ASSERT_TRUE(s.State().Paused);
  for (const THeardFrame& f : s.Play(0.5)) // the pause menu shows
    EXPECT_FALSE(Heard(f.Voice) || Heard(f.Instrumental)) << "heard while paused";
  s.Press(keys::Escape); // the pause menu: continue
  ASSERT_FALSE(s.State().Paused);
  ExpectTheVoiceStartsIn(s.PlayUntilTheVoice(1.2));

  // Started again from the pause menu: the same stems, the voice in step.
  s.Song.Game.Sing().HandleRestart();
  s.Song.Game.FinishFade();
  EXPECT_FALSE(Music->Finished());
  EXPECT_LT(SingClock.CurrentTime, 0.5);
  EXPECT_EQ(FileName(Music->GuideFileName()), "vocals.wav");
  ExpectTheVoiceStartsIn(s.PlayUntilTheVoice(1.2));
}

TEST(SingStems, VTurnsTheVoiceOffAndOnWhileTheInstrumentalPlaysOn) {
  TStemSong s;
  s.Start();
  ASSERT_GT(s.PlayUntilTheVoice(1.2), 0);
  s.Press('v', U'v');
  EXPECT_EQ(s.Settings().GuideVoice, 0);
  for (const THeardFrame& f : s.Play(0.1)) { // still within the voice's time
    EXPECT_FALSE(Heard(f.Voice)) << f.MusicEnd;
    EXPECT_TRUE(Heard(f.Instrumental)) << f.MusicEnd;
  }
  s.Press('v', U'v');
  EXPECT_EQ(s.Settings().GuideVoice, 1);
  for (const THeardFrame& f : s.Play(0.1)) {
    EXPECT_TRUE(Heard(f.Voice)) << f.MusicEnd;
    EXPECT_TRUE(Heard(f.Instrumental)) << f.MusicEnd;
  }
}

TEST(SingStems, WithTheSettingOffTheSongStartsWithoutTheVoiceAndVBringsItIn) {
  TStemSong s;
  s.Settings().GuideVoice = 0;
  s.Start();
  EXPECT_EQ(FileName(Music->GuideFileName()), "vocals.wav");
  EXPECT_EQ(s.PlayUntilTheVoice(1.1), -1) << "the voice was heard with the setting off";
  EXPECT_GT(SingClock.CurrentTime, kVoiceStart);
  s.Press('v', U'v');
  EXPECT_EQ(s.Settings().GuideVoice, 1);
  EXPECT_TRUE(Heard(s.Frame().Voice));
}

// The audio file holds the voice already: the voice alone is not added.
TEST(SingStems, WithTheVoiceAloneButNoInstrumentalTheAudioFilePlaysWithoutIt) {
  TStemSong s("#VOCALS:vocals.wav\n");
  s.Start();
  EXPECT_EQ(FileName(Music->FileName()), "music.wav");
  EXPECT_EQ(Music->GuideFileName(), "");
  for (const THeardFrame& f : s.Play(1.2)) {
    EXPECT_TRUE(Heard(f.Audio));
    EXPECT_FALSE(Heard(f.Voice) || Heard(f.Instrumental)) << f.MusicEnd;
  }
  s.Press('v', U'v'); // nothing to turn off
  EXPECT_EQ(s.Settings().GuideVoice, 1);
}

// A stem that is missing, broken or outside the song's folder is logged; the
// song plays on from what can be played.
TEST(SingBrokenStems, TheSongPlaysTheInstrumentalOrTheAudioFile) {
  struct TCase {
    const char* Name;
    const char* Header;
    const char* Logged; // the start of the log line
    double PlaysHz;     // what plays instead
  };
  const TCase cases[] = {
      {"instrumental missing", "#INSTRUMENTAL:gone.wav\n#VOCALS:vocals.wav\n",
       "TScreenSing.LoadSong: the instrumental \"gone.wav\" is not in the song's folder", kAudioHz},
      {"instrumental outside the folder", "#INSTRUMENTAL:../instrumental.wav\n",
       "TScreenSing.LoadSong: the instrumental \"../instrumental.wav\" is not in the song's folder",
       kAudioHz},
      {"instrumental no sound", "#INSTRUMENTAL:broken.wav\n#VOCALS:vocals.wav\n",
       "TScreenSing.LoadSong: cannot open the instrumental", kAudioHz},
      {"vocals missing", "#INSTRUMENTAL:instrumental.wav\n#VOCALS:gone.wav\n",
       "TScreenSing.LoadSong: the vocals \"gone.wav\" are not in the song's folder",
       kInstrumentalHz},
      {"vocals no sound", "#INSTRUMENTAL:instrumental.wav\n#VOCALS:broken.wav\n",
       "TScreenSing.LoadSong: cannot open the vocals", kInstrumentalHz},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TStemSong s(c.Header);
    test::WriteFile(s.Dir() / "broken.wav", "RIFF but no sound at all");
    test::WriteFile(s.Dir().parent_path() / "instrumental.wav",
                    ToneWav(kInstrumentalHz, 0, kSongSeconds));
    TLogCapture log;
    s.Start();
    EXPECT_TRUE(log.Has(c.Logged)) << log.All();
    EXPECT_TRUE(s.State().MusicReady());
    EXPECT_EQ(s.State().UnplayableMusic(), "");
    EXPECT_EQ(Music->GuideFileName(), "");
    const bool audioFile = c.PlaysHz == kAudioHz;
    for (const THeardFrame& f : s.Play(1.2)) {
      EXPECT_TRUE(Heard(audioFile ? f.Audio : f.Instrumental)) << f.MusicEnd;
      EXPECT_FALSE(Heard(audioFile ? f.Instrumental : f.Audio)) << f.MusicEnd;
      EXPECT_FALSE(Heard(f.Voice)) << f.MusicEnd;
    }
    EXPECT_TRUE(s.State().FSinging);
  }
}

} // namespace
} // namespace vx
