// Costs of text on the hot path: measuring and wiping a lyric line every
// frame, and reading a stored font descriptor at start-up.
#include "core/files.h"
#include "render/draw_target.h"
#include "render/text.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <optional>

namespace {

namespace fs = std::filesystem;

// The staged game folder beside the bench folder (build/bench -> build/bin).
fs::path ResourcesFolder() {
  // VX_GAME_DIR wins when it is set. Otherwise the path is taken from the executable: from
  // build/bench/<program>, two parent_path steps reach build, which then gives
  // build/bin/Resources.
  if (const char* game = std::getenv("VX_GAME_DIR"))
    return fs::path(game) / "Resources";
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "bin" / "Resources";
}

// Returns the bytes of Resources/<name>.fnt, or nullopt when ReadFileBytes finds nothing.
std::optional<std::string> Descriptor(const char* name) {
  return vx::ReadFileBytes(ResourcesFolder() / (std::string(name) + ".fnt"));
}

// Loads the first three kFontFaces entries into font slots 0 to 2, using each face's scale and
// padding. It returns nullptr as soon as one descriptor is missing or fails to parse, which is the
// case the benchmarks skip on. The fonts are then owned by TCharacters, which is owned by the
// returned TText.
std::unique_ptr<vx::TText> StoredText() {
  auto fonts = std::make_unique<vx::TFonts>(vx::TFonts::TEmpty{});
  for (int n = 0; n < 3; ++n) {
    auto bytes = Descriptor(vx::kFontFaces[n].Name);
    auto parsed = bytes ? vx::ParseFontDescriptor(*bytes) : std::nullopt;
    if (!parsed)
      return nullptr;
    fonts->AddFont(*parsed, n, vx::kFontFaces[n].Scale, vx::kFontFaces[n].ScaleX,
                   vx::kFontFaces[n].Padding);
  }
  return std::make_unique<vx::TText>(std::make_unique<vx::TCharacters>(std::move(fonts)));
}

// Draws nothing and only counts DrawQuad calls, so PrintSlide is timed without any graphics work.
class TCountingTarget : public vx::TDrawTarget {
public:
  size_t Quads = 0;
  void BindTexture(uint32_t) override {}
  void SetTexturing(bool) override {}
  void SetBlending(bool) override {}
  void SetNearestFilter() override {}
  void SetWrapMode(vx::TWrapMode) override {}
  void DrawQuad(const vx::TQuad&) override { ++Quads; }
  void DrawLineStrip(const std::vector<vx::TPoint2>&, const vx::TRGBA&) override {}
};

// Plain ASCII mixed with escaped multi-byte sequences, so the width and print paths handle more
// than single-byte characters.
const std::string kLyricLine =
    "Sing with me tonight, s\xC3\xA9r\xC3\xA9nade under city lights \xD0\x96\xD0\xB8\xD0\xB2"
    " \xE3\x81\x86\xE3\x81\x9F";

void BM_TextWidthLyricLine(benchmark::State& state) {
  auto text = StoredText();
  if (!text) {
    state.SkipWithError("the generated fonts are missing");
    return;
  }
  text->SetFont(1);
  text->SetSize(28);
  for (auto _ : state)
    benchmark::DoNotOptimize(text->GetWidth(kLyricLine));
}
BENCHMARK(BM_TextWidthLyricLine);

void BM_PrintSlideLyricLine(benchmark::State& state) {
  auto text = StoredText();
  if (!text) {
    state.SkipWithError("the generated fonts are missing");
    return;
  }
  TCountingTarget target;
  // The global target points at this stack object, so it is set back to nullptr before the object
  // goes away.
  vx::SetDrawTarget(&target);
  text->SetFont(2);
  text->SetSize(28);
  text->SetAlign(1);
  for (auto _ : state) {
    // The position is set again on every pass, so each print starts from 400, 500 whatever the
    // previous one left behind.
    text->SetPosition(400, 500);
    text->PrintSlide(kLyricLine, 0.37f);
  }
  vx::SetDrawTarget(nullptr);
  // Average quads per printed line; for example, 3000 quads over 100 iterations gives 30.
  state.counters["quads_per_line"] = double(target.Quads) / double(state.iterations());
}
BENCHMARK(BM_PrintSlideLyricLine);

void BM_ParseFontDescriptor(benchmark::State& state) {
  auto bytes = Descriptor("FontNormal");
  if (!bytes) {
    state.SkipWithError("the generated fonts are missing");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(vx::ParseFontDescriptor(*bytes));
}
BENCHMARK(BM_ParseFontDescriptor)->Unit(benchmark::kMicrosecond);

} // namespace
