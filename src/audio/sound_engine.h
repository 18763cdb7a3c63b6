#pragma once
// Our sound engine: decoded file streams and callback-fed streams mixed into
// one 44100 Hz stereo 16-bit output, and capture from the devices of an
// audio backend. Handles are non-zero 32-bit numbers; 0 means failure.

#include "audio/backend.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vx {

class TAudioDecoder;
class TSilentOutput;

class TSoundEngine {
public:
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kDefaultBufferFrames = 1024;

  // Fills `bytes` bytes of 16-bit mono at 44100 Hz; returns the bytes written.
  using FillProc = std::function<uint32_t(uint32_t handle, void* buffer, uint32_t bytes)>;
  // Receives interleaved 16-bit stereo; false stops nothing (kept for shape).
  using RecordProc = bool (*)(uint32_t handle, const void* buffer, uint32_t bytes, void* user);

  explicit TSoundEngine(std::unique_ptr<IAudioBackend> backend);
  ~TSoundEngine();
  TSoundEngine(const TSoundEngine&) = delete;
  TSoundEngine& operator=(const TSoundEngine&) = delete;

  // Opens the output; streams keep playing across a reopen. When the
  // device cannot be opened, a silent output takes its place (see
  // OutputProblem), so that songs still run in real time.
  bool OpenOutput(int32_t bufferFrames = kDefaultBufferFrames);
  // Why the output is silent: the device's own error; empty while a device
  // plays.
  std::string OutputProblem() const;
  bool SetBufferMs(int32_t ms);
  bool OutputOpen() const;
  int32_t MinBufferMs() const;
  std::string LastError() const;
  IAudioBackend& Backend() { return *FBackend; }

  uint32_t StreamCreateFile(const std::string& path);
  uint32_t StreamCreate(FillProc fill);
  bool StreamFree(uint32_t handle);
  // From the start when `restart`, else from the current position.
  bool Play(uint32_t handle, bool restart);
  // Stops; the position stays where the listener was.
  bool Stop(uint32_t handle);
  // Playing and not yet heard to its end.
  bool IsActive(uint32_t handle);
  // In frames; -1 when unknown or no such stream.
  int64_t Length(uint32_t handle);
  // The frame being heard now; never goes backwards while playing; -1 with
  // no such stream.
  int64_t Position(uint32_t handle);
  bool SetPosition(uint32_t handle, int64_t frame);
  bool SetVolume(uint32_t handle, float volume);

  // The guide voice of a file stream: a second file (the song's voice alone)
  // decoded along with the stream and mixed into it frame for frame. It is
  // read from the same position in the same fill as the stream itself, so
  // it follows every seek, stop, resume and restart and cannot drift.
  // Replaces a guide the stream had; false (logged) when the file cannot be
  // read or `handle` is no file stream.
  bool AttachGuide(uint32_t handle, const std::string& path);
  bool DetachGuide(uint32_t handle);
  // Whether the guide is heard. A guide not heard is still decoded, so it
  // comes back at once and in step.
  bool SetGuideHeard(uint32_t handle, bool heard);
  bool HasGuide(uint32_t handle);

  std::vector<std::string> CaptureDevices();
  uint32_t RecordStart(int32_t device, RecordProc proc, void* user);
  // Waits for a capture callback in progress to end.
  bool RecordStop(uint32_t handle);

  // The output callback: mixes every playing stream into `out`.
  void Mix(int16_t* out, int32_t frames);
  // Frames mixed for the output since it was opened: where in what the
  // listener hears something else happened (capture starting, for one).
  int64_t MixedFrames() const { return FMixedFrames.load(); }

private:
  struct TChannel {
    std::unique_ptr<TAudioDecoder> Decoder;
    // Moves with Decoder: lent to a seek together, read in the same fill.
    std::unique_ptr<TAudioDecoder> Guide;
    bool GuideHeard = true;
    std::shared_ptr<FillProc> Fill;
    bool Busy = false; // the decoder is lent to a seek
    float Volume = 1;
    bool Playing = false;
    bool Ended = false;
    int64_t Handed = 0; // frames given to the output so far
    double MixTime = -1;
    int64_t Base = 0;      // where the current run of playing began
    int64_t Heard = 0;     // the last position reported
    int64_t ResumeAt = -1; // where a stopped stream goes on
  };

  TChannel* Find(uint32_t handle);
  int64_t HeardLocked(TChannel& channel);
  bool SeekChannel(uint32_t handle, int64_t frame);
  // Adds the guide's `frames` frames from `from` to FSum, at `volume`.
  void MixGuide(TChannel& channel, int64_t from, int64_t frames);

  std::unique_ptr<IAudioBackend> FBackend;
  std::unique_ptr<TSilentOutput> FSilent;
  std::string FOutputProblem;
  mutable std::mutex FMutex;
  std::map<uint32_t, TChannel> FChannels;
  uint32_t FNextHandle = 1;
  int32_t FBufferFrames = kDefaultBufferFrames;
  std::atomic<int64_t> FMixedFrames{0};
  // Mixing space, used only by the output thread.
  std::vector<int32_t> FSum;
  std::vector<int16_t> FPart;
  std::vector<int16_t> FGuidePart;
};

} // namespace vx
