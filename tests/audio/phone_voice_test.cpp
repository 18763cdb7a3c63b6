// A phone's voice over the network: frames placed on the game's clock by the
// time the phone stamped them, whatever order and delay they came in.
#include "audio/phone_voice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

namespace vx {
namespace {

// --- the clock -----------------------------------------------------------------

struct PingCase {
  const char* Name;
  double Sent, Game, Back;
  bool Taken;
};

class PhoneClockPings : public ::testing::TestWithParam<PingCase> {};

TEST_P(PhoneClockPings, NonsenseIsRefused) {
  const PingCase& c = GetParam();
  TPhoneClock clock;
  EXPECT_EQ(clock.Add(c.Sent, c.Game, c.Back), c.Taken) << c.Name;
  EXPECT_EQ(clock.Offset().has_value(), c.Taken) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PhoneClockPings,
    ::testing::Values(PingCase{"good", 10.0, 110.05, 10.1, true},
                      PingCase{"instant", 10.0, 110.0, 10.0, true},
                      PingCase{"back before sent", 10.0, 110.0, 9.9, false},
                      PingCase{"round trip too long", 10.0, 110.0, 12.5, false},
                      PingCase{"not a number", NAN, 110.0, 10.1, false},
                      PingCase{"infinite game time", 10.0, INFINITY, 10.1, false}),
    [](const auto& info) {
      std::string name = info.param.Name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(PhoneClock, TheShortestRoundTripOfTheRecentPingsTells) {
  TPhoneClock clock;
  // The true offset is 100 s; slow pings are lopsided (the answer took long).
  clock.Add(0.0, 100.01, 0.2);   // says 99.91
  clock.Add(1.0, 101.005, 1.01); // says 100.0
  clock.Add(2.0, 102.25, 2.3);   // says 100.1
  EXPECT_NEAR(*clock.Offset(), 100.0, 1e-9);
  EXPECT_NEAR(clock.RoundTrip(), 0.01, 1e-9);
  // The good ping leaves the window after kWindow newer ones.
  for (size_t i = 0; i < TPhoneClock::kWindow; ++i)
    clock.Add(10.0 + i, 110.0 + i + 0.03, 10.0 + i + 0.04); // says 100.01
  EXPECT_NEAR(*clock.Offset(), 100.01, 1e-9);
}

// --- frames --------------------------------------------------------------------

TPhoneFrame Frame(uint32_t seq, double phoneTime, int32_t rate, size_t samples, int16_t value) {
  return {seq, phoneTime, rate, std::vector<int16_t>(samples, value)};
}

TEST(PhoneVoice, MalformedFramesAreRefused) {
  TPhoneVoice voice;
  EXPECT_TRUE(voice.Add(Frame(1, 5.0, 48000, 480, 100)));
  EXPECT_FALSE(voice.Add(Frame(2, 5.01, 7999, 80, 100))) << "rate too low";
  EXPECT_FALSE(voice.Add(Frame(3, 5.01, 96001, 960, 100))) << "rate too high";
  EXPECT_FALSE(voice.Add(Frame(4, 5.01, 48000, 0, 100))) << "no samples";
  EXPECT_FALSE(voice.Add(Frame(5, 5.01, 48000, 2401, 100))) << "longer than 50 ms";
  EXPECT_FALSE(voice.Add(Frame(6, NAN, 48000, 480, 100))) << "no time";
  EXPECT_FALSE(voice.Add(Frame(7, 1e12, 48000, 480, 100))) << "no time a clock tells";
  EXPECT_EQ(voice.Counts().Frames, 1);
  EXPECT_EQ(voice.Counts().Refused, 6);
}

TEST(PhoneVoice, NothingIsPlayedBeforeTheFirstPingNorBeforeTheFirstPull) {
  TPhoneVoice voice;
  voice.Add(Frame(1, 0.0, 44100, 441, 1000));
  std::vector<int16_t> out;
  voice.Pull(10.0, out);
  EXPECT_TRUE(out.empty());
  EXPECT_FALSE(voice.Cursor());
  voice.Clock().Add(0.0, 10.0, 0.0);
  voice.Pull(10.0, out);
  EXPECT_TRUE(out.empty()) << "the first pull only finds where the voice is";
  ASSERT_TRUE(voice.Cursor());
  EXPECT_DOUBLE_EQ(*voice.Cursor(), 10.0 - TPhoneVoice::kPlayoutDelay);
  voice.Pull(10.1, out);
  EXPECT_EQ(out.size(), 4410u);
}

TEST(PhoneVoice, AFrameIsPlayedAtItsPlaceAndResampled) {
  TPhoneVoice voice;
  voice.Clock().Add(0.0, 50.0, 0.0); // game = phone + 50
  std::vector<int16_t> out;
  voice.Pull(50.0 + TPhoneVoice::kPlayoutDelay, out); // the cursor at game 50.0
  // 20 ms at 48 kHz from phone time 0.01, a ramp.
  TPhoneFrame ramp{1, 0.01, 48000, {}};
  for (int i = 0; i < 960; ++i)
    ramp.Samples.push_back(int16_t(i * 10));
  ASSERT_TRUE(voice.Add(ramp));
  voice.Pull(50.05 + TPhoneVoice::kPlayoutDelay, out);
  ASSERT_EQ(out.size(), 2205u);
  // Game 50.00 to 50.01: nothing came; then the ramp for 20 ms, resampled.
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[440], 0);
  EXPECT_EQ(out[441], 0) << "the ramp's first sample";
  EXPECT_NEAR(out[441 + 441], 4800, 12) << "10 ms into the ramp at 48 kHz";
  EXPECT_EQ(out[441 + 882 + 1], 0) << "after the ramp, silence";
  EXPECT_EQ(voice.Counts().Silent, 2205 - 882);
}

TEST(PhoneVoice, DuplicatesLateAndFarFutureFramesAreCountedNotPlayed) {
  TPhoneVoice voice;
  voice.Clock().Add(0.0, 0.0, 0.0);
  std::vector<int16_t> out;
  voice.Pull(1.0, out); // the cursor at 0.88
  EXPECT_TRUE(voice.Add(Frame(1, 0.9, 44100, 441, 7)));
  EXPECT_TRUE(voice.Add(Frame(1, 0.9, 44100, 441, 9)));
  EXPECT_TRUE(voice.Add(Frame(2, 0.5, 44100, 441, 9))); // played already
  EXPECT_TRUE(voice.Add(Frame(3, 0.88 + TPhoneVoice::kMaxAhead + 0.1, 44100, 441, 9)));
  EXPECT_EQ(voice.Counts().Frames, 1);
  EXPECT_EQ(voice.Counts().Duplicates, 1);
  EXPECT_EQ(voice.Counts().Late, 1);
  EXPECT_EQ(voice.Counts().Refused, 1);
  voice.Pull(1.1, out);
  EXPECT_TRUE(std::all_of(out.begin() + 882, out.begin() + 1323, [](int16_t s) { return s == 7; }))
      << "the first of the two copies";
}

TEST(PhoneVoice, AGameThatStalledGoesOnFromNow) {
  TPhoneVoice voice;
  voice.Clock().Add(0.0, 0.0, 0.0);
  std::vector<int16_t> out;
  voice.Pull(1.0, out);
  voice.Pull(11.0, out);
  EXPECT_EQ(out.size(), size_t(TPhoneVoice::kMaxPull * TPhoneVoice::kRate));
  EXPECT_NEAR(*voice.Cursor(), 11.0 - TPhoneVoice::kPlayoutDelay, 1e-4);
}

// --- a voice over a bad network ----------------------------------------------------

// What a phone sings: bursts of a tone, each starting at a known moment.
struct TSung {
  static constexpr int32_t kRate = 48000;
  static constexpr double kBurst = 0.25, kPause = 0.35;
  static int16_t At(double t) {
    const double inCycle = std::fmod(t, kBurst + kPause);
    if (t < 0 || inCycle >= kBurst)
      return 0;
    return int16_t(std::lrint(8000 * std::sin(2 * std::numbers::pi * 440 * t)));
  }
};

struct TPacket {
  double Arrives;
  TPhoneFrame Frame;
};

// Where in `out` (played from game time `start`) each burst begins: the first
// sample of a loud stretch after a quiet one.
std::vector<double> Onsets(const std::vector<int16_t>& out, double start) {
  std::vector<double> onsets;
  int32_t quiet = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    if (std::abs(out[i]) > 2000) {
      if (quiet > 4410)
        onsets.push_back(start + double(i) / TPhoneVoice::kRate);
      quiet = 0;
    } else {
      ++quiet;
    }
  }
  return onsets;
}

TEST(PhoneVoice, AVoiceOverAJitteryNetworkStaysWhereItWasSung) {
  // The phone's clock runs 1234.5 s behind the game's. Frames of 10 ms take
  // 20 to 80 ms, so they overtake each other; one in ten comes twice, and
  // from 3.0 s to 3.5 s of singing nothing comes at all.
  constexpr double kOffset = 1234.5;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> delay(0.02, 0.08);
  std::vector<TPacket> packets;
  const int32_t perFrame = TSung::kRate / 100;
  for (uint32_t seq = 0; seq < 800; ++seq) {
    const double sung = seq * 0.01; // game time of the frame's first sample
    TPhoneFrame frame{seq, sung - kOffset, TSung::kRate, {}};
    for (int32_t i = 0; i < perFrame; ++i)
      frame.Samples.push_back(TSung::At(sung + double(i) / TSung::kRate));
    if (sung >= 3.0 && sung < 3.5)
      continue;
    const double sent = sung + 0.01;
    packets.push_back({sent + delay(random), frame});
    if (seq % 10 == 3)
      packets.push_back({sent + delay(random), frame});
  }
  std::sort(packets.begin(), packets.end(),
            [](const TPacket& a, const TPacket& b) { return a.Arrives < b.Arrives; });

  TPhoneVoice voice;
  std::vector<int16_t> out;
  std::optional<double> start;
  size_t next = 0;
  double lastPing = -10;
  // The game's frames, 60 a second, with now and then a slow one. The phone
  // has been connected (and pinging) for two seconds when the singing starts.
  double now = -2.0;
  for (; now < 8.5; now += (int(now * 60) % 37 == 0) ? 0.045 : 1.0 / 60) {
    if (now - lastPing >= 0.25) { // a ping with a lopsided, jittery round trip
      const double there = delay(random), back = delay(random) * 0.5;
      voice.Clock().Add(now - kOffset, now + there, now + there + back - kOffset);
      lastPing = now;
    }
    while (next < packets.size() && packets[next].Arrives <= now)
      voice.Add(packets[next++].Frame);
    voice.Pull(now, out);
    if (!start && voice.Cursor())
      start = *voice.Cursor() - double(out.size()) / TPhoneVoice::kRate;
  }
  ASSERT_TRUE(start);
  EXPECT_EQ(voice.Counts().Late, 0) << "the play-out delay covers the network's";
  EXPECT_GT(voice.Counts().Duplicates, 50);

  // Every burst begins within 20 ms of where it was sung, the one after the
  // dropout too.
  const std::vector<double> onsets = Onsets(out, *start);
  std::vector<double> sung;
  for (double t = 0; t < 7.9; t += TSung::kBurst + TSung::kPause)
    if (t < 3.0 || t >= 3.5)
      sung.push_back(t);
  ASSERT_EQ(onsets.size(), sung.size());
  for (size_t i = 0; i < sung.size(); ++i)
    EXPECT_NEAR(onsets[i], sung[i], 0.020) << "burst " << i;
  // The dropout is silence, not a stall: the voice after it is not moved.
  const auto at = [&](double t) { return out[size_t((t - *start) * TPhoneVoice::kRate)]; };
  for (double t = 3.05; t < 3.45; t += 0.01)
    EXPECT_EQ(at(t), 0) << t;
  EXPECT_NEAR(*start + double(out.size()) / TPhoneVoice::kRate, *voice.Cursor(), 1e-6);
  EXPECT_NEAR(*voice.Cursor(), now - TPhoneVoice::kPlayoutDelay, 0.05);
}

} // namespace
} // namespace vx
