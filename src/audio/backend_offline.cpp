/*
 * An audio backend without hardware. Render pulls output from the stored fill in buffer-sized
 * steps and moves the virtual clock on, and Deliver pushes test samples to each capture open on a
 * device in 441-frame periods. One mutex guards all state, but callbacks run outside it, and a
 * count of running callbacks per id lets CloseCapture wait for one in progress.
 */
#include "audio/backend_offline.h"

#include <algorithm>

namespace vx {

TOfflineAudioBackend::TOfflineAudioBackend(std::vector<std::string> captureDevices)
    : FCaptureNames(std::move(captureDevices)) {}

bool TOfflineAudioBackend::OpenOutput(int32_t bufferFrames, OutputFn fill) {
  std::lock_guard lock(FMutex);
  if (FOutputFails) {
    FLastError = "no output device";
    return false;
  }
  FFill = std::move(fill);
  // At least one frame, so the step in Render stays positive and its loop ends.
  FBufferFrames = std::max(bufferFrames, 1);
  return true;
}

void TOfflineAudioBackend::CloseOutput() {
  std::lock_guard lock(FMutex);
  FFill = nullptr;
}

bool TOfflineAudioBackend::OutputOpen() const {
  std::lock_guard lock(FMutex);
  return static_cast<bool>(FFill);
}

uint32_t TOfflineAudioBackend::OpenCapture(int32_t index, CaptureFn receive) {
  std::lock_guard lock(FMutex);
  if (index < 0 || index >= static_cast<int32_t>(FCaptureNames.size())) {
    FLastError = "no such capture device";
    return 0;
  }
  uint32_t id = FNextId++;
  FCaptures[id] = TCapture{index, std::move(receive)};
  return id;
}

bool TOfflineAudioBackend::CloseCapture(uint32_t id) {
  std::unique_lock lock(FMutex);
  if (FCaptures.erase(id) == 0)
    return false;
  // The wait releases the mutex while blocked, which lets Deliver take it to decrement the count
  // and notify.
  FIdle.wait(lock, [&] { return FInFlight[id] == 0; });
  FInFlight.erase(id);
  return true;
}

double TOfflineAudioBackend::Now() const {
  std::lock_guard lock(FMutex);
  // For example, after 22050 rendered frames Now() returns 0.5 seconds.
  return static_cast<double>(FRendered) / kRate;
}

std::vector<int16_t> TOfflineAudioBackend::Render(int32_t frames) {
  std::vector<int16_t> out(static_cast<size_t>(std::max(frames, 0)) * 2, 0);
  int32_t done = 0;
  while (done < frames) {
    OutputFn fill;
    int32_t step;
    {
      std::lock_guard lock(FMutex);
      fill = FFill;
      // With no output ever opened the buffer size is 0 and the rest of the request is one step; a
      // 1000-frame render with 256-frame fills runs as 256, 256, 256, 232.
      step = std::min(FBufferFrames > 0 ? FBufferFrames : frames, frames - done);
    }
    // Without a fill the frames stay zero, yet the clock still moves on by the step.
    if (fill)
      fill(out.data() + 2 * done, step);
    done += step;
    std::lock_guard lock(FMutex);
    FRendered += step;
  }
  return out;
}

int32_t TOfflineAudioBackend::CaptureCount(int32_t index) const {
  std::lock_guard lock(FMutex);
  return static_cast<int32_t>(
      std::count_if(FCaptures.begin(), FCaptures.end(),
                    [index](const auto& entry) { return entry.second.Index == index; }));
}

bool TOfflineAudioBackend::Deliver(int32_t index, const int16_t* stereo, int32_t frames) {
  constexpr int32_t kPeriod = 441;
  bool any = false;
  for (int32_t done = 0; done < frames; done += kPeriod) {
    const int32_t step = std::min(kPeriod, frames - done);
    std::vector<std::pair<uint32_t, CaptureFn>> receivers;
    {
      std::lock_guard lock(FMutex);
      for (auto& [id, capture] : FCaptures) {
        if (capture.Index == index) {
          // Receivers are copied and counted under the lock so they can be called after it is
          // released.
          receivers.emplace_back(id, capture.Receive);
          ++FInFlight[id];
        }
      }
    }
    if (receivers.empty())
      return any;
    any = true;
    for (auto& [id, receive] : receivers) {
      receive(stereo + 2 * done, step);
      std::lock_guard lock(FMutex);
      --FInFlight[id];
    }
    FIdle.notify_all();
  }
  return any;
}

} // namespace vx
