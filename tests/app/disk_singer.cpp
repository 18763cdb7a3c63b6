#include "app/disk_singer.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::test {

namespace {

// What the capture reads in one go (10 ms), and what the singer writes.
constexpr int64_t kChunkFrames = 441;
constexpr int64_t kChunkBytes = kChunkFrames * 4;
// The accompaniment's click against its soft hum.
constexpr double kClickLevel = 0.5;

} // namespace

TDiskSinger::TDiskSinger(std::filesystem::path fifo, std::filesystem::path output,
                         std::vector<int16_t> voice)
    : FFifo(std::move(fifo)), FOutput(std::move(output)), FVoice(std::move(voice)) {}

TDiskSinger::~TDiskSinger() {
  Stop();
  if (FPipe >= 0)
    close(FPipe);
}

bool TDiskSinger::Start() {
  if (mkfifo(FFifo.c_str(), 0600) != 0)
    return false;
  // Opened for reading too, so neither end waits for the other and the
  // capture never sees the pipe's end between two songs.
  FPipe = open(FFifo.c_str(), O_RDWR | O_NONBLOCK);
  if (FPipe < 0)
    return false;
  // The smallest pipe: what the singer wrote reaches the capture soon.
  fcntl(FPipe, F_SETPIPE_SZ, 4096);
  FThread = std::thread([this] { Run(); });
  return true;
}

void TDiskSinger::Stop() {
  FStop = true;
  if (FThread.joinable())
    FThread.join();
}

TDiskSinger::TResult TDiskSinger::Result() const {
  std::lock_guard lock(FMutex);
  return FResult;
}

int64_t TDiskSinger::OutputFrames() const {
  std::error_code error;
  const auto bytes = std::filesystem::file_size(FOutput, error);
  return error ? 0 : int64_t(bytes / 4);
}

int64_t TDiskSinger::FindClick(int64_t& from) const {
  FILE* file = std::fopen(FOutput.c_str(), "rb");
  if (!file)
    return -1;
  int64_t found = -1;
  if (std::fseek(file, long(from * 4), SEEK_SET) == 0) {
    int16_t frame[2];
    for (; std::fread(frame, sizeof frame, 1, file) == 1; ++from) {
      if (std::abs(double(frame[0])) >= kClickLevel * 32767) {
        found = from;
        break;
      }
    }
  }
  std::fclose(file);
  return found;
}

void TDiskSinger::Run() {
  std::vector<int16_t> chunk(size_t(kChunkFrames) * 2);
  int64_t written = 0;     // frames into the pipe
  int64_t listenFrom = -1; // output frames looked at for the song's click
  int64_t startedAt = -1;  // the output frame at which the capture started
  int64_t sung = -1;       // voice frames sung, -1 before the song is heard
  while (!FStop) {
    int pending = 0;
    ioctl(FPipe, FIONREAD, &pending);
    const int64_t taken = written - pending / 4;
    const int64_t now = OutputFrames();
    if (startedAt < 0 && taken > 0)
      listenFrom = startedAt = now;
    {
      std::lock_guard lock(FMutex);
      if (startedAt >= 0) {
        FResult.CaptureStarted = true;
        // While the capture reads: after the song nothing does.
        if (taken != FResult.CapturedFrames) {
          FResult.CapturedFrames = taken;
          FResult.OutputFramesMeanwhile = now - startedAt;
        }
      }
      if (FResult.SangFrom >= 0 && FResult.VoiceTakenAt < 0 && taken > FResult.SangFrom)
        FResult.VoiceTakenAt = now;
    }
    if (listenFrom >= 0 && sung < 0) {
      if (const int64_t click = FindClick(listenFrom); click >= 0) {
        sung = 0;
        std::lock_guard lock(FMutex);
        FResult.HeardAt = click;
        FResult.SangFrom = written;
      }
    }
    while (pending < kChunkBytes) {
      std::fill(chunk.begin(), chunk.end(), int16_t(0));
      for (int64_t i = 0; sung >= 0 && i < kChunkFrames; ++i) {
        const auto at = size_t(2 * (sung + i));
        if (at + 1 < FVoice.size()) {
          chunk[size_t(2 * i)] = FVoice[at];
          chunk[size_t(2 * i + 1)] = FVoice[at + 1];
        }
      }
      if (write(FPipe, chunk.data(), size_t(kChunkBytes)) != kChunkBytes)
        break;
      written += kChunkFrames;
      pending += int(kChunkBytes);
      if (sung >= 0)
        sung += kChunkFrames;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace vx::test
