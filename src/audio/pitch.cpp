#include "audio/pitch.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define VX_PITCH_X86 1
#endif

namespace vx {

namespace {

constexpr double kRate = 44100.0;
// The period is first looked for at a quarter of the rate: a sum of four
// samples is low-pass enough for voices and makes the search 16 times cheaper.
constexpr int32_t kDecimation = 4;
constexpr int32_t kMaxWindow = 4096;
constexpr int32_t kCoarseShortest = kShortestLag / kDecimation;
constexpr int32_t kCoarseLongest = (kLongestLag + kDecimation - 1) / kDecimation;
// A dip this much worse than the deepest still counts as the period when its
// lag is shorter: the repeats after two or three periods are as good as after
// one, and noise decides which of them is a hair deeper.
constexpr float kDipMargin = 0.12f;
// Above this the window is noise rather than a tone (the mean difference at
// the period relative to the mean over all shorter lags).
constexpr float kAperiodicLimit = 0.75f;
// Lags are measured again near a multiple of the period this long, which
// divides the error of reading the dip's position by the multiple.
constexpr int32_t kPreciseLag = 320;
// Samples summed before the fine search: a low-pass that leaves the
// harmonics that carry a voice's period and drops most of the breath.
constexpr int32_t kSmoothing = 16;

int64_t DifferenceSumPlain(const int16_t* a, const int16_t* b, int32_t count) {
  int64_t sum = 0;
  for (int32_t i = 0; i < count; ++i)
    sum += std::abs(static_cast<int32_t>(a[i]) - static_cast<int32_t>(b[i]));
  return sum;
}

#ifdef VX_PITCH_X86
// |a − b| of 16-bit samples fits 16 bits unsigned as max − min; flipping its
// top bit makes it signed, so pairs can be added into 32 bits in one step and
// the offset of 32768 a sample put back at the end.
__attribute__((target("avx2"))) int64_t DifferenceSumAvx2(const int16_t* a, const int16_t* b,
                                                          int32_t count) {
  const __m256i ones = _mm256_set1_epi16(1);
  const __m256i flip = _mm256_set1_epi16(static_cast<int16_t>(0x8000));
  __m256i acc = _mm256_setzero_si256();
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
    __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
    __m256i d = _mm256_sub_epi16(_mm256_max_epi16(x, y), _mm256_min_epi16(x, y));
    acc = _mm256_add_epi32(acc, _mm256_madd_epi16(_mm256_xor_si256(d, flip), ones));
  }
  alignas(32) int32_t lanes[8];
  _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), acc);
  int64_t sum = 32768LL * i;
  for (int32_t lane : lanes)
    sum += lane;
  return sum + DifferenceSumPlain(a + i, b + i, count - i);
}

int64_t DifferenceSumSse2(const int16_t* a, const int16_t* b, int32_t count) {
  const __m128i ones = _mm_set1_epi16(1);
  const __m128i flip = _mm_set1_epi16(static_cast<int16_t>(0x8000));
  __m128i acc = _mm_setzero_si128();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    __m128i d = _mm_sub_epi16(_mm_max_epi16(x, y), _mm_min_epi16(x, y));
    acc = _mm_add_epi32(acc, _mm_madd_epi16(_mm_xor_si128(d, flip), ones));
  }
  alignas(16) int32_t lanes[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(lanes), acc);
  int64_t sum = 32768LL * i;
  for (int32_t lane : lanes)
    sum += lane;
  return sum + DifferenceSumPlain(a + i, b + i, count - i);
}

__attribute__((target("avx2,fma"))) double SquaredDifferenceAvx2(const float* a, const float* b,
                                                                 int32_t count) {
  __m256 acc0 = _mm256_setzero_ps(), acc1 = _mm256_setzero_ps();
  int32_t i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256 d0 = _mm256_sub_ps(_mm256_loadu_ps(a + i), _mm256_loadu_ps(b + i));
    __m256 d1 = _mm256_sub_ps(_mm256_loadu_ps(a + i + 8), _mm256_loadu_ps(b + i + 8));
    acc0 = _mm256_fmadd_ps(d0, d0, acc0);
    acc1 = _mm256_fmadd_ps(d1, d1, acc1);
  }
  alignas(32) float lanes[8];
  _mm256_store_ps(lanes, _mm256_add_ps(acc0, acc1));
  double sum = 0;
  for (float lane : lanes)
    sum += lane;
  for (; i < count; ++i)
    sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

double SquaredDifferenceSse2(const float* a, const float* b, int32_t count) {
  __m128 acc0 = _mm_setzero_ps(), acc1 = _mm_setzero_ps();
  int32_t i = 0;
  for (; i + 8 <= count; i += 8) {
    __m128 d0 = _mm_sub_ps(_mm_loadu_ps(a + i), _mm_loadu_ps(b + i));
    __m128 d1 = _mm_sub_ps(_mm_loadu_ps(a + i + 4), _mm_loadu_ps(b + i + 4));
    acc0 = _mm_add_ps(acc0, _mm_mul_ps(d0, d0));
    acc1 = _mm_add_ps(acc1, _mm_mul_ps(d1, d1));
  }
  alignas(16) float lanes[4];
  _mm_store_ps(lanes, _mm_add_ps(acc0, acc1));
  double sum = 0;
  for (float lane : lanes)
    sum += lane;
  for (; i < count; ++i)
    sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return sum;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

// Σ (a[i] − b[i])² over `count` samples.
double SquaredDifference(const float* a, const float* b, int32_t count) {
#ifdef VX_PITCH_X86
  return HasAvx2() ? SquaredDifferenceAvx2(a, b, count) : SquaredDifferenceSse2(a, b, count);
#else
  double sum = 0;
  for (int32_t i = 0; i < count; ++i)
    sum += double(a[i] - b[i]) * (a[i] - b[i]);
  return sum;
#endif
}

double MeanSquaredDifference(const float* window, int32_t length, int32_t lag) {
  const int32_t count = length - lag;
  return SquaredDifference(window, window + lag, count) / count;
}

// Mean difference of the window with itself `lag` samples later.
double MeanDifference(const int16_t* window, int32_t length, int32_t lag) {
  const int32_t count = length - lag;
  return static_cast<double>(DifferenceSum(window, window + lag, count)) / count;
}

// The bottom of the dip around whole lag `lag`, from a parabola fitted to
// the mean squared differences within `reach` either side. Squared, breath
// noise only lifts the whole curve; the plain differences it would blur.
double DipBottom(const float* window, int32_t length, int32_t lag, int32_t reach) {
  reach = std::min(reach, std::min(lag - 1, length / 2 - lag));
  if (reach < 1)
    return lag;
  double n = 0, sx2 = 0, sx4 = 0, sd = 0, sxd = 0, sx2d = 0;
  for (int32_t x = -reach; x <= reach; ++x) {
    const double d = MeanSquaredDifference(window, length, lag + x), x2 = double(x) * x;
    n += 1;
    sx2 += x2;
    sx4 += x2 * x2;
    sd += d;
    sxd += x * d;
    sx2d += x2 * d;
  }
  const double slope = sxd / sx2;
  const double curve = (n * sx2d - sx2 * sd) / (n * sx4 - sx2 * sx2);
  if (!(curve > 0))
    return lag;
  return lag + std::clamp(-slope / (2 * curve), -0.5 * reach, 0.5 * reach);
}

// The whole lag of least squared difference within `reach` of `centre`.
int32_t DeepestSquared(const float* window, int32_t length, int32_t centre, int32_t reach) {
  const int32_t first = std::max(2, centre - reach), last = std::min(length / 2, centre + reach);
  int32_t best = first;
  double least = INFINITY;
  for (int32_t lag = first; lag <= last; ++lag) {
    const double d = MeanSquaredDifference(window, length, lag);
    if (d < least) {
      least = d;
      best = lag;
    }
  }
  return best;
}

// Lags either side of a dip's lowest that the fit of its bottom takes in:
// more for longer periods, whose dips are wider.
int32_t FitReach(int32_t lag) { return std::clamp(lag / 25, 3, 12); }

// Whether the deepest dip lies a whole number of `lag`s away, within what
// the coarse lags can tell: each of them is off by up to half a step.
bool Divides(int32_t lag, int32_t deepest) {
  const int32_t times = static_cast<int32_t>(std::lrint(static_cast<double>(deepest) / lag));
  return times >= 2 && std::abs(deepest - times * lag) <= (times + 1) / 2 + 1;
}

// The coarse lag of the period: the shortest dip nearly as deep as the
// deepest whose whole multiple the deepest is (a dip beside the period, where
// only the loudest harmonic repeats, does not count), with its depth relative
// to the mean over all shorter lags.
int32_t CoarsePeriod(const int16_t* window, int32_t length, float& aperiodicity) {
  std::array<int16_t, kMaxWindow / kDecimation> coarse{};
  const int32_t n = length / kDecimation;
  for (int32_t j = 0; j < n; ++j) {
    const int16_t* s = window + kDecimation * j;
    coarse[static_cast<size_t>(j)] = static_cast<int16_t>((s[0] + s[1] + s[2] + s[3]) >> 2);
  }
  const int32_t longest = std::min(kCoarseLongest + 1, n / 2);
  std::array<float, kCoarseLongest + 2> normalised{};
  double running = 0;
  for (int32_t lag = 1; lag <= longest; ++lag) {
    const double mean = MeanDifference(coarse.data(), n, lag);
    running += mean;
    normalised[static_cast<size_t>(lag)] =
        running > 0 ? static_cast<float>(mean * lag / running) : 1.0f;
  }
  // Each dip's bottom as a V through its lowest three points: a short period
  // falls between the coarse lags and would look shallower than its multiples.
  std::array<float, kCoarseLongest + 2> depth{};
  const int32_t first = kCoarseShortest, last = longest - 1;
  int32_t deepest = -1;
  for (int32_t lag = first; lag <= last; ++lag) {
    const float a = normalised[static_cast<size_t>(lag - 1)],
                b = normalised[static_cast<size_t>(lag)],
                c = normalised[static_cast<size_t>(lag + 1)];
    const bool dip = b <= a && b <= c;
    depth[static_cast<size_t>(lag)] = dip ? std::max(0.0f, b - std::abs(a - c) / 2) : INFINITY;
    if (dip &&
        (deepest < 0 || depth[static_cast<size_t>(lag)] < depth[static_cast<size_t>(deepest)]))
      deepest = lag;
  }
  if (deepest < 0) {
    aperiodicity = 1;
    return first;
  }
  const float enough = depth[static_cast<size_t>(deepest)] + kDipMargin;
  int32_t pick = deepest;
  for (int32_t lag = first; lag < deepest; ++lag) {
    if (depth[static_cast<size_t>(lag)] <= enough && Divides(lag, deepest)) {
      pick = lag;
      break;
    }
  }
  aperiodicity = depth[static_cast<size_t>(pick)];
  return pick;
}

// The window summed over `kSmoothing` samples at each step.
int32_t Smooth(const int16_t* window, int32_t length, float* out) {
  const int32_t smoothed = length - kSmoothing + 1;
  int32_t running = 0;
  for (int32_t i = 0; i < kSmoothing - 1; ++i)
    running += window[i];
  for (int32_t i = 0; i < smoothed; ++i) {
    running += window[i + kSmoothing - 1];
    out[i] = static_cast<float>(running);
    running -= window[i];
  }
  return smoothed;
}

// The bottom of the dip nearest `centre`, to a fraction of a sample: the
// lowest whole lag within `search`, then the fit around it, once more around
// the fit when that lies more than a lag away.
double FitDip(const float* samples, int32_t length, int32_t centre, int32_t search) {
  int32_t bottom = DeepestSquared(samples, length, centre, search);
  double fitted = DipBottom(samples, length, bottom, FitReach(bottom));
  if (std::abs(fitted - bottom) > 1) {
    bottom = static_cast<int32_t>(std::lrint(fitted));
    fitted = DipBottom(samples, length, bottom, FitReach(bottom));
  }
  return fitted;
}

} // namespace

int64_t DifferenceSum(const int16_t* a, const int16_t* b, int32_t count) {
  if (count <= 0)
    return 0;
#ifdef VX_PITCH_X86
  return HasAvx2() ? DifferenceSumAvx2(a, b, count) : DifferenceSumSse2(a, b, count);
#else
  return DifferenceSumPlain(a, b, count);
#endif
}

float LagSimilarity(const int16_t* window, int32_t windowLength, int32_t lag, int32_t boostFactor) {
  const int32_t count = windowLength - lag;
  if (lag < 1 || count <= 0)
    return -INFINITY;
  const int64_t sum = DifferenceSum(window, window + lag, count);
  return static_cast<float>(1.0 - boostFactor * (static_cast<double>(sum) / count) / 65536.0);
}

TPitchReading FindPitch(const int16_t* window, int32_t windowLength, int32_t boostFactor) {
  TPitchReading reading;
  const int32_t length = std::min(windowLength, kMaxWindow);
  if (length < 2 * kLongestLag)
    return reading;
  const int32_t coarse = CoarsePeriod(window, length, reading.Aperiodicity);
  if (!(reading.Aperiodicity <= kAperiodicLimit))
    return reading;
  std::array<float, kMaxWindow> samples;
  const int32_t smoothed = Smooth(window, length, samples.data());
  const int32_t centre = coarse * kDecimation;
  double period =
      FitDip(samples.data(), smoothed, centre, std::max(kDecimation + 2, FitReach(centre)));
  const int32_t multiple = static_cast<int32_t>(kPreciseLag / period);
  if (multiple >= 2) {
    const auto far = static_cast<int32_t>(std::lrint(period * multiple));
    period = FitDip(samples.data(), smoothed, far, 2) / multiple;
  }
  const auto whole = static_cast<int32_t>(std::lrint(period));
  reading.Similarity = LagSimilarity(window, length, whole, boostFactor);
  if (!(reading.Similarity > 0))
    return reading;
  reading.Found = true;
  reading.Lag = period;
  reading.Tone = 12.0 * std::log2(kRate / period / kToneBaseFrequency);
  return reading;
}

} // namespace vx
