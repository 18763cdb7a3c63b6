#pragma once
// Signals and global set-up shared by the audio tests.

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "audio/record.h"
#include "config/options.h"
#include "core/commandline.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace vx::test {

// The source tree the tests were built from.
inline std::filesystem::path AudioSourceRoot() { return SourceDir(); }

inline std::string AudioFixture(const std::string& name) {
  return (AudioSourceRoot() / "tests/audio/fixtures" / name).string();
}

// `count` samples of a sine of `freq` Hz at `level` of full scale.
inline std::vector<int16_t> Sine(double freq, double level, int count, double phase = 0) {
  std::vector<int16_t> out(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    out[i] = static_cast<int16_t>(
        std::lrint(level * 32767.0 * std::sin(phase + 2 * M_PI * freq * i / 44100.0)));
  return out;
}

// Interleaves a left and a right channel into stereo frames.
inline std::vector<int16_t> Stereo(const std::vector<int16_t>& left,
                                   const std::vector<int16_t>& right) {
  std::vector<int16_t> out(2 * left.size());
  for (size_t i = 0; i < left.size(); ++i) {
    out[2 * i] = left[i];
    out[2 * i + 1] = i < right.size() ? right[i] : 0;
  }
  return out;
}

// Options, a record and a singer count published for one test, taken back
// afterwards.
class AudioGlobals {
public:
  explicit AudioGlobals(int32_t singers = 1) { SetSingers(singers); }
  ~AudioGlobals() { SetSingerCountSource(nullptr); }
  void SetSingers(int32_t singers) {
    SetSingerCountSource([singers] { return singers; });
  }
  TOptionsSettings& Settings() { return FOptions.Settings; }
  TRecord& Rec() { return FRecord; }

private:
  TOptions FOptions;
  TRecord FRecord;
  ScopedGlobal<TOptions> FOptionsGlobal{Options, &FOptions};
  ScopedGlobal<TRecord> FRecordGlobal{Record, &FRecord};
};

// A voice of `frames` stereo frames: on the left a click every 50 ms, each
// a little louder than the one before (so that none is like its neighbours),
// silence between; nothing on the right.
inline std::vector<int16_t> ClickVoice(int frames) {
  std::vector<int16_t> out(static_cast<size_t>(frames) * 2, 0);
  for (int i = 0, k = 0; i < frames; i += 2205, ++k)
    out[2 * static_cast<size_t>(i)] = static_cast<int16_t>(4000 + (k * 97) % 20000);
  return out;
}

// How far the voice captured for singer 1 trails the music, in seconds, as a
// frame of the sing screen sees it (under the buffers' locks). Needs the
// recording (SavePlayback or Echo) on: its length is how much arrived. The
// music is read on both sides of it; a reading the scheduler tore apart (the
// music moved on by more than 2 ms meanwhile) is taken again.
inline double VoiceLag(TRecord& record, TMusic& music) {
  for (;;) {
    const double before = music.Position();
    record.LockBuffers();
    const double captured = static_cast<double>(record.Buffer[0]->BufferFinal.Size()) / 44100.0;
    record.UnlockBuffers();
    const double after = music.Position();
    if (after - before <= 0.002)
      return (before + after) / 2 - captured;
  }
}

// Whether `buffer` recorded the left channel of the stereo `voice` from its
// start, nothing lost, repeated or out of order.
inline bool RecordedInOrder(TBuffer& buffer, const std::vector<int16_t>& voice) {
  std::lock_guard lock(buffer.Mutex);
  const auto& recorded = buffer.BufferFinal.Data();
  if (recorded.size() * 2 > voice.size())
    return false;
  for (size_t i = 0; i < recorded.size(); ++i)
    if (recorded[i] != voice[2 * i])
      return false;
  return true;
}

inline std::string SoundsFolder() { return (AudioSourceRoot() / "data/Sounds").string() + "/"; }

inline bool Silent(const std::vector<int16_t>& samples) {
  return std::all_of(samples.begin(), samples.end(), [](int16_t v) { return v == 0; });
}

// A started TMusic on offline devices, published as the game's music, with
// the command line `args`.
struct OfflineMusic {
  explicit OfflineMusic(std::vector<std::string> devices = {"Mic"},
                        std::vector<std::string> args = {"vocalumen"})
      : CommandLineArgs(std::move(args)) {
    auto backend = std::make_unique<TOfflineAudioBackend>(std::move(devices));
    Devices = backend.get();
    Music.UseBackend(std::move(backend));
    Music.SetSoundsPath(SoundsFolder());
    Music.Init();
    MusicGlobal.emplace(vx::Music, &Music);
  }
  TCommandLine CommandLineArgs;
  TOfflineAudioBackend* Devices;
  TMusic Music;
  ScopedGlobal<TCommandLine> CommandLineGlobal{CommandLine, &CommandLineArgs};
  std::optional<ScopedGlobal<TMusic>> MusicGlobal;
};

} // namespace vx::test
