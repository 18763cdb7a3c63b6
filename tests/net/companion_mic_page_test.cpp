// The companion page's microphone in headless Chromium against the real
// server and service, with the game's phone microphones behind them: a guest
// taps "Sing with this phone", Chromium's fake microphone plays a 440 Hz
// tone, and the tone comes out of the phone's capture device on the game's
// side, placed by the page's clock pings. The test thread pumps the service
// and the microphones as the game does each frame. The singing page's
// screenshot lands in the working folder.
#include "audio/phone_mics.h"
#include "net/companion/certificate.h"
#include "net/companion/companion_clock.h"
#include "net/companion/companion_server.h"
#include "net/companion/companion_service.h"
#include "net/companion_page_support.h"
#include "net/headless_browser.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

namespace vx::test {
namespace {

using companion::TLibrarySong;

constexpr double kToneHz = 440;
constexpr double kToneAmplitude = 0.25;
constexpr int32_t kRate = 44100;

// A WAV file of a sine: 16-bit mono, 44100 Hz, whole periods (it loops).
std::string ToneWav(double seconds) {
  const auto samples = uint32_t(seconds * kRate);
  std::string wav;
  auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
      wav.push_back(char((value >> (8 * i)) & 0xff));
  };
  wav += "RIFF";
  put(36 + samples * 2, 4);
  wav += "WAVEfmt ";
  put(16, 4);
  put(1, 2); // PCM
  put(1, 2); // mono
  put(kRate, 4);
  put(kRate * 2, 4);
  put(2, 2);
  put(16, 2);
  wav += "data";
  put(samples * 2, 4);
  for (uint32_t i = 0; i < samples; ++i)
    put(uint16_t(int16_t(
            std::lrint(32767 * kToneAmplitude * std::sin(2 * M_PI * kToneHz * double(i) / kRate)))),
        2);
  return wav;
}

// The first second of `voice` from `from` on with no gap of silence in it
// (a gap: three zero samples in a row, which the tone never has).
std::optional<size_t> WholeSecond(const std::vector<int16_t>& voice, size_t from) {
  size_t start = from, zeros = 0;
  for (size_t i = from; i < voice.size(); ++i) {
    zeros = voice[i] == 0 ? zeros + 1 : 0;
    if (zeros >= 3)
      start = i + 1;
    else if (i + 1 - start >= size_t(kRate))
      return start;
  }
  return std::nullopt;
}

class CompanionMicPageTest : public ::testing::Test {
protected:
  void SetUp() override {
    auto files = companion::EnsureCertificate(Dir / "cert", {});
    ASSERT_TRUE(files);
    WriteFile(Dir / "tone.wav", ToneWav(3));
    Config.BindAddress = "127.0.0.1";
    Config.CertificateFile = files->Certificate;
    Config.KeyFile = files->Key;
    Config.PageFolder = SourceDir() / "data" / "Companion";
  }
  void TearDown() override {
    Browser.reset();
    Server->Stop();
  }

  std::vector<std::string> FakeMicrophone() const {
    return {"--use-fake-ui-for-media-stream", "--use-fake-device-for-media-stream",
            "--use-file-for-fake-audio-capture=" + (Dir / "tone.wav").string()};
  }

  // The server and the service (with the game's phone microphones unless
  // `microphones` is false), and a browser at phone size with `flags`.
  void Start(bool microphones, const std::vector<std::string>& flags) {
    std::vector<TLibrarySong> songs(3);
    for (size_t i = 0; i < songs.size(); ++i) {
      songs[i].Artist = "Aurora Vale";
      songs[i].Title = "Harbour Lights " + std::to_string(i);
      songs[i].SongFile = "Song " + std::to_string(i) + "/song.txt";
    }
    Service.SetSnapshot(std::make_shared<companion::TLibrarySnapshot>(std::move(songs)));
    if (microphones)
      Service.SetMicrophones(&Mics);
    ASSERT_EQ(Server->Start(Config, Service), "");
    Config.Port = Server->Port();
    Browser = std::make_unique<THeadlessBrowser>(Dir / "profile", flags);
    ASSERT_TRUE(Browser->Ready()) << Browser->Error();
    ASSERT_TRUE(Browser->EmulatePhone(390, 844, 1)) << Browser->LastError();
    ASSERT_TRUE(Browser->WatchForProblems()) << Browser->LastError();
  }

  std::string Base() const { return "https://127.0.0.1:" + std::to_string(Server->Port()) + "/"; }

  // What the game does each frame.
  void Pump() {
    Service.Pump(Queue);
    Mics.Pump();
  }
  bool WaitFor(const std::string& expression, std::chrono::milliseconds timeout = 10s) {
    return Browser->WaitFor(expression, timeout, [this] { Pump(); });
  }
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
    return test::PumpUntil(
        done, [this] { Pump(); }, timeout);
  }
  nlohmann::json Eval(const std::string& expression) {
    auto value = Browser->Evaluate(expression);
    EXPECT_TRUE(value) << expression << ": " << Browser->LastError();
    return value.value_or(nlohmann::json());
  }
  // A guest's tap: it may start audio.
  void Tap(const std::string& id) {
    EXPECT_TRUE(
        Browser->EvaluateAsUser("document.getElementById(" + JsString(id) + ").click(), true"))
        << Browser->LastError();
  }
  static std::string Shown(const std::string& id) {
    return "!document.getElementById('" + id + "').hidden";
  }
  void ExpectClean() { EXPECT_EQ(Eval("window.__problems"), nlohmann::json::array()); }

  void PairByQr(const std::string& name) {
    ASSERT_TRUE(Browser->Navigate(Base() + "#t=" + Service.Pairing().CurrentToken()))
        << Browser->LastError();
    ASSERT_TRUE(WaitFor(Shown("view-pair")));
    Eval("document.getElementById('pair-name').value = " + JsString(name) + ", true");
    Eval("document.getElementById('pair-submit').click(), true");
    ASSERT_TRUE(WaitFor(Shown("view-library") +
                        " && document.querySelectorAll('#results .song-row').length === 3"));
    ASSERT_EQ(Service.Pairing().Phones().size(), 1u);
    Phone = Service.Pairing().Phones()[0].Phone;
  }

  TempDir Dir;
  companion::TServerConfig Config;
  TSongQueue Queue{Dir / "queue.json"};
  std::unique_ptr<companion::TCompanionServer> Server =
      std::make_unique<companion::TCompanionServer>();
  TRunningServerOutlet Outlet{Server};
  // The game's clock for the voice and for the pongs alike.
  TPhoneMicrophones Mics{companion::SteadySeconds()};
  companion::TCompanionService Service{{"#1b2238", "#8fb0ff", "#f4f6fb"}, &Outlet};
  std::unique_ptr<THeadlessBrowser> Browser;
  companion::TPhoneId Phone = 0;
};

TEST_F(CompanionMicPageTest, ThePhonesMicrophoneSingsIntoItsDeviceUntilStopped) {
  Start(true, FakeMicrophone());
  PairByQr("Anna");
  EXPECT_TRUE(Eval(Shown("sing-start")) == true) << "the guest finds the button once paired";
  Browser->Screenshot(std::filesystem::current_path() / "companion_page_sing_button.png");
  Tap("sing-start");
  ASSERT_TRUE(WaitFor("document.getElementById('sing').classList.contains('heard')"))
      << Eval("document.getElementById('sing-state').textContent") << " "
      << Eval("window.__problems");
  EXPECT_EQ(Mics.DeviceNames(), std::vector<std::string>{"Phone: Anna"});
  EXPECT_TRUE(Mics.Streaming(Phone));

  // The game's capture on the phone's device: the voice, both sides alike.
  std::vector<int16_t> voice;
  const uint32_t capture = Mics.Open(0, [&](const int16_t* stereo, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i)
      voice.push_back(stereo[2 * i]);
  });
  ASSERT_NE(capture, 0u);
  auto loud = [&] {
    return std::find_if(voice.begin(), voice.end(), [](int16_t s) { return std::abs(s) > 1000; });
  };
  // The voice is only placed (and played at all) once the page's clock
  // pings came: samples at all mean they did.
  ASSERT_TRUE(PumpUntil([&] { return loud() != voice.end(); }))
      << voice.size() << " samples, all quiet";
  const size_t first = size_t(loud() - voice.begin());
  ASSERT_TRUE(PumpUntil([&] { return voice.size() >= first + 3 * kRate; }));
  // The meter shows the level in the singer's (here the theme's) colour.
  EXPECT_TRUE(WaitFor("new DOMMatrix(getComputedStyle(document.getElementById('sing-level'))"
                      ".transform).a > 0.5"));
  EXPECT_EQ(Eval("getComputedStyle(document.getElementById('sing-level')).backgroundColor"),
            "rgb(143, 176, 255)");
  EXPECT_TRUE(Browser->Screenshot(std::filesystem::current_path() / "companion_page_singing.png"))
      << Browser->LastError();

  // A game that tells the singer's colour: the meter takes it, and only a
  // colour.
  const std::string level = "getComputedStyle(document.getElementById('sing-level'))"
                            ".backgroundColor";
  const std::string bad =
      nlohmann::json{{"type", "mic"}, {"on", true}, {"colour", "red;x:url(y)"}}.dump();
  Server->Send(Phone, bad);
  Server->Send(Phone, nlohmann::json{{"type", "mic"}, {"on", true}, {"colour", "#ff8800"}}.dump());
  EXPECT_TRUE(WaitFor(level + " === 'rgb(255, 136, 0)'")) << Eval(level);
  Server->Send(Phone, bad);
  Server->Send(Phone, nlohmann::json{{"type", "mic"}, {"on", true}}.dump());
  EXPECT_TRUE(WaitFor(level + " === 'rgb(143, 176, 255)'")) << Eval(level);

  const auto second = WholeSecond(voice, first);
  ASSERT_TRUE(second) << "no second of the tone without a gap";
  int crossings = 0;
  double power = 0;
  for (size_t i = *second; i < *second + size_t(kRate); ++i) {
    crossings += (voice[i] < 0) != (voice[i + 1] < 0);
    power += double(voice[i]) * voice[i];
  }
  EXPECT_NEAR(crossings, 2 * kToneHz, 2 * kToneHz * 0.03) << "the 440 Hz tone";
  const double rms = std::sqrt(power / kRate) / 32767;
  EXPECT_NEAR(rms, kToneAmplitude / std::sqrt(2.0), 0.1 * kToneAmplitude / std::sqrt(2.0))
      << "the tone's level";
  const auto counts = Mics.Counts(0);
  ASSERT_TRUE(counts);
  EXPECT_GT(counts->Frames, 300) << "10 ms frames over more than three seconds";
  EXPECT_EQ(counts->Refused, 0);
  EXPECT_LT(counts->Late, counts->Frames / 20);
  EXPECT_EQ(counts->Duplicates, 0);

  // The game goes away and comes back: the page sings on once welcomed again.
  Server.reset();
  Server = std::make_unique<companion::TCompanionServer>();
  ASSERT_TRUE(PumpUntil([&] { return !Mics.Streaming(Phone); }));
  ASSERT_EQ(Server->Start(Config, Service), "");
  ASSERT_TRUE(PumpUntil([&] { return Mics.Streaming(Phone); }));
  const size_t back = voice.size();
  ASSERT_TRUE(PumpUntil([&] {
    return std::count_if(voice.begin() + long(back), voice.end(),
                         [](int16_t s) { return std::abs(s) > 1000; }) > kRate / 4;
  })) << "the tone again after the reconnection";
  EXPECT_EQ(Mics.DeviceNames(), std::vector<std::string>{"Phone: Anna"}) << "on the same device";

  Tap("sing-stop");
  ASSERT_TRUE(PumpUntil([&] { return !Mics.Streaming(Phone); }));
  EXPECT_TRUE(WaitFor(Shown("sing-start") + " && document.getElementById('sing-live').hidden"));
  EXPECT_TRUE(Mics.Close(capture));
  ExpectClean();
}

// What keeps a phone from singing, and what the guest reads then.
struct TRefusal {
  const char* Name;
  bool Microphones;   // the game has phone microphones
  int32_t OthersSing; // phones singing already
  bool Refuse;        // the guest refuses the microphone
  // What the browser's getUserMedia fails with, if it does here (no
  // microphone, one held by another app): no machine's devices can be
  // relied on for that, so the browser is told to.
  const char* DeviceError;
  const char* Message;
  const char* Screenshot; // or none
};

class CompanionMicPageRefusalTest : public CompanionMicPageTest,
                                    public ::testing::WithParamInterface<TRefusal> {};

TEST_P(CompanionMicPageRefusalTest, IsSaidPlainly) {
  const TRefusal& c = GetParam();
  for (int32_t other = 0; other < c.OthersSing; ++other)
    ASSERT_TRUE(Mics.Start(1000 + other, "Guest " + std::to_string(other)));
  // Without the fake prompt the permission is the site's setting.
  std::vector<std::string> flags = FakeMicrophone();
  if (c.Refuse)
    flags.erase(flags.begin());
  Start(c.Microphones, flags);
  if (c.Refuse) {
    ASSERT_TRUE(
        Browser->Call("Browser.setPermission", {{"permission", {{"name", "microphone"}}},
                                                {"setting", "denied"},
                                                {"origin", Base().substr(0, Base().size() - 1)}}))
        << Browser->LastError();
  }
  if (*c.DeviceError) {
    ASSERT_TRUE(Browser->Call("Page.addScriptToEvaluateOnNewDocument",
                              {{"source", "navigator.mediaDevices.getUserMedia = () => "
                                          "Promise.reject(new DOMException('no', " +
                                              JsString(c.DeviceError) + "));"}}))
        << Browser->LastError();
  }
  PairByQr("Anna");
  Tap("sing-start");
  ASSERT_TRUE(WaitFor("document.getElementById('toast').textContent === " + JsString(c.Message)))
      << Eval("document.getElementById('toast').textContent");
  EXPECT_EQ(Eval("document.getElementById('toast').getAttribute('role')"), "alert");
  EXPECT_TRUE(WaitFor(Shown("sing-start")));
  if (c.Screenshot) {
    std::this_thread::sleep_for(300ms); // the notice has risen into place
    EXPECT_TRUE(Browser->Screenshot(std::filesystem::current_path() / c.Screenshot))
        << Browser->LastError();
  }
  EXPECT_FALSE(Mics.Streaming(Phone));
  ExpectClean();
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, CompanionMicPageRefusalTest,
    ::testing::Values(
        TRefusal{"GameTakesNone", false, 0, false, "",
                 "This game cannot take phones as microphones.",
                 "companion_page_sing_unavailable.png"},
        TRefusal{"SixSingAlready", true, 6, false, "",
                 "Six phones are singing already. Try again when one stops.",
                 "companion_page_sing_full.png"},
        TRefusal{"GuestSaysNo", true, 0, true, "",
                 "Microphone access was refused. Allow it in the browser's settings to sing with "
                 "this phone.",
                 "companion_page_sing_refused.png"},
        TRefusal{"NoMicrophone", true, 0, false, "NotFoundError",
                 "This phone has no microphone the page can use.", nullptr},
        TRefusal{"MicrophoneInUse", true, 0, false, "NotReadableError",
                 "Another app is using the microphone.", nullptr}),
    [](const auto& info) { return std::string(info.param.Name); });

} // namespace
} // namespace vx::test
