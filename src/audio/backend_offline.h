#pragma once
// Audio devices without hardware: the output is rendered on request and the
// capture devices receive the samples a test hands them, on a virtual clock
// that advances only with rendered frames.

#include "audio/backend.h"

#include <condition_variable>
#include <map>
#include <mutex>

namespace vx {

class TOfflineAudioBackend : public IAudioBackend {
public:
  explicit TOfflineAudioBackend(std::vector<std::string> captureDevices = {"Offline capture"});

  bool OpenOutput(int32_t bufferFrames, OutputFn fill) override;
  void CloseOutput() override;
  bool OutputOpen() const override;
  int32_t OutputLatencyFrames() const override { return 0; }
  int32_t MinBufferMs() const override { return FMinBufferMs; }
  std::vector<std::string> CaptureDevices() override { return FCaptureNames; }
  uint32_t OpenCapture(int32_t index, CaptureFn receive) override;
  bool CloseCapture(uint32_t id) override;
  double Now() const override;
  std::string LastError() const override { return FLastError; }

  // Runs the output for `frames` frames, in fills of the buffer size, and
  // returns what it produced; the clock moves on by as much.
  std::vector<int16_t> Render(int32_t frames);
  // Hands `frames` stereo frames to capture device `index`, in 441-frame
  // calls like a device with a 10 ms period. False when it is not open.
  bool Deliver(int32_t index, const int16_t* stereo, int32_t frames);
  bool CaptureOpen(int32_t index) const { return CaptureCount(index) > 0; }
  // How many captures of device `index` are open.
  int32_t CaptureCount(int32_t index) const;
  int32_t BufferFrames() const { return FBufferFrames; }
  void SetOutputFails(bool fails) { FOutputFails = fails; }
  void SetMinBufferMs(int32_t ms) { FMinBufferMs = ms; }

private:
  mutable std::mutex FMutex;
  std::vector<std::string> FCaptureNames;
  OutputFn FFill;
  int32_t FBufferFrames = 0;
  int64_t FRendered = 0;
  bool FOutputFails = false;
  int32_t FMinBufferMs = 10;
  std::string FLastError;
  struct TCapture {
    int32_t Index;
    CaptureFn Receive;
  };
  std::map<uint32_t, TCapture> FCaptures;
  // Callbacks running per capture id: closing waits for them, as a real
  // device does.
  std::map<uint32_t, int> FInFlight;
  std::condition_variable FIdle;
  uint32_t FNextId = 1;
};

} // namespace vx
