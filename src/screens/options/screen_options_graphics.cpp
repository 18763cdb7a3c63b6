/*
 * Builds the graphics settings column with five bound selects. Steps on the quality select go to
 * their own handlers; the other selects step as usual. Resolution and full screen are compared
 * with the snapshot for the restart question, and they are what a revert puts back. A changed
 * quality is built at once through the shader object and may come back lower; it is then copied
 * into the snapshot, so it never counts towards a restart.
 */
#include "screens/options/screen_options_graphics.h"

#include "config/options.h"
#include "core/log.h"
#include "render/shaders.h"
#include "theme/theme.h"

#include <exception>

namespace vx {

TScreenOptionsGraphics::TScreenOptionsGraphics()
    : TScreenOptionsBase("ScreenOptionsGraphics", "8") {
  Log().Info("TScreenOptionsGraphics.Create");
  if (!Theme || !Options)
    return;
  try {
    const TThemeOptionsGraphics& theme = Theme->OptionsGraphics;
    TOptionsSettings& s = Options->Settings;
    BuildBasic(theme);
    // The resolution comes first on screen, unlike in the theme record.
    FSelectResolution =
        AddSettingSelect(theme.SelectSlideResolution, s.Resolution, "Graphics", "Resolution");
    FSelectFullscreen =
        AddSettingSelect(theme.SelectFullscreen, s.FullScreen, "Graphics", "FullScreen");
    FSelectQuality = AddSettingSelect(theme.SelectQuality, s.Quality, "Graphics", "Quality");
    FSelectOsc =
        AddSettingSelect(theme.SelectOscilloscope, s.Oscilloscope, "Graphics", "Oscilloscope");
    FSelectMovieSize =
        AddSettingSelect(theme.SelectMovieSize, s.MovieSize, "Graphics", "MovieSize");
    AddExitButton(theme.ButtonExit);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenOptionsGraphics.Create ") + e.what());
    throw;
  }
}

bool TScreenOptionsGraphics::IsRestartRequired() const {
  if (!Options)
    return false;
  const TOptionsSettings &s = Options->Settings, &old = Options->OldSettings;
  return s.Resolution != old.Resolution || s.FullScreen != old.FullScreen;
}

void TScreenOptionsGraphics::StepFocused(int32_t direction) {
  // FocusedSelect gives -1 when no select is focused, so the FSelectQuality >= 0 test keeps an
  // unbuilt screen's -1 from matching it.
  if (FSelectQuality >= 0 && FocusedSelect() == FSelectQuality) {
    if (direction > 0)
      HandleQualityChangeNext();
    else
      HandleQualityChangePrev();
    return;
  }
  StepFocusedSelect(direction);
}

void TScreenOptionsGraphics::HandleQualityChangeNext() {
  if (!Options)
    return;
  // Without pixel shaders, a raise is refused before the value moves; lowering has no such check.
  if (!Cg || !Cg->IsPixelShaderAvailable()) {
    if (TScreenPopup* popup = Popup())
      popup->ShowNoPixelShaderAvailable();
    return;
  }
  PlayOptionSound();
  InteractInc();
  // Comparing with the snapshot tells whether the step changed the value; an unchanged value
  // builds nothing.
  if (Options->OldSettings.Quality != Options->Settings.Quality)
    ApplyQuality();
}

void TScreenOptionsGraphics::HandleQualityChangePrev() {
  if (!Options)
    return;
  PlayOptionSound();
  InteractDec();
  if (Options->OldSettings.Quality != Options->Settings.Quality)
    ApplyQuality();
}

void TScreenOptionsGraphics::ApplyQuality() {
  TOptionsSettings& s = Options->Settings;
  const int32_t requested = s.Quality;
  Options->OldSettings.Quality = requested;
  // Without the shader object, the requested level counts as built. Example: asking for 3 on a
  // card that builds only 1 gives built 1, the popup names 1, and the select moves back to 1.
  const int32_t built = Cg ? Cg->SetQualityAutoLow(requested) : requested;
  s.Quality = built;
  if (built != requested) {
    if (TScreenPopup* popup = Popup())
      popup->ShowQualityReduced(built);
    if (size_t(FSelectQuality) < Selects.size())
      Selects[size_t(FSelectQuality)]->SetSelectOpt(built);
  }
  // A quality change is applied at once: it never asks for a restart.
  Options->OldSettings.Quality = s.Quality;
}

void TScreenOptionsGraphics::ActionRevertChanges() {
  if (Options) {
    TOptionsSettings &s = Options->Settings, &old = Options->OldSettings;
    s.Resolution = old.Resolution;
    s.FullScreen = old.FullScreen;
    if (size_t(FSelectResolution) < Selects.size())
      Selects[size_t(FSelectResolution)]->SetSelectOpt(s.Resolution);
    if (size_t(FSelectFullscreen) < Selects.size())
      Selects[size_t(FSelectFullscreen)]->SetSelectOpt(s.FullScreen);
  }
  UpdateRestartHint();
  FinishRevert();
}

} // namespace vx
