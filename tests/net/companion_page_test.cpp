// The phone companion's page (data/Companion) in headless Chromium against
// the real server and service: pairing, searching, queueing, removing,
// paging and being revoked, as a guest's phone does it. The test thread
// pumps the service as the game does each frame. Screenshots at phone size
// land in the working folder.
#include "net/companion/certificate.h"
#include "net/companion/companion_server.h"
#include "net/companion/companion_service.h"
#include "net/companion_page_covers.h"
#include "net/companion_page_support.h"
#include "net/headless_browser.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

namespace vx::test {
namespace {

using companion::TLibrarySong;

// Several artist names have letters outside ASCII, so the page and search have to handle them.
constexpr const char* kArtists[] = {"Aurora Vale",          "Björn Sæther",   "Łucja Wróbel",
                                    "Marc Dupré",           "Nina Ostrowska", "Otto Kühn",
                                    "The Paper Kites Club", "Zoë Brandt"};
constexpr const char* kWords[] = {"River",  "Midnight", "Glass", "Summer", "Echo",
                                  "Silver", "Harbour",  "Neon",  "Paper",  "Wild"};
constexpr const char* kThings[] = {"Song", "Heart", "Lights", "Road", "Dance", "Sky", "Rain"};
constexpr const char* kLanguages[] = {"English", "German", "Polish", "French"};
// Songs 0 to 3 are titled kWords[i] + " Lantern" ("River Lantern" … "Summer Lantern"), and no
// other title or artist contains "Lantern".
constexpr int kLanternSongs = 4;

// `count` songs: every 7th a duet, every 3rd with a cover, the first few
// with "Lantern" in their title.
std::vector<TLibrarySong> MakeSongs(int count, const std::filesystem::path& coverFolder) {
  std::vector<TLibrarySong> songs;
  for (int i = 0; i < count; ++i) {
    TLibrarySong song;
    song.Artist = kArtists[i % std::size(kArtists)];
    // From song 4 on, the title is a word, a thing and the index, e.g. i = 11 gives kWords[1] +
    // kThings[3] = "Midnight Road 11"; the index keeps every title distinct.
    song.Title = i < kLanternSongs
                     ? std::string(kWords[i]) + " Lantern"
                     : std::string(kWords[i % std::size(kWords)]) + " " +
                           kThings[(i / 3) % std::size(kThings)] + " " + std::to_string(i);
    // Languages change every two songs: 0–1 English, 2–3 German, 4–5 Polish, 6–7 French, then the
    // cycle repeats.
    song.Language = kLanguages[(i / 2) % std::size(kLanguages)];
    // Songs 3, 10, 17, … are duets.
    song.Duet = i % 7 == 3;
    song.SongFile = "Song " + std::to_string(i) + "/song.txt";
    // Songs whose index leaves remainder 2 on division by 3 (2, 5, 8, …) get no cover; the others
    // get a file whose bytes cycle through kTestCovers.
    if (i % 3 != 2) {
      const std::filesystem::path cover = coverFolder / ("cover" + std::to_string(i) + ".jpg");
      WriteFile(cover, kTestCovers[i % kTestCovers.size()]);
      song.CoverFile = cover.string();
    }
    songs.push_back(std::move(song));
  }
  return songs;
}

// Fixture with one real server, a service and a headless browser at phone size; `Start` must run
// before any page action.
class CompanionPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto files = companion::EnsureCertificate(Dir / "cert", {});
    ASSERT_TRUE(files);
    Files = *files;
    std::filesystem::create_directories(Dir / "covers");
  }
  // `Server` is never null, even after StopServer, so Stop is always safe to call here.
  void TearDown() override { Server->Stop(); }

  // The server and its service over a library of `songs` songs, and a
  // browser at phone size.
  void Start(int songs = 60) {
    Service.SetSnapshot(
        std::make_shared<companion::TLibrarySnapshot>(MakeSongs(songs, Dir / "covers")));
    Config.BindAddress = "127.0.0.1";
    Config.CertificateFile = Files.Certificate;
    Config.KeyFile = Files.Key;
    Config.PageFolder = SourceDir() / "data" / "Companion";
    ASSERT_EQ(Server->Start(Config, Service), "");
    // Keeps the port the server chose, so StartServerAgain binds the same address the page is
    // already using.
    Config.Port = Server->Port();
    Browser = std::make_unique<THeadlessBrowser>(Dir / "profile");
    ASSERT_TRUE(Browser->Ready()) << Browser->Error();
    // 390 by 844 at scale 1, a phone in portrait.
    ASSERT_TRUE(Browser->EmulatePhone(390, 844, 1)) << Browser->LastError();
    // Policy refusals and script errors are collected for Clean().
    ASSERT_TRUE(Browser->WatchForProblems()) << Browser->LastError();
  }

  std::string Base() const { return "https://127.0.0.1:" + std::to_string(Server->Port()) + "/"; }

  // What the game does each frame.
  void Pump() { Service.Pump(Queue); }

  bool WaitFor(const std::string& expression, std::chrono::milliseconds timeout = 10s) {
    // Pumps the service while polling, so requests from the page are answered during the wait.
    return Browser->WaitFor(expression, timeout, [this] { Pump(); });
  }
  nlohmann::json Eval(const std::string& expression) {
    auto value = Browser->Evaluate(expression);
    // A failed evaluation is recorded as a test failure, and a null json is returned.
    EXPECT_TRUE(value) << expression << ": " << Browser->LastError();
    return value.value_or(nlohmann::json());
  }
  std::string Text(const std::string& selector) {
    auto value = Eval("document.querySelector(" + JsString(selector) + ").textContent");
    // A missing element makes the script fail inside Eval; a value that is not a string becomes
    // "".
    return value.is_string() ? value.get<std::string>() : std::string();
  }
  // Sets a field's value as typing does (an input event follows).
  void Type(const std::string& id, const std::string& text) {
    Eval("(() => { const el = document.getElementById(" + JsString(id) +
         "); el.value = " + JsString(text) +
         "; el.dispatchEvent(new Event('input', {bubbles: true})); return true; })()");
  }
  void Click(const std::string& selector) {
    Eval("(() => { document.querySelector(" + JsString(selector) + ").click(); return true; })()");
  }
  void Shoot(const std::string& name) {
    EXPECT_TRUE(Browser->Screenshot(std::filesystem::current_path() / name))
        << Browser->LastError();
  }
  // No script error and nothing the content policy refused.
  void ExpectClean() { EXPECT_EQ(Eval("window.__problems"), nlohmann::json::array()); }

  bool Visible(const std::string& id) {
    // True only when the page returns boolean true; an error or a non-boolean counts as hidden.
    return Eval("!document.getElementById(" + JsString(id) + ").hidden") == true;
  }
  static std::string Shown(const std::string& id) {
    // Builds the expression text for WaitFor rather than evaluating it.
    return "!document.getElementById('" + id + "').hidden";
  }
  static std::string RowCount(int count) {
    return "document.querySelectorAll('#results .song-row').length === " + std::to_string(count);
  }

  // Opens the QR address and pairs as `name`; the library's first page is shown.
  void PairByQr(const std::string& name) {
    ASSERT_TRUE(Browser->Navigate(Base() + "#t=" + Service.Pairing().CurrentToken()))
        << Browser->LastError();
    // A token in the address makes the typed code unnecessary, so the code field stays hidden.
    ASSERT_TRUE(WaitFor(Shown("view-pair") + " && document.getElementById('code-field').hidden"));
    Type("pair-name", name);
    Click("#pair-submit");
    // The first page holds at most 40 rows, so a smaller library shows all of its songs.
    ASSERT_TRUE(WaitFor(Shown("view-library") + " && " + RowCount(std::min(40, SongCount()))));
  }
  bool PumpUntil(const std::function<bool()>& done) {
    return test::PumpUntil(
        done, [this] { Pump(); }, 10s);
  }
  int SongCount() const { return Service.Snapshot()->Count(); }

  // Taps the song with `id`, names the singer and adds it.
  void Queue_(int32_t id, const std::string& singer, const std::string& screenshot = {}) {
    // Taps the song part of the row whose data-id is the library id.
    Click("#results .song-row[data-id='" + std::to_string(id) + "'] .song");
    ASSERT_TRUE(WaitFor("document.getElementById('singer-dialog').open"));
    // With an empty `singer` the field is left as the page filled it, which is the guest's name.
    if (!singer.empty())
      Type("singer-name", singer);
    if (!screenshot.empty())
      Shoot(screenshot);
    // Adding only sends the request; it reaches `Queue` when the service is next pumped.
    Click("#singer-add");
  }

  // A server gone and back on the same port, as when the game's network
  // drops for a moment; sessions live on in the service.
  void StopServer() {
    // Destroying the server frees its port before the new one is created.
    Server.reset(); // stops it and lets go of the port
    // The new server is not started; the outlet holds a reference to this unique_ptr, so it sends
    // through whichever server is current.
    Server = std::make_unique<companion::TCompanionServer>();
  }
  void StartServerAgain() { ASSERT_EQ(Server->Start(Config, Service), ""); }

  TempDir Dir;
  companion::TCertificateFiles Files;
  companion::TServerConfig Config;
  // Dir is declared first because the queue file lives in it; Server is declared before Outlet
  // because Outlet holds a reference to it.
  TSongQueue Queue{Dir / "queue.json"};
  std::unique_ptr<companion::TCompanionServer> Server =
      std::make_unique<companion::TCompanionServer>();
  // The service sends through whichever server runs now.
  TRunningServerOutlet Outlet{Server};
  // The second colour is the one the page shows as --light.
  companion::TCompanionService Service{{"#1b2238", "#8fb0ff", "#f4f6fb"}, &Outlet};
  std::unique_ptr<THeadlessBrowser> Browser;
};

TEST_F(CompanionPageTest, PairsByQrSearchesAndQueuesTwoSongs) {
  Start();
  const std::string hostSong = Service.Snapshot()->Song(10)->SongFile;
  // The host's entry comes first and belongs to no phone.
  ASSERT_TRUE(Queue.Add(hostSong, "Host", TSongQueue::kHost).Entry);
  Service.SetNowPlaying(TQueueEntry{0, Service.Snapshot()->Song(20)->SongFile, "Marta", -1});
  PairByQr("Anna");

  EXPECT_EQ(Eval("location.hash"), "") << "the used token stays in the address bar";
  EXPECT_EQ(Eval("localStorage.getItem('vocalumen.name')"), "Anna");
  EXPECT_EQ(Eval("getComputedStyle(document.documentElement).getPropertyValue('--light').trim()"),
            "#8fb0ff");
  EXPECT_EQ(Text("#result-count"), "60 songs");
  // Let the lazy covers arrive before the picture.
  WaitFor("[...document.querySelectorAll('#results img.cover')].slice(0, 6)"
          ".every(img => img.complete && img.naturalWidth > 0)");
  Shoot("companion_page_library.png");

  Type("search", "lantern");
  ASSERT_TRUE(WaitFor(RowCount(kLanternSongs)));
  EXPECT_EQ(Text("#result-count"), std::to_string(kLanternSongs) + " songs");
  EXPECT_EQ(Eval("[...document.querySelectorAll('#results .title')]"
                 ".every(t => t.textContent.includes('Lantern'))"),
            true);

  // The service's own first two "lantern" results, in the order the page lists them.
  const auto lantern = Service.Snapshot()->Search("lantern", 0, 2);
  ASSERT_EQ(lantern.Songs.size(), 2u);
  Queue_(lantern.Songs[0]->Id, "", "companion_page_singer.png");
  // The dialog must close before the next row is tapped.
  ASSERT_TRUE(WaitFor("!document.getElementById('singer-dialog').open"));
  Queue_(lantern.Songs[1]->Id, "Bea & Anna");
  // The host's entry plus the guest's two.
  ASSERT_TRUE(PumpUntil([&] { return Queue.Entries().size() == 3; }));
  EXPECT_EQ(Queue.Entries()[1].SongFile, lantern.Songs[0]->SongFile);
  EXPECT_EQ(Queue.Entries()[1].Singer, "Anna") << "the singer's name starts as the guest's";
  EXPECT_EQ(Queue.Entries()[2].SongFile, lantern.Songs[1]->SongFile);
  EXPECT_EQ(Queue.Entries()[2].Singer, "Bea & Anna");
  Service.Flush(); // the queue is saved at most every 2 s, and at once on a flush
  const std::string saved = ReadFile(Dir / "queue.json");
  EXPECT_NE(saved.find("Bea & Anna"), std::string::npos) << saved;

  Click("#tab-queue");
  ASSERT_TRUE(WaitFor(Shown("view-queue") +
                      " && document.querySelectorAll('#queue-list li.entry').length === 3"));
  EXPECT_EQ(Eval("document.querySelectorAll('#queue-list li.entry.mine .remove').length"), 2);
  // The host's entry, first in line, has no remove button.
  EXPECT_EQ(Eval("!!document.querySelector('#queue-list li.entry:first-child .remove')"), false);
  // The guest's earliest entry is second in the queue.
  EXPECT_EQ(Text("#my-place"), "You are 2nd");
  EXPECT_NE(Text("#now").find("Marta"), std::string::npos);
  Click("#toast");
  Shoot("companion_page_queue.png");
  ExpectClean();
}

TEST_F(CompanionPageTest, PairsByTypedCodeAfterAWrongOneAndKeepsTheSessionOnReload) {
  Start();
  ASSERT_TRUE(Browser->Navigate(Base())) << Browser->LastError();
  ASSERT_TRUE(WaitFor(Shown("view-pair") + " && " + Shown("code-field")));
  const std::string code = Service.Pairing().CurrentCode();
  std::string wrong = code;
  // Changes the first character so the code is wrong; '9' becomes '0', anything else the next
  // character, e.g. "4…" becomes "5…".
  wrong[0] = wrong[0] == '9' ? '0' : char(wrong[0] + 1);
  Type("pair-code", wrong);
  Type("pair-name", "Kasia");
  Shoot("companion_page_pairing.png");
  Click("#pair-submit");
  ASSERT_TRUE(WaitFor(
      "document.getElementById('pair-error').textContent.startsWith('Wrong or expired code')"));
  EXPECT_TRUE(Visible("view-pair"));
  Shoot("companion_page_pairing_error.png");

  // Tries from one address are a second apart: one that comes sooner is
  // told to wait, and the guest tries again.
  Type("pair-code", Service.Pairing().CurrentCode());
  const std::string heldBack =
      "document.getElementById('pair-error').textContent.startsWith('Too many tries')";
  // Retries after 1.1 s, longer than the one second required between tries from one address; three
  // tries are allowed.
  for (int attempt = 0; attempt < 3; ++attempt) {
    Click("#pair-submit");
    ASSERT_TRUE(WaitFor(Shown("view-library") + " || " + heldBack));
    if (Eval(Shown("view-library")) == true)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  }
  // Sixty songs, so the first page holds 40 rows.
  ASSERT_TRUE(WaitFor(Shown("view-library") + " && " + RowCount(40)));
  // The address has no hash left and no code in it.
  EXPECT_EQ(Eval("location.href"), Base());
  ASSERT_EQ(Service.Pairing().Phones().size(), 1u);
  EXPECT_EQ(Service.Pairing().Phones()[0].Name, "Kasia");

  // The session cookie alone brings a reload back to the library.
  ASSERT_TRUE(Browser->Navigate(Base())) << Browser->LastError();
  ASSERT_TRUE(WaitFor(Shown("view-library") + " && " + RowCount(40)));
  // The reload reuses the session and does not pair a second phone.
  EXPECT_EQ(Service.Pairing().Phones().size(), 1u);
  ExpectClean();
}

TEST_F(CompanionPageTest, RemovesOnlyTheGuestsOwnEntry) {
  Start();
  const std::string otherSong = Service.Snapshot()->Song(5)->SongFile;
  // Phone id 42 stands for another phone, so this entry is not the guest's.
  ASSERT_TRUE(Queue.Add(otherSong, "Zoë", 42).Entry); // another phone's
  PairByQr("Anna");
  Queue_(0, "");
  Click("#tab-queue");
  ASSERT_TRUE(WaitFor("document.querySelectorAll('#queue-list li.entry').length === 2"));
  // The other phone's entry has no remove button.
  EXPECT_EQ(Eval("!!document.querySelector('#queue-list li.entry:not(.mine) .remove')"), false);
  EXPECT_EQ(Text("#my-place"), "You are 2nd");

  Click("#queue-list li.entry.mine .remove");
  ASSERT_TRUE(WaitFor("document.getElementById('confirm-dialog').open"));
  // The confirmation names the song being removed.
  EXPECT_NE(Text("#confirm-text").find(Service.Snapshot()->Song(0)->Title), std::string::npos);
  Click("#confirm-yes");
  ASSERT_TRUE(WaitFor("document.querySelectorAll('#queue-list li.entry').length === 1"));
  ASSERT_EQ(Queue.Entries().size(), 1u);
  EXPECT_EQ(Queue.Entries()[0].SongFile, otherSong);
  EXPECT_EQ(Eval("document.querySelectorAll('#queue-list li.mine').length"), 0);
  // With no entry left, the guest's place is shown as empty.
  EXPECT_EQ(Text("#my-place"), "");
  ExpectClean();
}

TEST_F(CompanionPageTest, ScrollingNearTheEndLoadsTheNextPage) {
  Start(300);
  PairByQr("Anna");
  EXPECT_EQ(Text("#result-count"), "300 songs");
  // Each scroll to the bottom loads one more page of 40 rows: from 40 to 80, then to 120.
  for (int rows : {80, 120}) {
    Eval("window.scrollTo(0, document.body.scrollHeight), true");
    ASSERT_TRUE(WaitFor(RowCount(rows)))
        << "rows: " << Eval("document.querySelectorAll('#results .song-row').length");
  }
  ASSERT_TRUE(Browser->EmulatePhone(844, 390, 1));
  Shoot("companion_page_library_landscape.png");
  ASSERT_TRUE(Browser->EmulatePhone(820, 1180, 1));
  Shoot("companion_page_library_tablet.png");
  // Rows in the library's order, none twice.
  auto ids = Eval("[...document.querySelectorAll('#results .song-row')].map(r => +r.dataset.id)");
  ASSERT_TRUE(ids.is_array());
  // The first 120 songs in library order, to compare with the rows in order.
  const auto page = Service.Snapshot()->Search("", 0, 120);
  ASSERT_EQ(ids.size(), page.Songs.size());
  for (size_t i = 0; i < ids.size(); ++i)
    EXPECT_EQ(ids[i], page.Songs[i]->Id) << i;
  ExpectClean();
}

TEST_F(CompanionPageTest, ReconnectsAfterADropKeepingWhatTheGuestSees) {
  Start();
  PairByQr("Anna");
  Type("search", "lantern");
  ASSERT_TRUE(WaitFor(RowCount(kLanternSongs)));
  Click("#tab-queue");
  ASSERT_TRUE(WaitFor(Shown("view-queue")));

  StopServer();
  // The page shows its status banner once the socket drops.
  ASSERT_TRUE(WaitFor(Shown("status")));
  StartServerAgain();
  // The page reconnects by itself; pumping keeps the service answering while the test waits.
  ASSERT_TRUE(PumpUntil([&] { return Server->Stats().OpenWebSockets == 1; }));
  ASSERT_TRUE(WaitFor("document.getElementById('status').hidden"));
  EXPECT_TRUE(Visible("view-queue"));
  // The search text and its four results survive the reconnect.
  EXPECT_EQ(Eval("document.getElementById('search').value"), "lantern");
  EXPECT_EQ(Eval("document.querySelectorAll('#results .song-row').length"), kLanternSongs);

  // What the guest typed while the game was gone is searched once it is back.
  Click("#tab-library");
  StopServer();
  ASSERT_TRUE(WaitFor(Shown("status")));
  // Typed while disconnected; the search has to be sent after the reconnect.
  Type("search", "midnight");
  std::this_thread::sleep_for(300ms); // past the typing pause, into the gap
  StartServerAgain();
  ASSERT_TRUE(WaitFor("document.getElementById('status').hidden && "
                      "[...document.querySelectorAll('#results .title')]"
                      ".every(t => t.textContent.includes('Midnight'))"));
  // In a library of 60, songs 1, 11, 21, 31, 41 and 51 have "Midnight" in their titles.
  EXPECT_EQ(Eval("document.querySelectorAll('#results .song-row').length"),
            Service.Snapshot()->Search("midnight", 0, 40).Total);

  // And the new socket carries requests.
  Queue_(Service.Snapshot()->Search("midnight", 0, 1).Songs[0]->Id, "");
  ASSERT_TRUE(PumpUntil([&] { return Queue.Entries().size() == 1; }));
  // A new socket after a reconnect still carries queue requests, and the singer still defaults to
  // the guest's name.
  EXPECT_EQ(Queue.Entries()[0].Singer, "Anna");
  ExpectClean();
}

TEST_F(CompanionPageTest, TheGamesRefusalIsShownPlainly) {
  Start();
  PairByQr("Anna");
  // Fills the guest's share one song at a time, pumping until each entry lands.
  for (int32_t song = 0; song < int32_t(TSongQueue::kMaxPerPhone); ++song) {
    Queue_(song, "");
    ASSERT_TRUE(PumpUntil([&] { return Queue.Entries().size() == size_t(song) + 1; }));
  }
  // One song more than the per-phone limit.
  Queue_(7, "");
  ASSERT_TRUE(WaitFor("document.getElementById('toast').textContent === "
                      "'You already have five songs in the queue.'"));
  // The refusal is shown in an element with the alert role.
  EXPECT_EQ(Eval("document.getElementById('toast').getAttribute('role')"), "alert");
  // The refused song does not enter the queue.
  EXPECT_EQ(Queue.Entries().size(), TSongQueue::kMaxPerPhone);
  ExpectClean();
}

TEST_F(CompanionPageTest, SpeaksThePhonesLanguage) {
  Start();
  const struct {
    const char* Language;
    const char* Title;
  } kCases[] = {{"de-DE", "Mitmachen"},
                {"pl-PL", "Dołącz do zabawy"},
                {"fr-FR", "Join the party"},
                {"en-GB", "Join the party"}};
  for (const auto& c : kCases) {
    // Changes the browser's Accept-Language before each load.
    ASSERT_TRUE(Browser->Call(
        "Emulation.setUserAgentOverride",
        {{"userAgent", "Mozilla/5.0 (Linux; Android 14) Mobile"}, {"acceptLanguage", c.Language}}));
    ASSERT_TRUE(Browser->Navigate(Base())) << Browser->LastError();
    ASSERT_TRUE(WaitFor(Shown("view-pair"))) << c.Language;
    EXPECT_EQ(Text("#pair-title"), c.Title) << c.Language;
    // The page's language is the first two letters of the phone's language, except French, which
    // falls back to English, as its title does.
    EXPECT_EQ(Eval("document.documentElement.lang"), std::string(c.Language).substr(0, 2) == "fr"
                                                         ? "en"
                                                         : std::string(c.Language).substr(0, 2));
  }
  ExpectClean();
}

TEST_F(CompanionPageTest, ARevokedPhoneSaysTheHostDisconnectedIt) {
  Start();
  PairByQr("Anna");
  ASSERT_EQ(Service.Pairing().Phones().size(), 1u);
  // Revoked from the game's side while the page is open.
  Service.Revoke(Service.Pairing().Phones()[0].Phone);
  ASSERT_TRUE(WaitFor(Shown("view-gone")));
  EXPECT_EQ(Text("#view-gone p"), "The host disconnected this phone from the game.");
  EXPECT_EQ(Eval("document.getElementById('tabs').hidden"), true);
  Shoot("companion_page_disconnected.png");
  // Asks for the typed code again.
  Click("#pair-again");
  ASSERT_TRUE(WaitFor(Shown("view-pair") + " && " + Shown("code-field")));
  // The cookie the browser still holds is refused: a reload asks to pair.
  ASSERT_TRUE(Browser->Navigate(Base())) << Browser->LastError();
  ASSERT_TRUE(WaitFor(Shown("view-pair") + " && " + Shown("code-field")));
  ExpectClean();
}

TEST_F(CompanionPageTest, PairingRefusalsAreSaidPlainly) {
  Start();
  auto pairAndRead = [&](const std::string& address, const std::string& code,
                         const std::string& name) {
    // Going through about:blank first makes each case load the page afresh, even when only the
    // hash differs.
    EXPECT_TRUE(Browser->Navigate("about:blank") && Browser->Navigate(address))
        << Browser->LastError();
    EXPECT_TRUE(WaitFor(Shown("view-pair")));
    if (!code.empty())
      Type("pair-code", code);
    Type("pair-name", name);
    Click("#pair-submit");
    EXPECT_TRUE(WaitFor("document.getElementById('pair-error').textContent !== ''"));
    return Text("#pair-error");
  };

  // 25 characters, one more than allowed.
  EXPECT_EQ(pairAndRead(Base(), Service.Pairing().CurrentCode(), std::string(25, 'a')),
            "Please enter a name of 1 to 24 characters.");

  // A spent QR code: the page asks for the typed code instead.
  EXPECT_EQ(pairAndRead(Base() + "#t=AAAAAAAAAAAAAAAAAAAAAA", "", "Anna"),
            "This QR code has expired or was used already. Enter the code shown on the TV.");
  EXPECT_TRUE(Visible("code-field"));
  EXPECT_EQ(Eval("location.hash"), "");
  // None of the refused attempts paired a phone.
  EXPECT_TRUE(Service.Pairing().Phones().empty());

  // Fills every phone place directly through the service, so the page's attempt is the one too
  // many.
  for (size_t phone = 0; phone < companion::TPairing::kMaxPhones; ++phone)
    ASSERT_TRUE(Service.Pair({Service.Pairing().CurrentToken(), "", "Guest", "127.0.0.1"}).Paired);
  EXPECT_EQ(pairAndRead(Base(), Service.Pairing().CurrentCode(), "Anna"),
            "The game already has six phones. Ask the host to disconnect one.");
  ExpectClean();
}

} // namespace
} // namespace vx::test
