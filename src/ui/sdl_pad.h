#pragma once
// SDL2's game controllers: their start (with SDL's own mapping database and
// an optional file of the player's), opening a controller when it is plugged
// in and closing it when it goes, and their button and stick events through
// the translator of ui/pad_input.h. Also the simulated controller the input
// script plugs in: an SDL virtual joystick, whose events come through SDL's
// queue exactly as a real controller's.

#include "core/log.h"
#include "ui/input_script.h"
#include "ui/pad_input.h"

#include <SDL.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vx {

// Starts SDL's game controller subsystem and adds the mappings of
// `mappingFile` (a gamecontrollerdb.txt) when that file exists; logged.
// False when the subsystem does not start (the game then has no controllers).
bool StartGameControllers(const std::string& mappingFile, TLog& log = Log());

// The translator's button for an SDL button; nullopt for buttons the game
// does not use (paddles, touchpad, misc).
std::optional<TPadButton> PadButtonOfSdl(uint8_t sdlButton);

class TSdlPads {
public:
  explicit TSdlPads(TLog& log = Log()) : FLog(log) {}
  ~TSdlPads();
  TSdlPads(const TSdlPads&) = delete;
  TSdlPads& operator=(const TSdlPads&) = delete;

  TPadTranslator& Translator() { return FTranslator; }

  // Handles `event` when it is a controller's (true), appending the key
  // events it makes; false for every other event.
  bool Feed(const SDL_Event& event, std::vector<TInputEvent>& out);
  // The repeats due now.
  void Advance(std::vector<TInputEvent>& out);

private:
  void Open(int32_t deviceIndex);
  void Close(int32_t instance);

  TLog& FLog;
  TPadTranslator FTranslator;
  std::map<int32_t, SDL_GameController*> FOpen; // by joystick instance id
};

// The input script's controller as an SDL virtual joystick. Needs SDL's game
// controller subsystem (StartGameControllers).
std::shared_ptr<TScriptPad> MakeSdlScriptPad();

} // namespace vx
