/*
 * Runs the screen switcher and the screen registry. Each frame, Model either steps the current
 * screen or advances the cross-fade, in which both screens step and Fade climbs from 0 to 1. View
 * then draws every monitor through DrawFrame, laying a copy of the screen being left over the new
 * one while the fade runs, and Present saves any requested screenshot before swapping buffers. All
 * drawing goes through a TDisplayDevice; the game's device forwards each call to the graphics
 * singleton and does nothing while it is absent. TScreens fills its screen slots one loading index
 * per LoadNextScreen call, using creators installed beforehand.
 */
#include "ui/display.h"

#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "ui/decorative.h"

#include <cstdio>
#include <epoxy/gl.h>
#include <filesystem>
#include <system_error>

namespace vx {

TDisplay* Display = nullptr;
TScreens* Screens = nullptr;

namespace {

// Length of a cross-fade at normal speed; ModelTransition divides each frame's time by it to get
// the fade step.
constexpr float kFadeSeconds = 0.3f;

// Both helpers read settings that may not exist yet. Without them, animations run at normal speed
// and quality counts as 0, which selects the frozen fade.
bool SlowAnimations() { return CommandLine && CommandLine->Settings.SlowAnimations; }

int32_t Quality() { return Options ? Options->Settings.Quality : 0; }

// The display device of the running game.
class TGraphicsDisplayDevice : public TDisplayDevice {
public:
  void BeginScene() override {
    if (Graphics)
      Graphics->BeginScene();
  }
  void EndScene() override {
    if (Graphics)
      Graphics->EndScene();
  }
  void SetProjection(const TCanvasView& view) override {
    if (Graphics)
      Graphics->SetProjectionMatrix(view.Left, view.Right, view.Top, view.Bottom);
  }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override {
    std::string error;
    if (Graphics && !Graphics->SetViewPort(x, y, w, h, error))
      Log().Error("TDisplay.SetViewport: " + error);
  }
  void ClearToBlack() override {
    if (Graphics)
      Graphics->ClearBackground({0, 0, 0});
  }
  void DisableDepthTest() override {
    if (Graphics)
      glDisable(GL_DEPTH_TEST);
  }
  void CopyScreenToTexture(int32_t slot) override {
    if (Graphics) {
      const TCanvasView& v = DrawMetrics().View;
      Graphics->CopyScreenToTexture(slot, v.Left, v.Top, v.W(), v.H());
    }
  }
  void DrawTextureBlend(int32_t slot, float alpha) override {
    if (Graphics)
      Graphics->DrawTextureBlend(slot, alpha);
  }
  bool FadeReady() const override { return Graphics && Graphics->OpenGL().FadeReady; }
  void SetFadeReady(bool ready) override {
    if (Graphics)
      Graphics->OpenGL().FadeReady = ready;
  }
  bool SaveScreenshot(const std::string& fileName, std::string& error) override {
    if (!Graphics) {
      error = "no graphics device";
      return false;
    }
    return Graphics->SaveScreenshot(fileName, &error);
  }
  void SwapBuffers() override {
    if (Graphics)
      Graphics->SwapBuffers();
  }
};

} // namespace

std::unique_ptr<TDisplayDevice> MakeGraphicsDisplayDevice() {
  return std::make_unique<TGraphicsDisplayDevice>();
}

// The folder is joined to the name as it stands, so it must end in a path separator. A failing
// existence check (error code set) counts as "does not exist", and that name is returned.
std::string NextScreenshotName(const std::string& folder) {
  std::error_code ec;
  for (uint64_t n = 1;; ++n) {
    char name[48];
    std::snprintf(name, sizeof name, "screenshot%04llu.jpg", static_cast<unsigned long long>(n));
    std::string path = folder + name;
    if (!std::filesystem::exists(std::filesystem::u8path(path), ec))
      return path;
  }
}

// --- display -----------------------------------------------------------------

TDisplay::TDisplay() : TDisplay(MakeGraphicsDisplayDevice()) {}

TDisplay::TDisplay(std::unique_ptr<TDisplayDevice> device) : FDevice(std::move(device)) {
  Fade = 0;
}

TDisplay::~TDisplay() = default;

void TDisplay::SetGeometry(int32_t screens, int32_t screenWSingle, int32_t screenH) {
  // A count of 0 or less is taken as one monitor, so the divisions by FScreens never see zero.
  // Example: 2 monitors of 1920 x 1080 give ScreenW 3840 and ScreenAspect 1.78.
  FScreens = screens > 0 ? screens : 1;
  ScreenWSingle = screenWSingle;
  ScreenH = screenH;
  ScreenW = screenWSingle * FScreens;
  ScreenAspect =
      screenH > 0 && screenWSingle > 0 ? float(screenWSingle) / float(screenH) : 4.0f / 3.0f;
  ApplyGeometry();
}

void TDisplay::SetCanvas(int32_t renderW, int32_t renderH) {
  // Sizes of 0 or less fall back to the 800 x 600 canvas.
  RenderW = renderW > 0 ? renderW : 800;
  RenderH = renderH > 0 ? renderH : 600;
  ApplyGeometry();
}

void TDisplay::ApplyGeometry() {
  CanvasView = CanvasViewFor(float(RenderW), float(RenderH), ScreenAspect);
  ScreenAspectW = 1.0f;
  // Drawing and input code read the global metrics rather than this object, so every geometry
  // change is copied there; WindowToRender and DisplayRect depend on these values.
  TDrawMetrics& m = DrawMetrics();
  m.RenderW = float(RenderW);
  m.RenderH = float(RenderH);
  m.View = CanvasView;
  m.ScreenW = ScreenW;
  m.ScreenH = ScreenH;
  m.ScreenWSingle = ScreenWSingle;
  m.ScreenAspectW = ScreenAspectW;
  m.Screens = FScreens;
}

void TDisplay::SetCurrent(PScreen screen) {
  // Show(false) queues the show key frames, and ShowFinish then makes the screen visible and
  // enabled at once, so it takes input on its first frame.
  ActualScreen = screen;
  if (TScreen* s = Current()) {
    s->Show(false);
    s->ShowFinish();
    s->FShowFinish = true;
  }
}

void TDisplay::RequestFade(PScreen screen) {
  // Only the latest request is kept: a second request during the same fade replaces the queued
  // one.
  if (Fading()) {
    // Taken up when the running fade ends: a screen never changes mid-fade.
    FQueuedScreen = screen;
    return;
  }
  // Setting NextScreen is what makes Fading() true. Fade 0 selects the first-frame branch of
  // ModelTransition.
  Fade = 0;
  NextScreen = screen;
}

// --- modelling ---------------------------------------------------------------

bool TDisplay::Model() {
  if (Fading())
    ModelTransition();
  else
    ModelScreen();
  // The pop-up and the global particles advance whether or not a fade runs.
  ModelPopup();
  if (vx::Effects)
    vx::Effects->UpdateAnimation();
  return true;
}

void TDisplay::ModelPopup() {
  if (Screens && Screens->ScreenPopup)
    Screens->ScreenPopup->Model(float(TimeSkip));
}

void TDisplay::AdvanceParticles(TScreen& screen) {
  // Precondition: the screen has an effects list.
  screen.Effects->UpdateAnimation();
  screen.CalculateEffects(false);
}

void TDisplay::ModelScreen() {
  if (TScreen* current = Current()) {
    current->Step(float(TimeSkip));
    AdvanceParticles(*current);
  }
}

TMenuParticles* TDisplay::Top5Particles() const {
  // Only a fade into the Top5 screen returns its "Particles" element; a missing element, or one of
  // another type, gives null.
  if (!Screens || !Screens->ScreenTop5 || NextScreen != &Screens->ScreenTop5)
    return nullptr;
  return dynamic_cast<TMenuParticles*>(Screens->ScreenTop5->GetElement("Particles"));
}

bool TDisplay::ShareParticles() const {
  const TScreen* current = Current();
  const TScreen* next = Next();
  // Sharing needs both screens and the leaving screen's basic part. Example: two backgrounds with
  // Effect 3 share their particles. So does a next Top5 screen whose particles element has effect
  // 3.
  if (!current || !next || !current->pBasic)
    return false;
  const int32_t effect = current->pBasic->Background.Effect;
  bool share = next->pBasic && next->pBasic->Background.Effect == effect;
  if (const TMenuParticles* particles = Top5Particles())
    share = share || particles->ElementData.Effect == effect;
  return share;
}

void TDisplay::ModelTransition() {
  TScreen* current = Current();
  TScreen* next = Next();
  const bool share = ShareParticles();
  // Example: with TimeSkip 0.016 s the step is 0.0533, so after the first frame the fade takes
  // about 19 more frames. Slow animations make it five times as long.
  const float step = float(TimeSkip) / kFadeSeconds / (SlowAnimations() ? 5.0f : 1.0f);
  if (Fade != 0) {
    LastFade = Fade;
    Fade += step;
  } else {
    // First frame of the fade. Fading a screen into itself hides it at once, so Show below replays
    // its show animation. The global particles are cleared, and Fade grows only by TimeSkip / 100
    // (0.00016 at 16 ms). For a positive TimeSkip this leaves Fade nonzero, so later frames take
    // the other branch.
    if (next && next == current)
      current->Hide(true);
    if (next)
      next->Show(false);
    if (vx::Effects)
      vx::Effects->Clear();
    LastFade = Fade;
    Fade += float(TimeSkip) / 100;
  }
  // The screen being left no longer counts as shown when it steps, so it
  // does not end its song or leave a second time while it fades out.
  if (current)
    current->FShowFinish = false;
  StepScreens(current, next);
  // Fade is clamped to exactly 1 so the test below ends the fade. On that frame, particles and
  // animation progress are not advanced.
  if (Fade >= 1) {
    Fade = 1;
  } else {
    if (current)
      AdvanceParticles(*current);
    if (next && current && share) {
      // The particles of the screen being left carry on in the new one; the
      // new screen gets copies, so every list keeps exactly one owner.
      TEffects& target = Top5Particles() ? Top5Particles()->Particles() : *next->Effects;
      target.EffectArray = current->Effects->EffectArray;
    } else if (next) {
      AdvanceParticles(*next);
    }
    // The leaving screen's animation runs backward and the new one's forward with Fade. Example:
    // Fade 0.25 gives them 0.75 and 0.25.
    if (current)
      current->SetAnimationProgress(1 - Fade);
    if (next)
      next->SetAnimationProgress(Fade);
  }
  if (Fade == 1) {
    // A screen faded into itself stays shown.
    if (current && current != next)
      current->Hide(true);
    FinishTransition();
  }
}

void TDisplay::StepScreens(TScreen* current, TScreen* next) {
  if (current)
    current->Step(float(TimeSkip));
  if (next && next != current)
    next->Step(float(TimeSkip));
}

void TDisplay::FinishTransition() {
  // Clearing the flag makes the next frozen fade take a new snapshot of the screen it leaves.
  FDevice->SetFadeReady(false);
  ActualScreen = NextScreen;
  NextScreen = nullptr;
  if (TScreen* current = Current()) {
    current->ShowFinish();
    current->FShowFinish = true;
  }
  if (FQueuedScreen) {
    PScreen queued = FQueuedScreen;
    FQueuedScreen = nullptr;
    // NextScreen is null by now, so the queued request starts a new fade instead of being queued
    // again.
    RequestFade(queued);
  }
}

// --- drawing -----------------------------------------------------------------

void TDisplay::View(float, float) {
  // The display element itself is always visible.
  ElementData.Visible = true;
  DrawFrame();
  FDevice->EndScene();
}

void TDisplay::ClearToBlack() {
  BackgroundColor = 0;
  FDevice->ClearToBlack();
}

void TDisplay::SetProjection() { FDevice->SetProjection(CanvasView); }

void TDisplay::SetViewportFor(int32_t screenIndex) {
  // Each monitor gets an equal vertical strip of the window. Example: ScreenW 3840 with 2 monitors
  // gives index 1 a viewport at x 1920, 1920 wide.
  const int32_t w = ScreenW / (FScreens > 0 ? FScreens : 1);
  FDevice->SetViewport(screenIndex * w, 0, w, ScreenH);
  DrawMetrics().ScreenCur = screenIndex;
}

void TDisplay::DrawFrame() {
  if (CommandLine && CommandLine->Settings.ForceClearBackground)
    ClearToBlack();
  FDevice->BeginScene();
  SetProjection();
  // TimeSkip is saved and restored after the loop, so the next model step sees the real frame
  // time.
  const double frameTime = TimeSkip;
  for (int32_t i = 0; i < FScreens; ++i) {
    ScreenCur = i;
    ScreenX = 0;
    SetViewportFor(i);
    // The screens' state advanced in the model step; only the widgets'
    // selection fades still move as they are drawn, and must not move again
    // on a second or third monitor.
    if (i >= 1)
      TimeSkip = 0;
    if (Fading())
      DrawTransition(i);
    else
      DrawScreen();
  }
  TimeSkip = frameTime;
}

void TDisplay::DrawPopup() {
  if (Screens && Screens->ScreenPopup)
    Screens->ScreenPopup->View(0, 0);
}

void TDisplay::DrawGlobalParticles() {
  if (vx::Effects)
    vx::Effects->Draw(1);
}

void TDisplay::DrawScreen() {
  if (TScreen* current = Current())
    current->Draw();
  DrawPopup();
  if (Screens && Screens->ScreenHelp && Screens->ScreenHelp->Visible())
    Screens->ScreenHelp->Draw();
  DrawGlobalParticles();
}

void TDisplay::DrawTransition(int32_t screenIndex) {
  // Quality above 1 redraws the leaving screen every frame; lower settings draw it once and reuse
  // the copy.
  if (Quality() > 1)
    DrawFadeLive(screenIndex);
  else
    DrawFadeFrozen(screenIndex);
  DrawPopup();
}

void TDisplay::DrawFadeFrozen(int32_t screenIndex) {
  // The snapshot is taken only while FadeReady is false, and FinishTransition clears the flag
  // again. The leaving screen therefore stays frozen as it looked when the snapshot was taken.
  if (!FDevice->FadeReady()) {
    SetProjection();
    SetViewportFor(screenIndex);
    if (TScreen* current = Current())
      current->Draw();
    FDevice->CopyScreenToTexture(0);
    FDevice->SetFadeReady(true);
  }
  if (Fade >= 1)
    return;
  SetProjection();
  SetViewportFor(screenIndex);
  if (TScreen* next = Next())
    next->Draw();
  // The copy of the leaving screen goes over the new one and turns from opaque to clear as Fade
  // rises: at Fade 0.25 it is drawn at alpha 0.75.
  FDevice->DrawTextureBlend(0, 1 - Fade);
  DrawGlobalParticles();
}

void TDisplay::DrawFadeLive(int32_t screenIndex) {
  if (Fade >= 1)
    return;
  SetProjection();
  SetViewportFor(screenIndex);
  if (TScreen* current = Current())
    current->Draw();
  // Unlike the frozen fade, the leaving screen is drawn and copied every frame, so its animations
  // keep running while it fades.
  FDevice->CopyScreenToTexture(0);
  if (TScreen* next = Next())
    next->Draw();
  FDevice->DrawTextureBlend(0, 1 - Fade);
  DrawGlobalParticles();
}

// --- presenting and screenshots ----------------------------------------------

void TDisplay::Present() {
  // Taken before SwapBuffers so the picture is the frame just drawn, not the one shown before it.
  if (FScreenshotRequested) {
    FScreenshotRequested = false;
    SaveScreenshot();
  }
  FDevice->SwapBuffers();
}

std::string TDisplay::SaveScreenshot() {
  std::error_code ec;
  // An error creating the folder is ignored here; only the result of the save itself is checked
  // and logged.
  std::filesystem::create_directories(std::filesystem::u8path(ScreenshotsFolder), ec);
  const std::string name = NextScreenshotName(ScreenshotsFolder);
  std::string error;
  if (!FDevice->SaveScreenshot(name, error)) {
    Log().Error("TDisplay.PrintScreen: " + name + ": " + error);
    return {};
  }
  Log().Info("TDisplay.PrintScreen: " + name);
  return name;
}

// --- registry ----------------------------------------------------------------

TScreens::TScreens() = default;

TScreens::~TScreens() {
  // Freed in field order.
  for (int32_t i = 0; i < kLoadCount; ++i)
    if (PScreen slot = SlotOf(i))
      slot->reset();
  // Help is slot 43, so the loop has already freed it. The pop-up has no slot and is freed only
  // here.
  ScreenPopup.reset();
  ScreenHelp.reset();
}

void TScreens::SetCreator(int32_t index, TScreenCreator creator) {
  // Indices outside 0 to kLoadCount - 1 are ignored.
  if (index >= 0 && index < kLoadCount)
    FCreators[size_t(index)] = std::move(creator);
}

PScreen TScreens::SlotOf(int32_t index) {
  // Loading indices not listed here hold no screen. Index 42 is the pop-up, which LoadNextScreen
  // creates itself.
  switch (index) {
  case 0: return &ScreenWelcome;
  case 1: return &ScreenLoading;
  case 9: return &ScreenMain;
  case 10: return &ScreenMode;
  case 11: return &ScreenMicrophoneCount;
  case 12: return &ScreenPlayerCount;
  case 13: return &ScreenName;
  case 14: return &ScreenLevel;
  case 15: return &ScreenNowPlaying;
  case 16: return &ScreenSong;
  case 17: return &ScreenSongMenu;
  case 20: return &ScreenJukebox;
  case 21: return &ScreenSongLoading;
  case 22: return &ScreenSing;
  case 23: return &ScreenScore;
  case 24: return &ScreenTop5;
  case 25: return &ScreenPhones;
  case 33: return &ScreenOptions;
  case 34: return &ScreenOptionsGame;
  case 35: return &ScreenOptionsGraphics;
  case 36: return &ScreenOptionsSound;
  case 37: return &ScreenOptionsLyrics;
  case 38: return &ScreenOptionsThemes;
  case 39: return &ScreenOptionsRecord;
  case 40: return &ScreenOptionsNetwork;
  case 41: return &ScreenColors;
  case 43: return &ScreenHelp;
  default: return nullptr;
  }
}

PScreen TScreens::SlotOf(const TScreen* screen) {
  if (!screen)
    return nullptr;
  // A linear search through the loading table; a null screen is rejected first, so it never
  // matches an empty slot.
  for (int32_t i = 0; i < kLoadCount; ++i)
    if (PScreen slot = SlotOf(i); slot && slot->get() == screen)
      return slot;
  return nullptr;
}

PScreen TScreens::SlotNamed(const std::string& name) {
  // Empty slots are skipped, and the first screen whose ScreenName matches exactly wins.
  for (int32_t i = 0; i < kLoadCount; ++i)
    if (PScreen slot = SlotOf(i); slot && *slot && (*slot)->ScreenName() == name)
      return slot;
  return nullptr;
}

bool TScreens::LoadNextScreen() {
  // Returns false once all 44 indices are used up. Each earlier call advances one index even when
  // nothing is created, so ScreenLoadingProgress still reaches 1. Example: after 11 calls the
  // progress is 0.25.
  if (FLoadedScreens >= kLoadCount)
    return false;
  const int32_t index = FLoadedScreens++;
  if (index == 42) {
    if (FPopupCreator)
      ScreenPopup = FPopupCreator();
    return true;
  }
  PScreen slot = SlotOf(index);
  if (slot && FCreators[size_t(index)])
    *slot = FCreators[size_t(index)]();
  return true;
}

} // namespace vx
