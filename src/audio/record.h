#pragma once
// Capture buffers of the six singers, the capture callback that fills them,
// the pitch detectors run on them and the echo mix read back from them.

#include "audio/pitch.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace vx {

struct TOptionsSettings;

// A growable run of 16-bit samples with a read position.
class TSampleStream {
public:
  void Clear() {
    FData.clear();
    FPosition = 0;
  }
  int64_t Size() const { return static_cast<int64_t>(FData.size()); }
  void Append(int16_t sample) { FData.push_back(sample); }
  void Append(const int16_t* samples, size_t count) {
    FData.insert(FData.end(), samples, samples + count);
  }
  // Moves the read position; positions outside the samples read as the end.
  void Seek(int64_t position) { FPosition = position; }
  // The next sample, or 0 when reading past the end (or before the start).
  int16_t ReadNext() {
    int64_t at = FPosition++;
    return (at >= 0 && at < Size()) ? FData[static_cast<size_t>(at)] : int16_t(0);
  }
  const std::vector<int16_t>& Data() const { return FData; }

private:
  std::vector<int16_t> FData;
  int64_t FPosition = 0;
};

// One singer's capture buffer.
class TBuffer {
public:
  static constexpr int32_t kLength = 4096;
  // Tones tried by the detectors: C two octaves below middle C upwards.
  static constexpr double kBaseFrequency = kToneBaseFrequency;
  static constexpr int32_t kTones = 36;
  static constexpr int32_t kFineSteps = 281; // eight steps per semitone
  static constexpr int32_t kStepsPerTone = 8;
  // The detectors read the newest 2048 samples but the very last one.
  static constexpr int32_t kFirstAnalysed = 2047;
  static constexpr int32_t kAnalysed = 2048;

  explicit TBuffer(int32_t num = 0);
  virtual ~TBuffer() = default;
  TBuffer(const TBuffer&) = delete;
  TBuffer& operator=(const TBuffer&) = delete;

  // Moves the samples of the latest callback (BufferNew) into the newest end
  // of BufferArray and, with echo or playback saving on, onto BufferFinal.
  void ProcessNewBuffer();
  // Runs the detector the difficulty asks for; result in SzczytJest and Ton.
  void AnalizujBufor();
  // Both read the nearest semitone (or eighth of one) to the tone sung in
  // the analysed samples, within its octave; nothing on noise or quiet.
  void AnalizujByAutocorrelation();
  void AnalizujByAutocorrelationDynamic();
  // 1 when the analysed samples repeat exactly after one period of `freq`.
  float AnalyzeAutocorrelationFreq(float freq) const;

  // Copy of the newest samples, oldest first (takes the buffer's lock).
  std::array<int16_t, kLength> Snapshot();

  TSampleStream BufferNew;
  std::array<int16_t, kLength> BufferArray{};
  TSampleStream BufferFinal;
  int32_t Num = 0;
  int32_t n = kLength;
  bool SzczytJest = false;
  float Ton = 0;
  float TonGamy = 0;
  // The loudest analysed sample at the latest analysis, 0 .. 0.5.
  float Peak = 0;
  // The latest analysis heard a voice above the threshold, tone or not.
  bool Loud = false;
  std::recursive_mutex Mutex;

private:
  // Threshold and boost come from the settings at each analysis.
  static float ThresholdLevel(int32_t threshold);
  const int16_t* Analysed() const { return BufferArray.data() + kFirstAnalysed; }
  float AnalysedPeak() const;
  // The tone sung when loud enough and periodic; clears SzczytJest.
  bool ReadTone(double& tone);
};

class TRecord {
public:
  static constexpr int32_t kBuffers = 6;

  TRecord();
  virtual ~TRecord() = default;
  TRecord(const TRecord&) = delete;
  TRecord& operator=(const TRecord&) = delete;

  // Makes the six buffers anew: only while no capture runs (the constructor
  // does), as the capture callback holds on to them with their own locks only.
  void Init();
  void ClearForNewSong();
  // Recorded samples not yet echoed, the least over the singing buffers.
  int64_t InputSamplesReady();
  // Mixes the singers' recorded samples from SamplePosition into buf[pos ..].
  void GetMixedSamples(int16_t* buf, int64_t samplePos, int64_t samplesLen);
  void LockBuffers();
  void UnlockBuffers();

  // Empties every BufferFinal and rewinds the echo with it.
  void ClearRecorded();

  int64_t SamplePosition = 0;
  std::vector<std::unique_ptr<TBuffer>> Buffer;
  uint8_t Boost = 1;
};

// The settings record to read (a default record when no settings exist).
const TOptionsSettings& AudioSettings();

// How many singers take part; the game mode tells, absent in tests.
void SetSingerCountSource(std::function<int32_t()> source);
int32_t SingerCount();

// Callback for every capture device: `user` points at the device's word
// (left singer + 256 x right singer, 0 = nobody), read atomically. Takes only
// the singers' buffer locks, never the global mutex. Always returns true.
bool CaptureCallback(uint32_t handle, const void* buffer, uint32_t length, void* user);
// Fill callback of the echo stream: 16-bit mono, returns the bytes written.
uint32_t EchoStreamCallback(uint32_t handle, void* buffer, uint32_t length, void* user);

// The microphones: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TRecord* Record;

} // namespace vx
