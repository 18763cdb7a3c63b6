// Costs of the core helpers that run on hot paths: UTF-8 decoding of lyric
// lines, case-folded folder listing of a large song folder.
#include "core/files.h"
#include "core/text.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>

namespace {

void BM_DecodeUtf8Lyrics(benchmark::State& state) {
  std::string line;
  for (int i = 0; i < 20; ++i)
    line += "Sing with me tonight, s\xC3\xA9r\xC3\xA9nade \xE2\x99\xAA ";
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::DecodeUtf8(line));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * line.size());
}
BENCHMARK(BM_DecodeUtf8Lyrics);

void BM_ListFolder1000(benchmark::State& state) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "vx-bench-list";
  fs::create_directories(dir);
  for (int i = 0; i < 1000; ++i)
    std::ofstream(dir / ("Song " + std::to_string((i * 7919) % 1000) + ".txt")) << "x";
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::ListFolder(dir, "*.txt", vx::TListFilter::FilesOnly));
  fs::remove_all(dir);
}
BENCHMARK(BM_ListFolder1000)->Unit(benchmark::kMicrosecond);

} // namespace
