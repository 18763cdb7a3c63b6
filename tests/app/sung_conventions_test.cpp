// Whole games on songs written in the conventions collections grew beyond
// the basic format, sung through the offline microphone: a duet of two
// singers on the two channels of one card, a song with relative beats, a
// song that names its music with AUDIO, and a rap song spoken at no pitch
// of its notes.
#include "app/sung_game.h"
#include "config/inifile.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::TSungGame;

using test::Count;
using test::ExpectNoError;

std::string StoredScore(const TSungGame& game, const std::string& name) {
  const auto ini = TIniFile::Load(game.ProfileFile(name));
  return ini ? ini->ReadString("song00001", "scoreE1", "") : "";
}

// 60 BPM (a quarter beat is 0.25 s), GAP 0.5 s, the song over at 4.8 s: the
// times of the steady-tone song every game here shares.
std::string Head(const std::string& title) {
  return "#TITLE:" + title + "\n#ARTIST:" + TSungGame::kArtist +
         "\n#CREATOR:Vocalumen\n#BPM:60\n#GAP:500\n#END:4800\n";
}

std::string OneSinger() {
  return "timeout 60\n" + TSungGame::OneSingerToTheSong() + TSungGame::AfterTheSong() +
         "wait-screen ScreenSong\nquit\n";
}

std::string Sung(const std::string& name, int score) {
  return "TScreenSing: singer 1 \"" + name + "\" scored " + std::to_string(score) + " (";
}

// Part 1 sings A (pitch 9), part 2 E (pitch 4); their notes overlap in time.
const char* const kDuetNotes = "P1\n: 0 3 9 Stea\n: 4 3 9 dy\n- 8\n: 8 3 9 to\n: 12 3 9 ne\n"
                               "P2\n: 2 3 4 Cross\n: 6 3 4 ing\n- 9\n: 10 2 4 the\n: 13 2 4 way\n"
                               "E\n";
constexpr double kEHz = 329.6276; // E above middle C

TEST(SungConventions, TwoSingersSingADuetsPartsOnTheTwoChannelsAndBothReachTheTop) {
  TSungGame game;
  game.UseSong("Vocalumen Tests - Two Tones",
               Head("Two Tones") + "#MP3:accompaniment.wav\n#P1:Ada's part\n#P2:Bea's part\n" +
                   kDuetNotes);
  game.AddProfiles({"Ada", "Bea"});
  game.WriteConfig(TSungGame::TwoMicrophonesOnOneCard());
  const std::string script = R"(timeout 60
wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Return
wait-screen ScreenMicrophoneCount
key Right
key Return
wait-screen ScreenName
key Return
wait-screen ScreenLevel
key Return
wait-screen ScreenSong
wait 0.5
key Return
wait 0.3
key Return
wait-screen ScreenSing
)" + TSungGame::AfterTheSong() +
                             "wait-screen ScreenSong\nquit\n";
  // The left channel (singer 1) sings part 1's A, the right (singer 2)
  // part 2's E.
  const std::string log = game.RunOffline(script, TSungGame::TwoVoices(TSungGame::kToneHz, kEHz));
  RecordProperty("seconds", std::to_string(game.Seconds()));

  ExpectNoError(log);
  EXPECT_NE(std::string::npos, log.find(Sung("Ada", 10000))) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 2 \"Bea\" scored 10000 (")) << log;
  for (const char* name : {"Ada", "Bea"}) {
    EXPECT_EQ(1u, Count(log, std::string("TScreenScore.OnShow: score 10000 stored for ") + name))
        << log;
    EXPECT_EQ("10000", StoredScore(game, name)) << name;
  }
  EXPECT_EQ(2, game.TopFiveRows(1, "duet_top_five.jpg")) << "the top five lists both";
}

TEST(SungConventions, ARelativeSongAndAnAudioOnlySongAreSungToTheTop) {
  struct TCase {
    const char* Name;
    std::string Text;
  } cases[] = {
      // The second line's beats count from its own start, 8 beats on.
      {"relative", Head("Counted Lines") + "#MP3:accompaniment.wav\n#RELATIVE:yes\n"
                                           ": 0 3 9 Stea\n: 4 3 9 dy\n- 8 8\n"
                                           ": 0 3 9 to\n: 4 3 9 ne\nE\n"},
      {"audio only", Head("Named Audio") + "#VERSION:1.0.0\n#AUDIO:accompaniment.wav\n"
                                           ": 0 3 9 Stea\n: 4 3 9 dy\n- 8\n"
                                           ": 8 3 9 to\n: 12 3 9 ne\nE\n"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSungGame game;
    game.UseSong(std::string("Vocalumen Tests - ") + c.Name, c.Text);
    game.AddProfiles({"Ada"});
    game.WriteConfig(TSungGame::OneMicrophone());
    const std::string log = game.RunOffline(OneSinger(), TSungGame::SteadyVoice());
    ExpectNoError(log);
    EXPECT_NE(std::string::npos, log.find(Sung("Ada", 10000))) << log;
    EXPECT_EQ("10000", StoredScore(game, "Ada"));
  }
}

// Speech-like sound: syllables of a buzz at D# (six semitones from every
// note's A, out of reach at any difficulty) with noise, 180 ms each with 20
// ms between them.
TSungGame::TFrames Speech(double seconds = TSungGame::kSongSeconds + 1) {
  TSungGame::TFrames frames(size_t(std::lrint(seconds * TSungGame::kRate)) * 2, 0);
  std::mt19937 random(11);
  std::uniform_real_distribution<double> noise(-1, 1);
  for (size_t i = 0; 2 * i + 1 < frames.size(); ++i) {
    const double t = double(i) / TSungGame::kRate;
    const double syllable = std::fmod(t, 0.2) < 0.18 ? 1.0 : 0.0;
    const double buzz = std::sin(2 * M_PI * 311.127 * t) + 0.3 * std::sin(2 * M_PI * 622.25 * t);
    const double v = syllable * (0.2 * buzz + 0.08 * noise(random));
    frames[2 * i] = frames[2 * i + 1] = int16_t(std::lrint(std::clamp(v, -1.0, 1.0) * 32767));
  }
  return frames;
}

TEST(SungConventions, ARapSongSpokenAtTheWrongPitchScoresEveryRapBeat) {
  TSungGame game;
  game.UseSong("Vocalumen Tests - Spoken Word",
               Head("Spoken Word") + "#MP3:accompaniment.wav\n"
                                     "R 0 3 9 Spo\nR 4 3 9 ken\n- 8\nG 8 3 9 word\nR 12 3 9 flow\n"
                                     "E\n");
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(OneSinger(), Speech());
  ExpectNoError(log);
  EXPECT_NE(std::string::npos, log.find(Sung("Ada", 10000))) << log;
  EXPECT_EQ("10000", StoredScore(game, "Ada"));
}

TEST(SungConventions, TheSameSpeechOnSungNotesScoresNothing) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(OneSinger(), Speech());
  ExpectNoError(log);
  EXPECT_NE(std::string::npos,
            log.find("TScreenSing: singer 1 \"Ada\" scored 0 (notes 0, line bonus 0, golden "
                     "notes 0)"))
      << log;
}

} // namespace
} // namespace vx
