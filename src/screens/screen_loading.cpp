/*
 * Drives the start-up load and draws its progress. After the screen's show animation finishes,
 * Load runs each phase in turn: it builds the screens, loads the songs, refreshes the covers cache
 * and then preloads the covers. Every phase maps its own progress of 0..1 onto a fixed stretch of
 * the bar. Because all of this runs inside one call, each step draws its own frame through
 * Present. At the end the frame time is reset and the game fades to the main menu.
 */
#include "screens/screen_loading.h"

#include "audio/music.h"
#include "config/language.h"
#include "core/log.h"
#include "core/path.h"
#include "core/singletons.h"
#include "core/vxtime.h"
#include "render/texture.h"
#include "screens/song_covers.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"

#include <cmath>

namespace vx {

namespace {

std::string Translate(const std::string& key) { return Language ? Language->Translate(key) : key; }

float Clamp01(float value) {
  // Negated test, so NaN lands on 0 as well.
  if (!(value > 0)) // NaN and everything at or below 0
    return 0;
  return value < 1 ? value : 1;
}

float Share(int32_t index, int32_t count) {
  // Index 2 of 5 gives 0.5 and the last index gives 1; a count of 0 or 1 gives 1 at once.
  return count > 1 ? float(index) / float(count - 1) : 1.0f;
}

} // namespace

TScreenLoading::TScreenLoading() : TScreen("ScreenLoading") {
  ElementData.Name = ElementDataOrig.Name = "ScreenLoading";
  if (!Theme)
    return;
  const TThemeLoading& theme = Theme->Loading;
  LoadBasic(theme);
  FStaticProgress = AddStatic(theme.StaticProgress);
  FTextProgress = AddText(theme.TextProgress);
  // The bar's full width from the theme; SetProgress scales it.
  FProgressW = theme.StaticProgress.W;
  SetStatus("");
  SetProgress(0);
}

const std::string& TScreenLoading::Status() const {
  // Returned when the screen has no progress text, so the reference stays valid.
  static const std::string kNone;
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
  // Progress 0.25 on a bar 400 wide draws 100 wide and shows the left quarter of the texture.
  bar.W = FProgress * FProgressW;
  bar.TexX2 = FProgress;
}

// The four phases share the bar: screens 0 to 0.2, songs 0.2 to 0.6, covers cache 0.6 to 0.8, and
// loading covers 0.8 to 1. Songs at 0.5, for example, gives 0.4.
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

// Every key is accepted and ignored while loading.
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
  // The load starts only once the screen is fully shown, so that its first frames are already
  // visible.
  Load();
}

void TScreenLoading::Present() {
  // A frame hook, when one is set, draws instead of the display's own view and present.
  if (DrawLoadingFrame) {
    DrawLoadingFrame();
  } else if (Display) {
    Display->View();
    Display->Present();
  }
}

void TScreenLoading::Load() {
  Log().Debug("TScreenLoading.Load");
  LoadScreens();
  LoadSongs();
  RefreshCoversCache();
  LoadCovers();
  FadeToMainMenu();
}

void TScreenLoading::LoadScreens() {
  Log().Info("TScreenLoading.LoadScreens begin");
  // One frame per screen made, so the bar moves while they are built.
  while (Screens && Screens->LoadNextScreen()) {
    SetLoadingScreensProgress(Screens->ScreenLoadingProgress());
    Present();
  }
  Log().Info("TScreenLoading.LoadScreens end");
}

void TScreenLoading::LoadSongs() {
  Log().Info("TScreenLoading.LoadSongs begin");
  SetLoadingSongsProgress(0);
  if (Songs && Path) {
    // Called by the song loader as songs come in; it moves the bar, updates the count and draws a
    // frame.
    Songs->SetProgress([this](int32_t loaded) {
      SetLoadingSongsProgress(float(TSongs::LoadingProgress(loaded)));
      SetLoadedSongsText(loaded);
      Present();
    });
    Songs->LoadSongsFromDir(Path->SongPath);
    // The callback captures this screen, so it is removed before later loads could call it.
    Songs->SetProgress(nullptr);
    // The final text shows the total number of songs the collection holds.
    SetLoadedSongsText(Songs->GetCount());
  }
  SetLoadingSongsProgress(1);
  Present();
  Log().Info("TScreenLoading.LoadSongs end");
}

void TScreenLoading::RefreshCoversCache() {
  Log().Info("TScreenLoading.RefreshCoversCache begin");
  if (Songs && Covers)
    vx::RefreshCoversCache(*Songs, *Covers, [this](int32_t index, int32_t count) {
      SetLoadingCoversText();
      SetRefreshCoversCacheProgress(Share(index, count));
      Present();
    });
  SetRefreshCoversCacheProgress(1);
  Log().Info("TScreenLoading.RefreshCoversCache end");
}

void TScreenLoading::LoadCovers() {
  Log().Info("TScreenLoading.LoadCovers begin");
  if (Songs && Texture)
    PreloadCovers(*Songs, *Texture, [this](int32_t index, int32_t count) {
      SetLoadingCoversText();
      SetLoadingCoverProgress(Share(index, count));
      Present();
    });
  SetLoadingCoverProgress(1);
  Present();
  Log().Info("TScreenLoading.LoadCovers end");
}

void TScreenLoading::FadeToMainMenu() {
  Log().Debug("TScreenLoading.FadeToProfileScreen");
  // The long load must not count as one huge frame.
  TimeSkip = 0;
  if (Screens && Screens->ScreenMain)
    FadeTo(&Screens->ScreenMain);
}

} // namespace vx
