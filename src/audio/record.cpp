#include "audio/record.h"

#include "audio/music.h"
#include "audio/pitch.h"

#include "config/options.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vx {

TRecord* Record = nullptr;

namespace {

std::function<int32_t()>& SingerCountSource() {
  static std::function<int32_t()> source;
  return source;
}

int32_t BoostFactor(int32_t micBoost) {
  switch (micBoost) {
  case 1: return 2;
  case 2: return 4;
  case 3: return 8;
  default: return 1;
  }
}

// A tone on the detectors' scale moved by whole octaves into 0 <= t < 12.
float WithinOctave(double tone) {
  double folded = std::fmod(tone, 12.0);
  if (folded < 0)
    folded += 12.0;
  return folded >= 12.0 ? 0.0f : static_cast<float>(folded);
}

int16_t Saturate16(int32_t value) {
  return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}

} // namespace

const TOptionsSettings& AudioSettings() {
  static const TOptionsSettings defaults;
  return Options ? Options->Settings : defaults;
}

void SetSingerCountSource(std::function<int32_t()> source) {
  SingerCountSource() = std::move(source);
}

int32_t SingerCount() {
  auto& source = SingerCountSource();
  return source ? source() : 0;
}

// --- TBuffer ---------------------------------------------------------------

TBuffer::TBuffer(int32_t num) : Num(num) {}

void TBuffer::ProcessNewBuffer() {
  std::lock_guard lock(Mutex);
  const auto& fresh = BufferNew.Data();
  int64_t a = BufferNew.Size();
  int64_t skip = 0;
  if (a > n) {
    skip = a - n;
    a = n;
  }
  std::memmove(BufferArray.data(), BufferArray.data() + a, sizeof(int16_t) * (n - a));
  std::memcpy(BufferArray.data() + (n - a), fresh.data() + skip, sizeof(int16_t) * a);
  const auto& settings = AudioSettings();
  if (settings.SavePlayback == 1 || settings.Echo == 1)
    BufferFinal.Append(fresh.data(), fresh.size());
}

void TBuffer::AnalizujBufor() {
  std::lock_guard lock(Mutex);
  if (AudioSettings().Difficulty == 3)
    AnalizujByAutocorrelationDynamic();
  else
    AnalizujByAutocorrelation();
}

float TBuffer::AnalyzeAutocorrelationFreq(float freq) const {
  const double exactLag = 44100.0 / freq;
  // Only lags that fit the window can be compared (and converted).
  if (!(exactLag >= 0 && exactLag < kAnalysed))
    return -INFINITY;
  const auto lag = static_cast<int32_t>(std::nearbyint(exactLag));
  return LagSimilarity(Analysed(), kAnalysed, lag, BoostFactor(AudioSettings().MicBoost));
}

float TBuffer::ThresholdLevel(int32_t threshold) {
  switch (threshold) {
  case 0: return 0.03f;
  case 1: return 0.05f;
  case 2: return 0.1f;
  case 3: return 0.15f;
  case 4: return 0.2f;
  default: return 0.05f;
  }
}

float TBuffer::AnalysedPeak() const {
  const int16_t* s = Analysed();
  int32_t loudest = 0;
  for (int32_t i = 0; i < kAnalysed; ++i)
    loudest = std::max(loudest, std::abs(static_cast<int32_t>(s[i])));
  return static_cast<float>(loudest / 65536.0);
}

bool TBuffer::ReadTone(double& tone) {
  SzczytJest = false;
  // The level is judged on the very samples the tone is read from: a note
  // shows as soon as it fills them and ends as soon as it has left them.
  Peak = AnalysedPeak();
  Loud = Peak >= ThresholdLevel(AudioSettings().Threshold);
  if (!Loud)
    return false;
  const TPitchReading reading =
      FindPitch(Analysed(), kAnalysed, BoostFactor(AudioSettings().MicBoost));
  if (!reading.Found)
    return false;
  tone = reading.Tone;
  return true;
}

void TBuffer::AnalizujByAutocorrelation() {
  std::lock_guard lock(Mutex);
  double tone = 0;
  if (!ReadTone(tone))
    return;
  SzczytJest = true;
  Ton = TonGamy = WithinOctave(std::nearbyint(tone));
}

void TBuffer::AnalizujByAutocorrelationDynamic() {
  std::lock_guard lock(Mutex);
  double tone = 0;
  if (!ReadTone(tone))
    return;
  SzczytJest = true;
  Ton = TonGamy = WithinOctave(std::nearbyint(tone * kStepsPerTone) / kStepsPerTone);
}

std::array<int16_t, TBuffer::kLength> TBuffer::Snapshot() {
  std::lock_guard lock(Mutex);
  return BufferArray;
}

// --- TRecord ---------------------------------------------------------------

TRecord::TRecord() { Init(); }

void TRecord::Init() {
  Buffer.clear();
  for (int32_t i = 0; i < kBuffers; ++i)
    Buffer.push_back(std::make_unique<TBuffer>(i));
  if (Music)
    Music->InitRecord();
}

void TRecord::ClearForNewSong() {
  LockBuffers();
  SamplePosition = 0;
  for (auto& buffer : Buffer) {
    buffer->BufferNew.Clear();
    buffer->BufferFinal.Clear();
  }
  UnlockBuffers();
}

void TRecord::ClearRecorded() {
  LockBuffers();
  // The echo reads from the start of what is recorded next.
  SamplePosition = 0;
  for (auto& buffer : Buffer)
    buffer->BufferFinal.Clear();
  UnlockBuffers();
}

int64_t TRecord::InputSamplesReady() {
  if (Buffer.empty())
    return 0;
  const int32_t singers =
      std::min<int32_t>(std::max(SingerCount(), 1), static_cast<int32_t>(Buffer.size()));
  int64_t ready = INT64_MAX;
  for (int32_t s = 0; s < singers; ++s)
    ready = std::min(ready, Buffer[s]->BufferFinal.Size() - SamplePosition);
  return ready;
}

void TRecord::GetMixedSamples(int16_t* buf, int64_t samplePos, int64_t samplesLen) {
  Boost = 1;
  const int32_t singers = std::min<int32_t>(SingerCount(), static_cast<int32_t>(Buffer.size()));
  for (int32_t s = 0; s < singers; ++s) {
    auto& recorded = Buffer[s]->BufferFinal;
    recorded.Seek(SamplePosition);
    for (int64_t k = samplePos; k < samplePos + samplesLen; ++k) {
      float half = static_cast<float>(Boost) * recorded.ReadNext() / 2.0f;
      auto f = static_cast<int32_t>(std::nearbyint(std::clamp(half, -32000.0f, 32000.0f)));
      // Several loud singers would wrap around; the sum saturates instead.
      buf[k] = s == 0 ? static_cast<int16_t>(f) : Saturate16(buf[k] + f);
    }
  }
  SamplePosition += samplesLen;
}

void TRecord::LockBuffers() {
  if (Buffer.size() < kBuffers || !Buffer[0])
    return;
  for (int32_t i = 0; i < kBuffers; ++i)
    Buffer[i]->Mutex.lock();
}

void TRecord::UnlockBuffers() {
  if (Buffer.size() < kBuffers || !Buffer[0])
    return;
  for (int32_t i = 0; i < kBuffers; ++i)
    Buffer[i]->Mutex.unlock();
}

// --- callbacks -------------------------------------------------------------

bool CaptureCallback(uint32_t /*handle*/, const void* buffer, uint32_t length, void* user) {
  // Never the global mutex: the main thread holds it for a whole frame, and
  // a callback waiting for it hands the voice over up to a frame late (a
  // device that paces itself by its callback falls further behind with every
  // wait). Only each singer's buffer lock is taken. The record and its
  // buffers stay put while any capture runs (they outlive TMusic, which
  // stops every capture); the word can change under a running capture, so
  // it is read atomically, and the settings read by ProcessNewBuffer change
  // only on the options screens, never during a song.
  const auto* samples = static_cast<const int16_t*>(buffer);
  const uint32_t frames = length / 4;
  const uint32_t word = user ? std::atomic_ref(*static_cast<uint32_t*>(user)).load() : 0;
  TRecord* record = Record;
  if (!record || !samples)
    return true;
  auto bufferOf = [record](uint32_t singer) -> TBuffer* {
    if (singer < 1 || singer > 6 || singer > record->Buffer.size())
      return nullptr;
    return record->Buffer[singer - 1].get();
  };
  if (TBuffer* left = bufferOf(word % 256)) {
    std::lock_guard lock(left->Mutex);
    left->BufferNew.Clear();
    for (uint32_t i = 0; i < std::min<uint32_t>(frames, 8000); ++i)
      left->BufferNew.Append(samples[2 * i]);
    left->ProcessNewBuffer();
  }
  // The right singer is checked like the left one: a stray word names no buffer.
  if (TBuffer* right = bufferOf(word / 256)) {
    std::lock_guard lock(right->Mutex);
    right->BufferNew.Clear();
    for (uint32_t i = 0; i < frames; ++i)
      right->BufferNew.Append(samples[2 * i + 1]);
    right->ProcessNewBuffer();
  }
  return true;
}

uint32_t EchoStreamCallback(uint32_t /*handle*/, void* buffer, uint32_t length, void* /*user*/) {
  auto* out = static_cast<int16_t*>(buffer);
  const int64_t want = length / 2;
  std::fill(out, out + want, int16_t(0));
  TRecord* record = Record;
  if (!record)
    return static_cast<uint32_t>(want * 2);
  // The output thread must never wait for a whole frame of the main thread:
  // only the capture buffers' own locks are taken here, in index order.
  record->LockBuffers();
  const int64_t avail = record->InputSamplesReady();
  if (avail >= want)
    record->GetMixedSamples(out, 0, want);
  else if (avail > 0)
    record->GetMixedSamples(out, want - avail, avail);
  else
    record->SamplePosition += avail; // back to the end of what was recorded
  record->UnlockBuffers();
  return static_cast<uint32_t>(want * 2);
}

} // namespace vx
