// A tour of every screen of the whole game in a window of one shape: the
// main menu, the set-up of four singers, the song selection and its menu, a
// song sung by four, the score and the top five, every options page and the
// colours, the help, the phones, the jukebox, the party set-up and the quit pop-up. Each
// screen's screenshot is kept beside the tests as tour_<W>x<H>_<name>.jpg,
// to be looked at; the test checks that each was reached, is the window's
// size and is drawn out to both side edges (no black bars), and that the log
// has no error.
#include "app/companion_phones.h"
#include "app/main_app.h"
#include "app/sung_game.h"
#include "game/profile.h"
#include "render/image.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vx {
namespace {

namespace fs = std::filesystem;

// One stop of the tour: the script's lines that reach the screen (ending
// where a screenshot is taken) and the name its screenshot is kept under.
struct TStop {
  const char* Name;
  const char* Reach;
  // A pop-up or help page darkens the screen under it, edges and all.
  bool Overlay = false;
};

const TStop kStops[] = {
    {"main", "wait-screen ScreenMain\nwait 1\n"},
    {"mode", "key Return\nwait-screen ScreenMode\nwait 1\n"},
    {"microphones", "key Return\nwait-screen ScreenMicrophoneCount\nkey Right x3\nwait 1\n"},
    {"name", "key Return\nwait-screen ScreenName\nwait 1\n"},
    {"level", "key Return\nwait-screen ScreenLevel\nwait 1\n"},
    {"song", "key Return\nwait-screen ScreenSong\nwait 1.5\n"},
    {"song_menu", "key Return\nwait 1\n", true},
    {"sing", "key Return\nwait-screen ScreenSing\nwait 6.5\n"},
    {"sing_pause", "key p\nwait 1\n", true},
    {"score", "key Return\nwait 0.3\nkey Escape\nwait-screen ScreenScore\nwait 3\n"},
    {"top5", "key Return\nwait-screen ScreenTop5\nwait 1\n"},
    {"song_help",
     "key Return\nwait-screen ScreenSong\nwait 0.5\nkey F1\nwait-log "
     "\"TScreenHelp.Show\"\nwait 1\n",
     true},
    {"options", "key Escape\nwait 0.5\nkey Escape\nwait-screen ScreenMain\n"
                "key Down x2\nkey Return\nwait-screen ScreenOptions\nwait 1\n"},
    {"options_game", "key Return\nwait-screen ScreenOptionsGame\nwait 1\n"},
    {"options_graphics", "key Escape\nwait-screen ScreenOptions\nkey Down\nkey Return\nwait-screen "
                         "ScreenOptionsGraphics\nwait 1\n"},
    {"options_sound", "key Escape\nwait-screen ScreenOptions\nkey Down\nkey Return\nwait-screen "
                      "ScreenOptionsSound\nwait 1\n"},
    {"options_lyrics", "key Escape\nwait-screen ScreenOptions\nkey Down\nkey Return\nwait-screen "
                       "ScreenOptionsLyrics\nwait 1\n"},
    {"options_themes", "key Escape\nwait-screen ScreenOptions\nkey Up x3\nkey Right\nkey "
                       "Return\nwait-screen ScreenOptionsThemes\nwait 1\n"},
    {"colors", "key ctrl+c\nwait-screen ScreenColors\nwait 1\n"},
    {"options_record", "key Escape\nwait-screen ScreenOptionsThemes\nkey Escape\nwait-screen "
                       "ScreenOptions\nkey Down\nkey Return\nwait-screen "
                       "ScreenOptionsRecord\nwait 1\n"},
    {"options_network", "key Escape\nwait-screen ScreenOptions\nkey Down\nkey Return\nwait-screen "
                        "ScreenOptionsNetwork\nwait 1\n"},
    {"phones", "key Escape\nwait-screen ScreenOptions\nkey Escape\nwait-screen "
               "ScreenMain\nkey F7\nwait-screen ScreenPhones\nwait 1\n"},
    {"jukebox", "key Escape\nwait-screen ScreenMain\nkey Up\nkey Return\nwait-screen "
                "ScreenJukebox\nwait 1.5\n"},
    {"jukebox_sing", "key Return\nwait 0.3\nkey Return\nwait-screen ScreenSing\nwait 6.5\n"},
    {"party_players", "key Escape\nwait-screen ScreenJukebox\nkey Escape\nwait-screen "
                      "ScreenMain\nkey Up\nkey Return\nwait-screen ScreenMode\nkey Right\nkey "
                      "Return\nwait-screen ScreenMicrophoneCount\nkey Right\nkey Return\n"
                      "wait-screen ScreenPlayerCount\nwait 1\n"},
    {"now_playing", "key Return\nwait-screen ScreenName\nkey Return\nwait-screen ScreenLevel\n"
                    "key Return\nwait-screen ScreenNowPlaying\nwait 1.5\n"},
    {"party_leave_popup",
     "key Escape\nwait-screen ScreenSong\nwait 0.5\nkey Escape\nwait-log "
     "\"TScreenPopup.OnShowFinish\"\nwait 0.5\n",
     true},
    {"quit_popup",
     "key Left\nkey Return\nwait-screen ScreenMain\nwait 0.5\nkey Escape\n"
     "wait-log \"TScreenPopup.OnShowFinish\"\nwait 0.5\n",
     true},
};

class TTour {
public:
  // `config`: more of config.ini.
  explicit TTour(const std::string& config = "") {
    fs::copy(test::GameDir(), Game(),
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directories(FDir.path() / "cwd");
    TProfile profiles;
    profiles.SetFolder((Game() / "Profiles").string() + "/");
    for (const char* name : {"Ada", "Bea", "Cyd", "Dot"})
      profiles.CreateProfile(name);
    test::WriteFile(Game() / "config.ini", "[Graphics]\nFullScreen=Off\n[Net]\nVersionCheck=Off\n"
                                           "[Sound]\nBeatClick=Off\n"
                                           "[Name]\nP1=Ada\nP2=Bea\nP3=Cyd\nP4=Dot\n" +
                                               config);
  }
  fs::path Game() const { return FDir.path() / "game"; }

  // Runs every stop in a `size` window (like "1280x720"); the log.
  std::string Run(const std::string& size) {
    std::string script = "timeout 20\n";
    for (const TStop& stop : kStops)
      script += std::string(stop.Reach) + "screenshot\n";
    script += "wait 0.3\nquit\n";
    const fs::path file = FDir.path() / "script.txt";
    test::WriteFile(file, script);
    test::ScopedCurrentDir inCwd(FDir.path() / "cwd");
    test::ScopedEnv input("VX_INPUT_SCRIPT", file.string());
    {
      TMain app({"vocalumen", "-nosfx", "-" + size, "-window"}, Game().string());
      EXPECT_EQ(0, app.Run()) << "the tour did not reach its end";
    }
    return test::ReadFile(Game() / "Vocalumen.log");
  }

  // The n-th screenshot (from 1), kept beside the tests as `keepAs`.
  std::optional<TImage> Screenshot(int n, const std::string& keepAs) const {
    return test::KeptScreenshot(Game(), n, keepAs);
  }

private:
  test::TempDir FDir;
};

// The brightest pixel of column `x`: a black bar stays near 0 all the way.
int BrightestInColumn(const TImage& image, int x) {
  int brightest = 0;
  for (int y = 0; y < image.Height; ++y) {
    const uint8_t* p = image.Pixel(x, y);
    brightest = std::max({brightest, int(p[0]), int(p[1]), int(p[2])});
  }
  return brightest;
}

void TourAt(int width, int height, TTour& tour, const std::string& prefix) {
  const std::string size = std::to_string(width) + "x" + std::to_string(height);
  const std::string log = tour.Run(size);
  EXPECT_EQ(log.find("| ERROR |"), std::string::npos) << log;
  int n = 0;
  for (const TStop& stop : kStops) {
    ++n;
    SCOPED_TRACE(stop.Name);
    const std::optional<TImage> shot = tour.Screenshot(n, prefix + size + "_" + stop.Name + ".jpg");
    ASSERT_TRUE(shot) << "no screenshot of " << stop.Name;
    EXPECT_EQ(width, shot->Width);
    EXPECT_EQ(height, shot->Height);
    if (stop.Overlay)
      continue;
    EXPECT_GT(BrightestInColumn(*shot, 1), 12) << "the left edge is black";
    EXPECT_GT(BrightestInColumn(*shot, width - 2), 12) << "the right edge is black";
  }
}

// With the phones on (the server on the loopback only): the phones screen
// shows its code and lists.
TEST(ScreenTour, EveryScreenAt1280x720) {
  const uint16_t port = test::FreeLoopbackPort();
  ASSERT_NE(0, port);
  TTour tour("[Net]\nPhones=On\nPhonesAddress=127.0.0.1\nPhonesPort=" + std::to_string(port) +
             "\n");
  TourAt(1280, 720, tour, "tour_");
}

// With the song selection's other layout, the roulette.
TEST(ScreenTour, EveryScreenAt1920x1080) {
  TTour tour("[Game]\nSongDisplay=Roulette\n");
  TourAt(1920, 1080, tour, "tour_");
}

TEST(ScreenTour, EveryScreenAt800x600) {
  TTour tour;
  TourAt(800, 600, tour, "tour_");
}

// A theme laid out only for 4:3 is drawn in the middle of a wide window at
// its own shape, its backgrounds cropped to fill the window.
TEST(ScreenTour, AThemeWithOnly43IsCentredWithItsBackgroundsExtended) {
  TTour tour;
  const fs::path themes = tour.Game() / "Themes";
  std::string theme = test::ReadFile(themes / "Lumen.ini");
  const size_t at = theme.find("Layouts=");
  ASSERT_NE(at, std::string::npos);
  theme.erase(at, theme.find('\n', at) + 1 - at);
  test::WriteFile(themes / "Lumen.ini", theme);
  TourAt(1280, 720, tour, "tour_43_");
}

} // namespace
} // namespace vx
