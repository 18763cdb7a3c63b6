#include "ui/input.h"

#include "core/log.h"
#include "ui/element.h"

#include <algorithm>

namespace vx {

TEventsVocalumen* Events = nullptr;

namespace {

// SDL 1.2 gave Print Screen the code 316 and the same key with Alt 317
// (SysReq); either takes a screenshot.
bool IsScreenshotKey(uint32_t key) { return key == keys::Print || key == keys::SysReq; }

// Keypad digits become the digits above the letters, keypad Enter Return,
// so no screen needs keypad cases.
void FoldKeypad(TInputEvent& event) {
  if (event.Key >= keys::KP0 && event.Key <= keys::KP9) {
    event.Key = '0' + (event.Key - keys::KP0);
    event.Character = static_cast<char32_t>(event.Key);
  } else if (event.Key == keys::KPEnter) {
    event.Key = keys::Return;
  }
}

uint32_t gModifiers = 0;
bool gLastInputFromPad = false;

} // namespace

uint32_t KeyModifiers() { return gModifiers; }

bool LastInputFromPad() { return gLastInputFromPad; }

void SetLastInputFromPad(bool fromPad) {
  if (fromPad == gLastInputFromPad)
    return;
  gLastInputFromPad = fromPad;
  Log().Info(fromPad ? "TEvents: the game controller has the input now"
                     : "TEvents: the keyboard has the input now");
}

void TEvents::Dispatch(TInputEvent event) {
  switch (event.Kind) {
  case TInputKind::Quit: OnQuit(); return;
  case TInputKind::User: OnUserEvent(event); return;
  case TInputKind::Mouse: OnMouse(event); return;
  case TInputKind::Resize: OnResize(event.X, event.Y); return;
  case TInputKind::Key: break;
  }
  if (!event.Pressed)
    return;
  if (IsScreenshotKey(event.Key)) {
    OnPrintScreen();
    return;
  }
  // Not the screenshot key: a picture shows the buttons as they were.
  SetLastInputFromPad(event.FromPad);
  FoldKeypad(event);
  // Receivers ask for the modifiers held with the key they are handling.
  const uint32_t held = gModifiers;
  gModifiers = event.Modifiers;
  OnKeyDown(event);
  gModifiers = held;
}

void TEvents::CheckEvents() {
  // Events held back last time come first; handlers may add sources or poll
  // again, so work on a buffer of our own.
  std::vector<TInputEvent> events;
  events.swap(FPending);
  for (const auto& source : FSources)
    source->Poll(events);
  size_t next = 0;
  // Once an event asked for a screen change, the rest wait for the new screen.
  while (next < events.size() && !(HoldEvents && HoldEvents()))
    Dispatch(events[next++]);
  FPending.assign(events.begin() + std::ptrdiff_t(next), events.end());
}

namespace {

class TWithoutMouse : public TEventSource {
public:
  explicit TWithoutMouse(std::unique_ptr<TEventSource> source) : FSource(std::move(source)) {}
  void Poll(std::vector<TInputEvent>& events) override {
    const size_t first = events.size();
    FSource->Poll(events);
    events.erase(std::remove_if(events.begin() + std::ptrdiff_t(first), events.end(),
                                [](const TInputEvent& e) { return e.Kind == TInputKind::Mouse; }),
                 events.end());
  }

private:
  std::unique_ptr<TEventSource> FSource;
};

} // namespace

std::unique_ptr<TEventSource> WithoutMouse(std::unique_ptr<TEventSource> source) {
  if (!source)
    return nullptr;
  return std::make_unique<TWithoutMouse>(std::move(source));
}

void TEvents::AddSource(std::unique_ptr<TEventSource> source) {
  if (source)
    FSources.push_back(std::move(source));
}

TElement* ChooseReceiver(TElement* popup, TElement* help, TElement* current) {
  if (popup && popup->Visible())
    return popup;
  if (help && help->Visible())
    return help;
  return current;
}

void TEventsVocalumen::OnQuit() { Quit(); }

void TEventsVocalumen::OnPrintScreen() {
  if (OnScreenshot)
    OnScreenshot();
}

void TEventsVocalumen::OnResize(int32_t width, int32_t height) {
  if (OnWindowResized && width > 0 && height > 0)
    OnWindowResized(width, height);
}

void TEventsVocalumen::OnKeyDown(const TInputEvent& event) {
  TElement* receiver = Receiver();
  bool keepRunning = !receiver || receiver->ParseKeyboard(event.Key, event.Character, true);
  // The receiver still sees Left Alt+F4 first, so a screen can tidy up.
  bool altF4 = event.Key == keys::F4 && (event.Modifiers & kmLAlt) != 0;
  if (!keepRunning || altF4)
    Quit();
}

void TEventsVocalumen::OnMouse(const TInputEvent& event) {
  TElement* receiver = Receiver();
  if (receiver && !receiver->ParseMouse(event.MouseAction, event.X, event.Y))
    Quit();
}

TElement* TEventsVocalumen::Receiver() const { return FindReceiver ? FindReceiver() : nullptr; }

void TEventsVocalumen::Quit() {
  if (OnQuitRequested)
    OnQuitRequested();
}

} // namespace vx
