#include "audio/sound_engine.h"

#include "audio/decoder.h"
#include "audio/silent_output.h"
#include "core/log.h"

#include <algorithm>
#include <cmath>

namespace vx {

TSoundEngine::TSoundEngine(std::unique_ptr<IAudioBackend> backend) : FBackend(std::move(backend)) {}

TSoundEngine::~TSoundEngine() {
  // The outputs close and wait for their callbacks before the streams they
  // read go away.
  FSilent.reset();
  FBackend.reset();
}

bool TSoundEngine::OpenOutput(int32_t bufferFrames) {
  // Stored so SetBufferMs can tell when a reopen would change nothing.
  FBufferFrames = bufferFrames;
  // The count starts again with the new device (a file the output is
  // written to starts again too).
  const std::string lastProblem = OutputProblem();
  // The silent thread is joined here, before the device is closed and opened again.
  FSilent.reset();
  FBackend->CloseOutput();
  FMixedFrames = 0;
  auto mix = [this](int16_t* out, int32_t frames) { Mix(out, frames); };
  // The same lambda serves the device and the silent fallback, so mixing is the same either way.
  if (FBackend->OpenOutput(bufferFrames, mix)) {
    FOutputProblem.clear();
    return true;
  }
  FOutputProblem = FBackend->LastError();
  if (FOutputProblem.empty())
    FOutputProblem = "no sound device answered";
  // A new buffer size reopens the output: the same failure is told once.
  if (FOutputProblem != lastProblem)
    Log().Error("TSoundEngine.OpenOutput: Could not open the sound output: " + FOutputProblem +
                "; the game plays on without sound");
  // The fallback takes bufferFrames-sized chunks, clamped inside TSilentOutput; the call still
  // returns true, so callers go on as if a device played.
  FSilent = std::make_unique<TSilentOutput>(bufferFrames, mix);
  return true;
}

std::string TSoundEngine::OutputProblem() const { return FSilent ? FOutputProblem : std::string(); }

bool TSoundEngine::SetBufferMs(int32_t ms) {
  if (ms < 1 || ms > 1000)
    return false;
  // Example: 20 ms gives 20 * 44100 / 1000 = 882 frames; the product is formed in 64 bits before
  // dividing.
  int32_t frames = static_cast<int32_t>(static_cast<int64_t>(ms) * kRate / 1000);
  // Reopening restarts the output and the mixed-frame count, so an unchanged size on an open
  // output is left alone.
  if (OutputOpen() && frames == FBufferFrames)
    return true;
  return OpenOutput(frames);
}

bool TSoundEngine::OutputOpen() const { return FSilent || FBackend->OutputOpen(); }
int32_t TSoundEngine::MinBufferMs() const {
  // The silent output takes the mix in chunks as a device of 10 ms would.
  return FSilent ? 10 : FBackend->MinBufferMs();
}
// Reports the backend's own error even while the silent output plays.
std::string TSoundEngine::LastError() const { return FBackend->LastError(); }

TSoundEngine::TChannel* TSoundEngine::Find(uint32_t handle) {
  auto found = FChannels.find(handle);
  // The pointer stays valid while other keys are inserted or erased, as std::map keeps its nodes;
  // every caller holds FMutex while using it.
  return found == FChannels.end() ? nullptr : &found->second;
}

uint32_t TSoundEngine::StreamCreateFile(const std::string& path) {
  std::string error;
  // The file is opened before FMutex is taken, so a slow open does not hold up Mix.
  auto decoder = TAudioDecoder::Open(path, &error);
  if (!decoder) {
    Log().Error("TSoundEngine.StreamCreateFile: " + path + ": " + error);
    return 0;
  }
  std::lock_guard lock(FMutex);
  // Handles start at 1 and only grow, so 0 stays free to mean failure.
  uint32_t handle = FNextHandle++;
  FChannels[handle].Decoder = std::move(decoder);
  return handle;
}

uint32_t TSoundEngine::StreamCreate(FillProc fill) {
  if (!fill)
    return 0;
  std::lock_guard lock(FMutex);
  uint32_t handle = FNextHandle++;
  // Held by shared_ptr so Mix can copy it and call it after releasing the lock, even if the stream
  // is freed meanwhile.
  FChannels[handle].Fill = std::make_shared<FillProc>(std::move(fill));
  return handle;
}

bool TSoundEngine::StreamFree(uint32_t handle) {
  // Declared before the lock, so they are destroyed after it is released and a decoder's teardown
  // never runs under FMutex.
  std::unique_ptr<TAudioDecoder> decoder, guide; // freed outside the lock
  std::lock_guard lock(FMutex);
  auto found = FChannels.find(handle);
  if (found == FChannels.end())
    return false;
  decoder = std::move(found->second.Decoder);
  guide = std::move(found->second.Guide);
  FChannels.erase(found);
  return true;
}

bool TSoundEngine::SeekChannel(uint32_t handle, int64_t frame) {
  // Also declared before the later lock: if the stream was freed during the seek, the lent
  // decoders are destroyed after that lock is released.
  std::unique_ptr<TAudioDecoder> decoder, guide;
  {
    std::lock_guard lock(FMutex);
    TChannel* channel = Find(handle);
    if (!channel || !channel->Decoder)
      return false;
    // The output keeps mixing the other streams while this one seeks.
    decoder = std::move(channel->Decoder);
    guide = std::move(channel->Guide);
    // While lent, Decoder is null, so Mix skips this channel.
    channel->Busy = true;
  }
  // The seek runs without FMutex, so Mix and other calls go on meanwhile.
  bool ok = decoder->SeekTo(frame);
  // Past its own end the guide stays silent until the stream seeks back.
  if (guide)
    guide->SeekTo(decoder->Position());
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  // StreamFree may have erased the channel during the unlocked seek.
  if (!channel)
    return false;
  channel->Guide = std::move(guide);
  // Every position marker restarts at the new decoder position; MixTime -1 tells HeardLocked that
  // no mix has happened since, and a seek to the end leaves the stream ended.
  channel->Handed = channel->Base = channel->Heard = decoder->Position();
  channel->MixTime = -1;
  channel->ResumeAt = -1;
  channel->Ended = decoder->AtEnd();
  channel->Decoder = std::move(decoder);
  channel->Busy = false;
  return ok;
}

bool TSoundEngine::Play(uint32_t handle, bool restart) {
  // Without an output nothing would ever play the stream to its end.
  if (!OutputOpen())
    return false;
  int64_t resumeAt = -1;
  {
    std::lock_guard lock(FMutex);
    TChannel* channel = Find(handle);
    if (!channel)
      return false;
    // A stopped stream's decoder is ahead of what was heard by the data already handed to the
    // output; seeking back to ResumeAt makes play go on where the listener stopped.
    if (channel->Decoder && !restart && channel->ResumeAt >= 0 &&
        channel->ResumeAt != channel->Decoder->Position())
      resumeAt = channel->ResumeAt;
  }
  // The seeks run between the two locked parts, since SeekChannel takes FMutex itself.
  if (restart && !SeekChannel(handle, 0))
    return false;
  if (resumeAt >= 0 && !SeekChannel(handle, resumeAt))
    return false;
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel)
    return false;
  // A callback stream has no decoder, so its Handed stays as it was.
  if (channel->Decoder)
    channel->Handed = channel->Decoder->Position();
  // Base, Heard and Handed all start at the resume frame, so Position neither jumps back nor runs
  // ahead on resume.
  channel->Base = channel->Heard = channel->Handed;
  channel->MixTime = -1;
  channel->ResumeAt = -1;
  channel->Ended = false;
  channel->Playing = true;
  return true;
}

// Requires FMutex. A stopped stream reports where it will resume. Otherwise, once a mix has
// happened, the heard frame is Handed minus latency plus the time since that mix, kept between
// max(Base, Handed - latency) and Handed. Example: Handed 10000, latency 2048, 0.01 s since the
// mix give 10000 - 2048 + 441 = 8393.
int64_t TSoundEngine::HeardLocked(TChannel& channel) {
  if (!channel.Playing && !channel.Ended)
    return channel.ResumeAt >= 0 ? channel.ResumeAt : channel.Handed;
  int64_t heard = channel.Base;
  if (channel.MixTime >= 0) {
    const int64_t latency = FBackend->OutputLatencyFrames();
    const double since = std::max(0.0, FBackend->Now() - channel.MixTime);
    const int64_t low = std::max(channel.Base, channel.Handed - latency);
    heard = std::clamp(channel.Handed - latency + static_cast<int64_t>(since * kRate), low,
                       channel.Handed);
  }
  // Keeping the maximum makes the reported position never go back, even when the latency or the
  // clock estimate shifts between calls.
  channel.Heard = std::max(channel.Heard, heard);
  return channel.Heard;
}

bool TSoundEngine::Stop(uint32_t handle) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel)
    return false;
  if (channel->Playing || channel->Ended) {
    int64_t heard = HeardLocked(*channel);
    channel->Playing = channel->Ended = false;
    // ResumeAt holds the frame the listener had reached, which Play seeks back to.
    channel->ResumeAt = heard;
  }
  return true;
}

bool TSoundEngine::IsActive(uint32_t handle) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel)
    return false;
  if (channel->Playing)
    return true;
  // An ended stream stays active until the tail it already handed over has been heard.
  return channel->Ended && HeardLocked(*channel) < channel->Handed;
}

int64_t TSoundEngine::Length(uint32_t handle) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel || !channel->Decoder)
    return -1;
  return channel->Decoder->Length();
}

int64_t TSoundEngine::Position(uint32_t handle) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  return channel ? HeardLocked(*channel) : -1;
}

bool TSoundEngine::SetPosition(uint32_t handle, int64_t frame) {
  if (frame < 0)
    return false;
  bool wasPlaying;
  {
    std::lock_guard lock(FMutex);
    TChannel* channel = Find(handle);
    if (!channel || !channel->Decoder)
      return false;
    wasPlaying = channel->Playing;
  }
  bool ok = SeekChannel(handle, frame);
  std::lock_guard lock(FMutex);
  if (TChannel* channel = Find(handle))
    channel->Playing = wasPlaying;
  return ok;
}

bool TSoundEngine::SetVolume(uint32_t handle, float volume) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel || !std::isfinite(volume))
    return false;
  // Negative volumes become 0; there is no upper bound, since the mix clamps each summed sample.
  channel->Volume = std::max(volume, 0.0f);
  return true;
}

bool TSoundEngine::AttachGuide(uint32_t handle, const std::string& path) {
  std::string error;
  auto guide = TAudioDecoder::Open(path, &error);
  if (!guide) {
    Log().Error("TSoundEngine.AttachGuide: " + path + ": " + error);
    return false;
  }
  std::unique_ptr<TAudioDecoder> decoder, old; // the old guide is freed outside the lock
  {
    std::lock_guard lock(FMutex);
    TChannel* channel = Find(handle);
    if (!channel || !channel->Decoder) {
      Log().Error("TSoundEngine.AttachGuide: no file stream " + std::to_string(handle));
      return false;
    }
    // Lent like a seek: the stream pauses for the guide to catch up with it.
    decoder = std::move(channel->Decoder);
    old = std::move(channel->Guide);
    channel->Busy = true;
  }
  // The guide starts where the stream's next fill starts.
  guide->SeekTo(decoder->Position());
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  // If the stream was freed meanwhile, the new guide is dropped after the lock is released and
  // false is returned.
  if (!channel)
    return false;
  channel->Decoder = std::move(decoder);
  channel->Guide = std::move(guide);
  channel->Busy = false;
  return true;
}

bool TSoundEngine::DetachGuide(uint32_t handle) {
  std::unique_ptr<TAudioDecoder> guide; // freed outside the lock
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel || !channel->Guide)
    return false;
  guide = std::move(channel->Guide);
  return true;
}

bool TSoundEngine::SetGuideHeard(uint32_t handle, bool heard) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  if (!channel)
    return false;
  channel->GuideHeard = heard;
  return true;
}

bool TSoundEngine::HasGuide(uint32_t handle) {
  std::lock_guard lock(FMutex);
  TChannel* channel = Find(handle);
  return channel && channel->Guide;
}

std::vector<std::string> TSoundEngine::CaptureDevices() { return FBackend->CaptureDevices(); }

uint32_t TSoundEngine::RecordStart(int32_t device, RecordProc proc, void* user) {
  if (!proc)
    return 0;
  // The id is known only after OpenCapture returns, so the callback reads it through a shared
  // cell; a callback that runs before the assignment passes 0.
  auto handle = std::make_shared<uint32_t>(0);
  uint32_t id =
      FBackend->OpenCapture(device, [proc, user, handle](const int16_t* in, int32_t frames) {
        // Each stereo frame is two 16-bit samples, 4 bytes.
        proc(*handle, in, static_cast<uint32_t>(frames) * 4, user);
      });
  *handle = id;
  return id;
}

bool TSoundEngine::RecordStop(uint32_t handle) { return FBackend->CloseCapture(handle); }

void TSoundEngine::MixGuide(TChannel& channel, int64_t from, int64_t frames) {
  // Requires FMutex and a non-null Guide; Mix calls it right after the stream's own read.
  TAudioDecoder& guide = *channel.Guide;
  // A guide that ended before the stream is silent until the next seek.
  if (frames <= 0 || guide.Position() != from)
    return;
  const size_t samples = static_cast<size_t>(frames) * 2;
  // Grow-only, so once the buffer size is stable no mix allocates here.
  if (FGuidePart.size() < samples)
    FGuidePart.resize(samples);
  // Read even when not heard: it stays where the stream is.
  const int64_t got = guide.Read(FGuidePart.data(), frames);
  if (!channel.GuideHeard)
    return;
  // Only frames the guide actually returned are added; frames past them get no guide sound.
  for (size_t i = 0; i < static_cast<size_t>(got) * 2; ++i)
    FSum[i] += static_cast<int32_t>(std::lrint(FGuidePart[i] * channel.Volume));
}

void TSoundEngine::Mix(int16_t* out, int32_t frames) {
  const size_t samples = static_cast<size_t>(frames) * 2;
  // Sums are kept in 32 bits so several loud streams can add up before the final clamp to 16 bits.
  FSum.assign(samples, 0);
  if (FPart.size() < samples)
    FPart.resize(samples);
  struct TFeed {
    uint32_t Handle;
    std::shared_ptr<FillProc> Fill;
    float Volume;
  };
  std::vector<TFeed> feeds;
  // One timestamp serves every channel in this mix and is read before the lock.
  const double now = FBackend->Now();
  {
    std::lock_guard lock(FMutex);
    for (auto& [handle, channel] : FChannels) {
      if (!channel.Playing)
        continue;
      if (channel.Fill) {
        // The shared_ptr copy keeps the callback alive for the unlocked call below.
        feeds.push_back({handle, channel.Fill, channel.Volume});
        continue;
      }
      // A decoder lent to a seek or a guide attach is null here, so that channel sits out this
      // mix.
      if (!channel.Decoder)
        continue;
      // The position before reading is what MixGuide checks the guide against.
      const int64_t from = channel.Decoder->Position();
      int64_t got = channel.Decoder->Read(FPart.data(), frames);
      for (size_t i = 0; i < static_cast<size_t>(got) * 2; ++i)
        FSum[i] += static_cast<int32_t>(std::lrint(FPart[i] * channel.Volume));
      if (channel.Guide)
        MixGuide(channel, from, got);
      // Handed and MixTime are what HeardLocked estimates the heard frame from.
      channel.Handed = channel.Decoder->Position();
      channel.MixTime = now;
      // A short read means the file ran out: the stream takes no more mixes but is marked Ended,
      // so IsActive and Position follow the tail still being heard.
      if (got < frames) {
        channel.Playing = false;
        channel.Ended = true;
      }
    }
  }
  // Callback streams (the singers' echo) run outside the engine's lock: they
  // take locks of their own, which the main thread may hold while it calls
  // the engine.
  for (auto& feed : feeds) {
    // Fill streams are mono, so only `frames` samples of FPart are used, and each is added to both
    // left and right.
    std::fill(FPart.begin(), FPart.begin() + frames, int16_t(0));
    uint32_t bytes = (*feed.Fill)(feed.Handle, FPart.data(), static_cast<uint32_t>(frames) * 2);
    // Bytes beyond the request are ignored: at most `frames` samples count.
    int32_t got = std::min<int32_t>(static_cast<int32_t>(bytes / 2), frames);
    for (int32_t i = 0; i < got; ++i) {
      int32_t v = static_cast<int32_t>(std::lrint(FPart[i] * feed.Volume));
      FSum[2 * i] += v;
      FSum[2 * i + 1] += v;
    }
  }
  for (size_t i = 0; i < samples; ++i)
    out[i] = static_cast<int16_t>(std::clamp<int32_t>(FSum[i], INT16_MIN, INT16_MAX));
  // Atomic, so MixedFrames can be read from other threads while the output mixes.
  FMixedFrames += frames;
}

} // namespace vx
