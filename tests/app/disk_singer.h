#pragma once
// The listener and singer of a game run on SDL's disk audio driver, and the
// clock of its sound: the output file and the capture file are named pipes,
// and with SDL_DISKAUDIODELAY at 0 neither device waits by itself, so both
// go at the pace of this object, which takes in the output and gives out
// the microphone's signal 441 frames every 10 ms of real time, as a sound
// card does. The microphone is silent until the song's first sound (the
// accompaniment's click) comes out of the output; from then on it carries
// the voice. What the capture does not read in time is lost, as on a card.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>
#include <vector>

namespace vx::test {

class TDiskSinger {
public:
  // `voice`: interleaved 44100 Hz stereo 16-bit frames.
  TDiskSinger(std::filesystem::path folder, std::vector<int16_t> voice);
  ~TDiskSinger();
  TDiskSinger(const TDiskSinger&) = delete;
  TDiskSinger& operator=(const TDiskSinger&) = delete;

  // Makes both pipes and starts the clock; false when a pipe cannot be made.
  bool Start();
  // Only once the game has closed its devices: until then the output would
  // wait for a listener for ever.
  void Stop();
  std::filesystem::path OutputPipe() const { return FFolder / "output.fifo"; }
  std::filesystem::path MicrophonePipe() const { return FFolder / "microphone.fifo"; }

  struct TResult {
    bool CaptureStarted = false;
    // The output frame at which the song was heard (its click), -1 when it
    // never was.
    int64_t HeardAt = -1;
    // The output frame heard when the voice's first frame went into the
    // microphone, -1 when it never did.
    int64_t VoiceSungAt = -1;
    // The output frame heard when the capture took it in, -1 when it never
    // did: the capture reads on only once the game's callback is through,
    // which waits for the frame in progress.
    int64_t VoiceTakenAt = -1;
    // Frames the capture took in and frames the output played while the
    // capture ran: a capture that keeps pace takes in as many.
    int64_t CapturedFrames = 0;
    int64_t OutputFramesMeanwhile = 0;
    // Microphone frames lost while the capture ran, because it had not read
    // the earlier ones in time.
    int64_t LostFrames = 0;
  };
  TResult Result() const;

private:
  void Run();
  // Takes in what the output has ready, up to frame `due`; true when it
  // held the song's click.
  void Listen(int64_t due);
  // Gives out the microphone's next 10 ms.
  void Sing();

  std::filesystem::path FFolder;
  std::vector<int16_t> FVoice;
  int FOutput = -1, FMicrophone = -1;
  std::atomic<bool> FStop{false};
  std::thread FThread;
  mutable std::mutex FMutex;
  TResult FResult;
  // Used by the clock's thread only.
  std::vector<uint8_t> FPartial; // bytes of a frame not yet complete
  int64_t FHeard = 0;            // output frames taken in
  int64_t FWritten = 0;          // microphone frames put into the pipe
  int64_t FCaptureFrom = -1;     // output frame at which the capture started
  int64_t FVoiceFrom = -1;       // microphone frame at which the voice begins
  int64_t FSung = -1;            // voice frames given out, -1 before the song
  int64_t FLost = 0;             // microphone frames lost since the capture started
};

} // namespace vx::test
