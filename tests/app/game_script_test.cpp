// The whole game in this process, driven by an input script as a player
// would drive it: the loading screen, the fade to the main menu, keys, and a
// screenshot decoded and checked.
#include "app/main_app.h"
#include "app/sung_game.h"
#include "audio/music.h"
#include "audio/record.h"
#include "config/language.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/helper.h"
#include "core/path.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/players.h"
#include "game/profile.h"
#include "game/scores.h"
#include "game/scoring.h"
#include "net/netvocalumen.h"
#include "render/colors.h"
#include "render/graphics.h"
#include "render/image.h"
#include "render/particles.h"
#include "render/shaders.h"
#include "render/text.h"
#include "render/texture.h"
#include "render/video.h"
#include "render/window.h"
#include "screens/sing/sing_draw.h"
#include "songs/covers.h"
#include "songs/songs.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

class GameFolder {
public:
  GameFolder() {
    fs::copy(test::GameDir(), FDir.path() / "game",
             fs::copy_options::recursive | fs::copy_options::skip_symlinks);
    fs::create_directories(FDir.path() / "cwd");
  }
  std::string GamePath() const { return (FDir.path() / "game").string(); }
  fs::path Game() const { return FDir.path() / "game"; }
  fs::path Cwd() const { return FDir.path() / "cwd"; }
  fs::path Script(const std::string& text) const {
    fs::path file = FDir.path() / "script.txt";
    test::WriteFile(file, text);
    return file;
  }
  std::string Log() const { return test::ReadFile(Game() / "Vocalumen.log"); }

private:
  test::TempDir FDir;
};

// Every process-wide reference the application publishes.
void ExpectEveryGlobalCleared() {
  EXPECT_EQ(nullptr, Helper);
  EXPECT_EQ(nullptr, CommandLine);
  EXPECT_EQ(nullptr, VXTime);
  EXPECT_EQ(nullptr, Path);
  EXPECT_EQ(nullptr, Events);
  EXPECT_EQ(nullptr, Options);
  EXPECT_EQ(nullptr, GameMode);
  EXPECT_EQ(nullptr, Music);
  EXPECT_EQ(nullptr, MusicVocalumen);
  EXPECT_EQ(nullptr, Record);
  EXPECT_EQ(nullptr, Profile);
  EXPECT_EQ(nullptr, Skin);
  EXPECT_EQ(nullptr, Colors);
  EXPECT_EQ(nullptr, ElementFactory);
  EXPECT_EQ(nullptr, Scoring);
  EXPECT_EQ(nullptr, Theme);
  EXPECT_EQ(nullptr, Display);
  EXPECT_EQ(nullptr, Cg);
  EXPECT_EQ(nullptr, Window);
  EXPECT_EQ(nullptr, Graphics);
  EXPECT_EQ(nullptr, Players);
  EXPECT_EQ(nullptr, Language);
  EXPECT_EQ(nullptr, Scores);
  EXPECT_EQ(nullptr, NoteMods);
  EXPECT_EQ(nullptr, NetVocalumen);
  EXPECT_EQ(nullptr, CategoryCovers);
  EXPECT_EQ(nullptr, Covers);
  EXPECT_EQ(nullptr, Songs);
  EXPECT_EQ(nullptr, CatSongs);
  EXPECT_EQ(nullptr, Effects);
  EXPECT_EQ(nullptr, SingDraw);
  EXPECT_EQ(nullptr, Screens);
  EXPECT_EQ(nullptr, Video);
  EXPECT_EQ(nullptr, Texture);
  EXPECT_EQ(nullptr, Text);
  EXPECT_EQ(nullptr, MainApp());
}

// Escape asks whether to quit; Return answers yes once the question is up,
// which ends the game, so the script never reaches its end.
const char* const kQuitFromTheMainMenu = R"(# to the main menu, then Exit
wait-screen ScreenMain
key Escape
wait-log "TScreenPopup.OnShowFinish"
key Return
wait 5
quit
)";

using test::Count;

TEST(GameScript, TheGameRunsTwiceInOneProcessAndLeavesNoGlobalBehind) {
  for (int run = 1; run <= 2; ++run) {
    GameFolder game;
    test::ScopedCurrentDir cwd(game.Cwd());
    test::ScopedEnv script("VX_INPUT_SCRIPT", game.Script(kQuitFromTheMainMenu).string());
    {
      TMain app({"vocalumen", "-800x600", "-window"}, game.GamePath());
      EXPECT_EQ(0, app.Run()) << "run " << run;
    }
    ExpectEveryGlobalCleared();
    std::string log = game.Log();
    // Each run writes its own log in its own current folder.
    EXPECT_EQ(1u, Count(log, "TScreen.ShowFinish (Name = \"ScreenMain\")"));
    EXPECT_EQ(1u, Count(log, "| INFO  | TMain.FreeObj end"));
    EXPECT_EQ(0u, Count(log, "TInputScript: finished")) << "Exit did not end the game";
    EXPECT_EQ(0u, Count(log, "| ERROR |")) << log;
  }
}

// The colour of the picture at a point of the 800 x 600 canvas.
std::array<int, 3> PixelAt(const TImage& image, int x, int y) {
  const size_t i = (size_t(y) * size_t(image.Width) + size_t(x)) * 3;
  return {image.Pixels[i], image.Pixels[i + 1], image.Pixels[i + 2]};
}

int Brightness(const std::array<int, 3>& c) { return c[0] + c[1] + c[2]; }

// A player's first minute: the game loads four songs, fades into the main
// menu, moves the focus, opens the help, closes it, asks to quit and quits.
// Every step is checked on a real screenshot.
TEST(GameScript, FromStartThroughTheMainMenuHelpAndQuitQuestionToTheEnd) {
  GameFolder game;
  fs::remove_all(game.Game() / "Songs" / "Pixel Parade - Midnight Arcade");
  test::ScopedCurrentDir cwd(game.Cwd());
  test::ScopedEnv script("VX_INPUT_SCRIPT", game.Script(R"(wait-screen ScreenMain
wait 1
screenshot
key Down
wait 0.5
screenshot
key F1
wait 0.5
screenshot
key Escape
wait 0.3
key Escape
wait-log "TScreenPopup.OnShowFinish"
screenshot
key Return
wait 5
quit
)")
                                                .string());
  TMain app({"vocalumen", "-800x600", "-window"}, game.GamePath());
  ASSERT_EQ(0, app.Run());

  const std::string log = game.Log();
  const char* const stages[] = {"TScreenLoading.LoadScreens begin",
                                "TScreenLoading.LoadSongs end",
                                "TScreenLoading.RefreshCoversCache end",
                                "TScreenLoading.LoadCovers end",
                                "TScreen.ShowFinish (Name = \"ScreenMain\")",
                                "TScreenHelp.Show: page 1",
                                "TScreenPopup.ShowQuitPopup"};
  size_t at = 0;
  for (const char* stage : stages) {
    size_t found = log.find(stage, at);
    ASSERT_NE(found, std::string::npos) << stage << " (in order)";
    at = found;
  }
  EXPECT_EQ(0u, Count(log, "| ERROR |")) << log;
  // The four songs' covers were cached in the game's folder.
  TCovers cache;
  cache.SetPath(game.Game().string() + "/");
  ASSERT_TRUE(cache.LoadList());
  EXPECT_EQ(cache.GetCount(), 4);

  auto load = [&](const char* name) {
    std::optional<TImage> image = DecodeJpeg(test::ReadFile(game.Game() / "Screenshots" / name));
    EXPECT_TRUE(image && image->Width == 800 && image->Height == 600) << name;
    return image;
  };
  std::optional<TImage> menu = load("screenshot0001.jpg");
  std::optional<TImage> moved = load("screenshot0002.jpg");
  std::optional<TImage> help = load("screenshot0003.jpg");
  std::optional<TImage> question = load("screenshot0004.jpg");
  ASSERT_TRUE(menu && moved && help && question);
  auto lit = [](const TImage& a, const TImage& b, int x, int y) {
    return Brightness(PixelAt(a, x, y)) > Brightness(PixelAt(b, x, y)) + 30;
  };
  // Sing is lit first; after Down the jukebox button is and Sing rests.
  EXPECT_TRUE(lit(*menu, *moved, 500, 223));
  EXPECT_TRUE(lit(*moved, *menu, 500, 291));
  // The help's OK button lies over the menu's lower right.
  EXPECT_TRUE(lit(*help, *moved, 640, 500));
  // The question's Yes button sits where the menu shows only dark glass.
  EXPECT_TRUE(lit(*question, *moved, 300, 387));
  // Around the question the menu stays in sight, dimmed: the logo's letters
  // (x 230..570, y 55..115) still stand out from the dark between them.
  int logoLight = 0, logoDark = 1 << 30;
  for (int x = 230; x < 570; x += 2) {
    logoLight = std::max(logoLight, Brightness(PixelAt(*question, x, 85)));
    logoDark = std::min(logoDark, Brightness(PixelAt(*question, x, 85)));
  }
  EXPECT_GT(logoLight, logoDark + 60) << "the screen behind the question is not in sight";
  EXPECT_LT(Brightness(PixelAt(*question, 400, 85)), Brightness(PixelAt(*moved, 400, 85)) + 1)
      << "the screen behind the question is not dimmed";
  fs::copy_file(game.Game() / "Screenshots" / "screenshot0004.jpg",
                fs::current_path() / "quit_question.jpg", fs::copy_options::overwrite_existing);
}

} // namespace
} // namespace vx
