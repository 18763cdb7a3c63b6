/*
 * Tests the step from SDL events to the program's own input events. TSdlTranslator turns key,
 * text, mouse, wheel and window events into TInputEvent records, pairing each key press with the
 * text it types. TEventsVocalumen then dispatches those records to a receiver, to a screenshot
 * hook, or to the quit and resize callbacks. Helpers build the SDL events by hand, and Describe
 * prints each result as one short line, so every case's expectation reads as a list of events. The
 * last fixture runs the real SDL queue with a hidden window, from SDL_PushEvent through
 * CheckEvents to the receiver.
 */
#include "ui/sdl_input.h"

#include "support/test_support.h"
#include "ui/input_test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vx {
namespace {

// --- SDL events as the window system delivers them --------------------------

SDL_Event KeyEvent(Uint32 type, SDL_Keycode key, Uint16 mod = KMOD_NONE, bool repeat = false) {
  // The state follows the type, so a key-down is pressed and a key-up released. The scancode comes
  // from SDL for the key code, as a real event would carry one.
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.repeat = repeat ? 1 : 0;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
  event.key.keysym.mod = mod;
  return event;
}
SDL_Event Down(SDL_Keycode key, Uint16 mod = KMOD_NONE) { return KeyEvent(SDL_KEYDOWN, key, mod); }
SDL_Event Repeat(SDL_Keycode key) { return KeyEvent(SDL_KEYDOWN, key, KMOD_NONE, true); }
SDL_Event Up(SDL_Keycode key) { return KeyEvent(SDL_KEYUP, key); }

SDL_Event Text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  // Copies at most one byte fewer than the buffer holds; the zeroed event supplies the terminating
  // zero, and longer text is cut short.
  std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
  return event;
}

SDL_Event Button(Uint32 type, Uint8 button, Sint32 x, Sint32 y) {
  SDL_Event event{};
  event.type = type;
  event.button.button = button;
  event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.button.x = x;
  event.button.y = y;
  return event;
}

SDL_Event Motion(Sint32 x, Sint32 y) {
  SDL_Event event{};
  event.type = SDL_MOUSEMOTION;
  event.motion.x = x;
  event.motion.y = y;
  return event;
}

SDL_Event Wheel(Sint32 y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Sint32 x = 0) {
  SDL_Event event{};
  event.type = SDL_MOUSEWHEEL;
  event.wheel.x = x;
  event.wheel.y = y;
  event.wheel.direction = direction;
  // Every wheel event carries the fixed pointer position 30, 40, which the expectations below show
  // as the position of the wheel action.
  event.wheel.mouseX = 30;
  event.wheel.mouseY = 40;
  return event;
}

SDL_Event OfType(Uint32 type) {
  SDL_Event event{};
  event.type = type;
  return event;
}

// One input event as a short line, so tables of cases read like the events.
std::string Describe(const TInputEvent& e) {
  switch (e.Kind) {
  case TInputKind::Quit: return "quit";
  case TInputKind::User: return "user";
  case TInputKind::Resize: return "resize " + std::to_string(e.X) + "x" + std::to_string(e.Y);
  case TInputKind::Mouse:
    return "mouse " + std::to_string(e.MouseAction) + " at " + std::to_string(e.X) + "," +
           std::to_string(e.Y);
  // Only key events fall through to the longer description below; every other kind returns its
  // line inside the switch.
  case TInputKind::Key: break;
  }
  // Builds lines such as "key 98 U+66 mod 1": the key code, the character as a decimal number
  // despite the U+ prefix, then "up" for a release, "repeat", and the modifier bits. Each part is
  // added only when it is set.
  std::string text = "key " + std::to_string(e.Key);
  if (e.Character != 0)
    text += " U+" + std::to_string(static_cast<uint32_t>(e.Character));
  if (!e.Pressed)
    text += " up";
  if (e.Repeat)
    text += " repeat";
  if (e.Modifiers != 0)
    text += " mod " + std::to_string(e.Modifiers);
  return text;
}

std::vector<std::string> Translate(const std::vector<SDL_Event>& events) {
  // A fresh translator for each call, so a press still waiting for its text cannot carry over from
  // one case to the next.
  TSdlTranslator translator;
  std::vector<TInputEvent> out;
  for (const auto& event : events)
    translator.Feed(event, out);
  // Ending the poll twice matters: a press still waiting for text survives the first EndPoll and
  // is emitted by the second, as the held-press test shows.
  translator.EndPoll(out);
  translator.EndPoll(out);
  std::vector<std::string> lines;
  for (const auto& event : out)
    lines.push_back(Describe(event));
  return lines;
}

// Printable keys keep their ASCII codes, and a Latin-1 key code such as 0xE4 passes through as
// 228. Keypad, arrow, editing, function, lock and modifier keys take codes from 256 to 319. Keys
// with no code, such as F16, the media keys, SDLK_UNKNOWN and the Polish and Cyrillic letter keys,
// give 0.
TEST(SdlKeyTable, SdlKeysGetTheirClassicCodes) {
  const std::pair<SDL_Keycode, uint32_t> cases[] = {
      {SDLK_a, 97},
      {SDLK_z, 122},
      {SDLK_7, 55},
      {SDLK_SPACE, 32},
      {SDLK_RETURN, 13},
      {SDLK_ESCAPE, 27},
      {SDLK_BACKSPACE, 8},
      {SDLK_TAB, 9},
      {SDLK_DELETE, 127},
      {SDLK_MINUS, 45},
      {SDLK_SLASH, 47},
      {0xE4, 228}, // ä on a German layout
      {0x105, 0},
      {0x142, 0},
      {0x436, 0}, // ą, ł and ж: not the keypad
      {SDLK_KP_0, 256},
      {SDLK_KP_7, 263},
      {SDLK_KP_9, 265},
      {SDLK_KP_PERIOD, 266},
      {SDLK_KP_DIVIDE, 267},
      {SDLK_KP_MULTIPLY, 268},
      {SDLK_KP_MINUS, 269},
      {SDLK_KP_PLUS, 270},
      {SDLK_KP_ENTER, 271},
      {SDLK_KP_EQUALS, 272},
      {SDLK_UP, 273},
      {SDLK_DOWN, 274},
      {SDLK_RIGHT, 275},
      {SDLK_LEFT, 276},
      {SDLK_INSERT, 277},
      {SDLK_HOME, 278},
      {SDLK_END, 279},
      {SDLK_PAGEUP, 280},
      {SDLK_PAGEDOWN, 281},
      {SDLK_F1, 282},
      {SDLK_F4, 285},
      {SDLK_F12, 293},
      {SDLK_F13, 294},
      {SDLK_F15, 296},
      {SDLK_F16, 0},
      {SDLK_NUMLOCKCLEAR, 300},
      {SDLK_CAPSLOCK, 301},
      {SDLK_SCROLLLOCK, 302},
      {SDLK_RSHIFT, 303},
      {SDLK_LSHIFT, 304},
      {SDLK_RCTRL, 305},
      {SDLK_LCTRL, 306},
      {SDLK_RALT, 307},
      {SDLK_LALT, 308},
      {SDLK_LGUI, 311},
      {SDLK_RGUI, 312},
      {SDLK_MODE, 313},
      {SDLK_HELP, 315},
      {SDLK_PRINTSCREEN, 316},
      {SDLK_SYSREQ, 317},
      {SDLK_PAUSE, 318},
      {SDLK_APPLICATION, 319},
      {SDLK_AUDIOPLAY, 0},
      {SDLK_UNKNOWN, 0},
  };
  for (const auto& [sdl, classic] : cases)
    EXPECT_EQ(classic, ClassicKeyCode(sdl)) << SDL_GetKeyName(sdl) << " " << sdl;
}

TEST(SdlKeyTable, ModifierBits) {
  // Num Lock and Caps Lock set no bit. Each side of shift, control and alt keeps its own bit; the
  // translation cases below show left shift as 1, left control as 4, left alt as 16 and right alt
  // as 32.
  EXPECT_EQ(0u, ClassicModifiers(KMOD_NONE | KMOD_NUM | KMOD_CAPS));
  EXPECT_EQ(uint32_t(kmLShift | kmRCtrl | kmLAlt),
            ClassicModifiers(KMOD_LSHIFT | KMOD_RCTRL | KMOD_LALT));
  EXPECT_EQ(uint32_t(kmRShift | kmLCtrl | kmRAlt),
            ClassicModifiers(KMOD_RSHIFT | KMOD_LCTRL | KMOD_RALT));
}

// A press and the text that follows it merge into one event. Text beyond the first code point, or
// text with no press before it, arrives as key 0. A press whose text never comes (Ctrl+C, a dead
// key, the keypad without Num Lock) is emitted without a character once the next press, a mouse
// event or the end of the poll arrives. Return, keypad Enter, Backspace and Escape carry their
// control character with no text event. A window event without a size change produces nothing.
TEST(SdlTranslation, KeyPressesArePairedWithTheTextTheyType) {
  struct TCase {
    const char* Name;
    std::vector<SDL_Event> Events;
    std::vector<std::string> Want;
  };
  const TCase cases[] = {
      {"letter", {Down(SDLK_a), Text("a"), Up(SDLK_a)}, {"key 97 U+97", "key 97 up"}},
      {"shifted", {Down(SDLK_b, KMOD_LSHIFT), Text("B")}, {"key 98 U+66 mod 1"}},
      {"polish key", {Down(0x142), Text("ł")}, {"key 0 U+322"}},
      {"AltGr letter", {Down(SDLK_l, KMOD_RALT), Text("ł")}, {"key 108 U+322 mod 32"}},
      {"cyrillic", {Down(SDLK_f), Text("а")}, {"key 102 U+1072"}},
      {"kana, two code points", {Down(SDLK_k), Text("かな")}, {"key 107 U+12363", "key 0 U+12394"}},
      {"beyond the BMP", {Down(SDLK_m), Text("🎤")}, {"key 109 U+127908"}},
      {"input method text", {Text("Жк")}, {"key 0 U+1046", "key 0 U+1082"}},
      {"keypad digit", {Down(SDLK_KP_7), Text("7")}, {"key 263 U+55"}},
      {"keypad without Num Lock", {Down(SDLK_KP_7), Down(SDLK_UP)}, {"key 263", "key 273"}},
      {"control keys type themselves",
       {Down(SDLK_RETURN), Down(SDLK_KP_ENTER), Down(SDLK_BACKSPACE), Down(SDLK_ESCAPE)},
       {"key 13 U+13", "key 271 U+13", "key 8 U+8", "key 27 U+27"}},
      {"Ctrl+C types nothing",
       {Down(SDLK_c, KMOD_LCTRL), Down(SDLK_v, KMOD_LCTRL), Text("x")},
       {"key 99 mod 4", "key 118 U+120 mod 4"}},
      {"dead key, then the accented letter",
       {Down(SDLK_QUOTE), Down(SDLK_e), Text("é")},
       {"key 39", "key 101 U+233"}},
      {"repeats",
       {Down(SDLK_x), Text("x"), Repeat(SDLK_x), Text("x"), Repeat(SDLK_DOWN)},
       {"key 120 U+120", "key 120 U+120 repeat", "key 274 repeat"}},
      {"Left Alt+F4",
       {Down(SDLK_LALT, KMOD_LALT), Down(SDLK_F4, KMOD_LALT)},
       {"key 308 mod 16", "key 285 mod 16"}},
      {"order kept around the mouse",
       {Down(SDLK_a), Motion(5, 6), Text("a")},
       {"key 97", "mouse 0 at 5,6", "key 0 U+97"}},
      {"quit and user events",
       {Down(SDLK_q), OfType(SDL_QUIT), OfType(SDL_USEREVENT), OfType(SDL_WINDOWEVENT)},
       {"key 113", "quit", "user"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.Want, Translate(c.Events)) << c.Name;
}

// Mouse actions are 0 for a move, 1 and 2 for left and right presses, 3 and 4 for their releases,
// 5 and 6 for wheel up and down, and -1 for the middle and extra buttons. A flipped wheel reverses
// the sign, so a flipped +1 counts as down, and a wheel that only moves sideways produces nothing.
TEST(SdlTranslation, MouseButtonsAndWheel) {
  const std::pair<SDL_Event, std::vector<std::string>> cases[] = {
      {Motion(12, 34), {"mouse 0 at 12,34"}},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 2), {"mouse 1 at 1,2"}},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 2), {"mouse 2 at 1,2"}},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 2), {"mouse 3 at 1,2"}},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 2), {"mouse 4 at 1,2"}},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 2), {"mouse -1 at 1,2"}},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 1, 2), {"mouse -1 at 1,2"}},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 2), {"mouse -1 at 1,2"}}, // not the wheel
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X2, 1, 2), {"mouse -1 at 1,2"}},
      {Wheel(1), {"mouse 5 at 30,40"}},
      {Wheel(-2), {"mouse 6 at 30,40"}},
      {Wheel(1, SDL_MOUSEWHEEL_FLIPPED), {"mouse 6 at 30,40"}},
      {Wheel(0, SDL_MOUSEWHEEL_NORMAL, 1), {}}, // sideways
  };
  for (const auto& [event, want] : cases)
    EXPECT_EQ(want, Translate({event})) << want.size();
}

SDL_Event WindowEvent(Uint8 kind, int32_t data1 = 0, int32_t data2 = 0) {
  SDL_Event event = OfType(SDL_WINDOWEVENT);
  event.window.event = kind;
  event.window.data1 = data1;
  event.window.data2 = data2;
  return event;
}

// Only SIZE_CHANGED becomes a resize, carrying data1 x data2 as its size. RESIZED, moves and focus
// changes give no event, so one change of size is reported once.
TEST(SdlTranslation, ASizeChangeBecomesOneResizeAndOtherWindowEventsNothing) {
  const std::pair<SDL_Event, std::vector<std::string>> cases[] = {
      {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080), {"resize 1920x1080"}},
      {WindowEvent(SDL_WINDOWEVENT_RESIZED, 1920, 1080), {}}, // its SIZE_CHANGED follows
      {WindowEvent(SDL_WINDOWEVENT_MOVED, 10, 20), {}},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), {}},
  };
  for (const auto& [event, want] : cases)
    EXPECT_EQ(want, Translate({event})) << int(event.window.event);
}

// Dispatching a resize calls OnWindowResized without ever asking FindReceiver for a screen. A
// resize with width 0 is not passed on.
TEST(SdlTranslation, AResizeReachesTheApplicationAndNoScreen) {
  TEventsVocalumen events;
  std::vector<std::pair<int32_t, int32_t>> sizes;
  events.OnWindowResized = [&](int32_t w, int32_t h) { sizes.emplace_back(w, h); };
  bool asked = false;
  events.FindReceiver = [&]() -> TElement* {
    asked = true;
    return nullptr;
  };
  events.Dispatch(TInputEvent{.Kind = TInputKind::Resize, .X = 1280, .Y = 720});
  events.Dispatch(TInputEvent{.Kind = TInputKind::Resize, .X = 0, .Y = 720}); // minimised
  EXPECT_EQ((std::vector<std::pair<int32_t, int32_t>>{{1280, 720}}), sizes);
  EXPECT_FALSE(asked);
}

// A press with no text is held back at the end of the poll it came in. If text is fed during the
// next poll, the two are paired; otherwise the press is emitted, without a character, when that
// next poll ends. A further EndPoll adds nothing.
TEST(SdlTranslation, AHeldPressWaitsForItsTextAtMostUntilTheNextPollEnds) {
  TSdlTranslator translator;
  std::vector<TInputEvent> out;
  translator.Feed(Down(SDLK_a), out);
  translator.EndPoll(out);
  EXPECT_TRUE(out.empty());
  translator.Feed(Text("a"), out); // the text came with the next poll
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("key 97 U+97", Describe(out[0]));

  out.clear();
  translator.Feed(Down(SDLK_a, KMOD_LCTRL), out);
  translator.EndPoll(out);
  EXPECT_TRUE(out.empty());
  translator.EndPoll(out); // no text ever came
  ASSERT_EQ(1u, out.size());
  EXPECT_EQ("key 97 mod 4", Describe(out[0]));
  translator.EndPoll(out);
  EXPECT_EQ(1u, out.size());
}

// Through Dispatch, the receiver sees keypad keys as what they type: keypad 7 becomes 55 with '7',
// keypad 3 becomes 51 even without a text event, and keypad Enter becomes 13. PrintScreen, and
// SysReq with left alt, each call OnScreenshot once and record no key. Releases add no record.
TEST(SdlTranslation, ThroughTheDispatchKeypadAndPrintScreenBehave) {
  struct TCase {
    std::vector<SDL_Event> Events;
    std::vector<test::TRecordingReceiver::TKey> Want;
    int32_t WantScreenshots;
  };
  const TCase cases[] = {
      {{Down(SDLK_KP_7), Text("7")}, {{55, U'7', true}}, 0},
      {{Down(SDLK_KP_3)}, {{51, U'3', true}}, 0},
      {{Down(SDLK_KP_ENTER)}, {{13, U'\r', true}}, 0},
      {{Down(SDLK_PRINTSCREEN), Up(SDLK_PRINTSCREEN)}, {}, 1},
      {{Down(SDLK_SYSREQ, KMOD_LALT)}, {}, 1},
      {{Down(SDLK_l), Text("ł"), Up(SDLK_l)}, {{108, U'ł', true}}, 0},
  };
  for (const auto& c : cases) {
    test::TRecordingReceiver screen;
    int32_t screenshots = 0;
    TEventsVocalumen events;
    events.FindReceiver = [&] { return &screen; };
    events.OnScreenshot = [&] { ++screenshots; };
    TSdlTranslator translator;
    std::vector<TInputEvent> out;
    for (const auto& event : c.Events)
      translator.Feed(event, out);
    // Flush replaces the two EndPoll calls and emits any press still waiting for its text, which
    // the keypad 3 case depends on.
    translator.Flush(out);
    for (const auto& event : out)
      events.Dispatch(event);
    EXPECT_EQ(c.Want, screen.Keys) << c.Events.size();
    EXPECT_EQ(c.WantScreenshots, screenshots);
  }
}

// SDL's own queue with a hidden window (run under a virtual X server).
class SdlQueue : public ::testing::Test {
protected:
  // The test is skipped through VX_SKIP_WITHOUT_GL, with SDL's error text, when SDL cannot start
  // video. TearDown shuts SDL down after each test, so every test starts SDL afresh.
  void SetUp() override {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
      VX_SKIP_WITHOUT_GL(std::string("no video: ") + SDL_GetError());
    FWindow = SDL_CreateWindow("input test", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
    ASSERT_NE(nullptr, FWindow) << SDL_GetError();
  }
  void TearDown() override {
    if (FWindow)
      SDL_DestroyWindow(FWindow);
    SDL_Quit();
  }
  SDL_Window* FWindow = nullptr;
};

// Pushed events come back through the source in order. Keypad 7 arrives as '7', and PrintScreen as
// a screenshot. "ыz" splits into a paired press and a key 0 entry. Button 2 becomes maOther, the
// wheel becomes wheel down at its fixed position, and Left Alt+F4 arrives both as a key record and
// as a quit request.
TEST_F(SdlQueue, PushedEventsArriveRoutedThroughTheSource) {
  test::TRecordingReceiver screen;
  screen.ElementData.Visible = true;
  int32_t quits = 0, screenshots = 0;
  TEventsVocalumen events;
  events.FindReceiver = [&] { return &screen; };
  events.OnQuitRequested = [&] { ++quits; };
  events.OnScreenshot = [&] { ++screenshots; };
  events.AddSource(MakeSdlEventSource()); // starts text input
  // Draining what was already queued, then clearing the recordings, leaves only the pushed events
  // to compare.
  events.CheckEvents();                   // whatever the window system had queued
  screen.Keys.clear();
  screen.Mouse.clear();

  for (SDL_Event event :
       {Down(SDLK_KP_7), Text("7"), Up(SDLK_KP_7), Down(SDLK_PRINTSCREEN), Down(SDLK_y), Text("ыz"),
        Button(SDL_MOUSEBUTTONDOWN, 2, 7, 8), Wheel(-1), Down(SDLK_F4, KMOD_LALT)})
    ASSERT_EQ(1, SDL_PushEvent(&event)) << SDL_GetError();
  events.CheckEvents();

  using TKey = test::TRecordingReceiver::TKey;
  EXPECT_EQ(
      (std::vector<TKey>{{55, U'7', true}, {121, U'ы', true}, {0, U'z', true}, {285, 0, true}}),
      screen.Keys);
  using TMouse = test::TRecordingReceiver::TMouse;
  EXPECT_EQ((std::vector<TMouse>{{maOther, 7, 8}, {maWheelDown, 30, 40}}), screen.Mouse);
  EXPECT_EQ(1, screenshots);
  EXPECT_EQ(1, quits); // Left Alt+F4

  // A plain SDL_QUIT also reaches OnQuitRequested, which takes the count to two.
  SDL_Event quit = OfType(SDL_QUIT);
  SDL_PushEvent(&quit);
  events.CheckEvents();
  EXPECT_EQ(2, quits);
}

} // namespace
} // namespace vx
