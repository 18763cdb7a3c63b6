/*
 * Tests the loading screen. It checks how each of its four load stages maps into a band of the
 * progress bar. It also runs whole loads through a harness, where a hook records the progress and
 * status of every frame drawn. The runs check that the bar never goes back and ends full, that
 * stages come in order and the screen fades to the main menu, that covers stay cached, that song
 * counts hold for libraries of several sizes, and that a second start takes its songs from the
 * song index and logs its timings.
 */
#include "screens/shell/screen_loading.h"
#include "screens/shell/screen_registry.h"

#include "core/log.h"
#include "core/vxtime.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(LoadingBands, EachStageFillsItsOwnBandAndClampsWhatLiesOutside) {
  // The harness is needed only for the theme, whose bar width sizes the bar. The screen is built
  // on its own, outside the registry.
  test::TScreenHarness game;
  TScreenLoading loading;
  using TSetter = void (TScreenLoading::*)(float);
  struct TStage {
    const char* Name;
    TSetter Set;
    float From, To;
  };
  const TStage stages[] = {
      {"screens", &TScreenLoading::SetLoadingScreensProgress, 0.0f, 0.2f},
      {"songs", &TScreenLoading::SetLoadingSongsProgress, 0.2f, 0.6f},
      {"cover cache", &TScreenLoading::SetRefreshCoversCacheProgress, 0.6f, 0.8f},
      {"covers", &TScreenLoading::SetLoadingCoverProgress, 0.8f, 1.0f},
  };
  const struct {
    float In, Share;
  } inputs[] = {{-0.5f, 0}, {NAN, 0}, {0, 0}, {0.5f, 0.5f}, {1, 1}, {7, 1}};
  for (const TStage& s : stages)
    for (const auto& in : inputs) {
      (loading.*s.Set)(in.In);
      EXPECT_FLOAT_EQ(loading.Progress(), s.From + (s.To - s.From) * in.Share)
          << s.Name << " " << in.In;
      // The bar shows the left part of its picture, undistorted.
      const TDrawObject& bar = loading.Static[size_t(loading.FStaticProgress)]->FDrawObject;
      EXPECT_FLOAT_EQ(bar.TexX2, loading.Progress());
      EXPECT_FLOAT_EQ(bar.W, loading.Progress() * game.Theme().Loading.StaticProgress.W);
    }
}

// What the loading screen showed in each frame it drew.
struct TFrame {
  float Progress;
  std::string Status;
};

// Makes only the first two screens, which must include the loading screen for the cast to hold.
// The hook records each frame, then draws and presents it. The whole load runs inside Show, since
// the frames are read right after it returns.
std::vector<TFrame> RunLoad(test::TScreenHarness& game) {
  InstallScreenCreators(game.Registry());
  game.Registry().LoadNextScreen();
  game.Registry().LoadNextScreen();
  auto& loading = static_cast<TScreenLoading&>(*game.Registry().ScreenLoading);
  std::vector<TFrame> frames;
  loading.DrawLoadingFrame = [&] {
    frames.push_back({loading.Progress(), loading.Status()});
    game.Display().View();
    game.Display().Present();
  };
  // A value other than zero lets the test see that the load resets it.
  TimeSkip = 0.5; // whatever the last frame took
  game.Show(&game.Registry().ScreenLoading);
  return frames;
}

TEST(LoadingScreen, RunsItsStagesInOrderWithFramesBetweenThemThenFadesToTheMenu) {
  test::TScreenHarness game;
  game.UseLibrary((test::SourceDir() / "data" / "Songs").string());
  std::vector<TFrame> frames = RunLoad(game);

  // The bundled library holds 5 songs with covers.
  ASSERT_GT(frames.size(), 40u); // a frame per screen made, and more
  // The bar never goes back, and ends full.
  for (size_t i = 1; i < frames.size(); ++i)
    EXPECT_GE(frames[i].Progress, frames[i - 1].Progress) << i;
  EXPECT_FLOAT_EQ(frames.back().Progress, 1.0f);
  // The status line: the engine while screens are made, then the songs,
  // then the covers.
  EXPECT_EQ(frames.front().Status, "Warming up the stage...");
  EXPECT_LE(frames.front().Progress, 0.2f);
  auto firstWith = [&](const std::string& text) {
    for (size_t i = 0; i < frames.size(); ++i)
      if (frames[i].Status.find(text) != std::string::npos)
        return i;
    // Returns frames.size() when no status has the text, which the ASSERT_LT checks below catch.
    return frames.size();
  };
  const size_t songs = firstWith("5 songs");
  const size_t covers = firstWith("covers");
  ASSERT_LT(songs, frames.size());
  ASSERT_LT(covers, frames.size());
  EXPECT_LT(songs, covers);
  // 0.6 is the top of the songs band, so the count appears once the scan has finished.
  EXPECT_FLOAT_EQ(frames[songs].Progress, 0.6f); // the scan is over
  EXPECT_GE(frames[covers].Progress, 0.6f);

  EXPECT_EQ(game.Songs().GetCount(), 5);
  EXPECT_EQ(game.Covers().GetCount(), 5); // every bundled cover cached
  EXPECT_TRUE(game.Display().Fading());
  EXPECT_EQ(game.Display().NextScreen, &game.Registry().ScreenMain);
  EXPECT_DOUBLE_EQ(TimeSkip, 0.0); // the load does not count as one huge frame
  game.FinishFade();
  EXPECT_EQ(game.Current(), game.Registry().ScreenMain.get());
}

TEST(LoadingScreen, AnEmptyLibraryStillReachesTheMainMenuAndKeysAreIgnored) {
  test::TScreenHarness game;
  test::TempDir empty;
  game.UseLibrary(empty.path().string());
  std::vector<TFrame> frames = RunLoad(game);
  EXPECT_FLOAT_EQ(frames.back().Progress, 1.0f);
  EXPECT_EQ(game.Songs().GetCount(), 0);
  EXPECT_EQ(game.Display().NextScreen, &game.Registry().ScreenMain);
  // A key pressed during the fade waits for the menu.
  game.Frame();
  game.Press(keys::Down);
  EXPECT_EQ(game.Registry().ScreenMain->SelInteraction, 0);
  game.FinishFade();
  game.Frame();
  EXPECT_EQ(game.Registry().ScreenMain->SelInteraction, 1);
  // At quality 0 the loading screen is captured once and faded out.
  const auto& calls = game.Device().Calls;
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "copy 0"), 1);
}

TEST(LoadingScreen, ASecondLoadFindsEveryCoverCachedAlready) {
  test::TScreenHarness game;
  game.UseLibrary((test::SourceDir() / "data" / "Songs").string());
  RunLoad(game);
  ASSERT_EQ(game.Covers().GetCount(), 5);
  TCovers reloaded;
  // A second cover list on the same path reads what the load wrote.
  reloaded.SetPath(game.Covers().GetPath());
  ASSERT_TRUE(reloaded.LoadList());
  EXPECT_EQ(reloaded.GetCount(), 5); // saved at the end of the step
}

// Each song gets its own numbered folder with one minimal song file. The title T0, T1 and so on
// differs for each song.
void WriteSongs(const std::filesystem::path& root, int count) {
  for (int i = 0; i < count; ++i) {
    std::filesystem::create_directories(root / std::to_string(i));
    test::WriteFile(root / std::to_string(i) / "song.txt",
                    "#TITLE:T" + std::to_string(i) + "\n#ARTIST:A\n#BPM:100\n: 0 1 0 x\nE\n");
  }
}

TEST(LoadingScreen, TheBarIsRightWithNoneOneAndManySongs) {
  // A fresh harness and library for each count, 237 giving a long scan.
  for (int count : {0, 1, 2, 237}) {
    test::TScreenHarness game;
    test::TempDir library;
    WriteSongs(library.path(), count);
    game.UseLibrary(library.path().string());
    std::vector<TFrame> frames = RunLoad(game);
    ASSERT_FALSE(frames.empty());
    for (size_t i = 1; i < frames.size(); ++i) {
      EXPECT_GE(frames[i].Progress, frames[i - 1].Progress) << count << " songs, frame " << i;
      EXPECT_FALSE(std::isnan(frames[i].Progress));
    }
    EXPECT_FLOAT_EQ(frames.back().Progress, 1.0f) << count;
    EXPECT_EQ(game.Songs().GetCount(), count);
    bool counted = false;
    for (const TFrame& frame : frames)
      counted |= frame.Status.find(" " + std::to_string(count) + " songs") != std::string::npos;
    EXPECT_TRUE(counted) << count;
  }
}

TEST(LoadingScreen, ASecondStartTakesTheSongsFromTheIndexAndLogsEachStep) {
  test::TempDir library, userData;
  WriteSongs(library.path(), 15);
  // Old enough for the index to trust their times.
  const auto old = std::filesystem::file_time_type::clock::now() - std::chrono::hours(1);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(library.path()))
    std::filesystem::last_write_time(entry.path(), old);
  std::filesystem::last_write_time(library.path(), old);
  const std::string index = (userData / TSongIndex::kFileName).string();
  std::vector<std::string> lines;
  Log().SetLineObserver([&](std::string_view line) {
    if (line.find(" took ") != std::string_view::npos)
      lines.emplace_back(line);
  });
  // The index file lives in a separate folder that outlives both starts. The first start reads all
  // 15 files and writes the index, and the second takes all 15 from it and reads none.
  for (int start = 0; start < 2; ++start) {
    test::TScreenHarness game;
    game.UseLibrary(library.path().string());
    game.Songs().SetIndexFile(index);
    RunLoad(game);
    EXPECT_EQ(game.Songs().GetCount(), 15);
    EXPECT_EQ(game.Songs().LastScan().Read, start == 0 ? 15 : 0);
    EXPECT_EQ(game.Songs().LastScan().FromIndex, start == 0 ? 0 : 15);
  }
  // The observer is cleared before the lambda's captured lines go out of scope.
  Log().SetLineObserver({});
  for (const char* step : {"LoadScreens took", "LoadSongs took", "RefreshCoversCache took",
                           "LoadCovers took", "Load took"}) {
    const auto found = std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(std::string("TScreenLoading.") + step) != std::string::npos;
    });
    // Each step is logged once per start, so twice over the two starts.
    EXPECT_EQ(found, 2) << step;
  }
}

} // namespace
} // namespace vx
