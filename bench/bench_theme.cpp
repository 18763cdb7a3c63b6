// Costs of the theme and skin at start-up and on demand: loading the shipped
// theme whole (every screen record), one element tree built section by
// section, and the skin's texture name lookup that every widget makes.
#include "core/files.h"
#include "render/colors.h"
#include "theme/skin.h"
#include "theme/theme.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The staged game folder: $VX_GAME_DIR, else bin/ beside this program's folder.
fs::path GameDir() {
  if (const char* dir = std::getenv("VX_GAME_DIR"))
    return dir;
  return vx::ExecutablePath().parent_path().parent_path() / "bin";
}

std::string Folder(const char* name) { return (GameDir() / name).string() + "/"; }

void BM_LoadShippedTheme(benchmark::State& state) {
  vx::TColors colors;
  colors.SetThemeColor(17);
  for (auto _ : state) {
    vx::TTheme theme;
    theme.SetColors(&colors);
    theme.SetLanguage(nullptr);
    theme.SetFolder(Folder("Themes"));
    theme.LoadList();
    if (theme.Themes.empty() || !theme.LoadTheme(theme.Themes[0].Name, 17)) {
      state.SkipWithError("no shipped theme");
      return;
    }
    benchmark::DoNotOptimize(theme.Main.ButtonSolo.X);
  }
}
BENCHMARK(BM_LoadShippedTheme)->Unit(benchmark::kMillisecond);

void BM_LoadPopupTree(benchmark::State& state) {
  vx::TColors colors;
  vx::TTheme theme;
  theme.SetColors(&colors);
  theme.SetLanguage(nullptr);
  theme.SetFolder(Folder("Themes"));
  theme.LoadList();
  if (theme.Themes.empty() || !theme.LoadTheme(theme.Themes[0].Name, 17)) {
    state.SkipWithError("no shipped theme");
    return;
  }
  for (auto _ : state) {
    vx::TElementData root = theme.ThemeLoadElement("1", "");
    for (const auto& child : theme.ElementChildSections(root))
      benchmark::DoNotOptimize(theme.ThemeLoadElement(child, root.FullName));
  }
}
BENCHMARK(BM_LoadPopupTree)->Unit(benchmark::kMicrosecond);

void BM_SkinTextureLookup(benchmark::State& state) {
  vx::TSkin skin;
  skin.SetOptions(nullptr);
  skin.LoadList(Folder("Skins"));
  if (!skin.LoadSkin("Lumen")) {
    state.SkipWithError("no shipped skin");
    return;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(skin.GetTextureFileName("SongCover"));
}
BENCHMARK(BM_SkinTextureLookup);

} // namespace
