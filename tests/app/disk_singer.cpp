#include "app/disk_singer.h"

#include <chrono>
#include <cmath>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vx::test {

namespace {

constexpr int64_t kRate = 44100;
// The card's period: 10 ms, what the capture reads in one go.
constexpr int64_t kChunkFrames = 441;
constexpr int64_t kChunkBytes = kChunkFrames * 4;
// The output's pipe is small, so what the game plays is heard soon; the
// microphone's holds about 370 ms, the buffer of a card, so a capture held up
// by a slow frame finds what it missed meanwhile.
constexpr int kOutputPipeBytes = 4096;
constexpr int kMicrophonePipeBytes = 65536;
// The accompaniment's click against its soft hum.
constexpr double kClickLevel = 0.5;

int OpenPipe(const std::filesystem::path& path, int size) {
  if (mkfifo(path.c_str(), 0600) != 0)
    return -1;
  // Open for reading and writing, so neither end waits for the other and a
  // device opened again finds the pipe as it was.
  const int fd = open(path.c_str(), O_RDWR | O_NONBLOCK);
  if (fd >= 0)
    fcntl(fd, F_SETPIPE_SZ, size);
  return fd;
}

int Pending(int fd) {
  int bytes = 0;
  ioctl(fd, FIONREAD, &bytes);
  return bytes;
}

} // namespace

TDiskSinger::TDiskSinger(std::filesystem::path folder, std::vector<int16_t> voice)
    : FFolder(std::move(folder)), FVoice(std::move(voice)) {}

TDiskSinger::~TDiskSinger() {
  Stop();
  for (int fd : {FOutput, FMicrophone})
    if (fd >= 0)
      close(fd);
}

bool TDiskSinger::Start() {
  FOutput = OpenPipe(OutputPipe(), kOutputPipeBytes);
  FMicrophone = OpenPipe(MicrophonePipe(), kMicrophonePipeBytes);
  if (FOutput < 0 || FMicrophone < 0)
    return false;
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

void TDiskSinger::Listen(int64_t due) {
  uint8_t bytes[kOutputPipeBytes];
  while (FHeard < due) {
    const int64_t want =
        std::min<int64_t>((due - FHeard) * 4, kOutputPipeBytes) - int64_t(FPartial.size());
    const ssize_t got = want > 0 ? read(FOutput, bytes, size_t(want)) : 0;
    if (got <= 0)
      return; // the game has nothing ready: its output is late
    FPartial.insert(FPartial.end(), bytes, bytes + got);
    const size_t frames = FPartial.size() / 4;
    for (size_t i = 0; i < frames; ++i, ++FHeard) {
      const auto left = int16_t(uint16_t(FPartial[4 * i]) | uint16_t(FPartial[4 * i + 1] << 8));
      if (FSung < 0 && FCaptureFrom >= 0 && std::abs(double(left)) >= kClickLevel * 32767) {
        FSung = 0;
        FVoiceFrom = FWritten;
        std::lock_guard lock(FMutex);
        FResult.HeardAt = FHeard;
      }
    }
    FPartial.erase(FPartial.begin(), FPartial.begin() + std::ptrdiff_t(frames * 4));
  }
}

void TDiskSinger::Sing() {
  std::vector<int16_t> chunk(size_t(kChunkFrames) * 2, 0);
  for (int64_t i = 0; FSung >= 0 && i < kChunkFrames; ++i) {
    const auto at = size_t(2 * (FSung + i));
    if (at + 1 < FVoice.size()) {
      chunk[size_t(2 * i)] = FVoice[at];
      chunk[size_t(2 * i + 1)] = FVoice[at + 1];
    }
  }
  if (FSung >= 0)
    FSung += kChunkFrames;
  // Before the capture starts only the latest 10 ms wait for it: what it
  // reads first is what the card heard just then.
  const int room = FCaptureFrom < 0 ? int(kChunkBytes) : kMicrophonePipeBytes;
  if (Pending(FMicrophone) + kChunkBytes <= room &&
      write(FMicrophone, chunk.data(), size_t(kChunkBytes)) == kChunkBytes) {
    if (FSung == kChunkFrames) {
      std::lock_guard lock(FMutex);
      FResult.VoiceSungAt = FHeard;
    }
    FWritten += kChunkFrames;
    return;
  }
  if (FCaptureFrom >= 0)
    FLost += kChunkFrames;
}

void TDiskSinger::Run() {
  using clock = std::chrono::steady_clock;
  const auto start = clock::now();
  int64_t periods = 0;
  while (!FStop) {
    const auto now = clock::now();
    const int64_t due = int64_t(std::chrono::duration<double>(now - start).count() * double(kRate));
    Listen(due);
    for (; (periods + 1) * kChunkFrames <= due; ++periods)
      Sing();
    const int64_t taken = FWritten - Pending(FMicrophone) / 4;
    {
      std::lock_guard lock(FMutex);
      if (FCaptureFrom < 0 && taken > 0) {
        FCaptureFrom = FHeard;
        FResult.CaptureStarted = true;
      }
      // Counted while the capture reads: after the song nothing does.
      if (FCaptureFrom >= 0 && taken != FResult.CapturedFrames) {
        FResult.CapturedFrames = taken;
        FResult.OutputFramesMeanwhile = FHeard - FCaptureFrom;
        FResult.LostFrames = FLost;
      }
      if (FVoiceFrom >= 0 && FResult.VoiceTakenAt < 0 && taken > FVoiceFrom)
        FResult.VoiceTakenAt = FHeard;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

} // namespace vx::test
