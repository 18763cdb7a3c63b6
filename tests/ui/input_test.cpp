/*
 * Tests the event dispatcher: keypad folding before a screen sees a key, which of popup, help or
 * current screen receives, when the game is asked to quit or take a screenshot, and how
 * CheckEvents drains several polled sources. TRouting wires a TEventsVocalumen to three recording
 * receivers through its FindReceiver, OnQuitRequested and OnScreenshot hooks. TBatchSource feeds
 * scripted batches, one per poll. Every test builds its own router, so no counts carry over
 * between cases.
 */
#include "ui/input.h"

#include "ui/element.h"
#include "ui/input_test_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TRecordingReceiver;

// Kind and Pressed keep their TInputEvent defaults; the first test expects such an event to arrive
// as a press, and releases set Pressed to false themselves.
TInputEvent Key(uint32_t key, char32_t character = 0, uint32_t modifiers = 0) {
  TInputEvent event;
  event.Key = key;
  event.Character = character;
  event.Modifiers = modifiers;
  return event;
}

// Only the mouse fields are set; every other field keeps its default.
TInputEvent Mouse(int32_t action, int32_t x, int32_t y) {
  TInputEvent event;
  event.Kind = TInputKind::Mouse;
  event.MouseAction = action;
  event.X = x;
  event.Y = y;
  return event;
}

// The game's router over three fake receivers, counting quits and screenshots.
struct TRouting {
  // The constructor makes Current visible, while Popup and Help keep their default visibility
  // unless a test sets it.
  TRecordingReceiver Popup, Help, Current;
  // Clearing one of these makes FindReceiver pass nullptr for that slot, as if that screen did not
  // exist.
  bool PopupExists = true, HelpExists = true;
  int32_t Quits = 0, Screenshots = 0;
  TEventsVocalumen Events;

  TRouting() {
    Current.ElementData.Visible = true;
    // The receiver is chosen anew on each dispatch, so tests may change flags and visibilities
    // after construction; the lambdas capture this, so a TRouting must stay where it was built.
    Events.FindReceiver = [this] {
      return ChooseReceiver(PopupExists ? &Popup : nullptr, HelpExists ? &Help : nullptr, &Current);
    };
    Events.OnQuitRequested = [this] { ++Quits; };
    Events.OnScreenshot = [this] { ++Screenshots; };
  }
};

TEST(InputDispatch, KeysReachTheReceiverAfterKeypadFolding) {
  struct TCase {
    uint32_t Key;
    char32_t Character;
    uint32_t WantKey;
    char32_t WantCharacter;
  };
  // Keypad digits become the digits above the letters, gaining a character when none came with
  // them; keypad Enter becomes Return; other keys, a non-ASCII character included, pass unchanged.
  const TCase cases[] = {
      {keys::KP0 + 7, U'7', '7', U'7'},            // keypad 7 is the 7 above the letters
      {keys::KP0 + 7, 0, '7', U'7'},               // also without Num Lock's character
      {keys::KP0, 0, '0', U'0'},                   //
      {keys::KP9, U'9', '9', U'9'},                //
      {keys::KPEnter, U'\r', keys::Return, U'\r'}, // Return, keeping the character
      {keys::KPPlus, U'+', keys::KPPlus, U'+'},    // other keypad keys pass unchanged
      {keys::KPPeriod, U'.', keys::KPPeriod, U'.'},
      {keys::F1 + 12, 0, keys::F1 + 12, 0},
      {'a', U'ł', 'a', U'ł'}, // whole code points arrive
  };
  for (const auto& c : cases) {
    // A fresh router per case, so Keys holds only this case's key.
    TRouting routing;
    routing.Events.Dispatch(Key(c.Key, c.Character));
    // ASSERT ends the case before Keys[0] is read when the key was lost.
    ASSERT_EQ(1u, routing.Current.Keys.size()) << c.Key;
    EXPECT_EQ(c.WantKey, routing.Current.Keys[0].Key) << c.Key;
    EXPECT_EQ(c.WantCharacter, routing.Current.Keys[0].Character) << c.Key;
    EXPECT_TRUE(routing.Current.Keys[0].PressedDown);
  }
}

// Print, and SysReq with left Alt, count as screenshots and are not delivered as keys; releases
// are dropped, and a Print release is no second screenshot, so four events give exactly two.
TEST(InputDispatch, ScreenshotKeysAndReleasesNeverReachAReceiver) {
  TRouting routing;
  routing.PopupExists = false;
  routing.Events.Dispatch(Key(keys::Print));
  routing.Events.Dispatch(Key(keys::SysReq, 0, kmLAlt));
  TInputEvent release = Key('a', U'a');
  release.Pressed = false;
  routing.Events.Dispatch(release);
  TInputEvent printRelease = Key(keys::Print);
  printRelease.Pressed = false;
  routing.Events.Dispatch(printRelease);
  EXPECT_EQ(2, routing.Screenshots);
  EXPECT_TRUE(routing.Current.Keys.empty());
  EXPECT_EQ(0, routing.Quits);
}

// TCounting overrides the TEvents hooks directly, to show which hook each event kind reaches and
// that dispatch order is kept.
TEST(InputDispatch, QuitMouseAndUserEventsGoToTheirHooks) {
  struct TCounting : TEvents {
    std::vector<std::string> Calls;
    void OnQuit() override { Calls.push_back("quit"); }
    void OnPrintScreen() override { Calls.push_back("print"); }
    void OnKeyDown(const TInputEvent& e) override {
      Calls.push_back("key " + std::to_string(e.Key));
    }
    void OnMouse(const TInputEvent& e) override {
      Calls.push_back("mouse " + std::to_string(e.MouseAction));
    }
    void OnUserEvent(const TInputEvent&) override { Calls.push_back("user"); }
  } events;
  TInputEvent quit, user;
  quit.Kind = TInputKind::Quit;
  user.Kind = TInputKind::User;
  for (const auto& event :
       {quit, Mouse(maWheelDown, 1, 2), user, Key(keys::KPEnter), Key(keys::Print)})
    events.Dispatch(event);
  // OnKeyDown already sees the keypad Enter folded, and Print goes to OnPrintScreen instead of
  // OnKeyDown.
  EXPECT_EQ((std::vector<std::string>{"quit", "mouse 6", "user", "key 13", "print"}), events.Calls);
}

TEST(InputRouting, TheVisiblePopupThenHelpThenCurrentScreenReceives) {
  struct TCase {
    bool PopupExists, PopupVisible, HelpExists, HelpVisible;
    const char* Want;
  };
  // Rows read popup exists, popup visible, help exists, help visible, wanted receiver; an existing
  // but hidden screen is skipped, and the visible Current is the fallback.
  const TCase cases[] = {
      {true, true, true, true, "popup"},       {true, false, true, true, "help"},
      {false, false, true, true, "help"},      {true, false, true, false, "current"},
      {false, false, false, false, "current"}, {true, true, false, false, "popup"},
  };
  for (const auto& c : cases) {
    TRouting routing;
    routing.PopupExists = c.PopupExists;
    routing.HelpExists = c.HelpExists;
    routing.Popup.ElementData.Visible = c.PopupVisible;
    routing.Help.ElementData.Visible = c.HelpVisible;
    routing.Events.Dispatch(Key(keys::Down));
    routing.Events.Dispatch(Mouse(maLeftDown, 10, 20));
    std::string got;
    // Every receiver that saw anything is named; a "+" in the result would mean one event reached
    // two receivers.
    const std::pair<const char*, TRecordingReceiver*> receivers[] = {
        {"popup", &routing.Popup}, {"help", &routing.Help}, {"current", &routing.Current}};
    for (const auto& [name, receiver] : receivers)
      if (!receiver->Keys.empty() || !receiver->Mouse.empty()) {
        got += got.empty() ? name : std::string("+") + name;
        EXPECT_EQ(1u, receiver->Keys.size()) << name;
        ASSERT_EQ(1u, receiver->Mouse.size()) << name;
        // The mouse event arrives with its action and coordinates unchanged.
        EXPECT_EQ((TRecordingReceiver::TMouse{maLeftDown, 10, 20}), receiver->Mouse[0]);
      }
    EXPECT_EQ(c.Want, got);
    EXPECT_EQ(0, routing.Quits);
  }
}

TEST(InputRouting, FalseFromTheReceiverOrLeftAltF4EndsTheGame) {
  struct TCase {
    TInputEvent Event;
    bool Answer;
    int32_t WantQuits;
  };
  // False from the receiver asks for one quit. Left Alt with F4 quits whatever the answer, also
  // with Shift held, and only once when the screen answers false too; right Alt or F4 alone do
  // nothing.
  const TCase cases[] = {
      {Key(keys::Escape), false, 1},
      {Mouse(maRightDown, 0, 0), false, 1},
      {Key(keys::Escape), true, 0},
      {Mouse(maRightDown, 0, 0), true, 0},
      {Key(keys::F4, 0, kmLAlt), true, 1},            // whatever the screen answers
      {Key(keys::F4, 0, kmLAlt | kmLShift), true, 1}, //
      {Key(keys::F4, 0, kmLAlt), false, 1},           // once, not twice
      {Key(keys::F4, 0, kmRAlt), true, 0},            // right Alt does nothing
      {Key(keys::F4), true, 0},
  };
  for (const auto& c : cases) {
    // Each case runs with the popup hidden and shown, so the rule holds for whichever screen
    // receives.
    for (bool popup : {false, true}) {
      TRouting routing;
      routing.Popup.ElementData.Visible = popup;
      routing.Popup.Answer = routing.Current.Answer = c.Answer;
      routing.Events.Dispatch(c.Event);
      EXPECT_EQ(c.WantQuits, routing.Quits) << c.Event.Key << " popup " << popup;
      auto& receiver = popup ? routing.Popup : routing.Current;
      // The screen gets the event before the quit is decided, so Alt+F4 is still delivered exactly
      // once.
      EXPECT_EQ(1u, receiver.Keys.size() + receiver.Mouse.size()); // the screen saw it first
    }
  }
}

// FindReceiver is first unset, then returns nullptr; either way key and mouse events are dropped
// without a quit, while a Quit event still reaches OnQuitRequested.
TEST(InputRouting, WithoutAReceiverEventsAreConsumed) {
  TEventsVocalumen events;
  int32_t quits = 0;
  events.OnQuitRequested = [&] { ++quits; };
  events.Dispatch(Key(keys::Return));
  events.Dispatch(Mouse(maLeftDown, 1, 1));
  events.FindReceiver = [] { return nullptr; };
  events.Dispatch(Key(keys::Return));
  EXPECT_EQ(0, quits);
  TInputEvent quit;
  quit.Kind = TInputKind::Quit;
  events.Dispatch(quit);
  EXPECT_EQ(1, quits);
}

// Hands out scripted batches, one per poll.
class TBatchSource : public TEventSource {
public:
  explicit TBatchSource(std::vector<std::vector<TInputEvent>> batches)
      : FBatches(std::move(batches)) {}
  // Appends to events without clearing them, so sources share one vector; after the last batch a
  // poll adds nothing but is still counted.
  void Poll(std::vector<TInputEvent>& events) override {
    ++Polls;
    if (FNext < FBatches.size())
      events.insert(events.end(), FBatches[FNext].begin(), FBatches[FNext].end());
    // FNext keeps growing after the batches end; the size check above keeps it from indexing past
    // FBatches.
    ++FNext;
  }
  int32_t Polls = 0;

private:
  std::vector<std::vector<TInputEvent>> FBatches;
  size_t FNext = 0;
};

TEST(InputCheckEvents, PollsEverySourceOnceAndDispatchesInOrder) {
  TRouting routing;
  routing.PopupExists = routing.HelpExists = false;
  auto first = std::make_unique<TBatchSource>(
      std::vector<std::vector<TInputEvent>>{{Key('a'), Key('b')}, {}, {Key('e')}});
  auto second =
      std::make_unique<TBatchSource>(std::vector<std::vector<TInputEvent>>{{Key('c')}, {Key('d')}});
  auto* firstRaw = first.get();
  routing.Events.AddSource(std::move(first));
  // A null source is ignored, so Sources() holds only the two real ones.
  routing.Events.AddSource(nullptr);
  routing.Events.AddSource(std::move(second));
  EXPECT_EQ(2u, routing.Events.Sources().size());
  std::string order;
  auto frame = [&] {
    routing.Current.Keys.clear();
    routing.Events.CheckEvents();
    order.clear();
    for (const auto& key : routing.Current.Keys)
      order.push_back(static_cast<char>(key.Key));
    return order;
  };
  // Each frame polls both sources once, in the order added: frame one gives a and b, then c; frame
  // two gets first's empty batch and second's d; frame three e; frame four nothing.
  EXPECT_EQ("abc", frame());
  EXPECT_EQ("d", frame());
  EXPECT_EQ("e", frame());
  EXPECT_EQ("", frame());
  // One poll per CheckEvents, four in all, though only three batches existed.
  EXPECT_EQ(4, firstRaw->Polls);
}

TEST(InputCheckEvents, EventsAfterAScreenChangeWaitForItsEnd) {
  TRouting routing;
  routing.PopupExists = routing.HelpExists = false;
  routing.Events.AddSource(std::make_unique<TBatchSource>(
      std::vector<std::vector<TInputEvent>>{{Key('a'), Key('b'), Key('c')}, {}, {Key('d')}}));
  bool changing = false;
  // While HoldEvents returns true, CheckEvents stops dispatching and keeps the rest for a later
  // call instead of dropping them.
  routing.Events.HoldEvents = [&] { return changing; };
  // The first key asks for a screen change; the others must wait for it.
  routing.Current.OnKey = [&](uint32_t key) { changing = changing || key == 'a'; };
  routing.Events.CheckEvents();
  // Key a started the change, so b and c were held back.
  ASSERT_EQ(1u, routing.Current.Keys.size());
  changing = false; // the fade is over
  routing.Events.CheckEvents();
  routing.Events.CheckEvents();
  std::string order;
  for (const auto& key : routing.Current.Keys)
    order.push_back(static_cast<char>(key.Key));
  // The held b and c come before d from the later batch, so order survives the hold.
  EXPECT_EQ("abcd", order);
}

TEST(InputCheckEvents, AScriptedRunIgnoresTheRealPointerButNotItsKeys) {
  TRouting routing;
  routing.PopupExists = routing.HelpExists = false;
  TInputEvent move;
  move.Kind = TInputKind::Mouse;
  move.MouseAction = 0;
  // WithoutMouse drops the wrapped source's mouse events but passes its keys; given nullptr it
  // returns nullptr.
  routing.Events.AddSource(WithoutMouse(std::make_unique<TBatchSource>(
      std::vector<std::vector<TInputEvent>>{{move, Key('a'), move}})));
  routing.Events.CheckEvents();
  EXPECT_EQ(1u, routing.Current.Keys.size());
  EXPECT_TRUE(routing.Current.Mouse.empty());
  EXPECT_EQ(nullptr, WithoutMouse(nullptr));
}

} // namespace
} // namespace vx
