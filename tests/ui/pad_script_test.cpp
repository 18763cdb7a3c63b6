// The input script's controller lines: how they read, and that what they do
// reaches the screen through the controller translation, in the frames a
// real controller's events would.
#include "ui/input_script.h"

#include "support/test_support.h"
#include "ui/input_test_support.h"

#include <gtest/gtest.h>

#include <deque>

namespace vx {
namespace {

using TKey = test::TRecordingReceiver::TKey;

std::string Describe(const TScriptCommand& c) {
  switch (c.PadOp) {
  case TPadOp::Added: return "added";
  case TPadOp::Removed: return "removed";
  case TPadOp::Button: return "button " + PadButtonName(c.Button) + " x" + std::to_string(c.Count);
  case TPadOp::Press: return "press " + PadButtonName(c.Button);
  case TPadOp::Release: return "release " + PadButtonName(c.Button);
  case TPadOp::Axis: return "axis " + std::to_string(int(c.Axis)) + " " + std::to_string(c.Value);
  }
  return "?";
}

TEST(PadScriptParser, ControllerLines) {
  const std::pair<const char*, const char*> good[] = {
      {"pad added", "added"},
      {"PAD Removed", "removed"},
      {"pad button a", "button a x1"},
      {"pad button DPDown x3", "button dpdown x3"},
      {"pad button rightshoulder", "button rightshoulder x1"},
      {"pad press start", "press start"},
      {"pad release start # let go", "release start"},
      {"pad axis leftx 32767", "axis 0 32767"},
      {"pad axis LeftY -32768", "axis 1 -32768"},
      {"pad axis righttrigger 0", "axis 5 0"},
  };
  for (const auto& [line, want] : good) {
    TParsedScript script = ParseInputScript(line);
    ASSERT_TRUE(script.Errors.empty()) << line << ": " << script.Errors[0].Message;
    ASSERT_EQ(1u, script.Commands.size()) << line;
    EXPECT_EQ(TScriptOp::Pad, script.Commands[0].Op) << line;
    EXPECT_EQ(want, Describe(script.Commands[0])) << line;
  }
  const char* bad[] = {
      "pad",
      "pad plugged",
      "pad added now",
      "pad button",
      "pad button z",
      "pad button a 3",
      "pad button a x0",
      "pad press",
      "pad release a b",
      "pad axis leftx",
      "pad axis leftz 0",
      "pad axis leftx 32768",
      "pad axis lefty -32769",
      "pad axis leftx far",
  };
  for (const char* line : bad) {
    TParsedScript script = ParseInputScript(line);
    EXPECT_TRUE(script.Commands.empty()) << line;
    ASSERT_EQ(1u, script.Errors.size()) << line;
    EXPECT_NE(std::string::npos, script.Errors[0].Message.find(line)) << script.Errors[0].Message;
  }
}

// SDL's queue and controllers as far as the script touches them: a plugged
// controller is seen at the next poll, and its events reach the game only
// once the game has opened it, as with SDL.
struct TFakeSdl : TScriptPad {
  struct TEvent {
    enum { Added, Removed, Press, Move } Kind;
    TPadButton Which = TPadButton::A;
    bool Pressed = false;
    TPadAxis Stick = TPadAxis::LeftX;
    int32_t Value = 0;
  };
  std::deque<TEvent> Queue;
  bool Plugged = false, Opened = false;
  double Now = 0;

  std::string Attach() override {
    if (Plugged)
      return "a controller is plugged in already";
    Plugged = true;
    Queue.push_back({TEvent::Added});
    return {};
  }
  std::string Detach() override {
    if (!Plugged)
      return "no controller is plugged in";
    Plugged = false;
    Queue.push_back({TEvent::Removed});
    return {};
  }
  std::string Button(TPadButton button, bool pressed) override {
    if (!Plugged)
      return "no controller is plugged in";
    if (Opened)
      Queue.push_back({TEvent::Press, button, pressed});
    return {};
  }
  std::string Axis(TPadAxis axis, int32_t value) override {
    if (!Plugged)
      return "no controller is plugged in";
    if (Opened)
      Queue.push_back({TEvent::Move, TPadButton::A, false, axis, value});
    return {};
  }
};

// The game's SDL event source over the fake queue.
class TFakeSdlSource : public TEventSource {
public:
  explicit TFakeSdlSource(TFakeSdl& sdl) : FSdl(sdl) {}
  void Poll(std::vector<TInputEvent>& events) override {
    for (; !FSdl.Queue.empty(); FSdl.Queue.pop_front()) {
      const TFakeSdl::TEvent& e = FSdl.Queue.front();
      switch (e.Kind) {
      case TFakeSdl::TEvent::Added: FSdl.Opened = true; break;
      case TFakeSdl::TEvent::Removed:
        FSdl.Opened = false;
        FTranslator.Removed(0);
        break;
      case TFakeSdl::TEvent::Press:
        FTranslator.Button(0, e.Which, e.Pressed, FSdl.Now, events);
        break;
      case TFakeSdl::TEvent::Move: FTranslator.Axis(0, e.Stick, e.Value, FSdl.Now, events); break;
      }
    }
    FTranslator.Advance(FSdl.Now, events);
  }

private:
  TFakeSdl& FSdl;
  TPadTranslator FTranslator;
};

struct TPadGame {
  test::TempDir Dir;
  TLog GameLog{(Dir / "game.log").string()};
  std::shared_ptr<TFakeSdl> Sdl = std::make_shared<TFakeSdl>();
  test::TRecordingReceiver Current;
  TEventsVocalumen Events;
  TInputScript* Script = nullptr;
  int32_t ScriptQuits = 0;

  TPadGame(std::string_view text, bool withPad = true) {
    Events.FindReceiver = [this] { return &Current; };
    TInputScriptHost host;
    host.CurrentScreen = [] { return std::string("ScreenMain"); };
    host.FrameTime = [] { return 0.02; };
    host.RealNow = [this] { return Sdl->Now; };
    if (withPad)
      host.Pad = Sdl;
    Events.AddSource(std::make_unique<TFakeSdlSource>(*Sdl));
    auto script = std::make_unique<TInputScript>(
        text, host, [this] { ++ScriptQuits; }, GameLog);
    Script = script.get();
    Events.AddSource(std::move(script));
  }
  std::vector<TKey> Frame() {
    Current.Keys.clear();
    Events.CheckEvents();
    Sdl->Now += 0.02;
    return Current.Keys;
  }
};

TEST(PadScriptRun, ControllerLinesReachTheScreenAsKeysThroughTheControllerTranslation) {
  SetLastInputFromPad(false);
  TPadGame game(R"(
key Down
pad added
pad button a
pad button dpdown x2
pad axis lefty -32768
pad axis lefty 0
pad button b
wait 0.01
pad removed
key Return
)");
  // The key, then the controller is plugged in: the rest waits for the frame
  // in which the game opens it.
  EXPECT_EQ((std::vector<TKey>{{keys::Down, 0, true}}), game.Frame());
  EXPECT_FALSE(LastInputFromPad());
  // The presses go into SDL's queue, read in the next frame.
  EXPECT_EQ(std::vector<TKey>{}, game.Frame());
  EXPECT_TRUE(game.Sdl->Opened);
  EXPECT_EQ((std::vector<TKey>{{keys::Return, U'\r', true},
                               {keys::Down, 0, true},
                               {keys::Down, 0, true},
                               {keys::Up, 0, true},
                               {keys::Escape, 27, true}}),
            game.Frame());
  EXPECT_TRUE(LastInputFromPad()) << "the help bar shows the controller's buttons";
  // Unplugged; the keyboard's Return follows a frame later and takes the input back.
  EXPECT_EQ((std::vector<TKey>{{keys::Return, U'\r', true}}), game.Frame());
  EXPECT_FALSE(LastInputFromPad());
  EXPECT_FALSE(game.Sdl->Plugged);
  EXPECT_TRUE(game.Script->Finished());
  EXPECT_FALSE(game.Script->Failed());
}

TEST(PadScriptRun, AHeldButtonRepeatsUntilItsReleaseLine) {
  TPadGame game("pad added\npad press dpright\nwait 0.5\npad release dpright\nkey a\n");
  size_t rights = 0, letters = 0;
  for (int i = 0; i < 60; ++i)
    for (const TKey& key : game.Frame()) {
      rights += key.Key == keys::Right ? 1 : 0;
      letters += key.Key == 'a' ? 1 : 0;
    }
  EXPECT_EQ(1u, letters);
  // Held 0.5 s on a clock of 0.02 s frames: the press, its first repeat
  // 0.4 s later, and one more at most before the release; none after it.
  EXPECT_GE(rights, 2u);
  EXPECT_LE(rights, 3u);
}

TEST(PadScriptRun, AControllerLineThatCannotBeDoneEndsTheGame) {
  const std::pair<const char*, bool> cases[] = {
      {"pad button a", true},         // nothing plugged in
      {"pad added\npad added", true}, // twice
      {"pad removed", true},          // nothing to unplug
      {"pad added", false},           // a game that cannot simulate a controller
  };
  for (const auto& [text, withPad] : cases) {
    TPadGame game(text, withPad);
    game.Frame();
    game.Frame();
    EXPECT_TRUE(game.Script->Failed()) << text;
    EXPECT_EQ(1, game.ScriptQuits) << text;
    EXPECT_NE(std::string::npos,
              test::ReadFile(game.Dir / "game.log").find("| ERROR | TInputScript: line "))
        << text;
  }
}

} // namespace
} // namespace vx
