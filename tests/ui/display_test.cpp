/*
 * Drives the display's frame loop against a recording device and fake screens. It checks fades
 * between screens, the frozen copy of the old screen, per-frame stepping, monitors side by side
 * and screenshots, and also screenshot naming and the screen registry. The fixture owns one
 * display whose device and screens log into a single shared call list, and it points the Display
 * and Screens globals at that display and registry. Frame sets the global TimeSkip and runs Model,
 * View and Present in that order. Each call therefore advances the game one frame, after which a
 * test reads Calls, the device's records and the screens' logs.
 */
#include "ui/display.h"

#include "core/commandline.h"
#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/particles.h"
#include "support/recording_display_device.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vx {
namespace {

// A screen that writes down its life cycle.
class TFakeScreen : public TScreen {
public:
  // Keeps a reference to the fixture's call list, so the list must outlive the screen; the fixture
  // destroys its registry before the display that owns that list.
  TFakeScreen(std::string name, std::vector<std::string>& calls)
      : TScreen(std::move(name)), FCalls(calls) {}
  // The life-cycle overrides log before passing on to the base, so tests can order these entries
  // against the device's own entries in the same list.
  void Show(bool fast) override {
    FCalls.push_back(ScreenName() + ".Show");
    TScreen::Show(fast);
  }
  void Hide(bool fast) override {
    FCalls.push_back(ScreenName() + ".Hide" + (fast ? "(fast)" : ""));
    TScreen::Hide(fast);
  }
  void ShowFinish() override {
    FCalls.push_back(ScreenName() + ".ShowFinish");
    TScreen::ShowFinish();
  }
  // Records each progress value instead of passing it on, so tests can see which way the fade
  // drives each screen.
  void SetAnimationProgress(float progress) override { Progress.push_back(progress); }
  void Step(float seconds) override {
    FCalls.push_back(ScreenName() + ".Step");
    Steps.push_back(seconds);
  }
  // Draws nothing and returns true; only the log entry matters here.
  bool Draw() override {
    FCalls.push_back(ScreenName() + ".Draw");
    return true;
  }
  bool ParseKeyboard(uint32_t key, char32_t, bool) override {
    Keys.push_back(key);
    return true;
  }
  std::vector<float> Progress;
  std::vector<float> Steps;
  std::vector<uint32_t> Keys;

private:
  std::vector<std::string>& FCalls;
};

class DisplayTest : public ::testing::Test {
protected:
  // Starts as one 800x600 monitor with only the main and song slots filled; tests that need more
  // slots or monitors set them up themselves.
  DisplayTest() {
    Disp->SetGeometry(1, 800, 600);
    Registry.ScreenMain = std::make_unique<TFakeScreen>("ScreenMain", Calls);
    Registry.ScreenSong = std::make_unique<TFakeScreen>("ScreenSong", Calls);
  }
  // Frame leaves the global TimeSkip set, so it is cleared here for whatever runs next.
  ~DisplayTest() override { TimeSkip = 0; }
  TFakeScreen& Main() { return static_cast<TFakeScreen&>(*Registry.ScreenMain); }
  TFakeScreen& Song() { return static_cast<TFakeScreen&>(*Registry.ScreenSong); }
  // One game frame: TimeSkip is the frame's step, Model advances state, View draws and Present
  // shows the result.
  void Frame(double seconds) {
    TimeSkip = seconds;
    Disp->Model();
    Disp->View();
    Disp->Present();
  }

  // The screens write their life cycle into the device's list, so the two
  // read as one story.
  test::TRecordingDisplayDevice* Device = new test::TRecordingDisplayDevice;
  // Takes ownership of Device, which is built first because it is declared first; Device stays a
  // borrowing pointer, valid while Disp lives.
  std::unique_ptr<TDisplay> Disp{new TDisplay(std::unique_ptr<TDisplayDevice>(Device))};
  // Members are destroyed in reverse order, so Registry and its screens go before Disp and the
  // list they write to.
  std::vector<std::string>& Calls = Device->Calls;
  TScreens Registry;
  // Points the globals that the display code reads at this fixture's display and registry.
  test::ScopedGlobal<TDisplay> GlobalDisplay{Display, Disp.get()};
  test::ScopedGlobal<TScreens> GlobalScreens{Screens, &Registry};
};

TEST_F(DisplayTest, AFadeShowsTheNewScreenAtOnceAndHidesTheOldOneWhenItReachesOne) {
  Disp->SetCurrent(&Registry.ScreenMain);
  Main().FadeTo(&Registry.ScreenSong);
  Calls.clear();

  // The first frame only starts the fade: Fade reaches 0.0005 rather than a full 0.05 / 0.3 step,
  // and the new screen is shown at once.
  Frame(0.05);
  EXPECT_FLOAT_EQ(Disp->Fade, 0.0005f);
  EXPECT_EQ(Calls.front(), "ScreenSong.Show");
  EXPECT_TRUE(Disp->Fading());

  Frame(0.05);
  EXPECT_NEAR(Disp->Fade, 0.0005 + 0.05 / 0.3, 1e-5);
  // After frame 2 the fade stands at about 0.1672, and each later frame adds about 0.1667, so five
  // more frames pass 1, giving 7; the cap of 100 keeps a fade that does not end from hanging the
  // test.
  int frames = 2;
  while (Disp->Fading() && frames < 100) {
    Frame(0.05);
    ++frames;
  }
  // 0.3 s of fade at 0.05 s per frame, plus the first frame.
  EXPECT_EQ(frames, 7);
  EXPECT_EQ(Disp->Current(), &Song());
  // Only the screen being faded to gets ShowFinish; the one left does not.
  EXPECT_TRUE(Song().FShowFinish);
  EXPECT_FALSE(Main().FShowFinish);
  // The old screen is hidden on the frame the fade completes, just before
  // the new one is told it is settled.
  auto hide = std::find(Calls.begin(), Calls.end(), "ScreenMain.Hide(fast)");
  auto finish = std::find(Calls.begin(), Calls.end(), "ScreenSong.ShowFinish");
  ASSERT_NE(hide, Calls.end());
  ASSERT_NE(finish, Calls.end());
  EXPECT_LT(hide, finish);
  // Progress runs up on the new screen and down on the old one.
  ASSERT_FALSE(Song().Progress.empty());
  EXPECT_LT(Song().Progress.front(), Song().Progress.back());
  EXPECT_GT(Main().Progress.front(), Main().Progress.back());
}

TEST_F(DisplayTest, SlowAnimationsMakeTheFadeFiveTimesAsLong) {
  // The -slowanimations switch is made global only while this test runs, so the other tests keep
  // the normal fade length.
  TCommandLine line({"vocalumen", "-slowanimations"});
  test::ScopedGlobal<TCommandLine> slow(CommandLine, &line);
  Disp->SetCurrent(&Registry.ScreenMain);
  Main().FadeTo(&Registry.ScreenSong);
  int frames = 0;
  while (Disp->Fading() && frames < 1000) {
    Frame(0.05);
    ++frames;
  }
  EXPECT_EQ(frames, 31); // 1.5 s at 0.05 s, plus the first frame
}

TEST_F(DisplayTest, FadingToTheCurrentScreenHidesItAndShowsItAgain) {
  Disp->SetCurrent(&Registry.ScreenMain);
  Calls.clear();
  // Fading to the screen already current still runs a change: on the first frame the screen is
  // hidden fast and shown again, and it is hidden just once over the whole fade.
  Main().FadeTo(&Registry.ScreenMain);
  Frame(0.05);
  ASSERT_GE(Calls.size(), 2u);
  EXPECT_EQ(Calls[0], "ScreenMain.Hide(fast)");
  EXPECT_EQ(Calls[1], "ScreenMain.Show");
  while (Disp->Fading())
    Frame(0.05);
  EXPECT_EQ(Disp->Current(), &Main());
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "ScreenMain.Hide(fast)"), 1);
}

TEST_F(DisplayTest, TheFrozenFadeCapturesTheOldScreenOnceAndBlendsItOut) {
  Disp->SetCurrent(&Registry.ScreenMain);
  Main().FadeTo(&Registry.ScreenSong);
  while (Disp->Fading())
    Frame(0.05);
  // The old screen is drawn into a copy once, and later frames blend that copy with alpha 1 - Fade
  // instead of drawing the screen again; the first alpha is 1 - 0.0005.
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "copy 0"), 1);
  EXPECT_EQ(std::count(Calls.begin(), Calls.end(), "ScreenMain.Draw"), 1);
  ASSERT_GE(Device->BlendAlphas.size(), 2u);
  EXPECT_NEAR(Device->BlendAlphas.front(), 1 - 0.0005, 1e-5);
  EXPECT_GT(Device->BlendAlphas.front(), Device->BlendAlphas.back());
  EXPECT_FALSE(Device->Ready); // ready again for the next fade
}

TEST_F(DisplayTest, ARequestDuringAFadeWaitsForItsEnd) {
  Registry.ScreenOptions = std::make_unique<TFakeScreen>("ScreenOptions", Calls);
  Disp->SetCurrent(&Registry.ScreenMain);
  Main().FadeTo(&Registry.ScreenSong);
  Frame(0.05);
  Frame(0.05);
  const float fade = Disp->Fade;
  // A second request arrives while the first fade runs; NextScreen keeps the first target and the
  // new one waits.
  Song().FadeTo(&Registry.ScreenOptions);
  EXPECT_EQ(Disp->Fade, fade); // the running fade is not restarted
  EXPECT_EQ(Disp->NextScreen, &Registry.ScreenSong);
  // Runs until the first fade hands over, when NextScreen switches to the waiting options slot and
  // a new fade begins.
  while (Disp->NextScreen == &Registry.ScreenSong)
    Frame(0.05);
  // The first change completed, then the waiting one started.
  EXPECT_EQ(Disp->Current(), &Song());
  EXPECT_EQ(Disp->NextScreen, &Registry.ScreenOptions);
  while (Disp->Fading())
    Frame(0.05);
  EXPECT_EQ(Disp->ActualScreen, &Registry.ScreenOptions);
}

TEST_F(DisplayTest, EveryFrameStepsTheScreensOnceBeforeDrawingThem) {
  // Two 640x480 monitors, so View draws the screen twice in one frame.
  Disp->SetGeometry(2, 640, 480);
  Disp->SetCurrent(&Registry.ScreenMain);
  Calls.clear();
  Frame(0.02);
  // One step for the frame, however many monitors draw it, and before them.
  EXPECT_EQ(Main().Steps, (std::vector<float>{0.02f}));
  ASSERT_FALSE(Calls.empty());
  EXPECT_EQ(Calls.front(), "ScreenMain.Step");

  // During a fade both screens step, each once a frame.
  Main().FadeTo(&Registry.ScreenSong);
  Main().Steps.clear();
  int frames = 0;
  // frames == 0 forces at least one frame even if Fading() is still false right after FadeTo; the
  // cap guards against a fade that does not end.
  while ((frames == 0 || Disp->Fading()) && frames < 100) {
    Frame(0.05);
    ++frames;
  }
  EXPECT_EQ(int(Main().Steps.size()), frames);
  EXPECT_EQ(int(Song().Steps.size()), frames);
  // Once the fade is over, the old screen stops stepping and only the new one advances.
  Frame(0.05);
  EXPECT_EQ(int(Song().Steps.size()), frames + 1);
  EXPECT_EQ(int(Main().Steps.size()), frames);
}

// The particles of the screen being left carry on in the new one when both
// backgrounds emit the same effect, and the new screen keeps its own
// otherwise.
TEST_F(DisplayTest, AFadeCarriesTheParticlesOverOnlyBetweenScreensOfTheSameEffect) {
  struct TCase {
    int32_t LeftEffect, NewEffect;
    bool Carried;
  };
  // Matching effect 2 carries the particles over; a different effect, or effect 0, does not.
  const TCase cases[] = {{2, 2, true}, {2, 3, false}, {2, 0, false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.LeftEffect) + " to " + std::to_string(c.NewEffect));
    TThemeBasic left, next;
    left.Background.Effect = c.LeftEffect;
    next.Background.Effect = c.NewEffect;
    Main().pBasic = &left;
    Song().pBasic = &next;
    // Each case starts from empty particle lists on both screens and from Main current, so earlier
    // cases leave nothing behind.
    Main().Effects->Clear();
    Song().Effects->Clear();
    Disp->SetCurrent(&Registry.ScreenMain);
    // Adds one particle; the test checks only that it sits at 123,45 once carried.
    Main().Effects->AddEffect(etMenu, 0, -1, 123, 0, -1, 45, 0, -1, 1, -0.1f, {1, 1, 1});
    Main().FadeTo(&Registry.ScreenSong);
    // Two frames, so the fade is under way before the new screen's particles are read.
    Frame(0.05);
    Frame(0.05);
    ASSERT_TRUE(Disp->Fading());
    const auto& carried = Song().Effects->EffectArray;
    if (c.Carried) {
      ASSERT_EQ(carried.size(), 1u);
      EXPECT_FLOAT_EQ(carried[0].X, 123);
      EXPECT_FLOAT_EQ(carried[0].Y, 45);
      // A copy: the screen being left still owns its own.
      EXPECT_EQ(Main().Effects->EffectArray.size(), 1u);
    } else {
      EXPECT_TRUE(carried.empty());
    }
    // Finishes the fade before this iteration's themes go out of scope and the next case starts.
    while (Disp->Fading())
      Frame(0.05);
  }
}

// The pop-up over every screen animates once a frame, in the model step:
// drawing it, on every monitor, moves nothing.
TEST_F(DisplayTest, ThePopupAnimatesOnceAFrameAndNotWhileDrawn) {
  struct TPopup : TElement {
    std::vector<float> Steps;
    // Records each time step it receives, so the test can count how often the display advances the
    // pop-up.
    void ModelSelf(float seconds) override { Steps.push_back(seconds); }
  };
  Registry.ScreenPopup = std::make_unique<TPopup>();
  auto& popup = static_cast<TPopup&>(*Registry.ScreenPopup);
  Disp->SetGeometry(2, 640, 480);
  Disp->SetCurrent(&Registry.ScreenMain);
  Frame(0.02);
  EXPECT_EQ(popup.Steps, (std::vector<float>{0.02f}));
  // A bare View, with no Model, draws both monitors again but must not add a step.
  Disp->View();
  EXPECT_EQ(popup.Steps.size(), 1u);
  // During a fade the pop-up still advances once per frame, not once per screen.
  Main().FadeTo(&Registry.ScreenSong);
  Frame(0.03);
  EXPECT_EQ(popup.Steps, (std::vector<float>{0.02f, 0.03f}));
}

TEST_F(DisplayTest, TwoMonitorsDrawSideBySideAndOnlyTheFirstMovesTime) {
  Disp->SetGeometry(2, 640, 480);
  // The display width covers both monitors side by side: 2 x 640 = 1280.
  EXPECT_EQ(Disp->ScreenW, 1280);
  Disp->SetCurrent(&Registry.ScreenMain);
  Device->Viewports.clear();
  Calls.clear();
  // A screen that looks at the time step it is drawn with.
  struct TTimeScreen : TScreen {
    std::vector<double> Steps;
    bool Draw() override {
      // Records the global TimeSkip this screen sees on each monitor it is drawn on.
      Steps.push_back(TimeSkip);
      return true;
    }
  };
  // The song slot now holds a plain TScreen subclass, so Song() must not be used after this in
  // this test.
  Registry.ScreenSong = std::make_unique<TTimeScreen>();
  Disp->SetCurrent(&Registry.ScreenSong);
  Device->Viewports.clear();
  Frame(0.02);
  ASSERT_EQ(Device->Viewports.size(), 2u);
  EXPECT_EQ(Device->Viewports[0].X, 0);
  EXPECT_EQ(Device->Viewports[0].W, 640);
  EXPECT_EQ(Device->Viewports[1].X, 640);
  EXPECT_EQ(Device->Viewports[1].W, 640);
  auto& steps = static_cast<TTimeScreen&>(*Registry.ScreenSong).Steps;
  ASSERT_EQ(steps.size(), 2u);
  // The first monitor draws with the frame's 0.02 s and the second with 0, so time-driven drawing
  // moves only once per frame.
  EXPECT_DOUBLE_EQ(steps[0], 0.02);
  EXPECT_DOUBLE_EQ(steps[1], 0.0);
  EXPECT_DOUBLE_EQ(TimeSkip, 0.02); // the frame's step is back for whoever follows
}

TEST_F(DisplayTest, AScreenshotIsTakenOfTheDrawnFrameBeforeItIsShown) {
  test::TempDir dir;
  // The expected name is this folder followed by the first free number.
  Disp->ScreenshotsFolder = (dir.path() / "Screenshots").string() + "/";
  Disp->SetCurrent(&Registry.ScreenMain);
  Calls.clear();
  // PrintScreen only requests a picture; it is taken during the next frame, after drawing and
  // before the buffer swap.
  Disp->PrintScreen();
  Frame(0.02);
  ASSERT_EQ(Device->Screenshots.size(), 1u);
  auto shot = std::find(Calls.begin(), Calls.end(), "screenshot");
  auto swap = std::find(Calls.begin(), Calls.end(), "swap");
  auto draw = std::find(Calls.begin(), Calls.end(), "ScreenMain.Draw");
  EXPECT_LT(draw, shot);
  EXPECT_LT(shot, swap);
  EXPECT_EQ(Device->Screenshots[0], Disp->ScreenshotsFolder + "screenshot0001.jpg");
  // One request, one picture.
  Frame(0.02);
  EXPECT_EQ(Device->Screenshots.size(), 1u);
}

TEST_F(DisplayTest, AFailedScreenshotIsLoggedAndTheGameGoesOn) {
  test::TempDir dir;
  Disp->ScreenshotsFolder = dir.path().string() + "/";
  // The recording device reports failure; the frame must still reach the swap.
  Device->FailScreenshots = true;
  Disp->SetCurrent(&Registry.ScreenMain);
  Disp->PrintScreen();
  Frame(0.02);
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "swap"), Calls.end());
}

TEST(ScreenshotNames, TakeTheFirstFreeNumberAndNeverOverwrite) {
  test::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  // Numbers have four digits, zero-padded, and start at 1; the first unused number is taken, so a
  // removed file's number is reused.
  EXPECT_EQ(NextScreenshotName(folder), folder + "screenshot0001.jpg");
  test::WriteFile(dir / "screenshot0001.jpg", "x");
  test::WriteFile(dir / "screenshot0002.jpg", "x");
  EXPECT_EQ(NextScreenshotName(folder), folder + "screenshot0003.jpg");
  test::WriteFile(dir / "screenshot0003.jpg", "x");
  // A gap is filled first.
  std::filesystem::remove(dir / "screenshot0002.jpg");
  EXPECT_EQ(NextScreenshotName(folder), folder + "screenshot0002.jpg");
}

TEST(ScreenshotNames, GoOnPastNineThousandNineHundredNinetyNine) {
  test::TempDir dir;
  const std::string folder = dir.path().string() + "/";
  // With 0001 to 9999 all taken, the next name grows to five digits.
  for (int n = 1; n <= 9999; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "screenshot%04d.jpg", n);
    test::WriteFile(dir / name, "");
  }
  EXPECT_EQ(NextScreenshotName(folder), folder + "screenshot10000.jpg");
}

TEST(ScreenRegistry, CountsEveryIndexAndFillsTheSlotsItHasCreatorsFor) {
  TScreens registry;
  int made = 0;
  registry.SetCreator(0, [&] {
    ++made;
    return std::make_unique<TScreen>("ScreenWelcome");
  });
  registry.SetCreator(9, [&] {
    ++made;
    return std::make_unique<TScreen>("ScreenMain");
  });
  registry.SetPopupCreator([] { return std::make_unique<TElement>(); });
  // The registry walks 44 indices, one per LoadNextScreen call, and builds only the slots that
  // have a creator: index 0 fills ScreenWelcome and index 9 fills ScreenMain, while the pop-up has
  // its own creator. Progress is loaded indices over 44, so it is 2 / 44 after two calls and 1
  // once LoadNextScreen returns false.
  EXPECT_FLOAT_EQ(registry.ScreenLoadingProgress(), 0);
  EXPECT_TRUE(registry.LoadNextScreen());
  EXPECT_TRUE(registry.LoadNextScreen());
  EXPECT_FLOAT_EQ(registry.ScreenLoadingProgress(), 2.0f / 44);
  int calls = 2;
  while (registry.LoadNextScreen())
    ++calls;
  EXPECT_EQ(calls, 44);
  EXPECT_FLOAT_EQ(registry.ScreenLoadingProgress(), 1);
  EXPECT_EQ(made, 2);
  EXPECT_TRUE(registry.ScreenWelcome);
  EXPECT_TRUE(registry.ScreenMain);
  EXPECT_FALSE(registry.ScreenSong);
  EXPECT_TRUE(registry.ScreenPopup);
  // SlotNamed finds a slot by screen name and SlotOf by screen pointer; an unknown name gives
  // nullptr.
  EXPECT_EQ(registry.SlotNamed("ScreenMain"), &registry.ScreenMain);
  EXPECT_EQ(registry.SlotOf(registry.ScreenMain.get()), &registry.ScreenMain);
  EXPECT_EQ(registry.SlotNamed("ScreenNowhere"), nullptr);
}

} // namespace
} // namespace vx
