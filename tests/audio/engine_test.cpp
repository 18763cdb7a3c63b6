/*
 * Checks the sound engine against an offline backend, where Render mixes the given number of
 * stereo frames on demand and returns them, so each test compares what the engine produced with
 * samples decoded straight from the same fixture. Each fixture test starts from an engine with a
 * 512-frame output already open. The tests create streams, play, stop, seek or change volume, then
 * render and compare samples and positions. Positions are counted in frames, and every frame holds
 * two interleaved samples.
 */
#include "audio/backend_offline.h"
#include "audio/decoder.h"
#include "audio/sound_engine.h"

#include "audio_test_util.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::AudioFixture;

// Reads at most `frames` frames and shrinks the result to what Read returned, so a shorter file
// gives fewer; the end-of-stream test asks for 44100 frames only to learn the tone's real length.
std::vector<int16_t> DecodeFromStart(const std::string& name, int64_t frames) {
  auto decoder = TAudioDecoder::Open(AudioFixture(name));
  std::vector<int16_t> out(2 * frames);
  out.resize(2 * decoder->Read(out.data(), frames));
  return out;
}

// Frame `from` starts at sample 2 * from; for example, Slice(all, 5000, 1000) is samples 10000 up
// to 11999. The range must lie inside `all`.
std::vector<int16_t> Slice(const std::vector<int16_t>& all, int64_t from, int64_t frames) {
  return {all.begin() + 2 * from, all.begin() + 2 * (from + frames)};
}

class OfflineEngine : public ::testing::Test {
protected:
  OfflineEngine() {
    // The engine takes ownership of the backend; Devices keeps a raw pointer to it for Render,
    // valid while Engine lives.
    auto backend = std::make_unique<TOfflineAudioBackend>();
    Devices = backend.get();
    Engine = std::make_unique<TSoundEngine>(std::move(backend));
    EXPECT_TRUE(Engine->OpenOutput(512));
  }
  TOfflineAudioBackend* Devices;
  std::unique_ptr<TSoundEngine> Engine;
};

// Position advances only by frames rendered while the stream plays; handle 0 and a handle never
// created both give -1.
TEST_F(OfflineEngine, PositionIsWhatWasRendered) {
  uint32_t song = Engine->StreamCreateFile(AudioFixture("sweep_cbr.mp3"));
  ASSERT_NE(song, 0u);
  EXPECT_EQ(Engine->Position(song), 0);
  Devices->Render(1000); // not playing yet
  EXPECT_EQ(Engine->Position(song), 0);
  ASSERT_TRUE(Engine->Play(song, false));
  auto heard = Devices->Render(10000);
  EXPECT_EQ(Engine->Position(song), 10000);
  EXPECT_EQ(heard, DecodeFromStart("sweep_cbr.mp3", 10000));
  EXPECT_EQ(Engine->Position(0), -1);
  EXPECT_EQ(Engine->Position(999), -1);
}

TEST_F(OfflineEngine, SeekPlaysWhatDecodingFromTheStartGives) {
  auto reference = DecodeFromStart("sweep_vbr.mp3", 3 * 44100);
  uint32_t song = Engine->StreamCreateFile(AudioFixture("sweep_vbr.mp3"));
  Engine->Play(song, false);
  Devices->Render(3000);
  for (int64_t target : {90000, 20000, 44100}) {
    ASSERT_TRUE(Engine->SetPosition(song, target));
    EXPECT_EQ(Engine->Position(song), target);
    EXPECT_EQ(Devices->Render(700), Slice(reference, target, 700)) << target;
    EXPECT_EQ(Engine->Position(song), target + 700);
  }
}

TEST_F(OfflineEngine, StopKeepsThePositionAndPlayGoesOn) {
  auto reference = DecodeFromStart("sweep.ogg", 20000);
  uint32_t song = Engine->StreamCreateFile(AudioFixture("sweep.ogg"));
  Engine->Play(song, false);
  Devices->Render(5000);
  ASSERT_TRUE(Engine->Stop(song));
  EXPECT_FALSE(Engine->IsActive(song));
  EXPECT_EQ(Engine->Position(song), 5000);
  // A stopped stream adds nothing to the mix: 3000 frames come out as 6000 zero samples, and its
  // position stays at 5000.
  EXPECT_EQ(Devices->Render(3000), std::vector<int16_t>(6000, 0));
  EXPECT_EQ(Engine->Position(song), 5000);
  Engine->Play(song, false);
  EXPECT_EQ(Devices->Render(1000), Slice(reference, 5000, 1000));
  EXPECT_EQ(Engine->Position(song), 6000);
}

TEST_F(OfflineEngine, EndMakesTheStreamInactive) {
  uint32_t tone = Engine->StreamCreateFile(AudioFixture("tone440_mono22k.mp3"));
  // Sample count halved gives the tone's length in frames.
  const int64_t length = DecodeFromStart("tone440_mono22k.mp3", 44100).size() / 2;
  Engine->Play(tone, false);
  Devices->Render(static_cast<int32_t>(length - 100));
  EXPECT_TRUE(Engine->IsActive(tone));
  auto tail = Devices->Render(1000);
  EXPECT_FALSE(Engine->IsActive(tone));
  EXPECT_EQ(Engine->Position(tone), length);
  // After the last 100 frames of the tone, the other 900 frames of this render must be silence.
  EXPECT_EQ(Slice(tail, 100, 900), std::vector<int16_t>(1800, 0));
}

TEST_F(OfflineEngine, TheSumSaturates) {
  auto constant = [](int16_t value) {
    // The callback fills bytes / 2 samples with `value` and reports every byte as written.
    return [value](uint32_t, void* buffer, uint32_t bytes) {
      std::fill_n(static_cast<int16_t*>(buffer), bytes / 2, value);
      return bytes;
    };
  };
  uint32_t a = Engine->StreamCreate(constant(30000));
  uint32_t b = Engine->StreamCreate(constant(30000));
  Engine->Play(a, false);
  Engine->Play(b, false);
  // 30000 + 30000 = 60000 must clip to 32767.
  EXPECT_EQ(Devices->Render(10), std::vector<int16_t>(20, 32767));
  Engine->StreamFree(a);
  Engine->StreamFree(b);
  uint32_t c = Engine->StreamCreate(constant(-30000));
  uint32_t d = Engine->StreamCreate(constant(-30000));
  Engine->Play(c, false);
  Engine->Play(d, false);
  Engine->SetVolume(d, 0.5f);
  // -30000 + 0.5 * -30000 = -45000 must clip to -32768.
  EXPECT_EQ(Devices->Render(10), std::vector<int16_t>(20, -32768));
}

TEST_F(OfflineEngine, EffectRestartsFromItsStart) {
  auto reference = DecodeFromStart("sweep_cbr.mp3", 4000);
  uint32_t effect = Engine->StreamCreateFile(AudioFixture("sweep_cbr.mp3"));
  Engine->Play(effect, true);
  Devices->Render(2500);
  // Playing with the restart flag set sends the stream back to frame 0, even while it is still
  // playing.
  Engine->Play(effect, true); // cuts itself off
  EXPECT_EQ(Engine->Position(effect), 0);
  EXPECT_EQ(Devices->Render(1500), Slice(reference, 0, 1500));
}

TEST_F(OfflineEngine, VolumeScalesAndStreamsMix) {
  auto reference = DecodeFromStart("sweep.flac", 2000);
  uint32_t one = Engine->StreamCreateFile(AudioFixture("sweep.flac"));
  uint32_t two = Engine->StreamCreateFile(AudioFixture("sweep.flac"));
  Engine->SetVolume(one, 0.25f);
  Engine->SetVolume(two, 0.25f);
  Engine->Play(one, false);
  Engine->Play(two, false);
  auto out = Devices->Render(2000);
  // Two copies at 0.25 each add up to half the reference; a tolerance of 1 allows for rounding,
  // and every 97th sample is checked.
  for (size_t i = 0; i < out.size(); i += 97)
    EXPECT_NEAR(out[i], reference[i] / 2.0, 1.0) << i;
}

TEST(SoundEngineLatency, HeardPositionNeverRunsAheadOrBack) {
  // A backend whose listener is one buffer behind, with a clock the test sets.
  class LateBackend : public TOfflineAudioBackend {
  public:
    // The listener hears each mixed frame 1024 frames after it is handed over, so the heard
    // position is what was handed over minus this, moved on by the clock and capped at what was
    // handed over.
    int32_t OutputLatencyFrames() const override { return 1024; }
    double Now() const override { return Clock; }
    double Clock = 0;
  };
  auto backend = std::make_unique<LateBackend>();
  LateBackend* devices = backend.get();
  TSoundEngine engine(std::move(backend));
  engine.OpenOutput(1024);
  uint32_t song = engine.StreamCreateFile(AudioFixture("sweep.flac"));
  engine.Play(song, false);
  devices->Render(1024); // mixed at t = 0: heard from 0 on
  EXPECT_EQ(engine.Position(song), 0);
  devices->Clock = 512.0 / 44100;
  // 512 / 44100 s after the fill at t = 0, the listener is 512 frames in.
  EXPECT_EQ(engine.Position(song), 512);
  devices->Clock = 5.0; // no new fill: stays at what was handed over
  EXPECT_EQ(engine.Position(song), 1024);
  devices->Clock = 5.0;
  // 2048 frames handed over at t = 5, minus 1024 of latency, puts the listener at 1024: no jump
  // back from the capped value.
  devices->Render(1024); // handed 2048 at t = 5: listener at 1024
  EXPECT_EQ(engine.Position(song), 1024);
}

} // namespace
} // namespace vx
