#pragma once
// The singer of a game run on SDL's disk audio driver: listens to the output
// file as the game writes it and, at the first loud sound after the capture
// has started (the accompaniment's click), starts singing a recording into
// the named pipe the capture reads. Until then it feeds silence, a few
// milliseconds ahead of the capture, so the capture never runs dry and the
// voice goes in almost as soon as the song is heard.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::test {

class TDiskSinger {
public:
  // Interleaved 44100 Hz stereo 16-bit frames.
  TDiskSinger(std::filesystem::path fifo, std::filesystem::path output, std::vector<int16_t> voice);
  ~TDiskSinger();
  TDiskSinger(const TDiskSinger&) = delete;
  TDiskSinger& operator=(const TDiskSinger&) = delete;

  // Makes the pipe and starts listening; false when the pipe cannot be made.
  bool Start();
  void Stop();

  struct TResult {
    bool CaptureStarted = false;
    // The frame of the output file at which the song was heard (its click),
    // -1 when it never was.
    int64_t HeardAt = -1;
    // The frame of the capture's stream at which the voice begins, -1 when
    // the singer never sang.
    int64_t SangFrom = -1;
    // The output frame written when the capture took in the voice's first
    // frame, -1 when it never did.
    int64_t VoiceTakenAt = -1;
    // Frames the capture took in and frames the output wrote while it ran:
    // a capture that keeps pace takes in as many as the output plays.
    int64_t CapturedFrames = 0;
    int64_t OutputFramesMeanwhile = 0;
  };
  TResult Result() const;

private:
  void Run();
  int64_t OutputFrames() const;
  // The first loud frame of the output from `from` on, or -1; `from`
  // moves past what was looked at.
  int64_t FindClick(int64_t& from) const;

  std::filesystem::path FFifo, FOutput;
  std::vector<int16_t> FVoice;
  int FPipe = -1;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  TResult FResult;
};

} // namespace vx::test
