#pragma once
// Sound without hardware for automated runs of the whole game: the output is
// rendered as the frames go by, and the microphone is a recording that every
// open capture device hears at the music's position, as from a singer who
// sings exactly in time with what plays. Music and capture move in lockstep,
// so a slow machine plays the song slower but never out of step.

#include "audio/backend_offline.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TOfflineAudio {
public:
  // The environment variable that names the recording; the game uses this
  // sound instead of SDL's when it is set.
  static constexpr const char* kEnvironmentVariable = "VX_OFFLINE_MICROPHONE";
  // A frame that took longer still advances the sound by this much only:
  // a beat is never skipped however slowly the frames come.
  static constexpr double kMaxStepSeconds = 0.04;

  // Reads the recording (any audio file the decoder reads); null with the
  // reason in `error` when it cannot be read.
  static std::unique_ptr<TOfflineAudio> FromFile(const std::string& path, std::string* error);
  // The recording as interleaved 44100 Hz stereo 16-bit frames.
  explicit TOfflineAudio(std::vector<int16_t> recording);

  // The devices to hand to TMusic::UseBackend, once; this object drives
  // them as long as they live.
  std::unique_ptr<IAudioBackend> TakeBackend();

  // The music position in seconds, or a negative value when no music plays.
  using TMusicPosition = std::function<double()>;
  // Renders `seconds` of output (at most kMaxStepSeconds) and gives every
  // open capture device the stretch of the recording under the music just
  // played; silence while no music plays.
  void Advance(double seconds, const TMusicPosition& musicPosition);

  int64_t RecordingFrames() const { return int64_t(FRecording.size() / 2); }

private:
  std::vector<int16_t> StretchAt(int64_t firstFrame, int32_t frames) const;

  std::vector<int16_t> FRecording;
  std::unique_ptr<TOfflineAudioBackend> FOwned;
  TOfflineAudioBackend* FBackend = nullptr;
};

} // namespace vx
