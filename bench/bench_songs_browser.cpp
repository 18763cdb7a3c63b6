// One frame of the song browser view over a library of 10,000 songs: the
// roulette turning and the chessboard, each laying out and showing only the
// covers on screen. Building the 10,000 cover buttons is timed too. No
// window and no textures: this is the view's own work per frame.
#include "config/options.h"
#include "screens/browser/screen_song_browser.h"
#include "songs/songs.h"
#include "theme/theme_screens.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace vx {
namespace {

constexpr int32_t kSongs = 10000;

class TBenchBrowser : public TScreenSongBrowser {
public:
  TBenchBrowser() : TScreenSongBrowser("BenchBrowser") {
    TThemeCollection board;
    board.Y = 50;
    board.Static.resize(1);
    board.Static[0].H = 460;
    board.Static[0].W = 680;
    CollectionChessboard = AddCollection(board);
    View().ButtonCoverStart = int32_t(Button.size());
  }
  TThemeCover Cover;
  const TThemeCover& CoverTheme() const override { return Cover; }

protected:
  bool ParseOwnKey(uint32_t, char32_t, bool&) override { return false; }
  bool OnEscape() override { return true; }
  void OnSongConfirmed() override {}
};

// The library and a browser screen, published as the game does.
struct TBrowserWorld {
  TBrowserWorld() {
    Options = &Opts;
    Songs = &Library;
    CatSongs = &Cat;
    for (int32_t i = 0; i < kSongs; ++i) {
      auto song = std::make_unique<TSong>();
      char artist[32];
      std::snprintf(artist, sizeof artist, "Artist %05d", i);
      song->Header.Artist = artist;
      song->Header.Title = "Title";
      Library.Songs.push_back(std::move(song));
    }
    Cat.Rebuild(Library);
    Screen = std::make_unique<TBenchBrowser>();
  }
  ~TBrowserWorld() {
    Screen.reset();
    Options = nullptr;
    Songs = nullptr;
    CatSongs = nullptr;
  }
  TOptions Opts;
  TSongs Library;
  TCatSongs Cat;
  std::unique_ptr<TBenchBrowser> Screen;
};

void Frames(benchmark::State& state, int32_t display) {
  TBrowserWorld world;
  world.Opts.Settings.SongDisplay = display;
  TSongBrowserModel& model = world.Screen->Model();
  TSongBrowserView& view = world.Screen->View();
  view.CreateButtons();
  model.SelectSong(kSongs / 2, true);
  int32_t step = 0;
  for (auto _ : state) {
    // A new selection now and then, so the carousel is always turning.
    if (++step % 8 == 0)
      model.SelectSongNextVisible(false, false);
    world.Screen->Step(1.0f / 60);
  }
  state.counters["covers_on_screen"] = double(view.OnScreen().size());
}

void BM_RouletteFrame10000(benchmark::State& state) { Frames(state, 0); }
void BM_ChessboardFrame10000(benchmark::State& state) { Frames(state, 1); }

void BM_CreateButtons10000(benchmark::State& state) {
  TBrowserWorld world;
  for (auto _ : state) {
    world.Screen->View().CreateButtons();
    world.Screen->View().RemoveButtons();
  }
}

BENCHMARK(BM_RouletteFrame10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChessboardFrame10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateButtons10000)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace vx
