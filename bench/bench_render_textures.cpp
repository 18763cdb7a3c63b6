// Costs of the texture work that happens outside the frame loop and inside
// it: drawing the theme-coloured background again after a colour change,
// converting a large picture, and the per-draw lookup of a texture by name
// in a list as long as a big song library's covers.

#include "core/log.h"
#include "render/texture.h"
#include "render/texture_generator.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

void BM_GenerateSongSelectionBg(benchmark::State& state) {
  vx::Log().SetLevel(vx::llError);
  vx::TTextureGenerator generator;
  generator.SelColorHSL = vx::HSL(0.6f, 1, 0.5f);
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.GenerateTexture("songselectionbg"));
}
BENCHMARK(BM_GenerateSongSelectionBg)->Unit(benchmark::kMillisecond);

void BM_ConvertRgbColored1024(benchmark::State& state) {
  vx::TImage image(1000, 1000, 3);
  for (size_t i = 0; i < image.Pixels.size(); ++i)
    image.Pixels[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::ConvertTexture(image, "rgb colored", 0, 100));
}
BENCHMARK(BM_ConvertRgbColored1024)->Unit(benchmark::kMillisecond);

// The cover cache hands out one texture per song; every draw finds its
// texture by name. This looks up the last of 3,000 listed covers.
void BM_FindTextureEntryAmong3000(benchmark::State& state) {
  vx::Log().SetLevel(vx::llError);
  std::vector<uint8_t> pixels(128 * 128 * 3, 1);
  vx::TTextureManager manager;
  manager.CoverLookup = [&](std::string_view) {
    return std::optional<vx::TCoverPixels>(vx::TCoverPixels{128, 128, 24, &pixels});
  };
  std::string last;
  for (int i = 0; i < 3000; ++i) {
    last = "/home/singer/Songs/Artist " + std::to_string(i) + "/Title - cover.jpg";
    manager.GetDrawObject(last, "Plain", true, 0, 0);
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(manager.FindTextureEntry(last, true));
}
BENCHMARK(BM_FindTextureEntryAmong3000)->Unit(benchmark::kMicrosecond);

} // namespace
