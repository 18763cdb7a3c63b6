/*
 * Translates the events in SDL2's queue into the game's input events. TSdlEventSource::Poll drains
 * the queue, passing controller events to the pad handling and everything else to
 * TSdlTranslator::Feed, which dispatches by type to the key, text, mouse-button and wheel
 * handlers. A key press that may type is kept in FHeld until its SDL_TEXTINPUT arrives. Every
 * other event flushes the held press first, so output order follows arrival order. The mouse
 * handlers share the last pointer position seen.
 */
#include "ui/sdl_input.h"

#include "core/text.h"
#include "ui/element.h"
#include "ui/sdl_pad.h"

#include <algorithm>
#include <string_view>

namespace vx {

namespace {

// One row of kScanKeys, which ClassicKeyCode searches front to back; several SDL keys may share a
// classic code, as Application and Menu both give keys::Menu.
struct TKeyPair {
  SDL_Keycode Sdl;
  uint32_t Classic;
};

// Keys whose SDL2 code is derived from the scan code.
constexpr TKeyPair kScanKeys[] = {
    {SDLK_KP_0, keys::KP0},
    {SDLK_KP_1, keys::KP0 + 1},
    {SDLK_KP_2, keys::KP0 + 2},
    {SDLK_KP_3, keys::KP0 + 3},
    {SDLK_KP_4, keys::KP0 + 4},
    {SDLK_KP_5, keys::KP0 + 5},
    {SDLK_KP_6, keys::KP0 + 6},
    {SDLK_KP_7, keys::KP0 + 7},
    {SDLK_KP_8, keys::KP0 + 8},
    {SDLK_KP_9, keys::KP9},
    {SDLK_KP_PERIOD, keys::KPPeriod},
    {SDLK_KP_DIVIDE, keys::KPDivide},
    {SDLK_KP_MULTIPLY, keys::KPMultiply},
    {SDLK_KP_MINUS, keys::KPMinus},
    {SDLK_KP_PLUS, keys::KPPlus},
    {SDLK_KP_ENTER, keys::KPEnter},
    {SDLK_KP_EQUALS, keys::KPEquals},
    {SDLK_UP, keys::Up},
    {SDLK_DOWN, keys::Down},
    {SDLK_RIGHT, keys::Right},
    {SDLK_LEFT, keys::Left},
    {SDLK_INSERT, keys::Insert},
    {SDLK_HOME, keys::Home},
    {SDLK_END, keys::End},
    {SDLK_PAGEUP, keys::PageUp},
    {SDLK_PAGEDOWN, keys::PageDown},
    {SDLK_F13, keys::F1 + 12},
    {SDLK_F14, keys::F1 + 13},
    {SDLK_F15, keys::F15},
    {SDLK_NUMLOCKCLEAR, keys::NumLock},
    {SDLK_CAPSLOCK, keys::CapsLock},
    {SDLK_SCROLLLOCK, keys::ScrollLock},
    {SDLK_RSHIFT, keys::RShift},
    {SDLK_LSHIFT, keys::LShift},
    {SDLK_RCTRL, keys::RCtrl},
    {SDLK_LCTRL, keys::LCtrl},
    {SDLK_RALT, keys::RAlt},
    {SDLK_LALT, keys::LAlt},
    {SDLK_LGUI, keys::LSuper},
    {SDLK_RGUI, keys::RSuper},
    {SDLK_MODE, keys::Mode},
    {SDLK_HELP, keys::Help},
    {SDLK_PRINTSCREEN, keys::Print},
    {SDLK_SYSREQ, keys::SysReq},
    {SDLK_PAUSE, keys::Break},
    {SDLK_APPLICATION, keys::Menu},
    {SDLK_MENU, keys::Menu},
    {SDLK_POWER, 320},
    {SDLK_UNDO, 322},
    {SDLK_CLEAR, 12},
};

// Relies on SDL's keypad codes running from Divide through the digits to Period. Enter lies inside
// that span but is left out because it types Return through ControlCharacter instead.
bool IsKeypadTypingKey(SDL_Keycode key) {
  return (key >= SDLK_KP_DIVIDE && key <= SDLK_KP_PERIOD && key != SDLK_KP_ENTER) ||
         key == SDLK_KP_EQUALS;
}

// Whether SDL may follow the press with the text it types. Control keys
// (Return, Backspace, Tab, Escape, Delete) never do.
bool MayType(SDL_Keycode key) {
  // Codes with the scan-code bit name keys rather than characters; of those, only the keypad's
  // typing keys are followed by text.
  if ((key & SDLK_SCANCODE_MASK) != 0)
    return IsKeypadTypingKey(key);
  // Codes below 32 (Backspace 8, Tab 9, Return 13, Escape 27) and Delete (127) go out at once
  // instead of waiting for text.
  return key >= 32 && key != SDLK_DELETE;
}

// The character the control keys typed with the classic key codes.
char32_t ControlCharacter(uint32_t classicKey) {
  // Screens get these characters with the press itself, since SDL sends no text for them; KPEnter
  // types Return so both Enter keys act alike, and any other key gets 0 here.
  switch (classicKey) {
  case keys::Backspace:
  case keys::Tab:
  case keys::Return:
  case keys::Escape:
  case keys::Delete: return classicKey;
  case keys::KPEnter: return keys::Return;
  default: return 0;
  }
}

int32_t ButtonAction(uint8_t button, bool down) {
  if (button == SDL_BUTTON_LEFT)
    return down ? maLeftDown : maLeftUp;
  if (button == SDL_BUTTON_RIGHT)
    return down ? maRightDown : maRightUp;
  // Only left and right have actions of their own.
  return maOther; // middle and the side buttons (SDL2's buttons 4 and 5 are not the wheel)
}

// For code points that no held press can take: the extra ones of a text, or text from an input
// method.
TInputEvent CharacterOnly(char32_t character) {
  TInputEvent event;
  event.Kind = TInputKind::Key;
  event.Character = character;
  return event;
}

} // namespace

uint32_t ClassicKeyCode(SDL_Keycode key) {
  if ((key & SDLK_SCANCODE_MASK) == 0) {
    // Upper-case letters fold to lower, so 'Q' (81) gives 'q' (113).
    if (key >= 'A' && key <= 'Z')
      return static_cast<uint32_t>(key - 'A' + 'a');
    // ASCII as is; Latin-1 letters are the classic "world" keys 160..255.
    // Other layout characters would land on the keypad and arrow codes.
    if ((key > 0 && key < 128) || (key >= 160 && key <= 255))
      return static_cast<uint32_t>(key);
    // Code points outside ASCII and 160..255 have no classic key.
    return 0;
  }
  // SDL's F1..F12 are consecutive, so SDLK_F5 gives keys::F1 + 4; F13..F15 come from the table.
  if (key >= SDLK_F1 && key <= SDLK_F12)
    return keys::F1 + static_cast<uint32_t>(key - SDLK_F1);
  for (const auto& pair : kScanKeys)
    if (pair.Sdl == key)
      return pair.Classic;
  return 0;
}

// Only the shift, control and alt bits carry over; GUI, NumLock and CapsLock bits are dropped.
// KMOD_LSHIFT | KMOD_RCTRL gives kmLShift | kmRCtrl.
uint32_t ClassicModifiers(uint16_t sdlModifiers) {
  constexpr std::pair<uint16_t, uint32_t> kBits[] = {
      {KMOD_LSHIFT, kmLShift}, {KMOD_RSHIFT, kmRShift}, {KMOD_LCTRL, kmLCtrl},
      {KMOD_RCTRL, kmRCtrl},   {KMOD_LALT, kmLAlt},     {KMOD_RALT, kmRAlt},
  };
  uint32_t result = 0;
  for (const auto& [sdl, classic] : kBits)
    if (sdlModifiers & sdl)
      result |= classic;
  return result;
}

void TSdlTranslator::Feed(const SDL_Event& event, std::vector<TInputEvent>& out) {
  switch (event.type) {
  case SDL_KEYDOWN:
  case SDL_KEYUP: FeedKey(event.key, out); return;
  case SDL_TEXTINPUT: FeedText(event.text, out); return;
  case SDL_MOUSEMOTION:
    // The stored position is updated before PushMouse, so the event carries the new position.
    FMouseX = event.motion.x;
    FMouseY = event.motion.y;
    PushMouse(maMove, out);
    return;
  case SDL_MOUSEBUTTONDOWN:
  case SDL_MOUSEBUTTONUP: FeedMouseButton(event.button, out); return;
  case SDL_MOUSEWHEEL: FeedWheel(event.wheel, out); return;
  case SDL_QUIT:
    // Any held press goes out before Quit, so it is not lost behind it.
    Flush(out);
    out.push_back(TInputEvent{.Kind = TInputKind::Quit});
    return;
  case SDL_WINDOWEVENT:
    // SIZE_CHANGED follows every change of size, the window system's and the
    // game's own; RESIZED would miss the latter.
    if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
      Flush(out);
      out.push_back(TInputEvent{
          .Kind = TInputKind::Resize, .X = event.window.data1, .Y = event.window.data2});
    }
    return;
  default:
    // Every user-defined event becomes a bare User event.
    if (event.type >= SDL_USEREVENT && event.type < SDL_LASTEVENT) {
      Flush(out);
      out.push_back(TInputEvent{.Kind = TInputKind::User});
    }
    return; // text editing and the rest are not input
  }
}

void TSdlTranslator::FeedKey(const SDL_KeyboardEvent& key, std::vector<TInputEvent>& out) {
  // A new key event means a press held earlier got no text, so that press goes out unpaired ahead
  // of this one.
  Flush(out);
  TInputEvent event;
  event.Kind = TInputKind::Key;
  event.Key = ClassicKeyCode(key.keysym.sym);
  event.Character = ControlCharacter(event.Key);
  event.Pressed = key.state == SDL_PRESSED;
  event.Repeat = key.repeat != 0;
  event.Modifiers = ClassicModifiers(key.keysym.mod);
  // Repeats of a typing key are held too; a new held press resets FHeldAcrossPoll, so it gets a
  // full extra poll to be paired.
  if (event.Pressed && MayType(key.keysym.sym)) {
    FHeld = event;
    FHeldAcrossPoll = false;
  } else {
    out.push_back(event);
  }
}

void TSdlTranslator::FeedText(const SDL_TextInputEvent& text, std::vector<TInputEvent>& out) {
  const char* begin = text.text;
  // text.text is a fixed array; the search stops at its end if no terminator is found.
  const char* end = std::find(begin, begin + sizeof text.text, '\0');
  std::u32string characters = DecodeUtf8(std::string_view(begin, end - begin));
  for (char32_t character : characters) {
    // The first code point completes the held press, and Flush clears FHeld. After a press of 'a'
    // with the text "ab", the output is Key 'a' with Character 'a', then Key 0 with Character 'b'.
    if (FHeld) {
      FHeld->Character = character;
      Flush(out);
    } else {
      out.push_back(CharacterOnly(character));
    }
  }
}

void TSdlTranslator::FeedMouseButton(const SDL_MouseButtonEvent& button,
                                     std::vector<TInputEvent>& out) {
  FMouseX = button.x;
  FMouseY = button.y;
  PushMouse(ButtonAction(button.button, button.state == SDL_PRESSED), out);
}

void TSdlTranslator::FeedWheel(const SDL_MouseWheelEvent& wheel, std::vector<TInputEvent>& out) {
  // With a flipped direction, y is negated, so positive always means wheel up.
  int32_t y = wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -wheel.y : wheel.y;
  if (y == 0)
    return; // sideways only
#if SDL_VERSION_ATLEAST(2, 26, 0)
  // These fields exist from SDL 2.26 on; with older SDL the last motion or button position is
  // used.
  FMouseX = wheel.mouseX;
  FMouseY = wheel.mouseY;
#endif
  PushMouse(y > 0 ? maWheelUp : maWheelDown, out);
}

void TSdlTranslator::PushMouse(int32_t action, std::vector<TInputEvent>& out) {
  Flush(out);
  TInputEvent event;
  event.Kind = TInputKind::Mouse;
  event.MouseAction = action;
  event.X = FMouseX;
  event.Y = FMouseY;
  out.push_back(event);
}

void TSdlTranslator::EndPoll(std::vector<TInputEvent>& out) {
  // Holding takes two stages: the first end of poll only marks the press, and the second sends it.
  // A press read in one poll can therefore still pair with text that arrives in the next.
  if (FHeld && FHeldAcrossPoll)
    Flush(out);
  else if (FHeld)
    FHeldAcrossPoll = true;
}

void TSdlTranslator::Flush(std::vector<TInputEvent>& out) {
  if (FHeld)
    out.push_back(*FHeld);
  // FHeld is cleared after sending, so a second Flush sends nothing.
  FHeld.reset();
}

TSdlEventSource::TSdlEventSource(std::function<uint32_t()> startKey)
    : FPads(std::make_unique<TSdlPads>()) {
  FPads->Translator().StartKey = std::move(startKey);
  // Without video, no SDL_TEXTINPUT comes, and typing presses go out unpaired through EndPoll.
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
    SDL_StartTextInput();
}

TSdlEventSource::~TSdlEventSource() = default;

void TSdlEventSource::Poll(std::vector<TInputEvent>& events) {
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) {
    // This span holds the game-controller event types; joystick events fall before it and reach
    // Feed's default.
    if (event.type >= SDL_CONTROLLERAXISMOTION && event.type < SDL_FINGERDOWN) {
      FTranslator.Flush(events); // a held key press goes first
      FPads->Feed(event, events);
    } else {
      FTranslator.Feed(event, events);
    }
  }
  // EndPoll runs before the pads' Advance, so a held press precedes the repeats of a held
  // direction.
  FTranslator.EndPoll(events);
  FPads->Advance(events);
}

std::unique_ptr<TEventSource> MakeSdlEventSource(std::function<uint32_t()> startKey) {
  return std::make_unique<TSdlEventSource>(std::move(startKey));
}

} // namespace vx
