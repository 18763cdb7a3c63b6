// A phone's voice over the game's real server: a scripted phone on the
// loopback pings, starts its microphone and streams a voice whose frames the
// "network" delays unevenly, reorders, sends twice and, for half a second,
// loses; its clock runs 1234.5 s behind the game's. The game's side pumps the
// phone's device into a singer's capture buffer as each frame does, and the
// voice is found where it was sung.
#include "audio/phone_mics.h"
#include "audio/record.h"
#include "net/companion/audio_frame.h"
#include "net/companion/certificate.h"
#include "net/companion/companion_clock.h"
#include "net/companion/companion_server.h"
#include "net/companion/companion_service.h"
#include "net/companion_client.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <cmath>
#include <mutex>
#include <numbers>
#include <random>
#include <thread>

namespace vx::test {
namespace {

using nlohmann::json;
constexpr double kPhoneBehind = 1234.5;
constexpr double kBurst = 0.2, kCycle = 0.5; // a tone of 200 ms every 500 ms
constexpr double kSinging = 4.0;
constexpr double kDropFrom = 1.7, kDropTo = 2.2; // nothing comes of this half second

double Steady() { return companion::SteadySeconds()(); }

// The voice at `t` seconds into the singing.
int16_t Sung(double t) {
  if (t < 0 || std::fmod(t, kCycle) >= kBurst)
    return 0;
  return int16_t(std::lrint(9000 * std::sin(2 * std::numbers::pi * 440 * t)));
}

// The next message of `type` from the game (others are skipped).
std::optional<json> Await(TCompanionClient& phone, const std::string& type) {
  for (int i = 0; i < 20; ++i) {
    auto text = phone.ReadText();
    if (!text)
      return std::nullopt;
    json message = json::parse(*text, nullptr, false);
    if (message.is_object() && message.value("type", "") == type)
      return message;
  }
  return std::nullopt;
}

TEST(CompanionMicStream, AVoiceOverAJitteryNetworkLandsInTheCaptureBufferWhereItWasSung) {
  TempDir dir;
  auto files = companion::EnsureCertificate(dir / "cert", {});
  ASSERT_TRUE(files);
  TPhoneMicrophones mics{companion::SteadySeconds()};
  companion::TCompanionService service({"#000000", "#ffffff", "#ffffff"}, nullptr,
                                       companion::SteadySeconds(), [&] { return mics.Now(); });
  service.SetMicrophones(&mics);
  companion::TServerConfig config;
  config.BindAddress = "127.0.0.1";
  config.CertificateFile = files->Certificate;
  config.KeyFile = files->Key;
  WriteFile(dir / "page" / "index.html", "<!doctype html>");
  config.PageFolder = dir / "page";
  companion::TCompanionServer server;
  ASSERT_EQ(server.Start(config, service), "");

  const companion::TPairResult paired =
      service.Pair({service.Pairing().CurrentToken(), {}, "Anna", "127.0.0.1"});
  ASSERT_TRUE(paired.Paired);
  TCompanionClient phone(server.Port(), files->Certificate);
  ASSERT_EQ(phone.OpenSocket(paired.Session), 101);
  // Pings, as the page sends them: the phone's own clock.
  for (int i = 0; i < 8; ++i) {
    const double sent = Steady() - kPhoneBehind;
    ASSERT_TRUE(phone.SendText(json{{"type", "ping"}, {"t", sent}}.dump()));
    auto pong = Await(phone, "pong");
    ASSERT_TRUE(pong);
    ASSERT_TRUE(phone.SendText(json{{"type", "clock"},
                                    {"sent", sent},
                                    {"game", (*pong)["game"]},
                                    {"back", Steady() - kPhoneBehind}}
                                   .dump()));
  }
  ASSERT_TRUE(phone.SendText(R"({"type":"mic.start"})"));
  auto on = Await(phone, "mic");
  ASSERT_TRUE(on && (*on)["on"] == true);
  ASSERT_EQ(mics.DeviceOf(paired.Phone), 0);

  // The game: singer 1's capture buffer fed from the phone's device, pumped
  // every frame; what reaches it is kept with the game time it stands for.
  TRecord record;
  uint32_t word = 1; // singer 1 on the left
  std::mutex heardMutex;
  std::vector<int16_t> heard;
  const uint32_t capture = mics.Open(0, [&](const int16_t* stereo, int32_t frames) {
    CaptureCallback(0, stereo, uint32_t(frames) * 4, &word);
    std::lock_guard lock(heardMutex);
    for (int32_t i = 0; i < frames; ++i)
      heard.push_back(stereo[2 * i]);
  });
  ASSERT_NE(capture, 0u);
  ScopedGlobal<TRecord> recordGlobal(vx::Record, &record);
  std::atomic<bool> done{false};
  std::thread game([&] {
    while (!done) {
      mics.Pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
  });
  mics.Pump();

  // The phone sings from now, frames of 10 ms at 48 kHz, each sent 10 ms
  // after its first sample plus 0 to 60 ms of network; one in eight twice.
  const double start = Steady() + 0.05;
  std::mt19937 random(11);
  std::uniform_real_distribution<double> network(0.0, 0.06);
  std::vector<std::pair<double, std::string>> flights;
  for (uint32_t seq = 0; seq * 0.01 < kSinging; ++seq) {
    const double at = seq * 0.01;
    if (at >= kDropFrom && at < kDropTo)
      continue;
    TPhoneFrame frame{seq, start + at - kPhoneBehind, 48000, {}};
    for (int i = 0; i < 480; ++i)
      frame.Samples.push_back(Sung(at + i / 48000.0));
    const std::string bytes = companion::EncodeAudioFrame(frame);
    flights.emplace_back(start + at + 0.01 + network(random), bytes);
    if (seq % 8 == 5)
      flights.emplace_back(start + at + 0.01 + network(random), bytes);
  }
  std::sort(flights.begin(), flights.end());
  for (const auto& [when, bytes] : flights) {
    while (Steady() < when)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(phone.SendBinary(bytes));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(400));
  done = true;
  game.join();
  ASSERT_TRUE(mics.Close(capture));

  const auto counts = mics.Counts(0);
  ASSERT_TRUE(counts);
  EXPECT_EQ(counts->Refused, 0);
  EXPECT_GT(counts->Duplicates, 20);
  EXPECT_EQ(counts->Late, 0) << "the play-out delay covers 70 ms of network";
  // Where each burst begins in what the buffer got: the device's cursor says
  // where its last sample stands on the game's clock.
  std::lock_guard lock(heardMutex);
  const double last = *mics.Cursor(0);
  const double first = last - double(heard.size()) / TPhoneVoice::kRate;
  std::vector<double> onsets;
  int32_t quiet = 0;
  for (size_t i = 0; i < heard.size(); ++i) {
    if (std::abs(heard[i]) > 2000) {
      if (quiet > 4410)
        onsets.push_back(first + double(i) / TPhoneVoice::kRate - start);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  std::vector<double> sung;
  for (double t = 0; t < kSinging - 0.01; t += kCycle)
    if (t < kDropFrom || t >= kDropTo)
      sung.push_back(t);
  ASSERT_EQ(onsets.size(), sung.size());
  for (size_t i = 0; i < sung.size(); ++i)
    EXPECT_NEAR(onsets[i], sung[i], 0.020) << "burst " << i;
  // The buffer the detection reads ends with the last of the voice.
  std::lock_guard bufferLock(record.Buffer[0]->Mutex);
  EXPECT_EQ(std::vector<int16_t>(record.Buffer[0]->BufferArray.end() - 100,
                                 record.Buffer[0]->BufferArray.end()),
            std::vector<int16_t>(heard.end() - 100, heard.end()));
  server.Stop();
}

} // namespace
} // namespace vx::test
