// A whole game with a guest's phone: the host opens the phones screen, the
// phone reads the QR code off the screen's picture, opens it in headless
// Chromium, pairs as "Zoe" and queues the game's one song twice; the song
// selection shows both as "Up next", F6 sings the first as Zoe and the
// second stays queued.
#include "app/companion_phones.h"
#include "app/sung_game.h"
#include "game/song_queue.h"
#include "net/headless_browser.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace vx {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::Count;
using test::JsString;
using test::Screenshot;
using test::THeadlessBrowser;
using test::TSungGame;
using test::WaitForFile;

// The guest's phone, run beside the game. Returns what went wrong (empty
// when all went as a guest expects).
class TGuestPhone {
public:
  // `keepIn`: where the phone's screenshot is kept (the game runs in a
  // folder of its own).
  TGuestPhone(fs::path game, uint16_t port, fs::path profile, fs::path keepIn)
      : FGame(std::move(game)), FPort(port), FProfile(std::move(profile)),
        FKeepIn(std::move(keepIn)) {}

  std::string Run(const std::atomic<bool>& gameOver) {
    Url = test::QrCodeOnScreenshot(FGame, 1, gameOver);
    const std::string expected = "https://127.0.0.1:" + std::to_string(FPort) + "/#t=";
    if (Url.rfind(expected, 0) != 0 || Url.size() == expected.size())
      return "the QR code holds \"" + Url + "\", not " + expected + "<token>";

    Browser = std::make_unique<THeadlessBrowser>(FProfile);
    if (!Browser->Ready())
      return "no browser: " + Browser->Error();
    if (!Browser->EmulatePhone(390, 844, 2))
      return "no phone size: " + Browser->LastError();
    if (!Browser->Navigate(Url, 20s))
      return "the page did not open: " + Browser->LastError();
    if (!Browser->WaitFor(Shown("view-pair") + " && document.getElementById('code-field').hidden",
                          20s))
      return "the page did not offer pairing by the QR code";
    Type("pair-name", "Zoe");
    Click("#pair-submit");
    if (!Browser->WaitFor(Shown("view-library") + " && " + RowCount(1), 20s))
      return "pairing as Zoe did not show the library";

    // The host is on the song selection (its first picture there) before
    // the guest queues, so that the game waits for the queueing itself.
    if (!WaitForFile(Screenshot(FGame, 2), gameOver, 90s))
      return "the game did not reach the song selection";
    Type("search", "steady");
    if (!Browser->WaitFor(RowCount(1) + " && document.querySelector('#results .title')"
                                        ".textContent.includes('Steady Tone')",
                          20s))
      return "searching \"steady\" did not find the song";
    for (int time = 1; time <= 2; ++time) {
      Click("#results .song-row .song");
      if (!Browser->WaitFor("document.getElementById('singer-dialog').open", 20s))
        return "no singer dialog for the song, time " + std::to_string(time);
      Click("#singer-add");
      if (!Browser->WaitFor("!document.getElementById('singer-dialog').open", 20s))
        return "the singer dialog stayed open, time " + std::to_string(time);
    }
    Click("#tab-queue");
    if (!Browser->WaitFor(Shown("view-queue") +
                              " && document.querySelectorAll('#queue-list li.entry').length === 2",
                          20s))
      return "the queue on the phone does not show two entries";
    const auto mine =
        Browser->Evaluate("document.querySelectorAll('#queue-list li.entry.mine').length");
    if (!mine || *mine != 2)
      return "the phone's queue does not show both entries as the guest's own";
    Browser->Screenshot(FKeepIn / "companion_phone_queue.png");
    return {};
  }

  std::string Url;
  std::unique_ptr<THeadlessBrowser> Browser;

private:
  static std::string Shown(const std::string& id) {
    return "!document.getElementById('" + id + "').hidden";
  }
  static std::string RowCount(int count) {
    return "document.querySelectorAll('#results .song-row').length === " + std::to_string(count);
  }
  void Type(const std::string& id, const std::string& text) {
    Browser->Evaluate("(() => { const el = document.getElementById(" + JsString(id) +
                      "); el.value = " + JsString(text) +
                      "; el.dispatchEvent(new Event('input', {bubbles: true})); return true; })()");
  }
  void Click(const std::string& selector) {
    Browser->Evaluate("(() => { document.querySelector(" + JsString(selector) +
                      ").click(); return true; })()");
  }

  fs::path FGame;
  uint16_t FPort;
  fs::path FProfile;
  fs::path FKeepIn;
};

TEST(CompanionGame, AGuestsPhoneReadsTheCodeQueuesTwiceAndF6SingsTheFirstAsTheGuest) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  const uint16_t port = test::FreeLoopbackPort();
  test::TurnPhonesOn(game, port);

  TGuestPhone phone(game.Game(), port, game.Root() / "phone", fs::current_path());
  std::atomic<bool> gameOver{false};
  std::string phoneFailure = "the phone did not finish";
  std::thread guest([&] { phoneFailure = phone.Run(gameOver); });
  const std::string log = game.RunOffline(
      "timeout 150\nwait-screen ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 0.5\n"
      "screenshot\nwait-log \"TPairing paired phone\"\nkey Escape\n" +
          TSungGame::OneSingerToTheSongSelection() +
          "screenshot\nwait-log \"queued a song, 2 in the queue\"\nwait 1\nscreenshot\n"
          "key F6\nwait-screen ScreenSing\n" +
          TSungGame::AfterTheSong() + "wait-screen ScreenSong\nwait 0.5\nquit\n",
      TSungGame::SteadyVoice());
  gameOver = true;
  guest.join();
  phone.Browser.reset(); // Chromium goes

  EXPECT_EQ("", phoneFailure) << log;
  EXPECT_NE(std::string::npos,
            log.find("Companion server: listening on 127.0.0.1:" + std::to_string(port)))
      << log;
  EXPECT_EQ(2u, Count(log, "queued a song, ")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSong: up next Zoe: Vocalumen Tests - Steady Tone"))
      << log;
  EXPECT_TRUE(test::KeptScreenshot(game.Game(), 3, "companion_phone_up_next.jpg"));
  EXPECT_NE(std::string::npos, log.find("TScreenSong: the queue's next song for Zoe")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Zoe\" scored 10000 (")) << log;
  EXPECT_EQ(1u, Count(log, "TScreenScore.OnShow: score 10000 stored for Zoe")) << log;
  ASSERT_TRUE(fs::exists(game.ProfileFile("Zoe"))) << "a profile was made for the name";
  EXPECT_NE(std::string::npos, test::ReadFile(game.ProfileFile("Zoe")).find("scoreE1=10000"));
  test::ExpectNoError(log);

  // The second entry is still queued for Zoe.
  TSongQueue kept(game.Game() / "queue.json");
  kept.Load([](const std::string&) { return true; });
  ASSERT_EQ(1u, kept.Entries().size());
  EXPECT_EQ("Zoe", kept.Entries()[0].Singer);
  EXPECT_NE(std::string::npos, kept.Entries()[0].SongFile.find("Steady Tone.txt"));
}

} // namespace
} // namespace vx
