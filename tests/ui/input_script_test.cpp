/*
 * Checks the input script: parsing lines into commands with errors per line, mapping typed
 * characters to key events, running a script as an event source, and building one from the
 * VX_INPUT_SCRIPT variable. A running script waits on the screen, the fade, log lines and game
 * time. TFakeGame stands in for the game: tests set its screen, fade flag and two clocks by hand
 * between frames. Each Frame polls the event router once and returns the keys the current receiver
 * got. Parser tests compare commands through Describe, which renders each one as a short line.
 */
#include "ui/input_script.h"

#include "core/numbers.h"
#include "core/text.h"
#include "support/test_support.h"
#include "ui/input_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vx {
namespace {

using TKey = test::TRecordingReceiver::TKey;

// One command as a short line, so the parser table reads like the script.
std::string Describe(const TScriptCommand& c) {
  // Key commands break out of the switch to the shared last line, which prints key, character,
  // modifier bits and repeat count.
  switch (c.Op) {
  case TScriptOp::WaitScreen: return "wait-screen [" + c.Text + "]";
  case TScriptOp::WaitLog: return "wait-log [" + c.Text + "]";
  case TScriptOp::Wait: return "wait " + FormatShortest(c.Seconds);
  case TScriptOp::Timeout: return "timeout " + FormatShortest(c.Seconds);
  case TScriptOp::Screenshot: return "screenshot";
  case TScriptOp::Quit: return "quit";
  case TScriptOp::Text: {
    std::string text = "text";
    for (char32_t ch : c.Typed)
      text += " " + std::to_string(static_cast<uint32_t>(ch));
    return text;
  }
  case TScriptOp::Key: break;
  case TScriptOp::Pad: return "pad"; // see pad_script_test.cpp
  }
  return "key " + std::to_string(c.Event.Key) + " char " +
         std::to_string(static_cast<uint32_t>(c.Event.Character)) + " mod " +
         std::to_string(c.Event.Modifiers) + " x" + std::to_string(c.Count);
}

TEST(InputScriptParser, GoodLines) {
  // Each line on its own must parse to one command with no error. The cases cover trailing #
  // comments, tabs, a trailing carriage return, keywords in any case and quoted text with
  // backslash escapes. They also cover letters whose case does not change the key, and modifiers
  // as bits: Shift 1, Ctrl with Shift 5, LAlt 16, RAlt 32. Text is decoded into code points.
  const std::pair<const char*, const char*> cases[] = {
      {"wait-screen ScreenMain   # until it shows", "wait-screen [ScreenMain]"},
      {"\tWAIT-SCREEN   ScreenSong\r", "wait-screen [ScreenSong]"},
      {"wait-log \"TScreen.ShowFinish\"", "wait-log [TScreen.ShowFinish]"},
      {"wait-log \"a # b \\\"c\\\" \\\\\"", "wait-log [a # b \"c\" \\]"},
      {"wait-log Ready", "wait-log [Ready]"},
      {"wait 0.5", "wait 0.5"},
      {"wait 0", "wait 0"},
      {"timeout 60", "timeout 60"},
      {"key Down", "key 274 char 0 mod 0 x1"},
      {"key down x3", "key 274 char 0 mod 0 x3"},
      {"key Return", "key 13 char 13 mod 0 x1"},
      {"key Enter X2", "key 13 char 13 mod 0 x2"},
      {"key Esc", "key 27 char 27 mod 0 x1"},
      {"key a", "key 97 char 97 mod 0 x1"},
      {"key A", "key 97 char 97 mod 0 x1"},
      {"key Shift+a", "key 97 char 65 mod 1 x1"},
      {"key LAlt+F4", "key 285 char 0 mod 16 x1"},
      {"key ctrl+shift+z", "key 122 char 0 mod 5 x1"},
      {"key RAlt+l", "key 108 char 108 mod 32 x1"},
      {"key Shift++", "key 43 char 43 mod 1 x1"},
      {"key 7", "key 55 char 55 mod 0 x1"},
      {"key KP7", "key 263 char 55 mod 0 x1"},
      {"key KPEnter", "key 271 char 13 mod 0 x1"},
      {"key F13", "key 294 char 0 mod 0 x1"},
      {"key PageDown", "key 281 char 0 mod 0 x1"},
      {"key Space", "key 32 char 32 mod 0 x1"},
      {"key Print", "key 316 char 0 mod 0 x1"},
      {"text \"Björk\"", "text 66 106 246 114 107"},
      {"text \"ł Ж か\"", "text 322 32 1046 32 12363"},
      {"text \"say \\\"hi\\\"\"", "text 115 97 121 32 34 104 105 34"},
      {"screenshot", "screenshot"},
      {"quit # at last", "quit"},
  };
  for (const auto& [line, want] : cases) {
    TParsedScript script = ParseInputScript(line);
    ASSERT_TRUE(script.Errors.empty()) << line << ": " << script.Errors[0].Message;
    ASSERT_EQ(1u, script.Commands.size()) << line;
    EXPECT_EQ(want, Describe(script.Commands[0])) << line;
  }
}

TEST(InputScriptParser, MalformedLinesAreReportedWithTheirNumberAndSkipped) {
  const char* bad[] = {
      "jump 3",
      "wait",
      "wait soon",
      "wait -1",
      "wait 1,5",
      "timeout 0",
      "key",
      "key Hyper",
      "key Super+a",
      "key F16",
      "key F0",
      "key KP10",
      "key Ctrl+",
      "key Down x0",
      "key Down 3",
      "key Down x3 x4",
      "text \"unterminated",
      "text \"\"",
      "text \"a\"b",
      "text \"\xC3\x28\"",
      "text two words",
      "wait-log a b",
      "wait-screen",
      "screenshot now",
      "quit 1",
  };
  std::string text = "# a script\n\nkey Up\n";
  for (const char* line : bad)
    text += std::string(line) + "\n";
  text += "key Down\n";
  TParsedScript script = ParseInputScript(text);
  ASSERT_EQ(std::size(bad), script.Errors.size());
  for (size_t i = 0; i < std::size(bad); ++i) {
    EXPECT_EQ(static_cast<int32_t>(i) + 4, script.Errors[i].Line) << bad[i];
    // Each message quotes the offending line, trimmed.
    EXPECT_NE(std::string::npos, script.Errors[i].Message.find(Trim(bad[i]))) << bad[i];
  }
  ASSERT_EQ(2u, script.Commands.size());
  EXPECT_EQ(3, script.Commands[0].Line);
  EXPECT_EQ(static_cast<int32_t>(std::size(bad)) + 4, script.Commands[1].Line);
}

TEST(InputScriptParser, TypedCharactersArriveLikeKeyboardKeys) {
  // Capitals map to the lower-case key with kmLShift; the non-ASCII characters here give key 0 and
  // travel in Character alone.
  const std::tuple<char32_t, uint32_t, uint32_t> cases[] = {
      {U'a', 97, 0}, {U'B', 98, kmLShift}, {U'7', 55, 0}, {U' ', 32, 0},
      {U'.', 46, 0}, {U'ö', 0, 0},         {U'ł', 0, 0},  {U'か', 0, 0},
  };
  for (const auto& [ch, key, modifiers] : cases) {
    TInputEvent event = TypedCharacter(ch);
    EXPECT_EQ(key, event.Key) << uint32_t(ch);
    EXPECT_EQ(ch, event.Character);
    EXPECT_EQ(modifiers, event.Modifiers) << uint32_t(ch);
    EXPECT_TRUE(event.Pressed);
  }
}

// The game as the script sees it: a screen name, a fade flag and two clocks
// the test moves by hand, plus the router the script's events go through.
struct TFakeGame {
  test::TempDir Dir;
  // Dir is constructed before GameLog, whose file lies inside it.
  TLog GameLog{(Dir / "game.log").string()};
  std::string Screen = "ScreenLoading";
  bool Fading = false;
  double FrameTime = 0.02, RealTime = 100;
  // Quits counts quit requests routed through Events, Screenshots counts screenshot requests, and
  // ScriptQuits counts the script's own end callback, which the failure tests see fire once.
  int32_t Quits = 0, Screenshots = 0, ScriptQuits = 0;
  test::TRecordingReceiver Current;
  TEventsVocalumen Events;
  TInputScript* Script = nullptr;

  TInputScriptHost Host() {
    // The lambdas read the fields live, so tests can change screen, fade flag and clocks between
    // frames; the fifth entry is left null.
    return {[this] { return Screen; }, [this] { return Fading; }, [this] { return FrameTime; },
            [this] { return RealTime; }, nullptr};
  }
  explicit TFakeGame(std::string_view text) {
    Events.FindReceiver = [this] { return &Current; };
    Events.OnQuitRequested = [this] { ++Quits; };
    Events.OnScreenshot = [this] { ++Screenshots; };
    // Events takes ownership of the script; Script keeps a borrowing pointer for Finished and
    // Failed.
    auto script = std::make_unique<TInputScript>(
        text, Host(), [this] { ++ScriptQuits; }, GameLog);
    Script = script.get();
    Events.AddSource(std::move(script));
  }
  // One frame's input; the keys that reached the screen in it.
  std::vector<TKey> Frame() {
    // Clears the last frame's keys and polls once; real time moves 0.02 s only after the poll, so
    // each frame sees the clock as it stood before.
    Current.Keys.clear();
    Events.CheckEvents();
    RealTime += 0.02;
    return Current.Keys;
  }
  std::string LogText() { return test::ReadFile(Dir / "game.log"); }
};

TEST(InputScriptRun, WaitsForScreenFadeLogLineAndGameTime) {
  TFakeGame game(R"(
wait-screen ScreenMain
key Return
wait-log "ShowFinish"
text "Hé"
wait 0.5
key KP7 x2
screenshot
quit
)");
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  game.Screen = "ScreenMain";
  game.Fading = true;
  EXPECT_EQ(std::vector<TKey>{}, game.Frame()); // still fading in
  game.Fading = false;
  game.GameLog.Info("TScreenMain.ShowFinish"); // written before the key: does not count
  // Return goes out once the screen is ScreenMain and not fading; the wait-log after it counts
  // only lines logged from then on.
  EXPECT_EQ((std::vector<TKey>{{13, U'\r', true}}), game.Frame());
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  game.GameLog.Info("TScreenName.ShowFinish");
  // The text Hé sends H as key h with its capital character, and é as key 0.
  EXPECT_EQ((std::vector<TKey>{{'h', U'H', true}, {0, U'é', true}}), game.Frame());
  game.FrameTime = 0.3;
  // Game time adds FrameTime each frame: 0.3 s falls short of the 0.5 s wait, and the next frame's
  // 0.6 s passes it.
  EXPECT_EQ(std::vector<TKey>{}, game.Frame()); // 0.3 s of game time
  EXPECT_EQ(0, game.Screenshots);
  EXPECT_EQ((std::vector<TKey>{{'7', U'7', true}, {'7', U'7', true}}), game.Frame());
  EXPECT_EQ(1, game.Screenshots);
  // The picture is taken at the end of that frame: the quit waits for the next.
  EXPECT_EQ(0, game.Quits);
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  EXPECT_EQ(1, game.Quits);
  EXPECT_TRUE(game.Script->Finished());
  EXPECT_FALSE(game.Script->Failed());
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  EXPECT_EQ(1, game.Quits);
  // The script's quit goes through the router's quit request, not through the script's end
  // callback, and frames after the end add nothing.
  EXPECT_EQ(0, game.ScriptQuits);
  EXPECT_EQ(std::string::npos, game.LogText().find("ERROR"));
}

TEST(InputScriptRun, KeysAfterAScreenshotWaitForTheFrameItShows) {
  // A screenshot ends the script's frame, so each key after one waits a frame, and two screenshots
  // in a row take two frames.
  TFakeGame game("key a\nscreenshot\nkey b\nscreenshot\nscreenshot\nkey c\n");
  EXPECT_EQ((std::vector<TKey>{{'a', U'a', true}}), game.Frame());
  EXPECT_EQ(1, game.Screenshots);
  EXPECT_EQ((std::vector<TKey>{{'b', U'b', true}}), game.Frame());
  EXPECT_EQ(2, game.Screenshots);
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  EXPECT_EQ(3, game.Screenshots);
  EXPECT_EQ((std::vector<TKey>{{'c', U'c', true}}), game.Frame());
}

TEST(InputScriptRun, EachLogLineSatisfiesOneWait) {
  // Both lines contain Ready, but each is used up by one wait, so key b needs the second line.
  TFakeGame game("key a\nwait-log Ready\nwait-log Ready\nkey b\n");
  EXPECT_EQ((std::vector<TKey>{{'a', U'a', true}}), game.Frame());
  game.GameLog.Info("one: Ready");
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  game.GameLog.Info("two: Ready");
  EXPECT_EQ((std::vector<TKey>{{'b', U'b', true}}), game.Frame());
}

TEST(InputScriptRun, AWaitThatNeverCompletesEndsTheGameAfterItsTimeout) {
  struct TCase {
    const char* Script;
    double Timeout;
  };
  // wait-screen gets 30 s by default and timeout 2 sets 2 s.
  const TCase cases[] = {
      {"wait-screen Never\nkey a", 30},
      {"timeout 2\nwait-log \"never written\"\nkey a", 2},
      {"timeout 2\nwait 5\nkey a", 7}, // game time stands still; its length plus the timeout
  };
  for (const auto& c : cases) {
    TFakeGame game(c.Script);
    // Game time is frozen, so only real time can end a wait.
    game.FrameTime = 0;
    game.Frame();
    // Just short of the limit nothing happens; 0.2 s later the script fails, calls its end
    // callback once and logs an error naming the line.
    game.RealTime += c.Timeout - 0.1;
    game.Frame();
    EXPECT_EQ(0, game.ScriptQuits) << c.Script;
    game.RealTime += 0.2;
    EXPECT_EQ(std::vector<TKey>{}, game.Frame()) << c.Script;
    EXPECT_EQ(1, game.ScriptQuits) << c.Script;
    EXPECT_TRUE(game.Script->Failed());
    game.Frame();
    EXPECT_EQ(1, game.ScriptQuits) << c.Script;
    std::string log = game.LogText();
    EXPECT_NE(std::string::npos, log.find("| ERROR | TInputScript: line ")) << log;
  }
}

TEST(InputScriptRun, MalformedLinesAreLoggedAndTheRestRuns) {
  TFakeGame game("key a\nkey Sideways\nkey b\n");
  EXPECT_EQ((std::vector<TKey>{{'a', U'a', true}, {'b', U'b', true}}), game.Frame());
  // The unknown key is reported with its line number, and a and b arriving in one frame show the
  // bad line was skipped.
  EXPECT_NE(std::string::npos,
            game.LogText().find("| ERROR | TInputScript: line 2: unknown key \"Sideways\""));
  EXPECT_TRUE(game.Script->Finished());
  EXPECT_FALSE(game.Script->Failed());
}

class ScopedEnvironment {
public:
  // Overwrites any existing value; the destructor unsets the variable rather than restoring an
  // earlier value, and FName must outlive the object, as the string literals here do.
  ScopedEnvironment(const char* name, const std::string& value) : FName(name) {
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnvironment() { unsetenv(FName); }

private:
  const char* FName;
};

TEST(InputScriptEnvironment, UnsetGivesNoSourceAFileGivesAScript) {
  test::TempDir dir;
  TLog log((dir / "game.log").string());
  // An unset variable and an empty one both give no source.
  unsetenv("VX_INPUT_SCRIPT");
  EXPECT_EQ(nullptr, MakeInputScriptFromEnvironment({}, {}, log));
  {
    ScopedEnvironment empty("VX_INPUT_SCRIPT", "");
    EXPECT_EQ(nullptr, MakeInputScriptFromEnvironment({}, {}, log));
  }
  auto file = dir / "keys.txt";
  // The file starts with three extra bytes and uses CRLF line ends; it must still give key Down
  // plus the two typed characters of ok, three events, with no error logged.
  std::ofstream(file) << "\xEF\xBB\xBFkey Down\r\ntext \"ok\"\r\n";
  ScopedEnvironment set("VX_INPUT_SCRIPT", file.string());
  auto source = MakeInputScriptFromEnvironment({}, {}, log);
  ASSERT_NE(nullptr, source);
  std::vector<TInputEvent> events;
  source->Poll(events);
  ASSERT_EQ(3u, events.size());
  EXPECT_EQ(keys::Down, events[0].Key);
  EXPECT_EQ(U'o', events[1].Character);
  EXPECT_EQ(std::string::npos, test::ReadFile(dir / "game.log").find("ERROR"));
}

TEST(InputScriptEnvironment, AnUnreadableFileEndsTheGameAtTheFirstPoll) {
  test::TempDir dir;
  TLog log((dir / "game.log").string());
  ScopedEnvironment set("VX_INPUT_SCRIPT", (dir / "missing.txt").string());
  int32_t quits = 0;
  auto source = MakeInputScriptFromEnvironment(
      {}, [&] { ++quits; }, log);
  ASSERT_NE(nullptr, source);
  std::vector<TInputEvent> events;
  source->Poll(events);
  source->Poll(events);
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(1, quits);
  EXPECT_NE(std::string::npos,
            test::ReadFile(dir / "game.log").find("| ERROR | TInputScript: cannot read"));
}

} // namespace
} // namespace vx
