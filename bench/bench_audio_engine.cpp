// Cost of the sound engine's work: one output fill with a song, an effect
// and the echo playing; decoding a song; an exact seek into its middle.

#include "audio/backend_offline.h"
#include "audio/decoder.h"
#include "audio/record.h"
#include "audio/sound_engine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The fixtures of the audio tests, found from this file's place in the tree.
std::string Fixture(const char* name) {
  return (std::filesystem::path(VX_SOURCE_DIR) / "tests/audio/fixtures" / name).string();
}

// 1024 frames (23 ms) of output: mp3 music, an mp3 effect and one singer's echo.
void BM_OutputFill(benchmark::State& state) {
  vx::TRecord record;
  vx::Record = &record;
  vx::SetSingerCountSource([] { return 1; });
  auto backend = std::make_unique<vx::TOfflineAudioBackend>();
  auto* devices = backend.get();
  vx::TSoundEngine engine(std::move(backend));
  engine.OpenOutput(1024);
  uint32_t song = engine.StreamCreateFile(Fixture("sweep_cbr.mp3"));
  uint32_t effect = engine.StreamCreateFile(Fixture("sweep_vbr.mp3"));
  uint32_t echo = engine.StreamCreate(
      [](uint32_t h, void* b, uint32_t n) { return vx::EchoStreamCallback(h, b, n, nullptr); });
  engine.Play(echo, false);
  std::vector<int16_t> sung(1024, 1000);
  for (auto _ : state) {
    if (!engine.IsActive(song))
      engine.Play(song, true);
    if (!engine.IsActive(effect))
      engine.Play(effect, true);
    record.Buffer[0]->BufferFinal.Append(sung.data(), sung.size());
    benchmark::DoNotOptimize(devices->Render(1024));
  }
  vx::Record = nullptr;
  vx::SetSingerCountSource(nullptr);
}
BENCHMARK(BM_OutputFill)->Unit(benchmark::kMicrosecond);

// Decoding a whole three-second mp3; the counter is how many times faster
// than real time.
void BM_DecodeSong(benchmark::State& state) {
  std::vector<int16_t> chunk(2 * 4096);
  int64_t frames = 0;
  for (auto _ : state) {
    auto decoder = vx::TAudioDecoder::Open(Fixture("sweep_cbr.mp3"));
    while (int64_t got = decoder->Read(chunk.data(), 4096))
      frames += got;
  }
  state.counters["times_real_time"] =
      benchmark::Counter(static_cast<double>(frames) / 44100.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeSong)->Unit(benchmark::kMillisecond);

// An exact seek to a different point of a VBR mp3 each time.
void BM_ExactSeek(benchmark::State& state) {
  auto decoder = vx::TAudioDecoder::Open(Fixture("sweep_vbr.mp3"));
  std::vector<int16_t> chunk(2 * 64);
  int64_t target = 30000;
  for (auto _ : state) {
    decoder->SeekTo(target);
    benchmark::DoNotOptimize(decoder->Read(chunk.data(), 64));
    target = target == 30000 ? 100000 : 30000;
  }
}
BENCHMARK(BM_ExactSeek)->Unit(benchmark::kMicrosecond);

} // namespace

namespace {

// Restarting a menu effect: back to frame 0 of a short mp3 (the decoder
// starts the file afresh).
void BM_RestartEffect(benchmark::State& state) {
  auto decoder = vx::TAudioDecoder::Open(
      (std::filesystem::path(VX_SOURCE_DIR) / "data/Sounds/Common Start.mp3").string());
  std::vector<int16_t> chunk(2 * 1024);
  for (auto _ : state) {
    decoder->Read(chunk.data(), 1024);
    decoder->SeekTo(0);
  }
}
BENCHMARK(BM_RestartEffect)->Unit(benchmark::kMicrosecond);

} // namespace
