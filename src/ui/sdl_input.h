#pragma once
// SDL2's events as the game's input events: SDL2 key codes become the classic
// key codes the screens use (see keys in ui/input.h), a key press is paired
// with the text it types, and the mouse wheel becomes the wheel actions.
//
// The translation is a small state machine fed one SDL_Event at a time, so
// tests drive it without a window; TSdlEventSource is the one place that
// reads SDL's queue and runs it through the translation.

#include "ui/input.h"

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vx {

class TSdlPads;

// The classic code of an SDL2 key code: ASCII and Latin-1 keys as they are
// (letters lower case), the keypad, arrows, editing, function and modifier
// keys as in keys::. Keys without a classic code (other layout characters,
// media keys) give 0; what they type still arrives as the character.
uint32_t ClassicKeyCode(SDL_Keycode key);

// SDL2 modifier bits as TKeyModifier bits (shift, control, alt).
uint32_t ClassicModifiers(uint16_t sdlModifiers);

// Turns SDL2 events into input events.
//
// A key press that may type something is held until the SDL_TEXTINPUT event
// after it, whose first code point becomes the press's Character. Further
// code points of that text, and text without a press (an input method),
// arrive as character-only key events with Key 0. A held press goes out
// unpaired as soon as any other event arrives, and at the latest at the end
// of the poll after the one that read it.
class TSdlTranslator {
public:
  // Appends the events `event` completes (none, one or several).
  void Feed(const SDL_Event& event, std::vector<TInputEvent>& out);
  // Call after each poll of SDL's queue.
  void EndPoll(std::vector<TInputEvent>& out);
  // Sends a held key press now.
  void Flush(std::vector<TInputEvent>& out);

private:
  void FeedKey(const SDL_KeyboardEvent& key, std::vector<TInputEvent>& out);
  void FeedText(const SDL_TextInputEvent& text, std::vector<TInputEvent>& out);
  void FeedMouseButton(const SDL_MouseButtonEvent& button, std::vector<TInputEvent>& out);
  void FeedWheel(const SDL_MouseWheelEvent& wheel, std::vector<TInputEvent>& out);
  void PushMouse(int32_t action, std::vector<TInputEvent>& out);

  std::optional<TInputEvent> FHeld;
  bool FHeldAcrossPoll = false;
  int32_t FMouseX = 0, FMouseY = 0; // the last pointer position seen
};

// The event source of the running game: everything in SDL's queue, once per
// poll, the game controllers' events through their own translation (see
// ui/sdl_pad.h) with the repeats of a held direction. Starts SDL's text
// input when the video subsystem is up. `startKey` chooses the key of a
// controller's Start button (see TPadTranslator::StartKey).
class TSdlEventSource : public TEventSource {
public:
  explicit TSdlEventSource(std::function<uint32_t()> startKey = {});
  ~TSdlEventSource() override;
  void Poll(std::vector<TInputEvent>& events) override;

private:
  TSdlTranslator FTranslator;
  std::unique_ptr<TSdlPads> FPads;
};

std::unique_ptr<TEventSource> MakeSdlEventSource(std::function<uint32_t()> startKey = {});

} // namespace vx
