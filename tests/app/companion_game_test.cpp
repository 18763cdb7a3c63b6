// Whole games with Phones On: a queue written before the start shows as "Up
// next" on the song selection, F6 sings its first song as the queued singer
// (a profile made for the name) and the rest of the queue is there again
// after a restart; the phones screen shows a QR code a phone can read.
#include "app/companion_phones.h"
#include "app/sung_game.h"
#include "game/song_queue.h"
#include "net/companion/qr_code.h"
#include "screens/phones/phones_view.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::Count;
using test::TSungGame;

// The song file as the queue names it: relative to the songs folder.
std::string OnlySongFile(const TSungGame& game) {
  for (const auto& entry : fs::recursive_directory_iterator(game.Game() / "Songs"))
    if (entry.path().extension() == ".txt")
      return fs::relative(entry.path(), game.Game() / "Songs").generic_string();
  return {};
}

// Phones On, on the loopback only and a port free now (tests run side by
// side); returns the port.
uint16_t PhonesOn(TSungGame& game) {
  const uint16_t port = test::FreeLoopbackPort();
  test::TurnPhonesOn(game, port);
  return port;
}

TEST(CompanionGame, TheQueuedSongIsUpNextAndF6SingsItAsTheQueuedSinger) {
  TSungGame game;
  game.AddProfiles({"Ada"});
  game.WriteConfig(TSungGame::OneMicrophone());
  PhonesOn(game);
  const std::string song = OnlySongFile(game);
  {
    TSongQueue queue(game.Game() / "queue.json");
    ASSERT_TRUE(queue.Add(song, "Zoe", TSongQueue::kHost).Entry);
    ASSERT_TRUE(queue.Add(song, "Yuri", 2).Entry);
    ASSERT_TRUE(queue.Save());
  }
  const std::string upNextZoe = "TScreenSong: up next Zoe: Vocalumen Tests - Steady Tone";
  const std::string log =
      game.RunOffline("timeout 60\n" + TSungGame::OneSingerToTheSongSelection() +
                          "screenshot\nkey F6\nwait-screen ScreenSing\n" +
                          TSungGame::AfterTheSong() + "wait-screen ScreenSong\nwait 0.5\nquit\n",
                      TSungGame::SteadyVoice());
  EXPECT_NE(std::string::npos, log.find(upNextZoe)) << log;
  EXPECT_NE(std::string::npos, log.find("2 queued")) << log;
  const auto shot = test::KeptScreenshot(game.Game(), 1, "companion_up_next.jpg");
  ASSERT_TRUE(shot);
  EXPECT_NE(std::string::npos, log.find("TScreenSong: the queue's next song for Zoe")) << log;
  EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Zoe\" scored 10000 (")) << log;
  EXPECT_EQ(1u, Count(log, "TScreenScore.OnShow: score 10000 stored for Zoe")) << log;
  EXPECT_TRUE(fs::exists(game.ProfileFile("Zoe"))) << "a profile was made for the name";
  EXPECT_NE(std::string::npos, test::ReadFile(game.ProfileFile("Zoe")).find("scoreE1=10000"));
  // Back on the song selection the next singer is up.
  EXPECT_NE(std::string::npos, log.find("TScreenSong: up next Yuri")) << log;

  // The queue was kept: the next start shows the same "Up next".
  {
    TSongQueue kept(game.Game() / "queue.json");
    kept.Load([](const std::string&) { return true; });
    ASSERT_EQ(1u, kept.Entries().size());
    EXPECT_EQ("Yuri", kept.Entries()[0].Singer);
  }
  const std::string again = game.RunOffline(
      "timeout 60\n" + TSungGame::OneSingerToTheSongSelection() + "quit\n", TSungGame::Silence());
  EXPECT_NE(std::string::npos,
            again.find("TScreenSong: up next Yuri: Vocalumen Tests - Steady Tone"))
      << again;
  EXPECT_EQ(std::string::npos, again.find(upNextZoe)) << again;
}

// The brightness (0 to 765) of pixel x, y.
int Brightness(const TImage& image, float x, float y) {
  const size_t i = (size_t(y) * size_t(image.Width) + size_t(x)) * 3;
  return int(image.Pixels[i]) + image.Pixels[i + 1] + image.Pixels[i + 2];
}

// The QR code's three finder patterns, each read along the row and the
// column through its middle: dark middle, light ring, dark ring, then the
// light quiet zone outside. `scale` is window pixels per canvas unit.
// `canvasW`: the width of the theme's canvas for the window (600 high).
void ExpectFinderPatterns(const TImage& image, float scale, float canvasW, int modules) {
  const TQrPlacement qr = PhonesLayout(canvasW, 600).Qr;
  const float side = qr.Side * scale;
  const float left = qr.X * scale + (float(image.Width) - canvasW * scale) / 2;
  const float top = qr.Y * scale;
  const float m = side / float(modules + 8);
  const float codeLeft = left + 4 * m, codeTop = top + 4 * m;
  struct TFinder {
    const char* Name;
    float Mx, My; // its middle, in modules
    float Dx, Dy; // toward the quiet zone
  };
  const TFinder finders[] = {{"top left", 3.5f, 3.5f, -1, -1},
                             {"top right", modules - 3.5f, 3.5f, 1, -1},
                             {"bottom left", 3.5f, modules - 3.5f, -1, 1}};
  for (const TFinder& f : finders) {
    SCOPED_TRACE(f.Name);
    const float cx = codeLeft + f.Mx * m, cy = codeTop + f.My * m;
    EXPECT_LT(Brightness(image, cx, cy), 200);
    EXPECT_GT(Brightness(image, cx + 2 * m * f.Dx, cy), 500);
    EXPECT_LT(Brightness(image, cx + 3 * m * f.Dx, cy), 200);
    EXPECT_GT(Brightness(image, cx + 4.5f * m * f.Dx, cy), 500);
    EXPECT_GT(Brightness(image, cx, cy + 2 * m * f.Dy), 500);
    EXPECT_LT(Brightness(image, cx, cy + 3 * m * f.Dy), 200);
    EXPECT_GT(Brightness(image, cx, cy + 4.5f * m * f.Dy), 500);
  }
}

TEST(CompanionGame, ThePhonesScreenShowsAReadableCodeIn4By3And16By9) {
  // The address on show: this machine's, the port and a token of 22 letters.
  struct TCase {
    const char* Size;
    float Scale;
    float CanvasW; // the layout the theme has for the window's shape
    const char* Keep;
  };
  for (const TCase& c : {TCase{"800x600", 1.0f, 800, "phones_800x600.jpg"},
                         TCase{"1280x720", 1.2f, 1067, "phones_1280x720.jpg"}}) {
    SCOPED_TRACE(c.Size);
    TSungGame game;
    game.WindowSize = c.Size;
    game.WriteConfig(TSungGame::OneMicrophone());
    const uint16_t port = PhonesOn(game);
    // The address on show: the loopback, the port and a token of 22 letters.
    const std::string address =
        "https://127.0.0.1:" + std::to_string(port) + "/#t=" + std::string(22, 'x');
    const int modules = companion::QrMatrix(address).Size;
    ASSERT_GT(modules, 0);
    const std::string log = game.RunOffline(
        "timeout 30\nwait-screen ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 0.5\n"
        "screenshot\nquit\n",
        TSungGame::Silence());
    EXPECT_NE(std::string::npos,
              log.find("TCompanionLink: phones on, port " + std::to_string(port)))
        << log;
    EXPECT_NE(std::string::npos,
              log.find("Companion server: listening on 127.0.0.1:" + std::to_string(port)))
        << log;
    const auto shot = test::KeptScreenshot(game.Game(), 1, c.Keep);
    ASSERT_TRUE(shot);
    ExpectFinderPatterns(*shot, c.Scale, c.CanvasW, modules);
  }
}

TEST(CompanionGame, WithPhonesOffThePhonesScreenSaysHowToTurnThemOn) {
  TSungGame game;
  game.WriteConfig(TSungGame::OneMicrophone());
  const std::string log = game.RunOffline(
      "timeout 30\nwait-screen ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 0.5\n"
      "screenshot\nkey Escape\nwait-screen ScreenMain\nquit\n",
      TSungGame::Silence());
  EXPECT_EQ(std::string::npos, log.find("TCompanionLink: phones on")) << log;
  EXPECT_FALSE(fs::exists(game.Game() / "queue.json"));
  ASSERT_TRUE(test::KeptScreenshot(game.Game(), 1, "phones_off.jpg"));
}

} // namespace
} // namespace vx
