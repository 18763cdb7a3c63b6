// The controller translation as the screens feel it: which key each button
// and stick position gives, how a held direction repeats on a fake clock,
// and what a controller plugged out leaves behind.
#include "ui/pad_input.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using B = TPadButton;
using A = TPadAxis;

// The keys of `events`, a repeat marked with "r".
std::vector<std::string> Keys(const std::vector<TInputEvent>& events) {
  // Strings let a failing EXPECT_EQ print both sequences, with repeats told apart from fresh
  // presses.
  std::vector<std::string> keys;
  for (const TInputEvent& e : events)
    keys.push_back(std::to_string(e.Key) + (e.Repeat ? "r" : ""));
  return keys;
}

// Builds the expected side in the form Keys() gives; the repeat mark applies to every key alike.
std::vector<std::string> K(std::initializer_list<uint32_t> keys, bool repeat = false) {
  std::vector<std::string> out;
  for (uint32_t key : keys)
    out.push_back(std::to_string(key) + (repeat ? "r" : ""));
  return out;
}

// Each button is pressed at 1.0 and released at 1.1 on a fresh translator: the press gives one
// pad-marked key with no modifiers, the release nothing; X, Y, Guide and the stick clicks give no
// key at all.
TEST(PadButtons, EachButtonGivesTheKeyboardKeyOnItsPressOnly) {
  // StartKey is left unset here, and Start is expected to give Return with its character.
  const std::pair<B, TInputEvent> pressed[] = {
      {B::A, {.Key = keys::Return, .Character = U'\r'}},
      {B::B, {.Key = keys::Escape, .Character = 27}},
      {B::Start, {.Key = keys::Return, .Character = U'\r'}},
      {B::Back, {.Key = keys::F1}},
      {B::LeftShoulder, {.Key = keys::PageUp}},
      {B::RightShoulder, {.Key = keys::PageDown}},
      {B::DPadUp, {.Key = keys::Up}},
      {B::DPadDown, {.Key = keys::Down}},
      {B::DPadLeft, {.Key = keys::Left}},
      {B::DPadRight, {.Key = keys::Right}},
  };
  for (const auto& [button, want] : pressed) {
    TPadTranslator pad;
    std::vector<TInputEvent> out;
    pad.Button(0, button, true, 1.0, out);
    ASSERT_EQ(1u, out.size()) << PadButtonName(button);
    EXPECT_EQ(TInputKind::Key, out[0].Kind);
    EXPECT_EQ(want.Key, out[0].Key) << PadButtonName(button);
    EXPECT_EQ(want.Character, out[0].Character) << PadButtonName(button);
    EXPECT_TRUE(out[0].Pressed);
    EXPECT_FALSE(out[0].Repeat);
    EXPECT_TRUE(out[0].FromPad) << PadButtonName(button);
    EXPECT_EQ(0u, out[0].Modifiers);
    out.clear();
    pad.Button(0, button, false, 1.1, out);
    EXPECT_TRUE(out.empty()) << "a release is no key: " << PadButtonName(button);
  }
  for (B unused : {B::X, B::Y, B::Guide, B::LeftStick, B::RightStick}) {
    TPadTranslator pad;
    std::vector<TInputEvent> out;
    pad.Button(0, unused, true, 1.0, out);
    EXPECT_TRUE(out.empty()) << PadButtonName(unused);
  }
}

TEST(PadButtons, StartGivesTheKeyTheGameChoosesAtThePress) {
  TPadTranslator pad;
  uint32_t startKey = keys::Space;
  // StartKey is asked at each press, so changing it between presses changes the key.
  pad.StartKey = [&startKey] { return startKey; };
  std::vector<TInputEvent> out;
  pad.Button(0, B::Start, true, 1.0, out);
  pad.Button(0, B::Start, false, 1.1, out);
  startKey = keys::Return;
  pad.Button(0, B::Start, true, 1.2, out);
  EXPECT_EQ(K({keys::Space, keys::Return}), Keys(out));
  // out[0] is the Space press; a key from StartKey carries no character.
  EXPECT_EQ(char32_t(0), out[0].Character) << "the pause types nothing";
}

// A stick's travel, one axis event at a time, and the keys it presses.
struct TStickCase {
  const char* Name;
  // Axis values span the signed 16-bit range; on the Y axes down is positive.
  std::vector<std::pair<A, int32_t>> Moves;
  std::vector<uint32_t> Keys;
};

TEST(PadStick, TheLeftStickPressesArrowsPastItsDeadZoneWithoutFlutter) {
  // The cases pin the thresholds: 15999 presses nothing and 18000 does; once pressed, 10000 still
  // holds and 9999 lets go, so a new push presses again. Only the stronger axis counts, so -24000
  // on Y against 25000 on X gives no Up.
  const TStickCase cases[] = {
      {"rest and small moves", {{A::LeftX, 3000}, {A::LeftY, -9000}, {A::LeftX, 15999}}, {}},
      {"right", {{A::LeftX, 32767}}, {keys::Right}},
      {"left", {{A::LeftX, -32768}}, {keys::Left}},
      {"down is positive", {{A::LeftY, 20000}}, {keys::Down}},
      {"up", {{A::LeftY, -20000}}, {keys::Up}},
      {"held, then wobbling above the release line",
       {{A::LeftX, 20000}, {A::LeftX, 11000}, {A::LeftX, 17000}, {A::LeftX, 10000}},
       {keys::Right}},
      {"let go under the release line, pushed again",
       {{A::LeftX, 20000}, {A::LeftX, 9999}, {A::LeftX, 20000}},
       {keys::Right, keys::Right}},
      {"flipped across the middle",
       {{A::LeftX, 30000}, {A::LeftX, -30000}},
       {keys::Right, keys::Left}},
      {"a diagonal goes to the stronger axis",
       {{A::LeftY, 18000}, {A::LeftX, 25000}},
       {keys::Down, keys::Right}},
      {"the weaker axis of a diagonal does not take over",
       {{A::LeftX, 25000}, {A::LeftY, 20000}, {A::LeftY, -24000}},
       {keys::Right}},
      {"the right stick and the triggers do nothing",
       {{A::RightX, 32767}, {A::RightY, -32768}, {A::TriggerLeft, 32767}, {A::TriggerRight, 32767}},
       {}},
  };
  for (const TStickCase& c : cases) {
    TPadTranslator pad;
    std::vector<TInputEvent> out;
    // Moves come at 1.01, 1.02 and so on, and Advance is never called, so out holds only what Axis
    // itself emits.
    double now = 1;
    for (const auto& [axis, value] : c.Moves)
      pad.Axis(0, axis, value, now += 0.01, out);
    std::vector<std::string> want;
    for (uint32_t key : c.Keys)
      want.push_back(std::to_string(key));
    EXPECT_EQ(want, Keys(out)) << c.Name;
    for (const TInputEvent& e : out)
      EXPECT_TRUE(e.FromPad) << c.Name;
  }
}

TEST(PadRepeat, AHeldDirectionRepeatsLikeTheKeyboardOnTheClock) {
  TPadTranslator pad(TPadTiming{.FirstRepeat = 0.4, .RepeatEvery = 0.1});
  std::vector<TInputEvent> out;
  pad.Button(0, B::DPadDown, true, 10.0, out);
  // (time, repeats due by then)
  const std::pair<double, size_t> steps[] = {
      {10.2, 0}, {10.39, 0}, {10.4, 1}, {10.45, 0}, {10.5, 1}, {10.55, 0}, {10.6, 1},
  };
  out.clear();
  for (const auto& [now, repeats] : steps) {
    std::vector<TInputEvent> step;
    pad.Advance(now, step);
    EXPECT_EQ(repeats == 1 ? K({keys::Down}, true) : std::vector<std::string>{}, Keys(step))
        << "at " << now;
    for (const TInputEvent& e : step)
      EXPECT_TRUE(e.FromPad && e.Repeat);
  }
  // A stalled frame brings one repeat, not a burst, and the beat goes on from it.
  pad.Advance(15.0, out);
  EXPECT_EQ(K({keys::Down}, true), Keys(out));
  out.clear();
  pad.Advance(15.05, out);
  EXPECT_TRUE(out.empty());
  pad.Advance(15.1, out);
  EXPECT_EQ(K({keys::Down}, true), Keys(out));
  out.clear();
  // The release itself emits nothing, and no repeat follows it.
  pad.Button(0, B::DPadDown, false, 15.12, out);
  pad.Advance(20.0, out);
  EXPECT_TRUE(out.empty()) << "released: no more repeats";
}

TEST(PadRepeat, TheLastPressRepeatsAndOnlyHeldDirectionsAndShouldersRepeat) {
  TPadTranslator pad(TPadTiming{.FirstRepeat = 0.5, .RepeatEvery = 0.25});
  std::vector<TInputEvent> out;
  // The stick presses Right at 0.0; the shoulder at 0.25 presses PageDown and takes over the
  // repeat, so Right's repeat due at 0.5 never comes.
  pad.Axis(0, A::LeftX, 30000, 0.0, out);           // stick right
  pad.Button(0, B::RightShoulder, true, 0.25, out); // then the shoulder
  pad.Advance(0.625, out);
  EXPECT_EQ(K({keys::Right, keys::PageDown}), Keys(out))
      << "the shoulder's first repeat is at 0.75";
  out.clear();
  // The shoulder's first repeat is at 0.25 + 0.5 = 0.75.
  pad.Advance(0.75, out);
  EXPECT_EQ(K({keys::PageDown}, true), Keys(out));
  out.clear();
  // The shoulder let go: the stick still held does not take the repeat back.
  pad.Button(0, B::RightShoulder, false, 0.8, out);
  // Nothing at 2.0 although the stick still sits at 30000: the stopped repeat does not pass back
  // to it.
  pad.Advance(2.0, out);
  EXPECT_TRUE(out.empty());
  // Centring the stick gives no key.
  pad.Axis(0, A::LeftX, 0, 2.1, out);
  pad.Button(0, B::DPadUp, true, 3.0, out);
  pad.Button(0, B::A, true, 3.1, out); // a button that does not repeat stops the repeat
  pad.Advance(5.0, out);
  // Up at 3.0 would repeat at 3.5, but A at 3.1 stopped it, so 5.0 brings only the two presses.
  EXPECT_EQ(K({keys::Up, keys::Return}), Keys(out));
  out.clear();
  // Held A never repeats.
  pad.Button(0, B::B, true, 6.0, out);
  // B gives Escape at 6.0 and no repeat by 9.0.
  pad.Advance(9.0, out);
  EXPECT_EQ(K({keys::Escape}), Keys(out));
}

TEST(PadPlugging, AControllerPulledOutLetsGoOfWhatItHeldAndOnlyThat) {
  TPadTranslator pad(TPadTiming{.FirstRepeat = 0.4, .RepeatEvery = 0.1});
  std::vector<TInputEvent> out;
  pad.Axis(7, A::LeftY, 30000, 0.0, out);
  // RepeatingKey is the key now set to repeat, 0 when none.
  EXPECT_EQ(keys::Down, pad.RepeatingKey());
  pad.Removed(7);
  EXPECT_EQ(0u, pad.RepeatingKey());
  pad.Advance(3.0, out);
  // Controller 7's Down press stays in out, but its removal cleared the repeat.
  EXPECT_EQ(K({keys::Down}), Keys(out)) << "no repeat from a controller that is gone";
  out.clear();
  // Plugged in again (SDL gives it a new number) at rest: its stick starts from the middle.
  pad.Axis(8, A::LeftY, 30000, 4.0, out);
  // Controller 8's stick starts at rest, so 30000 is a fresh press.
  EXPECT_EQ(K({keys::Down}), Keys(out));
  out.clear();
  // Another controller pulled out leaves this one's repeat alone.
  pad.Removed(9);
  pad.Advance(4.4, out);
  // 4.4 is 4.0 plus FirstRepeat, the first repeat of controller 8's Down.
  EXPECT_EQ(K({keys::Down}, true), Keys(out));
  // And a stale stick of the removed pad does not come back to life.
  out.clear();
  pad.Removed(8);
  pad.Axis(8, A::LeftY, 31000, 5.0, out);
  // After removal, controller 8's next value is a fresh press, not a continuation of its old held
  // stick.
  EXPECT_EQ(K({keys::Down}), Keys(out)) << "a new controller 8 starts at rest";
}

TEST(PadNames, ButtonsAndAxesByTheirScriptNames) {
  // Names match without regard to case, as "START" and "DpDown" show; unknown or empty names give
  // nullopt.
  EXPECT_EQ(B::A, PadButtonByName("a"));
  EXPECT_EQ(B::Start, PadButtonByName("START"));
  EXPECT_EQ(B::DPadDown, PadButtonByName("DpDown"));
  EXPECT_EQ(B::LeftShoulder, PadButtonByName("leftshoulder"));
  EXPECT_EQ(std::nullopt, PadButtonByName("z"));
  EXPECT_EQ(std::nullopt, PadButtonByName(""));
  EXPECT_EQ(A::LeftX, PadAxisByName("leftx"));
  EXPECT_EQ(A::TriggerRight, PadAxisByName("RightTrigger"));
  EXPECT_EQ(std::nullopt, PadAxisByName("leftz"));
  // Every button round-trips through its name, so no two buttons share one.
  for (int32_t i = 0; i < kPadButtonCount; ++i)
    EXPECT_EQ(TPadButton(i), PadButtonByName(PadButtonName(TPadButton(i))));
}

TEST(PadPictures, TheKeysAControllerButtonStandsInForHaveItsPicture) {
  const std::pair<const char*, const char*> table[] = {
      {"ButtonNavi", "PadNavi"},
      {"ButtonUD", "PadUD"},
      {"ButtonEnter", "PadA"},
      {"ButtonEscape", "PadB"},
      {"ButtonPause", "PadStart"},
      {"ButtonPage", "PadShoulders"},
      {"ButtonAZ", ""},
      {"ButtonF2", ""},
      {"ButtonF3", ""},
      {"LegendBar", ""},
  };
  // Keys with a controller counterpart map to its picture; the rest are expected to give an empty
  // string.
  for (const auto& [key, pad] : table)
    EXPECT_EQ(pad, PadPictureFor(key)) << key;
}

} // namespace
} // namespace vx
