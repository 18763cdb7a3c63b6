#pragma once
// The first screen: while it is shown the game makes every other screen,
// scans the song folders, refreshes the cover cache and preloads the covers,
// drawing a frame between the steps so its progress bar and status line
// move; then it fades to the main menu.

#include "ui/screen.h"

#include <chrono>
#include <functional>

namespace vx {

class TScreenLoading : public TScreen {
public:
  TScreenLoading();

  void OnShow(bool fast) override;
  void OnShowFinish() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  // Each takes the share done of its own stage and moves the bar within
  // that stage's band (screens 0-0.2, songs 0.2-0.6, cover cache 0.6-0.8,
  // covers 0.8-1). Out of range counts as the nearest end, NaN as 0.
  void SetLoadingScreensProgress(float progress);
  void SetLoadingSongsProgress(float progress);
  void SetRefreshCoversCacheProgress(float progress);
  void SetLoadingCoverProgress(float progress);
  void SetLoadedSongsText(int32_t loadedSongs);
  void SetLoadingCoversText();

  // The whole bar, 0..1, and the status line.
  float Progress() const { return FProgress; }
  const std::string& Status() const;

  int32_t FStaticProgress = -1;
  int32_t FTextProgress = -1;

  // Draws and shows one frame (the frame loop has not started yet); tests
  // may count the frames.
  std::function<void()> DrawLoadingFrame;

  // Called every few songs with the song's index and the number of songs.
  using TStepReport = std::function<void(int32_t index, int32_t count)>;
  // The two cover steps, given by whoever wires the screens (the song
  // browser owns the cover cache's filling and the cover textures); each
  // reports as it goes and returns the number of covers added or made.
  // Unset, the step is skipped.
  std::function<int32_t(const TStepReport&)> RefreshCovers;
  std::function<int32_t(const TStepReport&)> PreloadCovers;

  // Progress of covers made elsewhere (the song browser's buttons) while
  // this screen shows; a share from 0 to 1. Ignored once another screen
  // shows.
  void ReportCoverProgress(float share);

  // Progress within a step is drawn at most this often.
  static constexpr int kProgressFrameGapMs = 100;

private:
  void SetProgress(float progress);
  void SetStatus(const std::string& text);
  void Load();
  void LoadScreens();
  void LoadSongs();
  void RefreshCoversCache();
  void LoadCovers();
  void FadeToMainMenu();
  void Present();
  void PresentProgress();

  float FProgress = 0;
  bool FPresented = false;
  std::chrono::steady_clock::time_point FLastPresent;
  float FProgressW = 0;
};

} // namespace vx
