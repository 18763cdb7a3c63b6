/*
 * Drives TMusic on offline devices, where time advances only when a test calls Render or Deliver,
 * so every position and sample check is deterministic. The tests cover the menu effects and their
 * observer, the command-line switches, device naming, opening, seeking and replacing a song, the
 * fallback when no output opens, the output buffer size, and capture started from the settings'
 * card list. Capture tests set CardList before StartRecord because the channels are read from it
 * at that moment, and each ends with CaptureStop so the devices close before the fixtures go away.
 */
#include "audio/backend_offline.h"
#include "audio/music.h"
#include "audio/sound_engine.h"

#include "audio_test_util.h"
#include "core/commandline.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace vx {
namespace {

using test::AudioFixture;
using test::AudioGlobals;

using test::OfflineMusic;
using test::Silent;
using test::TLogCapture;

TEST(Music, LoadsTheFiveEffectsAndPlaysThem) {
  OfflineMusic m;
  TMusicBass* bass = m.Music.Bass();
  ASSERT_TRUE(bass);
  EXPECT_EQ(MusicBass(), bass);
  // A zero handle means that effect did not load.
  for (uint32_t handle :
       {bass->FBassClick, bass->FBassStart, bass->FBassBack, bass->FBassChange, bass->FBassOption})
    EXPECT_NE(handle, 0u);
  EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  m.Music.PlayStart();
  EXPECT_FALSE(Silent(m.Devices->Render(4000)));
  // One second of frames lets the start effect run out so it cannot make the following silence
  // check fail.
  m.Devices->Render(44100); // the effect ends
  // FBassOption was checked as loaded above, yet PlayOption renders nothing.
  m.Music.PlayOption();     // plays nothing
  EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  for (auto play : {&TMusic::PlayClick, &TMusic::PlayBack, &TMusic::PlayChange}) {
    (m.Music.*play)();
    EXPECT_FALSE(Silent(m.Devices->Render(2000)));
    m.Devices->Render(44100);
  }
}

TEST(Music, TheObserverHearsOfEveryMenuSoundInOrderWithOrWithoutADevice) {
  std::vector<TMenuSound> heard;
  // The observer is called even though Init never ran and no effect can sound.
  TMusic bare; // never initialised: no device at all
  bare.OnMenuSound = [&](TMenuSound s) { heard.push_back(s); };
  bare.PlayBack();
  bare.PlayStart();
  OfflineMusic m;
  m.Music.OnMenuSound = [&](TMenuSound s) { heard.push_back(s); };
  m.Music.PlayClick();
  m.Music.PlayChange();
  m.Music.PlayOption(); // told, but no sound of its own
  EXPECT_EQ(heard, (std::vector<TMenuSound>{TMenuSound::Back, TMenuSound::Start, TMenuSound::Click,
                                            TMenuSound::Change, TMenuSound::Option}));
}

TEST(Music, NoSfxOnlyAsTheFirstArgument) {
  {
    // -nosfx takes effect only directly after the program name; with -debug in front of it the
    // click is loaded.
    OfflineMusic m({"Mic"}, {"vocalumen", "-nosfx"});
    EXPECT_EQ(m.Music.Bass()->FBassClick, 0u);
    m.Music.PlayClick();
    EXPECT_TRUE(Silent(m.Devices->Render(4000)));
  }
  OfflineMusic m({"Mic"}, {"vocalumen", "-debug", "-nosfx"});
  EXPECT_NE(m.Music.Bass()->FBassClick, 0u);
}

TEST(Music, SameDeviceNamesAreMadeUnique) {
  // Names are trimmed, so the first two both become "USB Mic" and the second gets "(2)"; the
  // fourth gets "(3)"; the fifth, "USB Mic (2)", now collides with the generated second name and
  // so becomes "USB Mic (2) (2)".
  OfflineMusic m({"  USB Mic ", "USB Mic", "Line", "USB Mic", "USB Mic (2)"});
  ASSERT_EQ(m.Music.GetSoundCardCount(), 5);
  std::vector<std::string> names;
  for (int i = 0; i < 5; ++i)
    names.push_back(m.Music.GetSoundCardDescription(i));
  EXPECT_EQ(names, (std::vector<std::string>{"USB Mic", "USB Mic (2)", "Line", "USB Mic (3)",
                                             "USB Mic (2) (2)"}));
  // Indexes outside 0..count-1 give an empty string.
  EXPECT_EQ(m.Music.GetSoundCardDescription(-1), "");
  EXPECT_EQ(m.Music.GetSoundCardDescription(5), "");
  // One real input per device and nothing past it.
  EXPECT_EQ(m.Music.GetSoundCardInputCount(0), 1);
  EXPECT_EQ(m.Music.GetSoundCardInputName(0, 0), "Default");
  EXPECT_EQ(m.Music.GetSoundCardInputName(0, 1), "");
  EXPECT_EQ(m.Music.GetSoundCardInputCount(9), 0);
}

TEST(Music, SongPlaysSeeksAndReportsItsPosition) {
  OfflineMusic m;
  EXPECT_TRUE(m.Music.Finished());
  // 20.0 is reported while no song is open.
  EXPECT_EQ(m.Music.GetMusicLength(), 20.0); // nothing to measure
  ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep_cbr.mp3")));
  EXPECT_EQ(m.Music.FileName(), AudioFixture("sweep_cbr.mp3"));
  EXPECT_NEAR(m.Music.GetMusicLength(), 3.0, 0.06);
  m.Music.MoveTo(1.0);
  EXPECT_DOUBLE_EQ(m.Music.Position(), 1.0);
  m.Music.Play();
  m.Devices->Render(4410);
  // 4410 frames at 44100 Hz is 0.1 s, so the position moves from 1.0 to 1.1.
  EXPECT_DOUBLE_EQ(m.Music.Position(), 1.1);
  EXPECT_FALSE(m.Music.Finished());
  m.Music.Stop();
  EXPECT_TRUE(m.Music.Finished());
  // Stop marks the song finished but keeps its position.
  EXPECT_DOUBLE_EQ(m.Music.Position(), 1.1);
  m.Music.Play();
  m.Devices->Render(3 * 44100);
  EXPECT_TRUE(m.Music.Finished());
}

TEST(Music, OpeningTheNextFileReplacesTheStream) {
  OfflineMusic m;
  ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep.flac")));
  m.Music.Play();
  uint32_t first = m.Music.Bass()->FBass;
  ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep.ogg")));
  // Position -1 for the old handle shows the engine freed it when the next file opened.
  EXPECT_EQ(m.Music.Bass()->Engine().Position(first), -1); // freed
  // Only the new stream, not yet playing: silence.
  EXPECT_TRUE(Silent(m.Devices->Render(2000)));
  // A failed open leaves nothing loaded, and the following Play and MoveTo have no stream to act
  // on.
  EXPECT_FALSE(m.Music.OpenMusic(AudioFixture("not_audio.mp3")));
  EXPECT_FALSE(m.Music.Bass()->Loaded());
  m.Music.Play(); // not loaded: nothing
  m.Music.MoveTo(1.0);
  EXPECT_TRUE(m.Music.Finished());
}

TEST(Music, WithoutAnOutputTheSongRunsSilentlyInRealTime) {
  TCommandLine args({"vocalumen", "-debug"}); // no message boxes
  test::ScopedGlobal commandLineGlobal(CommandLine, &args);
  auto backend = std::make_unique<TOfflineAudioBackend>();
  // The output refuses to open, so Init must fall back to a silent output and keep the device's
  // message.
  backend->SetOutputFails(true);
  TLogCapture log;
  TMusic music;
  music.UseBackend(std::move(backend));
  music.SetSoundsPath(test::SoundsFolder());
  music.Init();
  // The device's own words, and no other sound library named.
  EXPECT_EQ(music.OutputProblem(), "no output device");
  EXPECT_TRUE(
      log.Has("TSoundEngine.OpenOutput", {"Could not open the sound output: no output device"}))
      << log.All();
  music.PlayClick();
  ASSERT_TRUE(music.OpenMusic(AudioFixture("sweep.flac")));
  music.Play();
  EXPECT_FALSE(music.Finished()) << "a song that never plays must not count as over";
  // The silent output takes the song at a device's pace: it moves on.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // No Render call drives this output, so the loop polls real time for up to five seconds until
  // the song has advanced 0.1 s.
  while (music.Position() < 0.1 && std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_GE(music.Position(), 0.1);
  EXPECT_FALSE(music.Finished());
  music.SetBufferSize(-1);
  // -1 selects the automatic size; with no device the minimum buffer is 10.
  EXPECT_EQ(music.Bass()->FBassInfoMinBuf, 10);
}

TEST(Music, CloseThenPlayIsSafe) {
  OfflineMusic m;
  ASSERT_TRUE(m.Music.OpenMusic(AudioFixture("sweep.flac")));
  m.Music.Play();
  m.Music.Close();
  m.Music.Play();
  m.Music.MoveTo(2.0);
  EXPECT_EQ(m.Music.Position(), -1.0);
  EXPECT_TRUE(m.Music.Finished());
  EXPECT_TRUE(Silent(m.Devices->Render(1000)));
}

TEST(Music, BufferSizeReopensTheOutput) {
  OfflineMusic m;
  // Automatic: the device's 10 ms + 20 + 30.
  EXPECT_EQ(m.Devices->BufferFrames(), 60 * 441 / 10);
  m.Music.SetBufferSize(100);
  // 100 ms at 44100 Hz is 4410 frames; the setting reopens the output with that size.
  EXPECT_EQ(m.Devices->BufferFrames(), 4410);
  m.Music.SetBufferSize(1001); // out of range: unchanged
  EXPECT_EQ(m.Devices->BufferFrames(), 4410);
  m.Music.SetBufferSize(-1);
  EXPECT_EQ(m.Devices->BufferFrames(), 2646);
}

// From the cases below, a capture word holds the left channel's singer in its low byte and the
// right one's in the next byte; a singer number above Singers is dropped, and a device whose word
// becomes 0 is not opened.
struct CardSetup {
  std::vector<std::pair<int, int>> Channels; // ChannelL, ChannelR per device
  int Singers;
  std::vector<uint32_t> Words; // capture word per device, 0 = not started
};

class StartRecordCases : public ::testing::TestWithParam<CardSetup> {};

TEST_P(StartRecordCases, StartsTheAssignedChannelsOnly) {
  const auto& setup = GetParam();
  AudioGlobals globals(setup.Singers);
  OfflineMusic m(std::vector<std::string>(setup.Channels.size(), "Mic"));
  for (auto [left, right] : setup.Channels)
    globals.Settings().CardList.push_back({"Mic", 0, left, right, true});
  m.Music.StartRecord();
  for (size_t d = 0; d < setup.Channels.size(); ++d) {
    EXPECT_EQ(m.Devices->CaptureOpen(static_cast<int32_t>(d)), setup.Words[d] != 0) << d;
    if (setup.Words[d]) {
      EXPECT_EQ(m.Music.Bass()->CaptureWord(d), setup.Words[d]) << d;
    }
  }
  m.Music.CaptureStop();
  for (size_t d = 0; d < setup.Channels.size(); ++d)
    EXPECT_FALSE(m.Devices->CaptureOpen(static_cast<int32_t>(d)));
}

// For instance {{1, 2}, {0, 0}, {0, 3}} with 3 singers gives 1 + 256 * 2 = 513 for the first
// device, leaves the second closed and gives 256 * 3 = 768 for the third; {{3, 4}} with 2 singers
// drops both channels.
INSTANTIATE_TEST_SUITE_P(
    Cards, StartRecordCases,
    ::testing::Values(CardSetup{{{3, 4}}, 2, {0}}, CardSetup{{{1, 5}}, 2, {1}},
                      CardSetup{{{1, 2}, {0, 0}, {0, 3}}, 3, {1 + 256 * 2, 0, 256 * 3}},
                      CardSetup{{{2, 1}}, 6, {2 + 256}}));

TEST(Music, CaptureFromADeviceReachesTheDetector) {
  AudioGlobals globals(2);
  globals.Settings().Echo = 1;
  OfflineMusic m({"Mic"});
  globals.Settings().CardList = {{"Mic", 0, 2, 1, true}};
  m.Music.StartRecord();
  // ChannelL 2 and ChannelR 1 send the 440 Hz left side to singer 2 and the 261.63 Hz right side
  // to singer 1.
  auto stereo = test::Stereo(test::Sine(440, 0.5, 8820), test::Sine(261.63, 0.5, 8820));
  ASSERT_TRUE(m.Devices->Deliver(0, stereo.data(), 8820));
  auto& singer1 = *globals.Rec().Buffer[0];
  auto& singer2 = *globals.Rec().Buffer[1];
  singer2.AnalizujBufor();
  EXPECT_TRUE(singer2.SzczytJest);
  EXPECT_EQ(singer2.Ton, 9);
  singer1.AnalizujBufor();
  EXPECT_EQ(singer1.Ton, 0);
  // The echo stream plays what was sung on the one output.
  EXPECT_NE(m.Music.Bass()->GetSoundCards()[0].BassPlayStream, 0u);
  auto out = m.Devices->Render(4000);
  EXPECT_FALSE(Silent(out));
  // Equal left and right samples show the echo is mono.
  EXPECT_EQ(out[0], out[1]); // mono echo on both sides
  m.Music.CaptureStop();
  EXPECT_EQ(m.Music.Bass()->GetSoundCards()[0].BassPlayStream, 0u);
  // After CaptureStop, Deliver returns false and the echo stream handle is 0 again.
  EXPECT_FALSE(m.Devices->Deliver(0, stereo.data(), 441));
}

TEST(Music, StopRecordChecksTheDeviceIndex) {
  AudioGlobals globals(2);
  OfflineMusic m({"Mic"});
  // The saved settings know more cards than are plugged in.
  globals.Settings().CardList = {{"Mic", 0, 1, 0, true}, {"Gone", 0, 2, 0, true}};
  m.Music.StartRecord();
  EXPECT_TRUE(m.Devices->CaptureOpen(0));
  m.Music.CaptureStop();
  // Out-of-range device indexes return false.
  EXPECT_FALSE(m.Music.Bass()->StopRecord(7));
  EXPECT_FALSE(m.Music.Bass()->StartEcho(1));
  EXPECT_FALSE(m.Music.Bass()->StopEcho(200));
}

TEST(Music, StartingCaptureTwiceKeepsTheRunningCapture) {
  AudioGlobals globals(2);
  globals.Settings().Echo = 1; // every captured sample is kept, so a double shows
  OfflineMusic m({"Mic", "Other"});
  globals.Settings().CardList = {{"Mic", 0, 1, 0, true}};
  m.Music.StartRecord();
  const uint32_t first = m.Music.Bass()->GetSoundCards()[0].BassRecordStream;
  // The second start names another singer for the same channel.
  globals.Settings().CardList[0].ChannelL = 2;
  m.Music.StartRecord();
  EXPECT_EQ(m.Devices->CaptureCount(0), 1);
  EXPECT_EQ(m.Devices->CaptureCount(1), 0);
  EXPECT_EQ(m.Music.Bass()->GetSoundCards()[0].BassRecordStream, first);
  EXPECT_EQ(m.Music.Bass()->CaptureWord(0), 2u);
  auto stereo = test::Stereo(test::Sine(440, 0.5, 882), test::Sine(220, 0.5, 882));
  ASSERT_TRUE(m.Devices->Deliver(0, stereo.data(), 882));
  // 882 samples arrive once, all to singer 2, so the reused stream delivers nothing twice.
  EXPECT_EQ(globals.Rec().Buffer[1]->BufferFinal.Size(), 882); // once, to singer 2
  EXPECT_EQ(globals.Rec().Buffer[0]->BufferFinal.Size(), 0);
  m.Music.CaptureStop();
  EXPECT_EQ(m.Devices->CaptureCount(0), 0);
  EXPECT_FALSE(m.Devices->Deliver(0, stereo.data(), 441));
}

TEST(Music, ChannelCheck) {
  struct Case {
    std::vector<std::pair<int, int>> Channels;
    int Result, Player;
  };
  // In these cases the player argument stays at -7 exactly where the result is 0, including the
  // empty card list.
  for (const Case& c :
       {Case{{{2, 2}}, 1, 2}, Case{{{1, 0}, {0, 1}}, 2, 1}, Case{{{1, 2}, {3, 4}}, 0, -7},
        Case{{{0, 3}, {3, 0}}, 2, 3}, Case{{}, 0, -7}}) {
    AudioGlobals globals(2);
    OfflineMusic m(std::vector<std::string>(c.Channels.size(), "Mic"));
    for (auto [left, right] : c.Channels)
      globals.Settings().CardList.push_back({"Mic", 0, left, right, true});
    int32_t sc1 = -1, sc2 = -1, player = -7;
    EXPECT_EQ(m.Music.TestForProperConfiguration(sc1, sc2, player), c.Result);
    EXPECT_EQ(player, c.Player);
  }
}

} // namespace
} // namespace vx
