#pragma once
// Input without SDL: one event record for keys, typed text, the mouse and the
// quit request, the routing of each event to the one receiver that should
// have it (pop-up, else help, else the current screen), and the sources that
// deliver events once per frame (SDL's queue, an input script, tests).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vx {

class TElement;

// Key codes the screens see (the classic SDL key symbols).
namespace keys {
constexpr uint32_t Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
constexpr uint32_t Delete = 127;
constexpr uint32_t KP0 = 256, KP9 = 265, KPPeriod = 266, KPDivide = 267, KPMultiply = 268,
                   KPMinus = 269, KPPlus = 270, KPEnter = 271, KPEquals = 272;
constexpr uint32_t Up = 273, Down = 274, Right = 275, Left = 276, Insert = 277, Home = 278,
                   End = 279, PageUp = 280, PageDown = 281;
constexpr uint32_t F1 = 282, F4 = 285, F15 = 296;
constexpr uint32_t NumLock = 300, CapsLock = 301, ScrollLock = 302, RShift = 303, LShift = 304,
                   RCtrl = 305, LCtrl = 306, RAlt = 307, LAlt = 308, RMeta = 309, LMeta = 310,
                   LSuper = 311, RSuper = 312, Mode = 313, Compose = 314;
constexpr uint32_t Help = 315, Print = 316, SysReq = 317, Break = 318, Menu = 319;
} // namespace keys

// Modifier bits of TInputEvent::Modifiers.
enum TKeyModifier : uint32_t {
  kmLShift = 1,
  kmRShift = 2,
  kmLCtrl = 4,
  kmRCtrl = 8,
  kmLAlt = 16,
  kmRAlt = 32,
};

// The modifiers held with the key being dispatched (TKeyModifier bits);
// 0 outside a key's dispatch.
uint32_t KeyModifiers();
inline bool CtrlHeld() { return (KeyModifiers() & (kmLCtrl | kmRCtrl)) != 0; }

// Whether the last key press came from a game controller: the help bar and
// the help pages then show the controller's buttons. Every key press sets it
// (a keyboard press clears it); a change is logged.
bool LastInputFromPad();
void SetLastInputFromPad(bool fromPad);

// Resize: the window's drawable area changed to X x Y pixels (a drag of a
// windowed game's border); it reaches the application, never a screen.
enum class TInputKind { Key, Mouse, Quit, User, Resize };

struct TInputEvent {
  TInputKind Kind = TInputKind::Key;
  // Key: the key code (after keypad folding), the typed code point (0 when
  // none), pressed (only presses reach receivers), repeat, modifiers.
  uint32_t Key = 0;
  char32_t Character = 0;
  bool Pressed = true;
  bool Repeat = false;
  uint32_t Modifiers = 0;
  // Made by a game controller (ui/pad_input.h) rather than the keyboard.
  bool FromPad = false;
  // Mouse: the action code (see TMouseAction) and window pixels.
  int32_t MouseAction = 0;
  int32_t X = 0, Y = 0;
};

// Where events come from each frame.
class TEventSource {
public:
  virtual ~TEventSource() = default;
  // Appends what is pending now.
  virtual void Poll(std::vector<TInputEvent>& events) = 0;
};

// `source` without its mouse events: while an input script drives the game,
// the real pointer (which a full-screen window may warp onto a button) must
// not move the focus behind the script's back.
std::unique_ptr<TEventSource> WithoutMouse(std::unique_ptr<TEventSource> source);

// Routes events: Print Screen (and SysReq, the same key with Alt) to the
// screenshot, quit to the quit hook, key presses and mouse actions to
// OnKeyDown and OnMouse. Key releases are dropped here; keypad digits arrive
// as the digit keys with their digit as character, keypad Enter as Return.
class TEvents {
public:
  virtual ~TEvents() = default;
  virtual void OnQuit() {}
  virtual void OnPrintScreen() {}
  virtual void OnKeyDown(const TInputEvent&) {}
  virtual void OnMouse(const TInputEvent&) {}
  virtual void OnUserEvent(const TInputEvent&) {}
  virtual void OnResize(int32_t /*width*/, int32_t /*height*/) {}

  // One event through the routing above; the function tests call directly.
  void Dispatch(TInputEvent event);
  // Polls every source once and dispatches what they hold, in order, until
  // HoldEvents says to stop; the rest are dispatched first next time.
  void CheckEvents();
  // True while a screen change is pending (set by the application).
  std::function<bool()> HoldEvents;
  void AddSource(std::unique_ptr<TEventSource> source);
  const std::vector<std::unique_ptr<TEventSource>>& Sources() const { return FSources; }

private:
  std::vector<std::unique_ptr<TEventSource>> FSources;
  std::vector<TInputEvent> FPending;
};

// The one receiver of input: the pop-up when it exists and is visible, else
// the help screen when it exists and is visible, else the current screen
// (null when there is none).
TElement* ChooseReceiver(TElement* popup, TElement* help, TElement* current);

// The game's router: the receiver is looked up at the moment of each event.
// A receiver answering false, or Left Alt+F4 on any screen, ends the game.
class TEventsVocalumen : public TEvents {
public:
  // The game's end (TMain.SetDone) and the screenshot hook.
  std::function<void()> OnQuitRequested;
  std::function<void()> OnScreenshot;
  // The application follows the window's new size (display geometry, view).
  std::function<void(int32_t width, int32_t height)> OnWindowResized;
  // The application sets it to ChooseReceiver over the registry's pop-up and
  // help screen and the display's current screen.
  std::function<TElement*()> FindReceiver;

  void OnQuit() override;
  void OnPrintScreen() override;
  void OnResize(int32_t width, int32_t height) override;
  void OnKeyDown(const TInputEvent& event) override;
  void OnMouse(const TInputEvent& event) override;

private:
  TElement* Receiver() const;
  void Quit();
};

// The input dispatcher: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TEventsVocalumen* Events;

} // namespace vx
