/*
 * Checks the window wrapper without and with a real display. Plain tests cover the ordering and
 * de-duplication of display modes, what switching between window systems keeps or resets, and the
 * built-in icon pictures. The tests that open SDL run their work in a child process and have it
 * exit with a code. Each failing step picks its own code, and the parent only expects 0.
 */
#include "render/window.h"

#include "render/window_icon.h"
#include "support/test_support.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace vx {
namespace {

// SortedUniqueResolutions must order by width, then by height, and drop repeats; for example
// {1920x1080, 1920x1080, 640x480, 1920x1080} becomes {640x480, 1920x1080}, and an empty list stays
// empty.
TEST(Window, ModesAreSortedByWidthThenHeightWithoutRepeats) {
  struct TCase {
    AWindowResolution In, Out;
  };
  const TCase cases[] = {
      {{{1024, 768}, {800, 600}}, {{800, 600}, {1024, 768}}},
      {{{1280, 1024}, {1280, 720}}, {{1280, 720}, {1280, 1024}}},
      // SDL lists one mode per refresh rate and pixel format.
      {{{1920, 1080}, {1920, 1080}, {640, 480}, {1920, 1080}}, {{640, 480}, {1920, 1080}}},
      {{}, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(SortedUniqueResolutions(c.In), c.Out);
}

// Setting a different system throws away the current backend and every setting made on it, while
// setting the one already in use does nothing.
TEST(Window, SystemSwitchingCreatesAndDropsTheSdlWindow) {
  TWindow window;
  EXPECT_EQ(window.System(), TWindowSystem::wSystemSDL);
  ASSERT_TRUE(window.SDL());
  window.SetAppName("Vocalumen 1.1.0");
  window.SetWidth(1024);
  window.SetHeight(768);
  window.SetFullScreen(true);
  // Setting the same system keeps the object and its settings.
  window.SetSystem(TWindowSystem::wSystemSDL);
  EXPECT_EQ(window.AppName(), "Vocalumen 1.1.0");
  EXPECT_EQ(window.Width(), 1024);

  // Under WinAPI there is no SDL object: setters are dropped, getters return zero or empty, and no
  // window or mode list can be had.
  window.SetSystem(TWindowSystem::wSystemWinAPI);
  EXPECT_FALSE(window.SDL());
  EXPECT_EQ(window.Width(), 0);
  EXPECT_EQ(window.AppName(), "");
  EXPECT_FALSE(window.FullScreen());
  window.SetWidth(640); // ignored
  EXPECT_EQ(window.Width(), 0);
  EXPECT_FALSE(window.CreateMainWindow());
  EXPECT_TRUE(window.GetResolutions().empty());
  EXPECT_EQ(window.Handle(), 0u);

  window.SetSystem(TWindowSystem::wSystemNone);
  EXPECT_FALSE(window.SDL());
  // Coming back to SDL builds a fresh object, so the app name, the 1024x768 size and full screen
  // set earlier are all gone.
  window.SetSystem(TWindowSystem::wSystemSDL);
  ASSERT_TRUE(window.SDL());
  EXPECT_EQ(window.AppName(), "");
  EXPECT_EQ(window.Width(), 0);
  EXPECT_EQ(window.Height(), 0);
  EXPECT_FALSE(window.FullScreen());
  EXPECT_EQ(window.Handle(), 0u);
}

TEST(Window, IconIsOurOwn48PixelBitmapThatSdlReads) {
  std::string bmp = WindowIconBmp();
  // A BMP starts with a 14-byte file header and a 40-byte info header, so more than 54 bytes means
  // there is pixel data after them.
  ASSERT_GT(bmp.size(), 54u);
  auto decoded = DecodeBmp(bmp);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Width, 48);
  EXPECT_EQ(decoded->Height, 48);
  EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24); // bits per pixel
  // The second argument 1 makes SDL close the memory stream itself; loading through SDL checks
  // that SDL's own reader accepts the bitmap, not only DecodeBmp.
  SDL_Surface* surface =
      SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp.data(), static_cast<int>(bmp.size())), 1);
  ASSERT_TRUE(surface) << SDL_GetError();
  EXPECT_EQ(surface->w, 48);
  EXPECT_EQ(surface->h, 48);
  SDL_FreeSurface(surface);
  // Not a blank square: the corners are night blue, the microphone is bright.
  const uint8_t* corner = decoded->Pixel(0, 0);
  // The three channels add up to at most 765, so a sum under 200 is a dark pixel.
  EXPECT_LT(corner[0] + corner[1] + corner[2], 200);
  int bright = 0;
  for (int32_t y = 0; y < 48; ++y)
    for (int32_t x = 0; x < 48; ++x) {
      const uint8_t* p = decoded->Pixel(x, y);
      // A pixel counts as bright when its channels sum to more than 700 of 765; more than 60 of
      // the 2304 pixels must be that bright.
      bright += p[0] + p[1] + p[2] > 700;
    }
  EXPECT_GT(bright, 60);
}

TEST(Window, LauncherIconsAreTheSamePictureAtEverySize) {
  // Share of the square that the bright microphone covers.
  auto brightShare = [](const TImage& icon) {
    int bright = 0;
    for (int32_t y = 0; y < icon.Height; ++y)
      for (int32_t x = 0; x < icon.Width; ++x) {
        const uint8_t* p = icon.Pixel(x, y);
        bright += p[0] + p[1] + p[2] > 600;
      }
    return double(bright) / (icon.Width * icon.Height);
  };
  const TImage window = DrawWindowIcon();
  // The window icon must be exactly DrawIcon at kWindowIconSize, pixel for pixel.
  EXPECT_EQ(window.Pixels, DrawIcon(kWindowIconSize).Pixels);
  for (int32_t size : {16, 32, 64, 128, 256}) {
    const TImage icon = DrawIcon(size);
    ASSERT_EQ(size, icon.Width);
    ASSERT_EQ(size, icon.Height);
    // The bright share of each size may differ from the window icon's by at most 0.04, so the
    // drawing scales rather than being cropped or padded.
    EXPECT_NEAR(brightShare(window), brightShare(icon), 0.04) << size;
    const uint8_t* corner = icon.Pixel(size - 1, 0);
    EXPECT_LT(corner[0] + corner[1] + corner[2], 200) << size;
  }
}

// Each runs in a fresh copy of the test program, so this one's SDL and X
// connection are not touched.
[[noreturn]] void OpenWithoutVideo() {
  // Shutting SDL down first means video has to be set up again, under the driver name set on the
  // next line.
  SDL_Quit();
  setenv("SDL_VIDEODRIVER", "no-such-driver", 1);
  TWindow window;
  window.SetWidth(800);
  window.SetHeight(600);
  const bool created = window.CreateMainWindow();
  const bool listed = !window.GetResolutions().empty();
  const bool reason = !window.SDL()->LastError().empty();
  // Exits 0 only when opening failed, no modes were listed, and the SDL object kept a non-empty
  // error message.
  std::exit(!created && !listed && reason ? 0 : 1);
}

[[noreturn]] void OpenAt640x480() {
  TWindow window;
  window.SetAppName("Vocalumen 1.1.0");
  window.SetWidth(640);
  window.SetHeight(480);
  // Exit codes 2 to 5 each mark a different step, so a non-zero code in the parent shows which
  // check broke.
  if (!window.CreateMainWindow())
    std::exit(2);
  int w = 0;
  int h = 0;
  SDL_GetWindowSize(window.SDL()->SdlWindow(), &w, &h);
  if (w != 640 || h != 480)
    std::exit(3);
  AWindowResolution modes = window.GetResolutions();
  // The list GetResolutions returns must already be in SortedUniqueResolutions' order.
  if (modes != SortedUniqueResolutions(modes))
    std::exit(4);
  TWindowResolution desktop = window.GetDesktopSize();
  std::exit(desktop.Width > 0 && desktop.Height > 0 ? 0 : 5);
}

// A windowed game can be resized: the window is resizable, and a new size
// arrives as SIZE_CHANGED, which the game follows. Also the display list.
[[noreturn]] void OpenWindowedAndResize() {
  TWindow window;
  window.SetWidth(640);
  window.SetHeight(480);
  // Display names are asked for before any window exists and must not be empty.
  const std::vector<std::string> names = window.DisplayNames();
  if (names.empty())
    std::exit(2);
  if (!window.CreateMainWindow())
    std::exit(3);
  SDL_Window* sdl = window.SDL()->SdlWindow();
  if (!(SDL_GetWindowFlags(sdl) & SDL_WINDOW_RESIZABLE))
    std::exit(4);
  if (window.CurrentDisplay() != 0)
    std::exit(5);
  SDL_SetWindowSize(sdl, 1024, 600);
  // Other events are drained and ignored; up to 200 rounds of 10 ms, about two seconds, are given
  // for the SIZE_CHANGED event carrying 1024x600 before giving up with code 6.
  for (int tries = 0; tries < 200; ++tries) {
    SDL_Event event;
    while (SDL_PollEvent(&event))
      if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED &&
          event.window.data1 == 1024 && event.window.data2 == 600)
        std::exit(0);
    SDL_Delay(10);
  }
  std::exit(6);
}

TEST(Window, AWindowedGameIsResizableAndHearsOfItsNewSize) {
  // Without either display variable there is nothing to open a window on, so the test is skipped.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    VX_SKIP_WITHOUT_GL("no display: run under xvfb-run");
  // The "threadsafe" death-test style starts the child by running the test program again, so the
  // child begins without this process's SDL state.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenWindowedAndResize(), ::testing::ExitedWithCode(0), "");
}

TEST(Window, WithoutVideoThereIsNoWindowAndTheReasonIsKept) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // No display check here: the child expects opening to fail anyway.
  EXPECT_EXIT(OpenWithoutVideo(), ::testing::ExitedWithCode(0), "");
}

TEST(Window, OpensAtTheRequestedSizeUnderADisplay) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    VX_SKIP_WITHOUT_GL("no display: run under xvfb-run");
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(OpenAt640x480(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vx
