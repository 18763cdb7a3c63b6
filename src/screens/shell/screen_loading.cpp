/*
 * Runs the whole start-up once the screen has faded in. OnShowFinish calls Load, which runs four
 * steps in a fixed order and then fades to the main menu. Each step reports its own share, and a
 * Set...Progress wrapper maps that share into the step's band of one overall value. SetProgress
 * clamps that value and resizes the bar picture. Frames are drawn by Present, either directly or
 * rate-limited through PresentProgress, so the bar and the status line visibly move while the work
 * runs.
 */
#include "screens/shell/screen_loading.h"

#include "audio/music.h"
#include "config/language.h"
#include "core/log.h"
#include "core/path.h"
#include "core/vxtime.h"
#include "render/texture.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace vx {

namespace {

std::string Translate(const std::string& key) { return Language ? Language->Translate(key) : key; }

float Clamp01(float value) {
  // Every comparison with NaN is false, so NaN falls into this branch. For example, 1.5 gives 1
  // and -0.2 gives 0.
  if (!(value > 0)) // NaN and everything at or below 0
    return 0;
  return value < 1 ? value : 1;
}

float Share(int32_t index, int32_t count) {
  // The index is counted from 0, so the last item reads as done: index 4 of 5 gives 1.0 and index
  // 0 gives 0. A count of 0 or 1 gives 1.
  return count > 1 ? float(index) / float(count - 1) : 1.0f;
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One line per step with what it took, so the cost of a start can be read
// from the log.
class TStepTimer {
public:
  explicit TStepTimer(const char* step) : FStep(step) {}
  // Logs the seconds since construction, for example "TScreenLoading.LoadSongs took 1.234 s, 812
  // songs".
  void Done(const std::string& what = {}) const {
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.3f", SecondsSince(FStart));
    Log().Info(std::string("TScreenLoading.") + FStep + " took " + seconds + " s" +
               (what.empty() ? "" : ", " + what));
  }

private:
  const char* FStep;
  // The start time is taken at construction, so a timer measures from the line where it is
  // declared.
  std::chrono::steady_clock::time_point FStart = std::chrono::steady_clock::now();
};

} // namespace

TScreenLoading::TScreenLoading() : TScreen("ScreenLoading") {
  ElementData.Name = ElementDataOrig.Name = "ScreenLoading";
  // Without a theme, both element indices stay -1, and the status and progress setters then change
  // no element.
  if (!Theme)
    return;
  const TThemeLoading& theme = Theme->Loading;
  LoadBasic(theme);
  FStaticProgress = AddStatic(theme.StaticProgress);
  FTextProgress = AddText(theme.TextProgress);
  // The full width is kept here because bar.W is overwritten on every progress update.
  FProgressW = theme.StaticProgress.W;
  SetStatus("");
  SetProgress(0);
}

const std::string& TScreenLoading::Status() const {
  static const std::string kNone;
  // A function-local static empty string lets the method return a reference even when there is no
  // text element.
  return FTextProgress >= 0 ? Text[size_t(FTextProgress)]->FTextFull : kNone;
}

void TScreenLoading::SetStatus(const std::string& text) {
  if (FTextProgress >= 0)
    Text[size_t(FTextProgress)]->SetTextOld(text);
}

void TScreenLoading::SetProgress(float progress) {
  FProgress = Clamp01(progress);
  if (FStaticProgress < 0)
    return;
  // The bar shows the left part of its picture, undistorted.
  TDrawObject& bar = Static[size_t(FStaticProgress)]->FDrawObject;
  // Width and texture right edge scale together: at 0.5 the bar is half as wide and shows the left
  // half of its picture.
  bar.W = FProgress * FProgressW;
  bar.TexX2 = FProgress;
}

// Example: a song share of 0.5 gives 0.2 + 0.4 * 0.5 = 0.4 of the whole bar.
void TScreenLoading::SetLoadingScreensProgress(float p) { SetProgress(0.2f * Clamp01(p)); }
void TScreenLoading::SetLoadingSongsProgress(float p) { SetProgress(0.2f + 0.4f * Clamp01(p)); }
void TScreenLoading::SetRefreshCoversCacheProgress(float p) {
  SetProgress(0.6f + 0.2f * Clamp01(p));
}
void TScreenLoading::SetLoadingCoverProgress(float p) { SetProgress(0.8f + 0.2f * Clamp01(p)); }

void TScreenLoading::SetLoadedSongsText(int32_t loadedSongs) {
  SetStatus(Translate("SING_LOADING_LOADED") + " " + std::to_string(loadedSongs) + " " +
            Translate("SING_LOADING_SONGS"));
}

void TScreenLoading::SetLoadingCoversText() { SetStatus(Translate("SING_LOADING_LOADING_COVERS")); }

// Every key is swallowed while loading.
bool TScreenLoading::ParseKeyboard(uint32_t, char32_t, bool) { return true; }

void TScreenLoading::OnShow(bool fast) {
  TScreen::OnShow(fast);
  SetStatus(Translate("SING_LOADING_GAME_ENGINE"));
  SetProgress(0);
  if (MusicVocalumen)
    MusicVocalumen->PlayMenuMusic();
}

void TScreenLoading::OnShowFinish() {
  TScreen::OnShowFinish();
  // Load runs synchronously inside this call, so the fade to the main menu is only requested after
  // all four steps finish.
  Load();
}

void TScreenLoading::PresentProgress() {
  // A large library reports progress thousands of times; drawing each would
  // cost more than the work itself.
  const auto now = std::chrono::steady_clock::now();
  // The first call always draws because FPresented is still false; after that, at most one frame
  // per 100 ms gets through.
  if (FPresented && now - FLastPresent < std::chrono::milliseconds(kProgressFrameGapMs))
    return;
  Present();
}

void TScreenLoading::Present() {
  // A direct Present also restarts the gap that PresentProgress waits out.
  FPresented = true;
  FLastPresent = std::chrono::steady_clock::now();
  // An injected DrawLoadingFrame takes precedence over the display's own view and present.
  if (DrawLoadingFrame) {
    DrawLoadingFrame();
  } else if (Display) {
    Display->View();
    Display->Present();
  }
}

void TScreenLoading::Load() {
  Log().Debug("TScreenLoading.Load");
  const auto start = std::chrono::steady_clock::now();
  // The bands rise in this call order, so the bar only moves forward.
  LoadScreens();
  LoadSongs();
  RefreshCoversCache();
  LoadCovers();
  FadeToMainMenu();
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.3f", SecondsSince(start));
  Log().Info(std::string("TScreenLoading.Load took ") + seconds + " s");
}

void TScreenLoading::LoadScreens() {
  Log().Info("TScreenLoading.LoadScreens begin");
  const TStepTimer timer("LoadScreens");
  // One frame per screen made, so the bar moves while they are built.
  while (Screens && Screens->LoadNextScreen()) {
    SetLoadingScreensProgress(Screens->ScreenLoadingProgress());
    Present();
  }
  timer.Done();
  Log().Info("TScreenLoading.LoadScreens end");
}

void TScreenLoading::LoadSongs() {
  Log().Info("TScreenLoading.LoadSongs begin");
  const TStepTimer timer("LoadSongs");
  SetLoadingSongsProgress(0);
  if (Songs && Path) {
    // The progress callback captures this and is cleared right after the scan, so the song list
    // does not keep calling into this screen.
    Songs->SetProgress([this](int32_t loaded) {
      SetLoadingSongsProgress(float(TSongs::LoadingProgress(loaded)));
      SetLoadedSongsText(loaded);
      PresentProgress();
    });
    // An installed game scans the player's folder and the songs it comes with.
    Songs->LoadSongsFromDirs(WithoutNestedFolders(Path->SongFolders()));
    Songs->SetProgress(nullptr);
    // The status ends with the final count, which the last callback may not have shown because of
    // the rate limit.
    SetLoadedSongsText(Songs->GetCount());
  }
  // The bar reaches the end of the songs band even when there is no song list or path to scan.
  SetLoadingSongsProgress(1);
  Present();
  timer.Done(std::to_string(Songs ? Songs->GetCount() : 0) + " songs");
  Log().Info("TScreenLoading.LoadSongs end");
}

void TScreenLoading::RefreshCoversCache() {
  Log().Info("TScreenLoading.RefreshCoversCache begin");
  const TStepTimer timer("RefreshCoversCache");
  int32_t added = 0;
  // With no refresh step set, added stays 0 and the bar jumps straight to 0.8.
  if (RefreshCovers)
    added = RefreshCovers([this](int32_t index, int32_t count) {
      SetLoadingCoversText();
      SetRefreshCoversCacheProgress(Share(index, count));
      PresentProgress();
    });
  SetRefreshCoversCacheProgress(1);
  timer.Done(std::to_string(added) + " covers added");
  Log().Info("TScreenLoading.RefreshCoversCache end");
}

void TScreenLoading::LoadCovers() {
  Log().Info("TScreenLoading.LoadCovers begin");
  const TStepTimer timer("LoadCovers");
  int32_t made = 0;
  if (PreloadCovers)
    made = PreloadCovers([this](int32_t index, int32_t count) {
      SetLoadingCoversText();
      SetLoadingCoverProgress(Share(index, count));
      PresentProgress();
    });
  SetLoadingCoverProgress(1);
  Present();
  timer.Done(std::to_string(made) + " covers");
  Log().Info("TScreenLoading.LoadCovers end");
}

void TScreenLoading::ReportCoverProgress(float share) {
  // Reports are dropped unless this screen is the one the display is showing.
  if (!Display || Display->Current() != this)
    return;
  SetLoadingCoversText();
  SetLoadingCoverProgress(share);
  // Draws at once, bypassing the rate limit, and without updating the last-present time.
  if (DrawLoadingFrame)
    DrawLoadingFrame();
}

void TScreenLoading::FadeToMainMenu() {
  Log().Debug("TScreenLoading.FadeToProfileScreen");
  // The long load must not count as one huge frame.
  TimeSkip = 0;
  if (Screens && Screens->ScreenMain)
    FadeTo(&Screens->ScreenMain);
}

} // namespace vx
