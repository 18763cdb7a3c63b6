// Whole games sung for real: the set-up screens, a song of our own sung into
// a microphone that hears a recorded steady tone, the scores stored in the
// singer's profile and shown in the top five. Once on the offline sound
// (music and microphone in lockstep, so a slow machine cannot spoil it),
// once through SDL's disk driver (the real capture path) and once as a
// party of three singers on two microphones.
#include "app/disk_singer.h"
#include "app/sung_game.h"
#include "config/inifile.h"
#include "game/check_value.h"
#include "game/scores.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

// Frames of a sanitizer build come several times slower, which the timing
// of the disk driver's run reflects.
#if defined(__SANITIZE_ADDRESS__)
#define VX_SANITIZED_BUILD 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VX_SANITIZED_BUILD 1
#endif
#endif
#ifndef VX_SANITIZED_BUILD
#define VX_SANITIZED_BUILD 0
#endif

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::TSungGame;

// The song's section in a profile file, as the score store wrote it.
struct TStoredSong {
  std::string Artist, Title;
  std::string TimesPlayedE, ScoreE1, ScoreE1ID, ScoreE1CS;
};

std::optional<TStoredSong> StoredSong(const fs::path& profileFile) {
  const auto ini = TIniFile::Load(profileFile);
  if (!ini || !ini->ValueExists("song00001", "artist"))
    return std::nullopt;
  auto get = [&](const char* key) { return ini->ReadString("song00001", key, ""); };
  return TStoredSong{get("artist"),  get("title"),     get("timesplayedE"),
                     get("scoreE1"), get("scoreE1ID"), get("scoreE1CS")};
}

// One perfect result at Easy, stored with an ID and the check value that
// belongs to it, so the game will read it back.
void ExpectOnePerfectEasyResult(const fs::path& profileFile) {
  const auto song = StoredSong(profileFile);
  ASSERT_TRUE(song) << test::ReadFile(profileFile);
  EXPECT_EQ(TSungGame::kArtist, song->Artist);
  EXPECT_EQ(TSungGame::kTitle, song->Title);
  EXPECT_EQ("1", song->TimesPlayedE);
  EXPECT_EQ("10000", song->ScoreE1);
  const auto id = TScores::ParseHex64(song->ScoreE1ID);
  const auto cs = TScores::ParseHex64(song->ScoreE1CS);
  ASSERT_TRUE(id && cs) << song->ScoreE1ID << " / " << song->ScoreE1CS;
  EXPECT_EQ(MakeCheckValue(song->Artist, song->Title, *id, 10000), *cs);
}

using test::Count;
using test::ExpectNoError;

// The seconds from the first log line holding `from` to the first after it
// holding `to` (lines start "MM/DD/YY HH:MM:SS.mmm |"); -1 without both.
double SecondsBetween(const std::string& log, const std::string& from, const std::string& to) {
  auto timeOfLineWith = [&](const std::string& part, size_t after) -> std::pair<double, size_t> {
    const size_t at = log.find(part, after);
    if (at == std::string::npos)
      return {-1, at};
    const size_t line = log.rfind('\n', at) == std::string::npos ? 0 : log.rfind('\n', at) + 1;
    int h = 0, m = 0;
    double s = 0;
    if (std::sscanf(log.c_str() + line + 9, "%d:%d:%lf", &h, &m, &s) != 3)
      return {-1, std::string::npos};
    return {h * 3600 + m * 60 + s, at};
  };
  const auto [start, at] = timeOfLineWith(from, 0);
  if (at == std::string::npos)
    return -1;
  const auto [end, endAt] = timeOfLineWith(to, at);
  return endAt == std::string::npos ? -1 : end - start;
}

// The set-up for one singer on the first microphone at Easy, the song sung,
// then on through the score screen and the top five back to the songs.
std::string OneSingerScript() {
  return "timeout 60\n" + TSungGame::OneSingerToTheSong() + TSungGame::AfterTheSong() +
         "wait-screen ScreenSong\nquit\n";
}

TEST(SungSong, AToneSungOnTheOfflineMicrophoneIsStoredAsAPerfectEasyResult) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(OneSingerScript(), TSungGame::SteadyVoice());
  RecordProperty("seconds", std::to_string(game.Seconds()));

  ExpectNoError(log);
  EXPECT_NE(std::string::npos, log.find("TScreenLevel: difficulty Easy")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored 10000 (")) << log;
  EXPECT_EQ(1u, Count(log, "TScreenScore.OnShow: score 10000 stored for Ada")) << log;
  ExpectOnePerfectEasyResult(game.ProfileFile("Ada"));
  EXPECT_EQ(1, game.TopFiveRows(1, "sung_top_five.jpg")) << "the top five lists the result";
}

TEST(SungSong, SilenceOnTheOfflineMicrophoneStoresNothing) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(OneSingerScript(), TSungGame::Silence());

  ExpectNoError(log);
  EXPECT_NE(std::string::npos,
            log.find("TScreenSing: singer 1 \"Ada\" scored 0 (notes 0, line bonus 0, "
                     "golden notes 0)"))
      << log;
  EXPECT_EQ(0u, Count(log, "stored for")) << log;
  EXPECT_FALSE(StoredSong(game.ProfileFile("Ada"))) << test::ReadFile(game.ProfileFile("Ada"));
  EXPECT_EQ(0, game.TopFiveRows(1, "silent_top_five.jpg")) << "the top five lists nothing";
}

// A machine whose sound device cannot be opened: the game says so on the main
// menu, and a song plays to a silent output in real time, its lyrics and
// notes running, then the score screen follows.
TEST(SungSong, WithoutASoundOutputTheSongRunsInRealTimeAndTheScoreFollows) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string script = "timeout 60\nwait-screen ScreenMain\nwait 0.5\nscreenshot\n" +
                             TSungGame::OneSingerToTheSong() + TSungGame::AfterTheSong() +
                             "wait-screen ScreenSong\nquit\n";
  // A driver no SDL has: opening the sound fails with SDL's own words.
  const std::string log = game.Run(script, {{"SDL_AUDIODRIVER", "vx-no-such-sound"}});

  EXPECT_EQ(0, game.ExitCode()) << log;
  EXPECT_NE(std::string::npos, log.find("Could not open the sound output: ")) << log;
  EXPECT_EQ(std::string::npos, log.find("BASS")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenMain: the player is told: No sound output was "
                                        "found, the game plays on without sound: "))
      << log;
  EXPECT_EQ(1u, Count(log, "the player is told")) << "said once: " << log;
  EXPECT_EQ(1u, Count(log, "Could not open the sound output")) << "said once: " << log;
  // The song ran to its end (4.8 s) in real time before the score screen; a
  // song over at once would end in its first frame.
  const double sung = SecondsBetween(log, "TScreenSing.OnShowFinish", "TScreenSing: singer 1");
  EXPECT_GE(sung, 4.5) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored 0 (")) << log;
  EXPECT_EQ(0u, Count(log, "stored for")) << log;
  const fs::path shot = game.Game() / "Screenshots" / "screenshot0001.jpg";
  ASSERT_TRUE(fs::exists(shot));
  fs::copy_file(shot, fs::current_path() / "no_sound_main_menu.jpg",
                fs::copy_options::overwrite_existing);
}

// SDL's disk driver writes its output to a file and captures from one: here
// both are named pipes, and with SDL_DISKAUDIODELAY at 0 (the one pace
// setting of both devices) they go at the pace of the test's sound card,
// which listens to the output in real time and sings the steady tone into the
// capture from the moment the song's first sound comes out.
TEST(SungSong, AToneSungThroughSdlsDiskCaptureIsStoredAsAPerfectEasyResult) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const fs::path voice = game.Root() / "voice.wav";
  test::WriteFile(voice, TSungGame::Wav(TSungGame::SteadyVoice()));
  test::TDiskSinger card(game.Root(), TSungGame::ReadWav(voice));
  ASSERT_TRUE(card.Start());
  const std::string log =
      game.Run(OneSingerScript(), {{"SDL_AUDIODRIVER", "disk"},
                                   {"SDL_DISKAUDIODELAY", "0"},
                                   {"SDL_DISKAUDIOFILE", card.OutputPipe().string()},
                                   {"SDL_DISKAUDIOFILEIN", card.MicrophonePipe().string()}});
  card.Stop();
  RecordProperty("seconds", std::to_string(game.Seconds()));

  ExpectNoError(log);
  const test::TDiskSinger::TResult sung = card.Result();
  ASSERT_TRUE(sung.CaptureStarted) << log;
  ASSERT_GE(sung.HeardAt, 0) << "the song was never heard in the output";
  ASSERT_GE(sung.VoiceTakenAt, 0) << "the capture never took in the voice";
  EXPECT_NE(std::string::npos, log.find("captures for singers 1/0 from output frame ")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored 10000 (")) << log;
  ExpectOnePerfectEasyResult(game.ProfileFile("Ada"));

  // Where the voice lands against the song: its first frame went into the
  // microphone this long after the song's first frame was heard. The game
  // took it in a little later still, at the end of a frame.
  ASSERT_GE(sung.VoiceSungAt, 0);
  const double offsetMs = double(sung.VoiceSungAt - sung.HeardAt) * 1000.0 / TSungGame::kRate;
  const double takenMs = double(sung.VoiceTakenAt - sung.HeardAt) * 1000.0 / TSungGame::kRate;
  const double pace = double(sung.CapturedFrames) / double(sung.OutputFramesMeanwhile);
  RecordProperty("voice_offset_ms", std::to_string(offsetMs));
  RecordProperty("voice_taken_in_ms", std::to_string(takenMs));
  RecordProperty("capture_pace", std::to_string(pace));
  std::printf("disk driver: voice %.1f ms after the song, taken in after %.1f ms, capture at "
              "%.3f of the output's pace, %lld microphone frames lost\n",
              offsetMs, takenMs, pace, static_cast<long long>(sung.LostFrames));
  EXPECT_LE(std::abs(offsetMs), 50.0)
      << "the voice lands " << offsetMs << " ms after the song's start (song heard at output "
      << "frame " << sung.HeardAt << ", voice sung from output frame " << sung.VoiceSungAt << ")";
  if (VX_SANITIZED_BUILD)
    return;
  // A few frames at most.
  EXPECT_LE(takenMs, 300.0) << "the game took the voice in late";
  EXPECT_NEAR(1.0, pace, 0.05) << "the capture did not keep the output's pace";
}

// A party of three on two microphones at Easy: the rounds' singers from the
// table, every round announced, then the song chosen and sung.
std::string PartyScript(int rounds) {
  std::string script = R"(timeout 60
wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Right
key Return
wait-screen ScreenMicrophoneCount
key Right
key Return
wait-screen ScreenPlayerCount
key Return
wait-screen ScreenName
key Return
wait-screen ScreenLevel
key Return
)";
  for (int round = 0; round < rounds; ++round)
    script += R"(wait-screen ScreenNowPlaying
key Return
wait-screen ScreenSong
wait 0.5
key Return
wait 0.3
key Return
wait-screen ScreenSing
)" + TSungGame::AfterTheSong();
  return script + "wait-screen ScreenMain\nquit\n";
}

TEST(SungSong, APartyOfThreeOnTwoMicrophonesSingsEveryRoundAndEndsInTheMainMenu) {
  TSungGame game;
  game.AddProfiles({"Ada", "Bea", "Cyd"});
  game.WriteConfig(TSungGame::TwoMicrophonesOnOneCard());
  const int rounds = 3;
  const std::string log = game.RunOffline(PartyScript(rounds), TSungGame::SteadyVoice());
  RecordProperty("seconds", std::to_string(game.Seconds()));

  ExpectNoError(log);
  // Two of three sing in each round: 1 and 2, 1 and 3, 2 and 3.
  const char* const pairs[3][2] = {{"Ada", "Bea"}, {"Ada", "Cyd"}, {"Bea", "Cyd"}};
  size_t at = 0;
  for (int round = 0; round < rounds; ++round) {
    const std::string announced = "TScreenNowPlaying: round " + std::to_string(round + 1) +
                                  "/3: \"" + pairs[round][0] + "\", \"" + pairs[round][1] + "\"";
    at = log.find(announced, at);
    ASSERT_NE(std::string::npos, at) << announced << " (in order)\n" << log;
    for (int singer = 0; singer < 2; ++singer) {
      const std::string sang = "TScreenSing: singer " + std::to_string(singer + 1) + " \"" +
                               pairs[round][singer] + "\" scored 10000 (";
      at = log.find(sang, at);
      ASSERT_NE(std::string::npos, at) << sang << " in round " << round + 1 << "\n" << log;
    }
    for (int singer = 0; singer < 2; ++singer) {
      const std::string stored =
          std::string("TScreenScore.OnShow: score 10000 stored for ") + pairs[round][singer];
      at = log.find(stored, at);
      ASSERT_NE(std::string::npos, at) << stored << " in round " << round + 1 << "\n" << log;
    }
  }
  EXPECT_EQ(std::string::npos, log.find("TScreenNowPlaying: round 4/")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreen.ShowFinish (Name = \"ScreenMain\")", at)) << log;
  // Each round's two results join the list: 2, 4, then the best 5 of 6.
  const int rows[3] = {2, 4, 5};
  for (int round = 0; round < 3; ++round)
    EXPECT_EQ(rows[round],
              game.TopFiveRows(round + 1, "party_top_five_" + std::to_string(round + 1) + ".jpg"))
        << "round " << round + 1;
  for (const char* name : {"Ada", "Bea", "Cyd"}) {
    const auto song = StoredSong(game.ProfileFile(name));
    ASSERT_TRUE(song) << name;
    EXPECT_EQ("2", song->TimesPlayedE) << name;
    EXPECT_EQ("10000", song->ScoreE1) << name;
  }
}

} // namespace
} // namespace vx
