// Frame time of a themed menu: a screen of 40 widgets (buttons, statics,
// texts, selects) with the theme's animated element tree, cross-fading live
// to a second such screen and back, drawn by the real game on its OpenGL
// window at 800 x 600. Run under a display (xvfb-run).
#include "app/main_app.h"
#include "config/options.h"
#include "core/vxtime.h"
#include "theme/theme.h"
#include "ui/display.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <epoxy/gl.h>
#include <filesystem>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

// Forty widgets laid out over the canvas from the shipped theme's records.
class TBenchScreen : public TScreen {
public:
  // Starts from the theme's basic records, then adds the widgets. `shift` moves the button grid
  // sideways so the two screens differ by 10 pixels.
  explicit TBenchScreen(const char* name, float shift) : TScreen(name) {
    const TThemeMain& main = Theme->Main;
    LoadBasic(main);
    for (int i = 0; i < 16; ++i) {
      TThemeButton b = main.ButtonSolo;
      // A grid of 4 columns by 4 rows: button 5 sits at x = 210 + shift, y = 240, and all three x
      // and y fields get the same value.
      const float x = 20 + float(i % 4) * 190 + shift, y = 170 + float(i / 4) * 70;
      b.X = b.SX = b.DX = x;
      b.Y = b.SY = b.DY = y;
      AddButton(b);
    }
    for (int i = 0; i < 10; ++i) {
      TThemeText t = main.TextDescription;
      t.Text = "Line " + std::to_string(i) + " of a menu text";
      t.X = 400;
      t.Y = 20 + float(i) * 14;
      AddText(t);
    }
    // Counts the statics already on the screen, including any from LoadBasic, so the total stops
    // at 10; with 3 already there, only 7 are added, starting at x = 180.
    while (Static.size() < 10) {
      TThemeStatic s = main.StaticVignette;
      s.W = 40;
      s.H = 40;
      s.X = float(Static.size()) * 60;
      s.Y = 540;
      AddStatic(s);
    }
    for (int i = 0; i < 4; ++i) {
      // The select values are 0, 1, 2 and 0. Each binding refers to an element of this member
      // array, which lives as long as the screen.
      FValues[size_t(i)] = i % 3;
      TThemeSelect sel = Theme->OptionsGame.SelectPlayers;
      sel.Y = 460 + i * 20;
      AddSelect(sel, TSelectBinding::Of(FValues[size_t(i)]),
                std::vector<std::string>{"One", "Two", "Three"});
    }
    CreateFromTheme("2", "");
  }

  // Used for the "widgets" counter; both screens have the same layout.
  size_t WidgetCount() const {
    return Button.size() + Text.size() + Static.size() + Selects.size();
  }

  // After the base draw, advances the theme element tree by the frame's time step and then draws
  // it.
  bool Draw() override {
    TScreen::Draw();
    Model(float(TimeSkip));
    View(0, 0);
    return true;
  }

private:
  std::array<int32_t, 4> FValues{};
};

// Nearest-rank on a sorted copy. With 600 frames, p = 0.5 picks index 300 and p = 0.99 picks index
// 593.
double Percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const size_t i = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
  return values[i];
}

// Reads /proc/self/exe, so this works only on Linux; the result is the bin folder beside the
// program's folder.
fs::path GameFolder() { return fs::read_symlink("/proc/self/exe").parent_path() / ".." / "bin"; }

void BM_ThemedScreenLiveCrossFade(benchmark::State& state) {
  TMain app({"vocalumen", "-800x600"}, GameFolder().string());
  if (!app.Start()) {
    state.SkipWithError("the game did not start (is there a display?)");
    return;
  }
  Options->Settings.Quality = 2; // the live fade: the old screen keeps moving
  // The two screens take over existing screen slots, so the display's fade code treats them like
  // game screens.
  Screens->ScreenSong = std::make_unique<TBenchScreen>("BenchA", 0);
  Screens->ScreenJukebox = std::make_unique<TBenchScreen>("BenchB", 10);
  const size_t widgets = static_cast<TBenchScreen&>(*Screens->ScreenSong).WidgetCount();
  Display->RequestFade(&Screens->ScreenSong);

  std::vector<double> frameMs;
  for (auto _ : state) {
    for (int frame = 0; frame < 600; ++frame) {
      // Each time a fade ends, the opposite one is requested, so all 600 frames keep cross-fading
      // back and forth.
      if (!Display->Fading())
        Display->RequestFade(Display->ActualScreen == &Screens->ScreenSong ? &Screens->ScreenJukebox
                                                                           : &Screens->ScreenSong);
      // A fixed step of 1/60 s makes the animation advance the same amount every frame, however
      // long the frame took.
      TimeSkip = 1.0 / 60;
      const auto start = std::chrono::steady_clock::now();
      Display->Model();
      Display->View();
      // Waits for the GPU to finish, so each timing includes rendering and not only the submission
      // of commands.
      glFinish();
      Display->Present();
      const auto end = std::chrono::steady_clock::now();
      frameMs.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
  }
  // With one iteration, these figures come from exactly 600 frames.
  state.counters["widgets"] = double(widgets);
  state.counters["frame_median_ms"] = Percentile(frameMs, 0.5);
  state.counters["frame_p99_ms"] = Percentile(frameMs, 0.99);
  app.Stop();
}
BENCHMARK(BM_ThemedScreenLiveCrossFade)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vx
