// Whole games sung into phones: a guest's phone (headless Chromium, its
// fake microphone singing the song's steady tone from a file) pairs by the
// QR code on the phones screen, taps "Sing with this phone" and queues the
// song; F6 sings it as the guest, heard on the phone alone (the game's own
// microphone hears silence), and the score is stored in the guest's profile.
#include "app/companion_phones.h"
#include "app/sung_game.h"
#include "net/headless_browser.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <regex>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::JsString;
using test::THeadlessBrowser;
using test::TSungGame;

// A guest whose phone sings. Returns what went wrong (empty when all went as
// a guest expects).
class TSingingGuest {
public:
  TSingingGuest(std::string name, fs::path game, uint16_t port, fs::path folder)
      : FName(std::move(name)), FGame(std::move(game)), FPort(port), FFolder(std::move(folder)) {
    test::WriteFile(FFolder / "voice.wav", TSungGame::Wav(TSungGame::SteadyVoice(20)));
  }

  // Pairs with the code on the game's `qrShot`-th screenshot, sings, and
  // (with `queue`) queues the song.
  std::string Run(const std::atomic<bool>& gameOver, int qrShot, bool queue) {
    const std::string url = test::QrCodeOnScreenshot(FGame, qrShot, gameOver);
    if (url.rfind("https://127.0.0.1:" + std::to_string(FPort) + "/#t=", 0) != 0)
      return "the QR code holds \"" + url + "\"";
    Browser = std::make_unique<THeadlessBrowser>(
        FFolder / "profile", std::vector<std::string>{"--use-fake-ui-for-media-stream",
                                                      "--use-fake-device-for-media-stream",
                                                      "--use-file-for-fake-audio-capture=" +
                                                          (FFolder / "voice.wav").string()});
    if (!Browser->Ready())
      return "no browser: " + Browser->Error();
    if (!Browser->EmulatePhone(390, 844, 2) || !Browser->Navigate(url, 20s))
      return "the page did not open: " + Browser->LastError();
    if (!Browser->WaitFor("!document.getElementById('view-pair').hidden", 20s))
      return "the page did not offer pairing";
    Browser->Evaluate("document.getElementById('pair-name').value = " + JsString(FName) +
                      ", document.getElementById('pair-submit').click(), true");
    if (!Browser->WaitFor("!document.getElementById('view-library').hidden", 20s))
      return "pairing as " + FName + " did not show the library";
    if (!Browser->EvaluateAsUser("document.getElementById('sing-start').click(), true"))
      return "no sing button: " + Browser->LastError();
    if (!Browser->WaitFor("document.getElementById('sing').classList.contains('heard')", 20s))
      return "the game did not take the phone's microphone";
    if (queue) {
      Browser->Evaluate("(() => { const el = document.getElementById('search'); el.value = "
                        "'steady'; el.dispatchEvent(new Event('input', {bubbles: true})); "
                        "return true; })()");
      if (!Browser->WaitFor("document.querySelectorAll('#results .song-row').length === 1", 20s))
        return "searching \"steady\" did not find the song";
      Browser->Evaluate("document.querySelector('#results .song-row .song').click(), true");
      if (!Browser->WaitFor("document.getElementById('singer-dialog').open", 20s))
        return "no singer dialog";
      Browser->Evaluate("document.getElementById('singer-add').click(), true");
    }
    // Sings until the game is over.
    while (!gameOver)
      std::this_thread::sleep_for(100ms);
    return {};
  }

  std::unique_ptr<THeadlessBrowser> Browser;

private:
  std::string FName;
  fs::path FGame;
  uint16_t FPort;
  fs::path FFolder;
};

// The score the log says singer `singer` made, or -1.
int ScoreOf(const std::string& log, int singer, const std::string& name) {
  std::smatch found;
  const std::regex line("TScreenSing: singer " + std::to_string(singer) + " \"" + name +
                        "\" scored ([0-9]+) ");
  return std::regex_search(log, found, line) ? std::stoi(found[1]) : -1;
}

TEST(CompanionSing, AGuestSingsTheSongTheyQueuedIntoTheirPhone) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const uint16_t port = test::FreeLoopbackPort();
  test::TurnPhonesOn(game, port);

  TSingingGuest zoe("Zoe", game.Game(), port, game.Root() / "zoe");
  std::atomic<bool> gameOver{false};
  std::string failure = "the phone did not finish";
  std::thread guest([&] { failure = zoe.Run(gameOver, 1, true); });
  const std::string log = game.RunOffline(
      "timeout 150\nwait-screen ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 0.5\n"
      "screenshot\nwait-log \"sings as \\\"Phone: Zoe\\\"\"\n"
      "wait-log \"queued a song, 1 in the queue\"\nkey Escape\n" +
          TSungGame::OneSingerToTheSongSelection() + "wait 1\nkey F6\nwait-screen ScreenSing\n" +
          TSungGame::AfterTheSong() + "wait-screen ScreenSong\nwait 0.5\nquit\n",
      TSungGame::Silence());
  gameOver = true;
  guest.join();
  zoe.Browser.reset();

  EXPECT_EQ("", failure) << log;
  EXPECT_NE(std::string::npos, log.find("TMain: capture device 1 \"Phone: Zoe\" came")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSong: Zoe sings into Phone: Zoe")) << log;
  const int score = ScoreOf(log, 1, "Zoe");
  EXPECT_GE(score, 9900) << log;
  ASSERT_TRUE(fs::exists(game.ProfileFile("Zoe")));
  EXPECT_NE(std::string::npos,
            test::ReadFile(game.ProfileFile("Zoe")).find("scoreE1=" + std::to_string(score)));
  test::ExpectNoError(log);
}

// Two guests' phones, remembered from an earlier party as the microphones of
// singers 1 and 2, sing a song together; the game's own microphone hears
// silence.
TEST(CompanionSing, TwoPhonesAreTheMicrophonesOfTwoSingers) {
  TSungGame game;
  game.AddProfiles({"Zoe", "Bo"});
  game.WriteConfig("[Record]\nDeviceName1=Offline capture\nChannelL1=0\n"
                   "DeviceName2=Phone: Zoe\nChannelL2=1\nDeviceName3=Phone: Bo\nChannelL3=2\n");
  const uint16_t port = test::FreeLoopbackPort();
  test::TurnPhonesOn(game, port);

  TSingingGuest zoe("Zoe", game.Game(), port, game.Root() / "zoe");
  TSingingGuest bo("Bo", game.Game(), port, game.Root() / "bo");
  std::atomic<bool> gameOver{false};
  std::string zoeFailure = "Zoe's phone did not finish", boFailure = "Bo's phone did not finish";
  std::thread zoeSings([&] { zoeFailure = zoe.Run(gameOver, 1, false); });
  std::thread boSings([&] { boFailure = bo.Run(gameOver, 2, false); });
  // Each guest reads the code on a picture of their own: a code is used once.
  const std::string log = game.RunOffline(
      "timeout 150\nwait-screen ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 0.5\n"
      "screenshot\nwait-log \"sings as \\\"Phone: Zoe\\\"\"\nwait 0.5\nscreenshot\n"
      "wait-log \"sings as \\\"Phone: Bo\\\"\"\nkey Escape\n"
      "wait-screen ScreenMain\nkey Return\nwait-screen ScreenMode\nkey Return\n"
      "wait-screen ScreenMicrophoneCount\nkey Right\nkey Return\nwait-screen ScreenName\n"
      "key Return\nwait-screen ScreenLevel\nkey Return\nwait-screen ScreenSong\nwait 0.5\n"
      "key Return\nwait 0.3\nkey Return\nwait-screen ScreenSing\n" +
          TSungGame::AfterTheSong() + "wait-screen ScreenSong\nwait 0.5\nquit\n",
      TSungGame::Silence());
  gameOver = true;
  zoeSings.join();
  boSings.join();
  zoe.Browser.reset();
  bo.Browser.reset();

  EXPECT_EQ("", zoeFailure) << log;
  EXPECT_EQ("", boFailure) << log;
  for (const char* name : {"Zoe", "Bo"})
    EXPECT_NE(std::string::npos,
              log.find("\"Phone: " + std::string(name) + "\" came, singers as remembered"))
        << log;
  EXPECT_GE(ScoreOf(log, 1, "Zoe"), 9900) << log;
  EXPECT_GE(ScoreOf(log, 2, "Bo"), 9900) << log;
  test::ExpectNoError(log);
}

} // namespace
} // namespace vx
