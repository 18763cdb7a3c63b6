// Phones that sing: the companion's messages for a phone's microphone
// (mic.start, mic.stop, clock, and its frames as binary messages), and the
// phone devices they feed.
#include "net/companion/audio_frame.h"
#include "net/companion/companion_service.h"

#include "songs/collation.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace vx::companion {
namespace {

using nlohmann::json;

// A frame of `samples` equal samples at 44100 Hz, so the default 441 samples last 10 ms.
TPhoneFrame Tone(uint32_t seq, double phoneTime, int16_t value, int32_t samples = 441) {
  return {seq, phoneTime, 44100, std::vector<int16_t>(size_t(samples), value)};
}

// Each test gets its own service and phone microphones, both run on the fixture's `Now`; a test
// moves game time by assigning `Now` and then calling `Mics.Pump()`.
class CompanionMicTest : public ::testing::Test {
protected:
  CompanionMicTest() {
    SetSongCollationLocale("en_US");
    // The service needs microphones before a phone can start one; a service without them answers
    // mic.start with "unavailable", as the malformed-audio test shows.
    Service.SetMicrophones(&Mics);
  }
  TPhoneId Pair(const std::string& name) {
    // Pairs with the current token and the address "peer"; EXPECT rather than ASSERT, so the test
    // continues and uses whatever phone id came back.
    TPairResult paired = Service.Pair({Service.Pairing().CurrentToken(), {}, name, "peer"});
    EXPECT_TRUE(paired.Paired);
    return paired.Phone;
  }
  // One text message: whether the connection stays, and the last reply.
  std::pair<bool, json> Say(TPhoneId phone, int64_t connection, const json& message) {
    TReplies replies;
    const bool open = Service.OnText(phone, connection, message.dump(), replies);
    // A null json stands for "no reply", so callers can compare it without checking for emptiness
    // first.
    return {open, replies.Texts.empty() ? json() : json::parse(replies.Texts.back())};
  }
  // A ping round trip with the phone's clock `behind` the game's.
  void Ping(TPhoneId phone, int64_t connection, double behind) {
    // The game time sits in the middle of the phone's 2 ms round trip, so the offset reads as
    // exactly `behind`: for behind 100 at Now 500, sent 400, game 500.001, back 400.002.
    const double now = Now;
    EXPECT_TRUE(Say(phone, connection,
                    {{"type", "clock"},
                     {"sent", now - behind},
                     {"game", now + 0.001},
                     {"back", now - behind + 0.002}})
                    .first);
  }

  double Now = 500;
  TPhoneMicrophones Mics{[this] { return Now; }};
  // No outlet, so replies reach the test only through the TReplies of each call.
  TCompanionService Service{{"#000000", "#ffffff", "#ffffff"}, nullptr};
};

TEST_F(CompanionMicTest, APhoneThatStartsSingingIsADeviceHeardWhereItSang) {
  const TPhoneId anna = Pair("Anna");
  Ping(anna, 1, 100); // the phone's clock is 100 s behind
  auto [open, answer] = Say(anna, 1, {{"type", "mic.start"}});
  EXPECT_TRUE(open);
  // The reply to mic.start is the only text in `replies`, and the connection stays open.
  EXPECT_EQ(answer, (json{{"type", "mic"}, {"on", true}}));
  ASSERT_EQ(Mics.DeviceNames(), std::vector<std::string>{"Phone: Anna"});
  std::vector<int16_t> heard;
  ASSERT_NE(0u, Mics.Open(0, [&](const int16_t* stereo, int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) {
      EXPECT_EQ(stereo[2 * i], stereo[2 * i + 1]) << "the voice on both sides";
      heard.push_back(stereo[2 * i]);
    }
  }));
  Mics.Pump(); // the voice starts 120 ms behind the game: at 499.88
  // 10 ms sung at game time 499.9, sent as phone time 399.9.
  EXPECT_TRUE(Service.OnBinary(anna, 1, EncodeAudioFrame(Tone(1, 399.9, 1000))));
  Now = 500.2;
  Mics.Pump();
  // The device's cursor goes from 499.88 to 500.2 - 0.12 = 500.08, so 0.2 s at 44100 Hz gives 8820
  // samples.
  ASSERT_EQ(heard.size(), 8820u);
  EXPECT_EQ(heard[881], 0);
  // 499.9 - 499.88 = 20 ms, which is 882 samples; the 441 samples of the tone fill indices 882 to
  // 1322.
  EXPECT_EQ(heard[882], 1000) << "20 ms after 499.88";
  EXPECT_EQ(heard[882 + 440], 1000);
  EXPECT_EQ(heard[882 + 441], 0);
}

TEST_F(CompanionMicTest, MalformedAudioOrAFrameBeforeAnyMicrophoneDropsThePhone) {
  const TPhoneId anna = Pair("Anna");
  Ping(anna, 1, 0);
  Say(anna, 1, {{"type", "mic.start"}});
  const std::string good = EncodeAudioFrame(Tone(1, 500, 5));
  EXPECT_TRUE(Service.OnBinary(anna, 1, good));
  std::string badMagic = good;
  badMagic[0] = 'X';
  std::string oddLength = good + "x";
  TPhoneFrame slow = Tone(2, 500.01, 5);
  slow.Rate = 4000;
  // 2206 samples at 44100 Hz is one sample more than 50 ms.
  TPhoneFrame long50ms = Tone(3, 500.02, 5, 2206);
  // Each of these is refused (false), meaning the connection is dropped, even though the good
  // frame before them was accepted.
  for (const std::string& bad : {badMagic, oddLength, good.substr(0, 20), EncodeAudioFrame(slow),
                                 EncodeAudioFrame(long50ms)})
    EXPECT_FALSE(Service.OnBinary(anna, 1, bad));
  TCompanionService without({"#000000", "#ffffff", "#ffffff"}, nullptr);
  const TPhoneId bo = without.Pair({without.Pairing().CurrentToken(), {}, "Bo", "peer"}).Phone;
  EXPECT_FALSE(without.OnBinary(bo, 1, good)) << "a game without microphones takes no audio";
  TReplies replies;
  EXPECT_TRUE(without.OnText(bo, 1, R"({"type":"mic.start"})", replies));
  EXPECT_EQ(json::parse(replies.Texts.back())["reason"], "unavailable");
}

TEST_F(CompanionMicTest, ClockMessagesAreNumbersThatCanBeRight) {
  const TPhoneId anna = Pair("Anna");
  // A missing field, a string where a number belongs, and a sent time (5) later than the back time
  // (3) are all answered with "bad_time".
  for (const char* bad : {R"({"type":"clock"})", R"({"type":"clock","sent":"1","game":2,"back":3})",
                          R"({"type":"clock","sent":5,"game":2,"back":3})"}) {
    TReplies replies;
    Service.OnText(anna, 1, bad, replies);
    ASSERT_FALSE(replies.Texts.empty()) << bad;
    EXPECT_EQ(json::parse(replies.Texts.back())["reason"], "bad_time") << bad;
  }
}

TEST_F(CompanionMicTest, APhoneThatComesBackSingsOnItsOwnDeviceAgain) {
  const TPhoneId anna = Pair("Anna");
  const TPhoneId bo = Pair("Bo");
  Say(anna, 1, {{"type", "mic.start"}});
  Say(bo, 2, {{"type", "mic.start"}});
  EXPECT_EQ(Mics.DeviceOf(anna), 0);
  EXPECT_EQ(Mics.DeviceOf(bo), 1);
  // Anna's phone opens a new connection and starts again before the old one
  // is heard closing: the new stream goes on.
  Say(anna, 3, {{"type", "mic.start"}});
  // Closing the stale connection 1 leaves the stream that connection 3 started running.
  Service.OnClose(anna, 1);
  EXPECT_TRUE(Mics.Streaming(anna));
  // Gone, then back: the same device, so the same singer.
  Service.OnClose(anna, 3);
  EXPECT_FALSE(Mics.Streaming(anna));
  Say(anna, 4, {{"type", "mic.start"}});
  // A returning phone gets the device it had before, so it stays the same singer.
  EXPECT_EQ(Mics.DeviceOf(anna), 0);
  Say(bo, 2, {{"type", "mic.stop"}});
  EXPECT_FALSE(Mics.Streaming(bo));
  Service.Revoke(anna);
  EXPECT_FALSE(Mics.Streaming(anna));
  EXPECT_EQ(Mics.DeviceNames(), (std::vector<std::string>{"Phone: Anna", "Phone: Bo"}))
      << "devices stay for the whole run";
}

TEST(CompanionMicAlone, APhoneIsToldWhichSingerItIsAndTheirColour) {
  struct TOutlet : TCompanionOutlet {
    // Records every message, so the test can check who was told what.
    void Send(TPhoneId phone, std::string text) override { Sent.emplace_back(phone, text); }
    void Disconnect(TPhoneId) override {}
    std::vector<std::pair<TPhoneId, std::string>> Sent;
  } outlet;
  TCompanionService service({"#000000", "#ffffff", "#ffffff"}, &outlet);
  // Phone 3 is told it is singer 2; this is the only message sent.
  service.TellSinger(3, 2, "#aabbcc");
  ASSERT_EQ(outlet.Sent.size(), 1u);
  EXPECT_EQ(outlet.Sent[0].first, 3);
  EXPECT_EQ(json::parse(outlet.Sent[0].second),
            (json{{"type", "mic"}, {"on", true}, {"singer", 2}, {"colour", "#aabbcc"}}));
}

TEST(PhoneMicrophones, SixSingAtOnceAndTwoGuestsOfOneNameGetTwoDevices) {
  TPhoneMicrophones mics([] { return 0.0; });
  // Phones 1 and 2 share the name "Anna"; phones 3 to 6 are "Guest 3" to "Guest 6".
  for (int32_t phone = 1; phone <= 6; ++phone)
    EXPECT_TRUE(mics.Start(phone, phone <= 2 ? "Anna" : "Guest " + std::to_string(phone)));
  // Six devices are streaming at once, so a seventh phone is refused.
  EXPECT_FALSE(mics.Start(7, "Seventh"));
  const auto names = mics.DeviceNames();
  ASSERT_EQ(names.size(), 6u);
  EXPECT_EQ(names[0], "Phone: Anna");
  // A second phone with the same name gets " (2)" appended to its device name.
  EXPECT_EQ(names[1], "Phone: Anna (2)");
  mics.Stop(3);
  EXPECT_TRUE(mics.Start(7, "Seventh")) << "a place came free";
  // A stopped device keeps its name, so the list grows to seven instead of reusing place 3.
  EXPECT_EQ(mics.DeviceNames().size(), 7u);
}

} // namespace
} // namespace vx::companion
