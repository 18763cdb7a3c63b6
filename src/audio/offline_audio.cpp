/*
 * Builds the offline sound from a recording and drives it frame by frame. FromFile decodes the
 * whole file into one interleaved stereo buffer. The constructor keeps that buffer next to an
 * offline backend it owns until TakeBackend hands the backend over. FBackend keeps pointing at
 * those devices, so Advance still renders them and feeds their captures after the hand-over. Each
 * Advance renders one bounded step and gives every capture device the stretch of the recording
 * that ends at the music position.
 */
#include "audio/offline_audio.h"

#include "audio/decoder.h"

#include <algorithm>
#include <cmath>

namespace vx {

std::unique_ptr<TOfflineAudio> TOfflineAudio::FromFile(const std::string& path,
                                                       std::string* error) {
  auto decoder = TAudioDecoder::Open(path, error);
  if (!decoder)
    return nullptr;
  std::vector<int16_t> recording;
  // Room for 4096 stereo frames; Read counts frames, so each frame it reports is two samples to
  // copy.
  std::vector<int16_t> part(2 * 4096);
  for (;;) {
    const int64_t got = decoder->Read(part.data(), 4096);
    if (got <= 0)
      break;
    recording.insert(recording.end(), part.begin(), part.begin() + 2 * got);
  }
  return std::make_unique<TOfflineAudio>(std::move(recording));
}

TOfflineAudio::TOfflineAudio(std::vector<int16_t> recording)
    : FRecording(std::move(recording)), FOwned(std::make_unique<TOfflineAudioBackend>()),
      FBackend(FOwned.get()) {
  // A trailing odd sample belongs to no whole frame; dropping it keeps RecordingFrames exact.
  if (FRecording.size() % 2 != 0)
    FRecording.pop_back();
}

std::unique_ptr<IAudioBackend> TOfflineAudio::TakeBackend() { return std::move(FOwned); }

std::vector<int16_t> TOfflineAudio::StretchAt(int64_t firstFrame, int32_t frames) const {
  // Frames before the recording's start or past its end stay zero, so the result always has
  // `frames` frames, even far outside the recording.
  std::vector<int16_t> stretch(size_t(frames) * 2, 0);
  const int64_t available = RecordingFrames();
  for (int32_t i = 0; i < frames; ++i) {
    const int64_t at = firstFrame + i;
    if (at < 0 || at >= available)
      continue;
    stretch[2 * size_t(i)] = FRecording[2 * size_t(at)];
    stretch[2 * size_t(i) + 1] = FRecording[2 * size_t(at) + 1];
  }
  return stretch;
}

void TOfflineAudio::Advance(double seconds, const TMusicPosition& musicPosition) {
  if (!FBackend || !(seconds > 0))
    return;
  const double step = std::min(seconds, kMaxStepSeconds);
  const auto frames = static_cast<int32_t>(std::lrint(step * IAudioBackend::kRate));
  if (frames <= 0)
    return;
  FBackend->Render(frames);
  const double position = musicPosition ? musicPosition() : -1.0;
  std::vector<int16_t> heard;
  if (position >= 0) {
    // The stretch ends at the music position. With kRate at 44100, a 2.0 s position and a 0.04 s
    // step (1764 frames) give frames 86436 to 88199.
    const int64_t end = std::llrint(position * IAudioBackend::kRate);
    heard = StretchAt(end - frames, frames);
  } else {
    // Without a music position every capture still gets the step's length, as silence.
    heard.assign(size_t(frames) * 2, 0);
  }
  for (int32_t device = 0; device < int32_t(FBackend->CaptureDevices().size()); ++device)
    FBackend->Deliver(device, heard.data(), frames);
}

} // namespace vx
