/*
 * An audio backend over SDL2 audio devices. Each open output or capture gets a heap record whose
 * address is SDL's userdata, so the static callbacks reach its stored function, and the records
 * sit in members guarded by one mutex. Opening and closing swap a record in or out under the lock
 * and call SDL outside it, closing the device before the record is freed.
 */
#include "audio/backend.h"

#include "core/log.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <mutex>

namespace vx {

namespace {

// About 10 ms of capture per callback.
constexpr int32_t kCaptureFrames = 441;

class TSdlAudioBackend : public IAudioBackend {
public:
  TSdlAudioBackend() {
    // Success is remembered so that each open fails early without audio and the destructor quits
    // only a subsystem it started.
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0)
      FInitialised = true;
    else
      FLastError = SDL_GetError();
  }

  ~TSdlAudioBackend() override {
    // The devices are closed outside the lock, and the records die with `captures` only after
    // their devices are closed.
    std::map<uint32_t, std::unique_ptr<TCapture>> captures;
    {
      std::lock_guard lock(FMutex);
      captures.swap(FCaptures);
    }
    for (auto& [id, capture] : captures)
      SDL_CloseAudioDevice(capture->Device);
    CloseOutput();
    if (FInitialised)
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  bool OpenOutput(int32_t bufferFrames, OutputFn fill) override {
    // Closing first makes a second open replace the old output; if this open then fails, no output
    // remains open.
    CloseOutput();
    if (!FInitialised)
      return false;
    auto output = std::make_unique<TOutput>();
    output->Fill = std::move(fill);
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // SDL takes a 16-bit frame count: a request of 100000 becomes 32768, and one of 10 becomes 64.
    want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 32768));
    want.callback = &TSdlAudioBackend::OutputCallback;
    want.userdata = output.get();
    output->Device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (output->Device == 0) {
      FLastError = SDL_GetError();
      return false;
    }
    output->Frames = have.samples;
    SDL_AudioDeviceID device = output->Device;
    {
      std::lock_guard lock(FMutex);
      FOutput = std::move(output);
    }
    // Devices open paused; unpausing only after the record is published starts the callbacks.
    SDL_PauseAudioDevice(device, 0);
    return true;
  }

  void CloseOutput() override {
    std::unique_ptr<TOutput> output;
    {
      std::lock_guard lock(FMutex);
      output.swap(FOutput);
    }
    if (output)
      SDL_CloseAudioDevice(output->Device);
  }

  bool OutputOpen() const override {
    std::lock_guard lock(FMutex);
    return FOutput != nullptr;
  }

  int32_t OutputLatencyFrames() const override {
    std::lock_guard lock(FMutex);
    // One buffer being played and one waiting in the driver.
    return FOutput ? 2 * FOutput->Frames : 0;
  }

  int32_t MinBufferMs() const override { return OutputOpen() ? 10 : -1; }

  std::vector<std::string> CaptureDevices() override {
    std::vector<std::string> names;
    if (!FInitialised)
      return names;
    // 1 selects recording devices; a null name still takes its slot, so positions match the
    // indices OpenCapture takes.
    int count = SDL_GetNumAudioDevices(1);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 1);
      names.emplace_back(name ? name : "");
    }
    return names;
  }

  uint32_t OpenCapture(int32_t index, CaptureFn receive) override {
    if (!FInitialised)
      return 0;
    // SDL opens recording devices by name, so the index is resolved first; an index outside the
    // list gives no name.
    const char* name = SDL_GetAudioDeviceName(index, 1);
    if (!name) {
      FLastError = SDL_GetError();
      return 0;
    }
    auto capture = std::make_unique<TCapture>();
    capture->Receive = std::move(receive);
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    // 441 frames at 44100 Hz is 10 ms per callback.
    want.samples = kCaptureFrames;
    want.callback = &TSdlAudioBackend::CaptureCallback;
    want.userdata = capture.get();
    capture->Device = SDL_OpenAudioDevice(name, 1, &want, &have, 0);
    if (capture->Device == 0) {
      FLastError = SDL_GetError();
      Log().Error(std::string("TSdlAudioBackend: cannot open capture device ") + name + ": " +
                  FLastError);
      return 0;
    }
    SDL_AudioDeviceID device = capture->Device;
    uint32_t id;
    {
      std::lock_guard lock(FMutex);
      id = FNextId++;
      FCaptures[id] = std::move(capture);
    }
    SDL_PauseAudioDevice(device, 0);
    return id;
  }

  bool CloseCapture(uint32_t id) override {
    std::unique_ptr<TCapture> capture;
    {
      std::lock_guard lock(FMutex);
      auto found = FCaptures.find(id);
      if (found == FCaptures.end())
        return false;
      capture = std::move(found->second);
      FCaptures.erase(found);
    }
    // The record is still owned here while SDL closes the device, so a callback ending meanwhile
    // uses live memory; an unknown id already returned false above.
    SDL_CloseAudioDevice(capture->Device);
    return true;
  }

  double Now() const override {
    using namespace std::chrono;
    // Seconds since the steady clock's epoch; only differences between calls mean anything.
    return duration<double>(steady_clock::now().time_since_epoch()).count();
  }

  std::string LastError() const override { return FLastError; }

private:
  struct TOutput {
    SDL_AudioDeviceID Device = 0;
    OutputFn Fill;
    int32_t Frames = 0;
  };
  struct TCapture {
    SDL_AudioDeviceID Device = 0;
    CaptureFn Receive;
  };

  static void SDLCALL OutputCallback(void* user, Uint8* stream, int length) {
    auto* output = static_cast<TOutput*>(user);
    // `length` counts bytes, and a stereo 16-bit frame is 4 bytes, so 4096 bytes are 1024 frames.
    output->Fill(reinterpret_cast<int16_t*>(stream), length / 4);
  }

  static void SDLCALL CaptureCallback(void* user, Uint8* stream, int length) {
    auto* capture = static_cast<TCapture*>(user);
    capture->Receive(reinterpret_cast<const int16_t*>(stream), length / 4);
  }

  mutable std::mutex FMutex;
  bool FInitialised = false;
  std::string FLastError;
  std::unique_ptr<TOutput> FOutput;
  std::map<uint32_t, std::unique_ptr<TCapture>> FCaptures;
  uint32_t FNextId = 1;
};

} // namespace

std::unique_ptr<IAudioBackend> MakeSdlAudioBackend() {
  return std::make_unique<TSdlAudioBackend>();
}

} // namespace vx
