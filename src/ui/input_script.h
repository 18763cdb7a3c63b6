#pragma once
// The input script: key presses and typed text read from a file, paced by
// what the game shows, for people who drive the game from other programs.
// When the environment variable VX_INPUT_SCRIPT names a file, the game adds
// the script as one more event source; its events take the same road as the
// keyboard's (keypad folding, Print Screen, routing to pop-up, help or
// current screen).
//
// One command per line; blank lines and "#" comments (at the start of a line
// or after a space, outside quotes) are ignored. Arguments are single words
// or "quoted text" with \" and \\ as escapes. Commands and key names ignore
// case.
//
//   wait-screen ScreenMain    until that screen is current and no fade runs
//   wait-log "ShowFinish"     until a log line containing the text is written
//                             after the script's last key, text or screenshot
//                             (each line satisfies one wait-log)
//   wait 0.5                  seconds of game time (the frames' time steps)
//   key Down                  one press; "key Down x3" presses three times;
//                             modifiers go in front: "key LAlt+F4", "key Shift+Tab"
//   text "Björk"              one key event per character, as typed
//   screenshot                the Print Screen key
//   timeout 60                seconds of real time each later wait may take
//                             (30 until changed)
//   quit                      asks the game to end, like closing the window
//   pad added                 plugs in a game controller (the next line waits
//                             for the next frame, when the game has opened it)
//   pad button a              one press and release of a controller button;
//                             "pad button dpdown x3" presses three times
//   pad press start           holds a button down; "pad release start" lets go
//   pad axis leftx 32767      moves a stick or trigger (-32768 ... 32767); it
//                             stays there until the next "pad axis"
//   pad removed               unplugs the controller (then waits a frame)
//
// Key names: Return (Enter), Escape (Esc), Tab, Backspace, Space, Delete,
// Insert, Home, End, PageUp, PageDown, Up, Down, Left, Right, F1 ... F15,
// KP0 ... KP9, KPEnter, KPPlus, KPMinus, KPMultiply, KPDivide, KPPeriod,
// KPEquals, Print, and any single printable ASCII character ("a", "7", ".").
// Controller buttons: a, b, x, y, back, guide, start, leftstick, rightstick,
// leftshoulder, rightshoulder, dpup, dpdown, dpleft, dpright; axes: leftx,
// lefty, rightx, righty, lefttrigger, righttrigger. The controller's events
// take the road a real controller's take (through SDL's queue and the
// controller translation of ui/pad_input.h), not the keyboard's.
//
// Modifiers: Shift, LShift, RShift, Ctrl, LCtrl, RCtrl, Alt, LAlt, RAlt
// (Shift, Ctrl and Alt mean the left one).
//
// A malformed line is logged at ERROR with its line number and skipped. A
// wait that has not completed after its timeout (a game-time wait: its own
// length plus the timeout) logs an ERROR and ends the game, so an automated
// run fails instead of hanging.

#include "core/log.h"
#include "ui/input.h"
#include "ui/pad_input.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The controller the script's "pad" lines work. Each call answers an error
// text, or empty when it was done.
class TScriptPad {
public:
  virtual ~TScriptPad() = default;
  virtual std::string Attach() = 0;
  virtual std::string Detach() = 0;
  virtual std::string Button(TPadButton button, bool pressed) = 0;
  virtual std::string Axis(TPadAxis axis, int32_t value) = 0;
};

// What the script asks of the game.
struct TInputScriptHost {
  std::function<std::string()> CurrentScreen; // the current screen's name, e.g. "ScreenMain"
  std::function<bool()> Fading;               // a screen change is under way
  std::function<double()> FrameTime;          // game seconds of this frame (TimeSkip)
  std::function<double()> RealNow;            // monotonic real seconds, for the timeouts
  std::shared_ptr<TScriptPad> Pad;            // null: "pad" lines end the game
};

enum class TScriptOp { WaitScreen, WaitLog, Wait, Key, Text, Screenshot, Timeout, Quit, Pad };

enum class TPadOp { Added, Removed, Button, Press, Release, Axis };

struct TScriptCommand {
  TScriptOp Op = TScriptOp::Quit;
  int32_t Line = 0;
  std::string Source;                // the line as written, for messages
  std::string Text;                  // WaitScreen, WaitLog
  double Seconds = 0;                // Wait, Timeout
  TInputEvent Event;                 // Key
  int32_t Count = 1;                 // Key
  std::u32string Typed;              // Text
  TPadOp PadOp = TPadOp::Added;      // Pad
  TPadButton Button = TPadButton::A; // Pad Button, Press, Release
  TPadAxis Axis = TPadAxis::LeftX;   // Pad Axis
  int32_t Value = 0;                 // Pad Axis
};

struct TScriptError {
  int32_t Line = 0;
  std::string Message;
};

struct TParsedScript {
  std::vector<TScriptCommand> Commands;
  std::vector<TScriptError> Errors;
};

TParsedScript ParseInputScript(std::string_view text);

// The press of a named key ("Down", "LAlt+F4", "a"); false for an unknown name.
bool ParseKeyName(std::string_view name, TInputEvent& event);

// The key event a keyboard gives for one typed character: printable ASCII
// with its key (capitals with Left Shift), anything else with key 0.
TInputEvent TypedCharacter(char32_t character);

class TInputScript : public TEventSource {
public:
  static constexpr double kDefaultTimeout = 30;

  TInputScript(std::string_view text, TInputScriptHost host, std::function<void()> quit,
               TLog& log = Log());
  ~TInputScript() override;
  TInputScript(const TInputScript&) = delete;
  TInputScript& operator=(const TInputScript&) = delete;

  // A script read from a file; an unreadable file gives a script that logs
  // the failure and ends the game at its first poll.
  static std::unique_ptr<TInputScript> FromFile(const std::string& fileName, TInputScriptHost host,
                                                std::function<void()> quit, TLog& log = Log());

  void Poll(std::vector<TInputEvent>& events) override;
  bool Finished() const { return FNext >= FCommands.size(); }
  // A wait timed out or the file could not be read.
  bool Failed() const { return FFailed; }
  bool Stopped() const { return FStopped; }

private:
  struct TLogWatch; // lines from the log's observer, shared with other threads

  bool WaitDone(const TScriptCommand& command);
  double WaitLimit(const TScriptCommand& command) const;
  void Execute(const TScriptCommand& command, std::vector<TInputEvent>& events);
  void ExecutePad(const TScriptCommand& command);
  void Fail(const std::string& message);
  void Stop();

  std::vector<TScriptCommand> FCommands;
  TInputScriptHost FHost;
  std::function<void()> FQuit;
  TLog& FLog;
  std::shared_ptr<TLogWatch> FWatch; // null when the script has no wait-log
  size_t FNext = 0;
  bool FWaiting = false;
  double FWaitGameTime = 0, FWaitRealStart = 0;
  double FTimeout = kDefaultTimeout;
  bool FFailed = false;
  bool FStopped = false;
  std::string FStartFailure; // reported at the first poll
};

// The script named by VX_INPUT_SCRIPT, or null when the variable is unset or
// empty. `quit` ends the game (TMain.SetDone).
std::unique_ptr<TEventSource> MakeInputScriptFromEnvironment(TInputScriptHost host,
                                                             std::function<void()> quit,
                                                             TLog& log = Log());

} // namespace vx
