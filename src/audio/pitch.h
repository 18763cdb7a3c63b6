#pragma once
// Finding the period of a sung tone in a window of samples, for the
// detectors of the capture buffers. Pure arithmetic, no settings.

#include <cstdint>

namespace vx {

// The detectors' tone scale: tone t is 65.405 × 2^(t/12) Hz, tone 0 a C.
inline constexpr double kToneBaseFrequency = 65.405;

// Σ |a[i] − b[i]| over `count` samples.
int64_t DifferenceSum(const int16_t* a, const int16_t* b, int32_t count);

// The similarity of a window with itself `lag` samples later, as the
// detectors judge it: 1 for an exact repeat, lower is worse, below 0 when the
// boosted mean difference exceeds the scale.
float LagSimilarity(const int16_t* window, int32_t windowLength, int32_t lag, int32_t boostFactor);

struct TPitchReading {
  bool Found = false;
  double Tone = 0; // on the detectors' scale: semitones above C at 65.405 Hz
  double Lag = 0;  // the period in samples
  float Similarity = 0;
  float Aperiodicity = 1; // 0 for an exact repeat, about 1 for noise
};

// The tone sung in `window` (44100 Hz): its period is the shortest lag at
// which the window repeats about as well as at its best lag, so a multiple
// of the period never passes for the tone. Nothing is found in noise, or
// when the similarity at the period is not above 0 with the boost given.
TPitchReading FindPitch(const int16_t* window, int32_t windowLength, int32_t boostFactor);

// Lags the search covers: 90 cents above B5 down to 90 cents below C2, so
// that vibrato around a tone sung 45 cents off stays inside.
inline constexpr int32_t kShortestLag = 40;
inline constexpr int32_t kLongestLag = 730;

} // namespace vx
