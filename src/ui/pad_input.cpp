/*
 * Turns controller button and left-stick events into keyboard key events, and keeps the single
 * auto-repeat that a held key may have. Button and Axis map a press to a key and pass it to Press,
 * which appends the key event and starts or cancels the repeat. Releases and a removed controller
 * only cancel the repeat, so no key-up events are ever made. Per-controller stick state lives in
 * FSticks and the running repeat in FRepeat, which Advance turns into repeat events as the
 * caller's clock moves on.
 */
#include "ui/pad_input.h"

#include "core/text.h"

#include <cstdlib>

namespace vx {

namespace {

// Indexed by the TPadButton value, so this table must keep the enum's order and hold
// kPadButtonCount entries; kAxisNames does the same for TPadAxis.
constexpr const char* kButtonNames[kPadButtonCount] = {
    "a",
    "b",
    "x",
    "y",
    "back",
    "guide",
    "start",
    "leftstick",
    "rightstick",
    "leftshoulder",
    "rightshoulder",
    "dpup",
    "dpdown",
    "dpleft",
    "dpright",
};

constexpr const char* kAxisNames[kPadAxisCount] = {"leftx",  "lefty",       "rightx",
                                                   "righty", "lefttrigger", "righttrigger"};

struct TPictureSwap {
  const char* Key;
  const char* Pad;
};

// The keyboard's pictures that a controller button stands in for.
constexpr TPictureSwap kPictures[] = {
    {"ButtonNavi", "PadNavi"}, {"ButtonUD", "PadUD"},       {"ButtonEnter", "PadA"},
    {"ButtonEscape", "PadB"},  {"ButtonPause", "PadStart"}, {"ButtonPage", "PadShoulders"},
};

// Only the directions and the shoulder page keys repeat; Return, Escape, F1 and the Start key fire
// once.
bool Repeats(TPadButton button) {
  switch (button) {
  case TPadButton::DPadUp:
  case TPadButton::DPadDown:
  case TPadButton::DPadLeft:
  case TPadButton::DPadRight:
  case TPadButton::LeftShoulder:
  case TPadButton::RightShoulder: return true;
  default: return false;
  }
}

} // namespace

std::optional<TPadButton> PadButtonByName(std::string_view name) {
  // The name is lower-cased before the linear search, so "DPUp" finds DPadUp; an unknown name
  // gives nothing.
  const std::string lower = AsciiLower(name);
  for (int32_t i = 0; i < kPadButtonCount; ++i)
    if (lower == kButtonNames[i])
      return TPadButton(i);
  return std::nullopt;
}

std::optional<TPadAxis> PadAxisByName(std::string_view name) {
  const std::string lower = AsciiLower(name);
  for (int32_t i = 0; i < kPadAxisCount; ++i)
    if (lower == kAxisNames[i])
      return TPadAxis(i);
  return std::nullopt;
}

std::string PadButtonName(TPadButton button) {
  const auto i = size_t(button);
  return i < size_t(kPadButtonCount) ? kButtonNames[i] : "?";
}

uint32_t PadButtonKey(TPadButton button) {
  switch (button) {
  case TPadButton::A: return keys::Return;
  case TPadButton::B: return keys::Escape;
  case TPadButton::Back: return keys::F1;
  case TPadButton::LeftShoulder: return keys::PageUp;
  case TPadButton::RightShoulder: return keys::PageDown;
  case TPadButton::DPadUp: return keys::Up;
  case TPadButton::DPadDown: return keys::Down;
  case TPadButton::DPadLeft: return keys::Left;
  case TPadButton::DPadRight: return keys::Right;
  // X, Y, Guide, the stick clicks and Start give 0 here; Button handles Start itself.
  default: return 0;
  }
}

std::string PadPictureFor(std::string_view keyPicture) {
  for (const auto& swap : kPictures)
    if (EqualsIgnoreAsciiCase(keyPicture, swap.Key))
      return swap.Pad;
  return {};
}

TInputEvent PadKeyEvent(uint32_t key, bool repeat) {
  TInputEvent event;
  event.Kind = TInputKind::Key;
  event.Key = key;
  // The control characters the keyboard's Return and Escape carry.
  event.Character = key == keys::Return || key == keys::Escape ? char32_t(key) : 0;
  event.Repeat = repeat;
  event.FromPad = true;
  return event;
}

void TPadTranslator::Button(int32_t pad, TPadButton button, bool pressed, double now,
                            std::vector<TInputEvent>& out) {
  // A release sends no key; it only stops the repeat, and only if this button is the one
  // repeating.
  if (!pressed) {
    Release(pad, int32_t(button));
    return;
  }
  uint32_t key = PadButtonKey(button);
  if (button == TPadButton::Start)
    key = StartKey ? StartKey() : keys::Return;
  if (key != 0)
    Press({pad, int32_t(button), key}, Repeats(button), now, out);
}

void TPadTranslator::Axis(int32_t pad, TPadAxis axis, int32_t value, double now,
                          std::vector<TInputEvent>& out) {
  if (axis != TPadAxis::LeftX && axis != TPadAxis::LeftY)
    return; // the right stick and the triggers do nothing
  TStick& stick = StickOf(pad);
  (axis == TPadAxis::LeftX ? stick.X : stick.Y) = value;
  const uint32_t direction = StickDirection(stick);
  if (direction == stick.Key)
    return;
  // Moving from one direction to another releases the old one and presses the new one, so each
  // change sends exactly one key.
  if (stick.Key != 0)
    Release(pad, kStickSource);
  stick.Key = direction;
  if (direction != 0)
    Press({pad, kStickSource, direction}, true, now, out);
}

void TPadTranslator::Removed(int32_t pad) {
  std::erase_if(FSticks, [pad](const TStick& stick) { return stick.Pad == pad; });
  if (FRepeat && FRepeat->Hold.Pad == pad)
    FRepeat.reset();
}

void TPadTranslator::Advance(double now, std::vector<TInputEvent>& out) {
  if (!FRepeat || now < FRepeat->Next)
    return;
  out.push_back(PadKeyEvent(FRepeat->Key, true));
  // At most one repeat is sent per call. Pressed at 1.0 with the default timing, the first repeat
  // is due at 1.4; a call at 1.45 sends it and schedules 1.49. After a stall, a call at 2.0 sends
  // one, finds 1.58 already past, and moves on to 2.09.
  FRepeat->Next += FTiming.RepeatEvery;
  if (FRepeat->Next <= now)
    FRepeat->Next = now + FTiming.RepeatEvery;
}

void TPadTranslator::Press(const THold& hold, bool repeats, double now,
                           std::vector<TInputEvent>& out) {
  // The key is sent at once; a press that does not repeat still cancels the repeat of whatever was
  // held before.
  out.push_back(PadKeyEvent(hold.Key));
  // As on a keyboard, the last key pressed is the one that repeats.
  if (repeats)
    FRepeat = TRepeat{hold, hold.Key, now + FTiming.FirstRepeat};
  else
    FRepeat.reset();
}

void TPadTranslator::Release(int32_t pad, int32_t source) {
  // Matched on both controller and source, so releasing another button leaves the repeat running.
  if (FRepeat && FRepeat->Hold.Pad == pad && FRepeat->Hold.Source == source)
    FRepeat.reset();
}

TPadTranslator::TStick& TPadTranslator::StickOf(int32_t pad) {
  for (TStick& stick : FSticks)
    if (stick.Pad == pad)
      return stick;
  FSticks.push_back(TStick{.Pad = pad});
  return FSticks.back();
}

// The stick's direction is its stronger axis once that passes kStickPress;
// it holds until its own axis falls under kStickRelease or the other
// direction becomes stronger and passes kStickPress itself.
uint32_t TPadTranslator::StickDirection(const TStick& stick) const {
  auto along = [&stick](uint32_t key) {
    switch (key) {
    case keys::Right: return stick.X;
    case keys::Left: return -stick.X;
    case keys::Down: return stick.Y;
    case keys::Up: return -stick.Y;
    default: return 0;
    }
  };
  const int32_t ax = std::abs(stick.X), ay = std::abs(stick.Y);
  // Ties go to the horizontal axis, and a zero axis counts as positive, so equal travel picks
  // Right or Left.
  const uint32_t strongest =
      ax >= ay ? (stick.X >= 0 ? keys::Right : keys::Left) : (stick.Y >= 0 ? keys::Down : keys::Up);
  const int32_t strength = std::max(ax, ay);
  const int32_t held = along(stick.Key);
  // Worked cases while holding Right: X 12000 with Y -17000 gives Up, because a stronger axis has
  // passed kStickPress. X 11000 with Y 0 keeps Right, because it is still above kStickRelease. X
  // 9000 with Y 0 gives 0.
  if (strength >= kStickPress && strongest != stick.Key && strength > held)
    return strongest;
  if (stick.Key != 0 && held >= kStickRelease)
    return stick.Key;
  return strength >= kStickPress ? strongest : 0;
}

} // namespace vx
