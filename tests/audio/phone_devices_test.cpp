// Phones among the capture devices: which device each singer is heard on,
// how late each device hears, and a phone's voice reaching a singer's
// capture buffer through the game's own capture path.
#include "audio/backend_offline.h"
#include "audio/mic_delay.h"
#include "audio/music.h"
#include "audio/phone_mics.h"
#include "audio/record.h"
#include "audio/sound_engine.h"
#include "audio_test_util.h"
#include "config/options.h"
#include "core/commandline.h"

#include <gtest/gtest.h>

#include <deque>

namespace vx {
namespace {

constexpr std::array<int32_t, 6> kNoChoice{-1, -1, -1, -1, -1, -1};

TSoundCard Card(std::string name, int32_t left, int32_t right = 0, bool available = true,
                int32_t delay = -1) {
  TSoundCard card;
  card.Name = std::move(name);
  card.ChannelL = left;
  card.ChannelR = right;
  card.Available = available;
  card.Delay = delay;
  return card;
}

struct PlanCase {
  const char* Name;
  int32_t Singers;
  std::array<int32_t, 6> Choice;
  std::vector<std::pair<int32_t, int32_t>> Expected;
};

class DeviceSingersTable : public ::testing::TestWithParam<PlanCase> {};

TEST_P(DeviceSingersTable, ASingerGivenADeviceForTheSongIsHeardThereAlone) {
  const PlanCase& c = GetParam();
  // A headset for singers 1 and 2, a USB microphone for 3, a phone for
  // nobody yet, and a device that is gone.
  const std::vector<TSoundCard> cards = {Card("Headset", 1, 2), Card("USB", 3),
                                         Card("Phone: Anna", 0), Card("Gone", 0, 0, false)};
  EXPECT_EQ(DeviceSingers(cards, c.Singers, c.Choice), c.Expected) << c.Name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, DeviceSingersTable,
    ::testing::Values(
        PlanCase{"as set", 3, kNoChoice, {{1, 2}, {3, 0}, {0, 0}, {0, 0}}},
        PlanCase{"fewer singers", 1, kNoChoice, {{1, 0}, {0, 0}, {0, 0}, {0, 0}}},
        PlanCase{
            "singer 1 on the phone", 3, {2, -1, -1, -1, -1, -1}, {{0, 2}, {3, 0}, {1, 0}, {0, 0}}},
        PlanCase{
            "singer 2 on the phone", 2, {-1, 2, -1, -1, -1, -1}, {{1, 0}, {0, 0}, {2, 0}, {0, 0}}},
        PlanCase{"two singers on one device",
                 3,
                 {1, -1, -1, -1, -1, -1},
                 {{0, 2}, {3, 1}, {0, 0}, {0, 0}}},
        PlanCase{"a gone device is not chosen",
                 3,
                 {3, -1, -1, -1, -1, -1},
                 {{1, 2}, {3, 0}, {0, 0}, {0, 0}}},
        PlanCase{
            "a device out of range", 3, {9, -1, -1, -1, -1, -1}, {{1, 2}, {3, 0}, {0, 0}, {0, 0}}},
        PlanCase{"a singer who does not sing",
                 1,
                 {-1, 2, -1, -1, -1, -1},
                 {{1, 0}, {0, 0}, {0, 0}, {0, 0}}}),
    [](const auto& info) {
      std::string name = info.param.Name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST(SingerDelays, EachSingerHearsAsLateAsTheirDevice) {
  test::AudioGlobals globals;
  globals.Settings().MicDelay = 30;
  globals.Settings().CardList = {Card("Headset", 1), Card("Phone: Anna", 2),
                                 Card("Phone: Bo", 3, 0, true, 210), Card("USB", 4, 0, true, 55)};
  const std::vector<double> delays = SingerDelaysSeconds(5);
  ASSERT_EQ(delays.size(), 5u);
  EXPECT_DOUBLE_EQ(delays[0], 0.030) << "a sound card: the common delay";
  EXPECT_DOUBLE_EQ(delays[1], kPhoneDefaultDelayMs / 1000.0) << "a phone not measured yet";
  EXPECT_DOUBLE_EQ(delays[2], 0.210) << "a phone measured";
  EXPECT_DOUBLE_EQ(delays[3], 0.055) << "a sound card with its own";
  EXPECT_DOUBLE_EQ(delays[4], 0.030) << "nobody's device";
}

// The game's capture path with a phone among its devices: the offline sound
// card "Mic" and the phones after it.
struct PhonesAndAMic {
  PhonesAndAMic() {
    auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
    Devices = backend.get();
    Music.UseBackend(std::move(backend));
    Music.UsePhoneMicrophones(Phones);
    Music.SetSoundsPath(test::SoundsFolder());
    Music.Init();
  }
  double Now = 100;
  std::shared_ptr<TPhoneMicrophones> Phones =
      std::make_shared<TPhoneMicrophones>([this] { return Now; });
  TCommandLine CommandLineArgs{std::vector<std::string>{"vocalumen"}};
  test::ScopedGlobal<TCommandLine> CommandLineGlobal{CommandLine, &CommandLineArgs};
  TOfflineAudioBackend* Devices = nullptr;
  TMusic Music;
  test::ScopedGlobal<TMusic> MusicGlobal{vx::Music, &Music};
};

TEST(PhoneDevices, APhoneChosenForTheSongFillsTheSingersBufferAndTheMicRestsMeanwhile) {
  test::AudioGlobals globals(1);
  PhonesAndAMic game;
  EXPECT_EQ(game.Music.GetSoundCardCount(), 1);
  ASSERT_TRUE(game.Phones->Start(7, "Anna"));
  EXPECT_EQ(game.Music.AddNewCaptureDevices(), 1);
  EXPECT_EQ(game.Music.AddNewCaptureDevices(), 0) << "listed once";
  ASSERT_EQ(game.Music.GetSoundCardCount(), 2);
  EXPECT_EQ(game.Music.GetSoundCardDescription(1), "Phone: Anna");
  globals.Settings().CardList = {Card("Mic", 1), Card("Phone: Anna", 0)};

  game.Music.ChooseDeviceForSong(1, 1);
  game.Music.StartRecord();
  EXPECT_FALSE(game.Devices->CaptureOpen(0)) << "singer 1 is heard on the phone alone";
  ASSERT_TRUE(game.Phones->Ping(7, 50.0, 100.0, 50.0)); // the phone is 50 s behind
  game.Phones->Pump();                                  // the voice starts at 99.88
  // 50 ms sung from 99.88, then nothing.
  TPhoneFrame frame{0, 49.88, 44100, std::vector<int16_t>(2205, 1234)};
  ASSERT_TRUE(game.Phones->Frame(7, frame));
  game.Now = 100.1;
  game.Phones->Pump();
  {
    TBuffer& singer = *globals.Rec().Buffer[0];
    std::lock_guard lock(singer.Mutex);
    // The newest 4096 of the 4410 samples pulled: the voice, then 2205 quiet.
    // (The sample on the voice's edge may go either way.)
    EXPECT_EQ(singer.BufferArray[TBuffer::kLength - 2207], 1234);
    EXPECT_EQ(singer.BufferArray[TBuffer::kLength - 2204], 0);
    EXPECT_EQ(singer.BufferArray.back(), 0);
  }
  game.Music.CaptureStop();
  EXPECT_EQ(game.Music.SongDevices(), kNoChoice) << "the choice was the song's only";
  game.Music.StartRecord();
  EXPECT_TRUE(game.Devices->CaptureOpen(0)) << "the next song hears the mic again";
  game.Music.CaptureStop();
}

} // namespace
} // namespace vx

namespace vx {
namespace {

// A phone on the sofa: it hears the game's sound `delayMs` late, stamps
// 10 ms frames with its own clock (100 s behind the game's) and sends them;
// each reaches the game 30 to 70 ms later.
struct TPhoneOnTheSofa {
  TOfflineAudioBackend* Devices;
  TPhoneMicrophones& Phones;
  std::deque<int16_t> Heard; // mono, what the phone's microphone picks up
  uint32_t Seq = 0;
  double NextFrameTime; // game time of the next frame's first sample
  std::vector<std::pair<double, TPhoneFrame>> InFlight;
  uint32_t Jitter = 1;

  TPhoneOnTheSofa(TOfflineAudioBackend* devices, TPhoneMicrophones& phones, double delayMs)
      : Devices(devices), Phones(phones), Heard(size_t(delayMs * 44.1), 0),
        NextFrameTime(devices->Now()) {}

  // 10 ms of the game: its sound rendered and heard, a frame sent, what
  // arrived taken, a ping now and then, and the game's frame pump.
  void Step() {
    const std::vector<int16_t> out = Devices->Render(441);
    for (size_t i = 0; i + 1 < out.size(); i += 2)
      Heard.push_back(int16_t(out[i] / 3));
    const double now = Devices->Now();
    TPhoneFrame frame{Seq++, NextFrameTime - 100.0, 44100, {}};
    frame.Samples.assign(Heard.begin(), Heard.begin() + 441);
    Heard.erase(Heard.begin(), Heard.begin() + 441);
    NextFrameTime += 0.01;
    Jitter = Jitter * 1103515245u + 12345u;
    InFlight.emplace_back(now + 0.03 + 0.04 * double(Jitter >> 16 & 0xFF) / 255.0, frame);
    std::erase_if(InFlight, [&](const auto& flight) {
      if (flight.first > now)
        return false;
      EXPECT_TRUE(Phones.Frame(1, flight.second));
      return true;
    });
    if (Seq % 20 == 1)
      Phones.Ping(1, now - 100.0 - 0.02, now, now - 100.0 + 0.02);
    Phones.Pump();
  }
};

TEST(PhoneDevices, TheDelayOfAPhoneIsMeasuredThroughItLikeAnyDevice) {
  // The clicks reach the phone's microphone 150 ms after the listener hears
  // them; the game plays a phone's voice kPlayoutDelay behind its clock, so
  // the device's whole delay is the sum.
  for (double delayMs : {150.0, 60.0}) {
    SCOPED_TRACE(delayMs);
    auto offline = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
    TOfflineAudioBackend* devices = offline.get();
    auto phones = std::make_shared<TPhoneMicrophones>([devices] { return devices->Now(); });
    ASSERT_TRUE(phones->Start(1, "Anna"));
    TSoundEngine engine(WithPhoneMicrophones(std::move(offline), phones));
    ASSERT_TRUE(engine.OpenOutput(441));
    ASSERT_EQ(engine.CaptureDevices(), (std::vector<std::string>{"Mic", "Phone: Anna"}));
    TPhoneOnTheSofa phone(devices, *phones, delayMs);
    for (int i = 0; i < 50; ++i) // connected and pinging before the measuring starts
      phone.Step();
    TMicDelayCalibration calibration(engine);
    ASSERT_TRUE(calibration.Start(1));
    int steps = 0;
    while (calibration.Poll() == TMicDelayCalibration::TState::Running && steps++ < 1000)
      phone.Step();
    ASSERT_EQ(calibration.State(), TMicDelayCalibration::TState::Done);
    EXPECT_NEAR(calibration.Result().DelayMs, delayMs + TPhoneVoice::kPlayoutDelay * 1000, 10.0);
    EXPECT_EQ(phones->Counts(0)->Late, 0);
  }
}

} // namespace
} // namespace vx
