// Start-up cost of the cover cache with a large library: loading a generated
// covers.cache of 10,000 covers (about 490 MB) indexes the records without
// their pixels; for comparison, the same load followed by reading every
// cover's pixels, which is what a load cost before the index.

#include "core/log.h"
#include "songs/covers.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kCoverCount = 10000;

std::string CoverName(int i) { return "/music/Artist " + std::to_string(i) + "/cover.jpg"; }

// Written once per run into a temporary folder, removed at exit.
struct TCacheFile {
  TCacheFile() {
    Folder = fs::temp_directory_path() / ("vx_bench_covers_" + std::to_string(::getpid()));
    fs::create_directories(Folder);
    std::FILE* file = std::fopen((Folder / "covers.cache").c_str(), "wb");
    std::vector<uint8_t> pixels(128 * 128 * 3);
    for (int i = 0; i < kCoverCount; ++i) {
      for (size_t p = 0; p < pixels.size(); ++p)
        pixels[p] = static_cast<uint8_t>(p * 13 + i);
      vx::TCoverList one;
      one.push_back(
          vx::TCover::FromPixels(CoverName(i), 128, 128, 24, pixels.data(), pixels.size()));
      std::string record = vx::TCoversFile::Serialize(one);
      std::fwrite(record.data(), 1, record.size(), file);
    }
    std::fclose(file);
  }
  ~TCacheFile() {
    std::error_code ec;
    fs::remove_all(Folder, ec);
  }
  fs::path Folder;
};

const TCacheFile& CacheFile() {
  static TCacheFile file;
  return file;
}

void Load(benchmark::State& state, bool readEveryCover) {
  const std::string folder = CacheFile().Folder.string();
  double totalMs = 0;
  int64_t loads = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    vx::TCovers covers;
    covers.SetPath(folder);
    if (!covers.LoadList() || covers.GetCount() != kCoverCount) {
      state.SkipWithError("the generated cache did not load");
      return;
    }
    if (readEveryCover)
      for (int i = 0; i < kCoverCount; ++i)
        benchmark::DoNotOptimize(covers.GetCover(CoverName(i)));
    totalMs +=
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ++loads;
  }
  state.counters["ms_10000"] = loads ? totalMs / static_cast<double>(loads) : 0;
}

const bool gRegistered = [] {
  vx::Log().SetLevel(vx::llError);
  benchmark::RegisterBenchmark("covers_index_load", [](benchmark::State& s) {
    Load(s, false);
  })->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("covers_full_read", [](benchmark::State& s) {
    Load(s, true);
  })->Unit(benchmark::kMillisecond);
  return true;
}();

} // namespace
