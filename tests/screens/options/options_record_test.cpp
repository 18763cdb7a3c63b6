// The recording settings screen on audio layers of no, one and two capture
// devices: the selects follow the chosen card, leaving is refused while two
// singers share a channel, and the microphone delay is measured on the
// offline devices.
#include "options_screens_fixture.h"

#include "audio/backend_offline.h"
#include "audio/mic_delay.h"
#include "audio/music.h"
#include "config/inifile.h"

#include <gtest/gtest.h>

#include <deque>

namespace vx {
namespace {

using test::OptionsScreensFixture;
using test::TFakeMusic;

// Two devices with one and three inputs, so the input select's list visibly changes when the card
// select moves between them; the card entries in the tests below use the same names.
const std::vector<TFakeMusic::TDevice> kTwoDevices = {{"Headset", {"Default"}},
                                                      {"Mixer", {"Mic 1", "Mic 2", "Line"}}};

// Copies the select's option texts so a test can compare them with a vector literal.
std::vector<std::string> Names(const TSelect& select) { return select.TextOptT; }

TEST(OptionsRecord, WithoutCaptureDevicesTheSelectsStepOnlyTheSpareValue) {
  OptionsScreensFixture f;
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  EXPECT_TRUE(Names(*r.Selects[size_t(r.FSelectCard)]).empty());
  EXPECT_TRUE(Names(*r.Selects[size_t(r.FSelectInput)]).empty());
  // Interactions 0 to 3 are the card, input, left channel and right channel selects (below, 3
  // edits ChannelR and 2 edits ChannelL); with no devices, each Right finds nothing to step and
  // creates no card entry.
  for (int32_t i = 0; i < 4; ++i) {
    f.FocusByKeys(i);
    f.Game.Press(keys::Right);
  }
  EXPECT_TRUE(f.Settings().CardList.empty());
  EXPECT_EQ(f.Settings().Card, 0);
  // Nothing shares a channel: the way out is open.
  f.Game.Press(keys::Escape);
  // A fade means the screen accepted leaving.
  EXPECT_TRUE(f.Game.Display().Fading());
  EXPECT_TRUE(std::filesystem::exists(f.ConfigFile()));
}

TEST(OptionsRecord, OneDeviceShowsItsInputAndChannels) {
  // A card entry reads name, input, left channel, right channel, then a flag; here input 1 and
  // left channel 2 must show as the selects' positions.
  OptionsScreensFixture f({{"USB Mic", {"Mic", "Line"}}}, {{"USB Mic", 1, 2, 0, true}});
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  EXPECT_EQ(Names(*r.Selects[size_t(r.FSelectCard)]), std::vector<std::string>{"USB Mic"});
  const TSelect& input = *r.Selects[size_t(r.FSelectInput)];
  EXPECT_EQ(Names(input), (std::vector<std::string>{"Mic", "Line"}));
  EXPECT_EQ(input.SelectOptInt, 1);
  EXPECT_EQ(r.Selects[size_t(r.FSelectChannelL)]->SelectOptInt, 2);
  f.FocusByKeys(3);
  f.Game.Press(keys::Right);
  // The right channel started at 0, so one step right gives 1.
  EXPECT_EQ(f.Settings().CardList[0].ChannelR, 1);
}

TEST(OptionsRecord, ChoosingAnotherCardReloadsItsInputsAndShowsItsValues) {
  OptionsScreensFixture f(kTwoDevices, {{"Headset", 0, 1, 0, true}, {"Mixer", 2, 0, 3, true}});
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  const TSelect& input = *r.Selects[size_t(r.FSelectInput)];
  const TSelect& left = *r.Selects[size_t(r.FSelectChannelL)];
  const TSelect& right = *r.Selects[size_t(r.FSelectChannelR)];
  EXPECT_EQ(Names(input), std::vector<std::string>{"Default"});
  EXPECT_EQ(left.SelectOptInt, 1);

  f.Game.Press(keys::Right); // the card select has the focus
  EXPECT_EQ(f.Settings().Card, 1);
  EXPECT_EQ(Names(input), (std::vector<std::string>{"Mic 1", "Mic 2", "Line"}));
  // The Mixer entry's input 2, left channel 0 and right channel 3 now show in place of the
  // Headset's values.
  EXPECT_EQ(input.SelectOptInt, 2);
  EXPECT_EQ(left.SelectOptInt, 0);
  EXPECT_EQ(right.SelectOptInt, 3);
  // The selects now edit the second card's entry, not the first's.
  f.FocusByKeys(2);
  f.Game.Press(keys::Right);
  // The Mixer's left channel goes from 0 to 1; the Headset's was already 1 and must not move.
  EXPECT_EQ(f.Settings().CardList[1].ChannelL, 1);
  EXPECT_EQ(f.Settings().CardList[0].ChannelL, 1);

  // A wheel step on the card select goes the same way as the keys.
  f.Wheel(r.FSelectCard, true);
  // A wheel-up step takes the card back from 1 to 0, the same direction as a Left key.
  EXPECT_EQ(f.Settings().Card, 0);
  EXPECT_EQ(Names(input), std::vector<std::string>{"Default"});
  EXPECT_EQ(left.SelectOptInt, 1);
  // And so does a click on its arrow.
  f.ClickArrow(r.FSelectCard, true);
  EXPECT_EQ(f.Settings().Card, 1);
  EXPECT_EQ(Names(input).size(), 3u);
  // Back on the Mixer, whose left channel the earlier key step set to 1.
  EXPECT_EQ(left.SelectOptInt, 1);
}

TEST(OptionsRecord, ACardPastTheDevicesShowsNoInputsAndBindsNothing) {
  OptionsScreensFixture f(kTwoDevices, {{"Headset", 0, 1, 0, true}, {"Mixer", 2, 0, 3, true}});
  // Index 5 lies past both devices and both entries.
  f.Settings().Card = 5;
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  EXPECT_TRUE(Names(*r.Selects[size_t(r.FSelectInput)]).empty());
  // A copy, so the comparisons after the steps see the values from before them.
  const auto cards = f.Settings().CardList;
  for (int32_t i = 1; i < 4; ++i) {
    f.FocusByKeys(i);
    f.Game.Press(keys::Right);
  }
  EXPECT_EQ(f.Settings().CardList[0].ChannelL, cards[0].ChannelL);
  EXPECT_EQ(f.Settings().CardList[1].ChannelR, cards[1].ChannelR);
  EXPECT_EQ(f.Settings().CardList[1].Input, cards[1].Input);
}

TEST(OptionsRecord, SharedChannelsKeepTheScreenWithTheReasonUntilMended) {
  struct TCase {
    std::vector<TSoundCard> Cards;
    const char* Message;
    int32_t MendInteraction; // a channel select that ends the conflict
  };
  // A channel's value is the player it feeds and 0 feeds none, as the messages show. The first
  // case puts player 2 on both Headset channels and is mended by stepping the right channel from 2
  // to 3. The second puts player 1 on the Headset's left and the Mixer's right, and is mended by
  // stepping the Headset's left from 1 to 2.
  const TCase cases[] = {
      {{{"Headset", 0, 2, 2, true}, {"Mixer", 0, 0, 0, true}},
       "Microphone set-up problem: both channels of the sound card \"Headset\" are assigned to "
       "player 2",
       3},
      {{{"Headset", 0, 1, 0, true}, {"Mixer", 0, 0, 1, true}},
       "Microphone set-up problem: the sound cards \"Headset\" and \"Mixer\" are both assigned "
       "to player 1",
       2},
  };
  for (const TCase& c : cases) {
    OptionsScreensFixture f(kTwoDevices, c.Cards);
    f.Open(f.Registry().ScreenOptionsRecord);
    f.Game.Press(keys::Escape);
    EXPECT_FALSE(f.Game.Display().Fading());
    EXPECT_EQ(f.Record().ConsoleText(), c.Message);
    // A refused exit writes no config.ini.
    EXPECT_FALSE(std::filesystem::exists(f.ConfigFile()));
    // The exit button refuses the same way.
    f.Game.Press(keys::Up);
    f.Game.Press(keys::Return);
    EXPECT_FALSE(f.Game.Display().Fading());

    f.FocusByKeys(c.MendInteraction);
    f.Game.Press(keys::Right);
    f.Game.Press(keys::Escape);
    EXPECT_TRUE(f.Game.Display().Fading()) << c.Message;
    const TIniFile saved = TIniFile::Parse(test::ReadFile(f.ConfigFile()));
    // Once mended, both entries are saved, the second one under index 2.
    EXPECT_EQ(saved.Get("Record", "DeviceName2"), "Mixer");
  }
}

TEST(OptionsRecord, AnUnknownVerdictShowsTheGeneralProblemAndStays) {
  OptionsScreensFixture f(kTwoDevices, {{"Headset", 0, 1, 0, true}, {"Mixer", 0, 2, 0, true}});
  // A verdict the screen has no message of its own for; with it, the fake also reports cards 0 and
  // 1 and player 1.
  f.Audio.Verdict = 7;
  f.Open(f.Registry().ScreenOptionsRecord);
  // Backspace tries to leave just as Escape does.
  f.Game.Press(keys::Backspace);
  EXPECT_FALSE(f.Game.Display().Fading());
  EXPECT_EQ(f.Record().ConsoleText(), "Microphone set-up problem");
  // Shown again, the screen starts with an empty console line.
  f.Record().OnShow(true);
  EXPECT_EQ(f.Record().ConsoleText(), "");
}

TEST(OptionsRecord, TheMicrophoneDelaySelectStepsTheSettingInMilliseconds) {
  OptionsScreensFixture f(kTwoDevices, {{"Headset", 0, 1, 0, true}});
  f.Settings().MicDelay = 123; // from a file written by hand
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  const TSelect& delay = *r.Selects[size_t(r.FSelectMicDelay)];
  // 123 is not one of the options, so the select shows the nearest one, 125.
  EXPECT_EQ(delay.TextOptT[size_t(delay.SelectOptInt)], "125 ms");
  f.FocusByKeys(4);
  f.Game.Press(keys::Right);
  // One step right from 125 gives 130, so the options lie 5 ms apart and the setting takes the
  // option's value, not 123 + 5.
  EXPECT_EQ(f.Settings().MicDelay, 130);
  f.Game.Press(keys::Escape);
  EXPECT_EQ(TIniFile::Parse(test::ReadFile(f.ConfigFile())).Get("Record", "MicDelay"), "130");
}

TEST(OptionsRecord, APhoneHasADelayOfItsOwnAndTheSoundCardsKeepTheirs) {
  OptionsScreensFixture f({{"Headset", {"Default"}}, {"Phone: Anna", {"Default"}}},
                          {{"Headset", 0, 1, 0, true}, {"Phone: Anna", 0, 2, 0, true}});
  f.Settings().MicDelay = 30;
  // Card 1 is the phone, so the delay select edits that card's own delay.
  f.Settings().Card = 1;
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  const TSelect& delay = *r.Selects[size_t(r.FSelectMicDelay)];
  // An unmeasured phone shows 160 ms rather than the sound cards' 30 ms.
  EXPECT_EQ(delay.TextOptT[size_t(delay.SelectOptInt)], "160 ms") << "a phone not measured yet";
  f.FocusByKeys(4);
  f.Game.Press(keys::Right);
  EXPECT_EQ(f.Settings().CardList[1].Delay, 165);
  EXPECT_EQ(f.Settings().MicDelay, 30) << "the sound cards' delay is not the phone's";
  f.Game.Press(keys::Escape);
  const TIniFile saved = TIniFile::Parse(test::ReadFile(f.ConfigFile()));
  // The delay is saved under the card's 1-based place in the list; the sound card, which keeps the
  // shared MicDelay, writes no Delay1.
  EXPECT_EQ(saved.Get("Record", "Delay2"), "165");
  EXPECT_FALSE(saved.ValueExists("Record", "Delay1"));
  EXPECT_EQ(saved.Get("Record", "MicDelay"), "30");
}

TEST(OptionsRecord, MeasuringWithoutADeviceSaysSo) {
  OptionsScreensFixture f;
  f.Open(f.Registry().ScreenOptionsRecord);
  f.FocusByKeys(f.Record().FCalibrateInteraction);
  f.Game.Press(keys::Return);
  EXPECT_EQ(f.Record().ConsoleText(), "There is no microphone to measure with");
  // No measurement starts without a capture device.
  EXPECT_FALSE(f.Record().Calibrating());
}

TEST(OptionsRecord, MeasuresTheDelayOfTheOfflineDevicesAndProposesIt) {
  // No fake devices: the offline audio layer below supplies the one capture device.
  OptionsScreensFixture f({}, {{"Mic", 0, 1, 0, true}});
  // A real audio layer on offline devices for this one.
  auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
  TOfflineAudioBackend* devices = backend.get();
  TMusic music;
  music.UseBackend(std::move(backend));
  music.Init();
  test::ScopedGlobal<TMusic> musicGlobal(vx::Music, &music);
  // Built anew after the offline layer is installed, because the screen lists the devices only
  // once, when it is built.
  f.Registry().ScreenOptionsRecord = std::make_unique<TScreenOptionsRecord>();
  f.Open(f.Registry().ScreenOptionsRecord);
  TScreenOptionsRecord& r = f.Record();
  f.FocusByKeys(r.FCalibrateInteraction);
  f.Game.Press(keys::Return);
  // The loop below needs a running measurement, so the test stops here if none began.
  ASSERT_TRUE(r.Calibrating());
  EXPECT_EQ(r.ConsoleText(), "Listening for the clicks: hold the microphone near the speakers");

  // The sound reaches the microphone 120 ms after the listener hears it.
  std::deque<int16_t> line(size_t(2 * 5292), 0);
  // At most 1000 frames, so a measurement that never ends fails at the assertion below instead of
  // looping forever.
  for (int i = 0; i < 1000 && r.Calibrating(); ++i) {
    for (int16_t v : devices->Render(441))
      line.push_back(int16_t(v / 4));
    std::vector<int16_t> heard(line.begin(), line.begin() + 882);
    line.erase(line.begin(), line.begin() + 882);
    // The 882 values go to capture device 0 as 441 frames, then one game frame lets the screen
    // take them in.
    devices->Deliver(0, heard.data(), 441);
    f.Game.Frame();
  }
  // The measurement must have finished within the cap.
  ASSERT_FALSE(r.Calibrating());
  EXPECT_EQ(f.Settings().MicDelay, 120);
  EXPECT_EQ(r.ConsoleText(), "Measured delay (set, change it with the arrows): 120 ms");
  const TSelect& delay = *r.Selects[size_t(r.FSelectMicDelay)];
  EXPECT_EQ(delay.TextOptT[size_t(delay.SelectOptInt)], "120 ms");
  // The measurement closes the capture device it opened.
  EXPECT_FALSE(devices->CaptureOpen(0));
  f.Game.Press(keys::Escape);
  EXPECT_EQ(TIniFile::Parse(test::ReadFile(f.ConfigFile())).Get("Record", "MicDelay"), "120");
  f.Registry().ScreenOptionsRecord.reset(); // before the audio layer it used
}

TEST(OptionsRecord, LeavingDuringAMeasurementLetsTheDeviceGo) {
  OptionsScreensFixture f({}, {{"Mic", 0, 1, 0, true}});
  auto backend = std::make_unique<TOfflineAudioBackend>(std::vector<std::string>{"Mic"});
  TOfflineAudioBackend* devices = backend.get();
  TMusic music;
  music.UseBackend(std::move(backend));
  music.Init();
  test::ScopedGlobal<TMusic> musicGlobal(vx::Music, &music);
  f.Registry().ScreenOptionsRecord = std::make_unique<TScreenOptionsRecord>();
  f.Open(f.Registry().ScreenOptionsRecord);
  f.FocusByKeys(f.Record().FCalibrateInteraction);
  f.Game.Press(keys::Return);
  // The capture device stays open while measuring.
  ASSERT_TRUE(devices->CaptureOpen(0));
  f.Game.Press(keys::Escape);
  EXPECT_FALSE(devices->CaptureOpen(0));
  // Leaving mid-measurement stores no delay; the setting keeps its starting 0.
  EXPECT_EQ(f.Settings().MicDelay, 0);
  f.Registry().ScreenOptionsRecord.reset();
}

} // namespace
} // namespace vx
