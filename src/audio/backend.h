#pragma once
// The audio devices the sound engine plays to and captures from: SDL2 for
// the game, an offline stand-in for tests that runs in lockstep with a
// virtual clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class IAudioBackend {
public:
  static constexpr int32_t kRate = 44100;

  // Fills `frames` interleaved stereo frames (16-bit).
  using OutputFn = std::function<void(int16_t* out, int32_t frames)>;
  // Receives `frames` interleaved stereo frames (16-bit) from one device.
  using CaptureFn = std::function<void(const int16_t* in, int32_t frames)>;

  virtual ~IAudioBackend() = default;

  // One output at 44100 Hz stereo 16-bit with about `bufferFrames` frames
  // per fill. Replaces an output already open.
  virtual bool OpenOutput(int32_t bufferFrames, OutputFn fill) = 0;
  virtual void CloseOutput() = 0;
  virtual bool OutputOpen() const = 0;
  // Frames handed over that the listener has not heard yet.
  virtual int32_t OutputLatencyFrames() const = 0;
  // Shortest buffer the output allows, in ms; -1 when unknown.
  virtual int32_t MinBufferMs() const = 0;

  virtual std::vector<std::string> CaptureDevices() = 0;
  // Opens capture device `index` at 44100 Hz stereo 16-bit, about 10 ms per
  // call of `receive`, and starts it. 0 on failure, else an id.
  virtual uint32_t OpenCapture(int32_t index, CaptureFn receive) = 0;
  // Stops and closes; waits for a callback in progress to end.
  virtual bool CloseCapture(uint32_t id) = 0;

  // Seconds on a clock that never goes backwards.
  virtual double Now() const = 0;
  // The reason of the last failure.
  virtual std::string LastError() const = 0;
};

std::unique_ptr<IAudioBackend> MakeSdlAudioBackend();

} // namespace vx
