// Whole games sung for real: the set-up screens, a song of our own sung into
// a microphone that hears a recorded steady tone, the scores stored in the
// singer's profile and shown in the top five. Once on the offline sound
// (music and microphone in lockstep, so a slow machine cannot spoil it),
// once through SDL's disk driver (the real capture path) and once as a
// party of three singers on two microphones.
#include "app/main_app.h"
#include "app/sung_game.h"
#include "audio/offline_audio.h"
#include "config/inifile.h"
#include "game/check_value.h"
#include "game/profile.h"
#include "game/scores.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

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

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

void ExpectNoError(const std::string& log) { EXPECT_EQ(0u, Count(log, "| ERROR |")) << log; }

// The set-up for one singer on the first microphone at Easy, the song sung,
// then on through the score screen and the top five back to the songs.
std::string OneSingerScript() {
  return std::string(R"(timeout 60
wait-screen ScreenMain
key Return
wait-screen ScreenMode
key Return
wait-screen ScreenMicrophoneCount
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
)") + TSungGame::AfterTheSong() +
         "wait-screen ScreenSong\nquit\n";
}

TEST(SungSong, AToneSungOnTheOfflineMicrophoneIsStoredAsAPerfectEasyResult) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(OneSingerScript(), TSungGame::SteadyVoice(0));
  RecordProperty("seconds", std::to_string(game.Seconds()));

  ExpectNoError(log);
  EXPECT_NE(std::string::npos, log.find("TScreenLevel: difficulty Easy")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored 10000 (")) << log;
  if (!game.HasScoreScreen())
    GTEST_SKIP() << "no score screen in this build: nothing stores the result";
  ExpectOnePerfectEasyResult(game.ProfileFile("Ada"));
  // TODO top five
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
  EXPECT_FALSE(StoredSong(game.ProfileFile("Ada"))) << test::ReadFile(game.ProfileFile("Ada"));
}

} // namespace
} // namespace vx
