// The whole game started and stopped twice in one process, a song sung each
// time: every process-wide pointer is published while the game runs and
// null once it has stopped, so nothing left over from one run (a freed song,
// screen or device) can be reached by the next or by anything after it.
// Every global is listed here: a new one that shut-down leaves set fails.
#include "app/main_app.h"
#include "app/sung_game.h"
#include "audio/music.h"
#include "audio/offline_audio.h"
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
#include "render/particles.h"
#include "render/shaders.h"
#include "render/text.h"
#include "render/texture.h"
#include "render/video.h"
#include "render/window.h"
#include "screens/sing/sing_draw.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/debug_overlay.h"
#include "ui/display.h"
#include "ui/element.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::TSungGame;

struct TGlobal {
  const char* Name;
  std::function<bool()> IsSet;
  // Only some runs publish it (the song here has no video).
  bool Optional = false;
};

#define VX_POINTER(name)                                                                           \
  TGlobal {                                                                                        \
#name, [] { return name != nullptr; }                                                          \
  }

// SingClock is no pointer but a plain clock the sing screens share: it holds
// numbers only, so nothing in it can outlive what it names.
const std::vector<TGlobal>& AllGlobals() {
  static const std::vector<TGlobal> globals = {
      VX_POINTER(Helper),
      VX_POINTER(CommandLine),
      VX_POINTER(VXTime),
      VX_POINTER(Path),
      VX_POINTER(Events),
      VX_POINTER(Options),
      VX_POINTER(GameMode),
      VX_POINTER(Music),
      VX_POINTER(MusicVocalumen),
      VX_POINTER(Record),
      VX_POINTER(Profile),
      VX_POINTER(Skin),
      VX_POINTER(Colors),
      VX_POINTER(ElementFactory),
      VX_POINTER(Scoring),
      VX_POINTER(Theme),
      VX_POINTER(Display),
      VX_POINTER(Cg),
      VX_POINTER(Window),
      VX_POINTER(Graphics),
      VX_POINTER(Players),
      VX_POINTER(Language),
      VX_POINTER(Scores),
      VX_POINTER(NoteMods),
      VX_POINTER(NetVocalumen),
      VX_POINTER(CategoryCovers),
      VX_POINTER(Covers),
      VX_POINTER(Songs),
      VX_POINTER(CatSongs),
      VX_POINTER(Effects),
      VX_POINTER(SingDraw),
      VX_POINTER(Screens),
      VX_POINTER(Text),
      VX_POINTER(Texture),
      VX_POINTER(CurrentSong),
      TGlobal{"Video", [] { return Video != nullptr; }, true},
      TGlobal{"DebugFiguresSource", [] { return bool(DebugFiguresSource); }},
  };
  return globals;
}

#undef VX_POINTER

std::set<std::string> SetGlobals() {
  std::set<std::string> set;
  for (const TGlobal& global : AllGlobals())
    if (global.IsSet())
      set.insert(global.Name);
  return set;
}

// One singer at Easy sings the song; the game is left from the score screen.
std::string SingAndQuitScript() {
  return "timeout 60\n" + TSungGame::OneSingerToTheSong() + "wait-screen ScreenScore\nquit\n";
}

// Starts the game, drives its frames until the script quits, stops it; the
// names of the globals that were set at some frame.
std::set<std::string> RunOnce(TMain& app) {
  std::set<std::string> seen;
  if (!app.Start()) {
    ADD_FAILURE() << "start-up failed";
    return seen;
  }
  seen = SetGlobals();
  while (!app.Done()) {
    app.Frame();
    const std::set<std::string> now = SetGlobals();
    seen.insert(now.begin(), now.end());
  }
  app.Stop();
  return seen;
}

TEST(PublishedGlobals, TwoWholeGamesInOneProcessLeaveEveryGlobalNull) {
  ASSERT_TRUE(SetGlobals().empty()) << "set before the first run: " << *SetGlobals().begin();
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    TSungGame game;
    game.AddProfiles({"Ada"});
    game.WriteConfig(TSungGame::OneMicrophone());
    const auto voice = game.Root() / "voice.wav";
    test::WriteFile(voice, TSungGame::Wav(TSungGame::SteadyVoice()));
    test::WriteFile(game.Root() / "script.txt", SingAndQuitScript());
    test::ScopedCurrentDir cwd(game.Cwd());
    test::ScopedEnv script("VX_INPUT_SCRIPT", (game.Root() / "script.txt").string());
    test::ScopedEnv microphone(TOfflineAudio::kEnvironmentVariable, voice.string());

    std::set<std::string> seen;
    {
      TMain app({"vocalumen", "-nosfx", "-800x600", "-window"}, game.Game().string());
      seen = RunOnce(app);
      for (const TGlobal& global : AllGlobals())
        EXPECT_FALSE(global.IsSet()) << global.Name << " is still set once the game stopped";
    }
    for (const TGlobal& global : AllGlobals()) {
      EXPECT_FALSE(global.IsSet()) << global.Name << " is set after the game object went";
      // A name that no run ever sets would make its check above say nothing.
      if (!global.Optional) {
        EXPECT_TRUE(seen.count(global.Name)) << global.Name << " was never set while running";
      }
    }
    const std::string log = test::ReadFile(game.Game() / "Vocalumen.log");
    EXPECT_NE(std::string::npos, log.find("TScreenSing: singer 1 \"Ada\" scored")) << log;
    EXPECT_TRUE(std::filesystem::is_empty(game.Cwd())) << "written into the folder started from";
  }
}

} // namespace
} // namespace vx
