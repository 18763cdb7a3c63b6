#pragma once
// What the screens that set up a game share: the frame of their theme
// section, the number buttons a layout code of the layout helper gives, the
// number on the focused button and the menu sounds of their steps.

#include "ui/display.h"
#include "ui/screen.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace vx {

// The section's background, vignette and (with `legend`) its legend; the
// section's own statics and texts come separately, as each screen places
// its fixed elements before or after them.
void LoadSetupFrame(TScreen& screen, const TThemeBasic& basic, bool legend = true);
void LoadSetupStatics(TScreen& screen, const TThemeBasic& basic);
void LoadSetupTexts(TScreen& screen, const TThemeBasic& basic);

// Removes every button, then adds one copy of `button` per button of the
// layout code, placed, captioned and linked as the one-line layout says.
// An unknown code leaves the screen without buttons.
void RebuildOneLineButtons(TScreen& screen, const TThemeButton& button, const std::string& layout);

// The number the focused button shows; none when no button has the focus
// or its caption is not a whole number.
std::optional<int32_t> FocusedButtonNumber(const TScreen& screen);

// Left Alt+F4, which ends the game from every screen (the right Alt does not).
bool IsQuitKey(uint32_t key);
bool IsReturnKey(uint32_t key);

// The keys the count and level screens share, for a key press: left Alt+F4
// ends the game (false), Return or keypad Enter calls `confirm`, Backspace
// or Escape plays the back sound and fades to `back`, the arrows move the
// focus along the buttons' links.
bool ParseSetupKeys(TScreen& screen, uint32_t key, PScreen back,
                    const std::function<void()>& confirm);

// The step sounds; nothing without sound.
void PlayStartSound();
void PlayBackSound();

// The slot of the registry, or null without one.
PScreen SlotOrNull(std::unique_ptr<TScreen> TScreens::*slot);

} // namespace vx
