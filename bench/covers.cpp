// Cover thumbnails, the hot path of start-up with a large library: 1,000
// generated 600 x 600 JPEG covers turned into 128 x 128 thumbnails, once with
// a full decode and once with libjpeg-turbo's reduced-size decoding, both
// followed by our own scaler (no GL context involved).

#include "core/log.h"
#include "render/image.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr int kCoverCount = 1000;
constexpr int kCoverSide = 600;
constexpr int kThumbnail = 128;

std::vector<std::string> gCovers;

// A photo-like picture: soft gradients, a disc, fine stripes and a little
// grain, different per seed, so the decoder has real detail to work through.
vx::TImage MakeCover(uint32_t seed) {
  vx::TImage image(kCoverSide, kCoverSide, 3);
  uint32_t state = seed * 2654435761u + 1;
  auto random = [&state] {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  };
  const float cx = static_cast<float>(random() % kCoverSide);
  const float cy = static_cast<float>(random() % kCoverSide);
  const float radius = 80.0f + static_cast<float>(random() % 200);
  const int base[3] = {static_cast<int>(random() % 200), static_cast<int>(random() % 200),
                       static_cast<int>(random() % 200)};
  for (int y = 0; y < kCoverSide; ++y)
    for (int x = 0; x < kCoverSide; ++x) {
      uint8_t* p = image.Pixel(x, y);
      const bool inDisc = std::hypot(x - cx, y - cy) < radius;
      const int grain = static_cast<int>(random() % 6);
      for (int c = 0; c < 3; ++c) {
        const int stripes = ((x / 3 + y / 5) % 4) * 6;
        int v =
            base[c] / 2 + (x * (c + 1) + y * (3 - c)) / 12 + grain + stripes + (inDisc ? 60 : 0);
        p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
  return image;
}

void Thumbnails(benchmark::State& state, int32_t minSide) {
  for (auto _ : state)
    for (const std::string& jpeg : gCovers) {
      auto image = vx::DecodeJpeg(jpeg, nullptr, minSide, minSide);
      if (!image) {
        state.SkipWithError("a cover did not decode");
        return;
      }
      benchmark::DoNotOptimize(vx::MakeThumbnail(*image, kThumbnail, kThumbnail));
    }
}

void FullDecode(benchmark::State& state) { Thumbnails(state, 0); }
void ScaledDecode(benchmark::State& state) { Thumbnails(state, kThumbnail); }

// Processor time, not wall time: the figure is per core, and a shared
// machine's other work must not count against us.
class TCollectingReporter : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& reports) override {
    ConsoleReporter::ReportRuns(reports);
    for (const auto& run : reports)
      if (run.run_type == Run::RT_Iteration && run.iterations > 0 && !run.error_occurred)
        Seconds[run.run_name.function_name] = run.cpu_accumulated_time / run.iterations;
  }
  std::map<std::string, double> Seconds;
};

} // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  vx::Log().SetLevel(vx::llError);
  gCovers.reserve(kCoverCount);
  for (int i = 0; i < kCoverCount; ++i)
    gCovers.push_back(vx::EncodeJpeg(MakeCover(static_cast<uint32_t>(i)), 85));
  benchmark::RegisterBenchmark("covers_full_decode", FullDecode)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  benchmark::RegisterBenchmark("covers_scaled_decode", ScaledDecode)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(2);
  TCollectingReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const double full = reporter.Seconds["covers_full_decode"];
  const double scaled = reporter.Seconds["covers_scaled_decode"];
  if (full <= 0 || scaled <= 0)
    return 1;
  std::printf("covers_full_decode_per_second: %.0f\n", kCoverCount / full);
  std::printf("covers_scaled_decode_per_second: %.0f\n", kCoverCount / scaled);
  std::printf("covers_scaled_speedup: %.2f\n", full / scaled);
  return 0;
}
