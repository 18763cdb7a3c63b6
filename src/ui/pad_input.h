#pragma once
// Game controllers as the keyboard, without SDL: the translation of button
// and stick events (with the time they happened) into the key events the
// screens already understand, and the repeat of a held direction as the
// keyboard's auto-repeat gives it. The SDL side (ui/sdl_pad.h) only reads
// the controllers and feeds this translator.
//
//   D-pad, left stick     Up, Down, Left, Right (repeat when held)
//   south button (A)      Return
//   east button (B)       Escape
//   Start                 the key StartKey chooses (Return when unset)
//   Back                  F1 (the help page, where a screen has one)
//   shoulder buttons      PageUp (left), PageDown (right) (repeat when held)
//
// Every key event made here carries FromPad, so the help bar can show the
// controller's buttons. No button types text.

#include "ui/input.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The buttons and axes of a game controller, in SDL's order.
enum class TPadButton : uint8_t {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
};
constexpr int32_t kPadButtonCount = 15;

enum class TPadAxis : uint8_t { LeftX, LeftY, RightX, RightY, TriggerLeft, TriggerRight };
constexpr int32_t kPadAxisCount = 6;

// Names as the input script writes them ("a", "start", "leftshoulder",
// "dpup"; "leftx", "lefty" ...), case ignored.
std::optional<TPadButton> PadButtonByName(std::string_view name);
std::optional<TPadAxis> PadAxisByName(std::string_view name);
std::string PadButtonName(TPadButton button);

// The key a button stands for (0: none); Start is left to StartKey.
uint32_t PadButtonKey(TPadButton button);

// The controller's picture for a keyboard picture of the help bar and help
// pages ("ButtonEnter" -> "PadA"); empty when the key has none (typing keys).
std::string PadPictureFor(std::string_view keyPicture);

struct TPadTiming {
  double FirstRepeat = 0.4;  // seconds from a press to its first repeat
  double RepeatEvery = 0.09; // seconds between later repeats
};

// Stick travel (of 32767) that presses a direction, and that it must fall
// back under before it lets go: the gap keeps a stick resting near the edge
// of the dead zone from fluttering.
constexpr int32_t kStickPress = 16000;
constexpr int32_t kStickRelease = 10000;

class TPadTranslator {
public:
  explicit TPadTranslator(TPadTiming timing = {}) : FTiming(timing) {}

  // The key Start gives at the moment it is pressed (the application: the
  // pause key while a song is sung, Return elsewhere). Unset: Return.
  std::function<uint32_t()> StartKey;

  // One event of controller `pad` at `now` (seconds of a steady clock);
  // appends the key presses it makes.
  void Button(int32_t pad, TPadButton button, bool pressed, double now,
              std::vector<TInputEvent>& out);
  void Axis(int32_t pad, TPadAxis axis, int32_t value, double now, std::vector<TInputEvent>& out);
  // The controller is gone: whatever it held lets go, with no key.
  void Removed(int32_t pad);
  // Moves the clock to `now`: a held direction repeats when its time comes
  // (one repeat at most per call, so a stalled frame does not burst).
  void Advance(double now, std::vector<TInputEvent>& out);

  // The key that repeats now, or 0.
  uint32_t RepeatingKey() const { return FRepeat ? FRepeat->Key : 0; }

private:
  // What holds a key down: a button, or a controller's left stick.
  struct THold {
    int32_t Pad = 0;
    int32_t Source = 0; // a button number, or kStickSource
    uint32_t Key = 0;
  };
  struct TRepeat {
    THold Hold;
    uint32_t Key = 0;
    double Next = 0;
  };
  struct TStick {
    int32_t Pad = 0;
    int32_t X = 0, Y = 0;
    uint32_t Key = 0; // the direction it holds, or 0
  };
  static constexpr int32_t kStickSource = 1000;

  void Press(const THold& hold, bool repeats, double now, std::vector<TInputEvent>& out);
  void Release(int32_t pad, int32_t source);
  TStick& StickOf(int32_t pad);
  uint32_t StickDirection(const TStick& stick) const;

  TPadTiming FTiming;
  std::vector<TStick> FSticks;
  std::optional<TRepeat> FRepeat;
};

// The key event a controller makes for `key`.
TInputEvent PadKeyEvent(uint32_t key, bool repeat = false);

} // namespace vx
