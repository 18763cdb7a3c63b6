/*
 * Opens SDL's game controllers and feeds their events to a pad translator, and provides a virtual
 * controller for the input script. StartGameControllers starts the subsystem and loads an optional
 * mapping file. TSdlPads then keeps each open controller in FOpen by joystick instance ID, opening
 * on device-added and closing on device-removed, and passes button and axis events, stamped in
 * seconds, to FTranslator. Advance, called once per poll, hands the translator the current time.
 * TSdlScriptPad plugs in one virtual joystick whose changes travel through SDL's queue like a real
 * controller's.
 */
#include "ui/sdl_pad.h"

#include "core/files.h"

#include <filesystem>
#include <system_error>

namespace vx {

namespace {

// A mapping file bigger than this is not a list of controllers.
constexpr uintmax_t kMaxMappingFileBytes = 4u << 20;

// Event timestamps and SDL_GetTicks share SDL's millisecond clock, so the translator can compare
// them: 1500 ticks give 1.5 seconds.
double SecondsOf(uint32_t ticks) { return double(ticks) / 1000.0; }

} // namespace

// Returns false only when the controller subsystem cannot start. A missing, unreadable or
// oversized mapping file is logged and still returns true, leaving SDL's own mappings in use.
bool StartGameControllers(const std::string& mappingFile, TLog& log) {
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0 && SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0) {
    log.Info(std::string("StartGameControllers: no game controllers: ") + SDL_GetError());
    return false;
  }
  std::error_code error;
  const auto path = Utf8ToPath(mappingFile);
  // The error_code overloads do not throw; a failed check reads as no regular file.
  if (mappingFile.empty() || !std::filesystem::is_regular_file(path, error)) {
    log.Info("StartGameControllers: SDL's controller mappings (no " + mappingFile + ")");
    return true;
  }
  const uintmax_t size = std::filesystem::file_size(path, error);
  // The limit 4u << 20 is 4,194,304 bytes.
  if (error || size > kMaxMappingFileBytes) {
    log.Error("StartGameControllers: " + mappingFile +
              " is not read: " + (error ? error.message() : std::string("larger than 4 MiB")));
    return true;
  }
  // SDL returns the number of mappings added, or a negative value on failure.
  const int added = SDL_GameControllerAddMappingsFromFile(mappingFile.c_str());
  if (added < 0)
    log.Error("StartGameControllers: cannot read the controller mappings of " + mappingFile + ": " +
              SDL_GetError());
  else
    log.Info("StartGameControllers: " + std::to_string(added) + " controller mappings from " +
             mappingFile);
  return true;
}

std::optional<TPadButton> PadButtonOfSdl(uint8_t sdlButton) {
  // SDL's first buttons come in the translator's order.
  static_assert(int(SDL_CONTROLLER_BUTTON_A) == int(TPadButton::A));
  static_assert(int(SDL_CONTROLLER_BUTTON_START) == int(TPadButton::Start));
  static_assert(int(SDL_CONTROLLER_BUTTON_DPAD_RIGHT) == int(TPadButton::DPadRight));
  // Buttons at or past kPadButtonCount have no TPadButton and are dropped.
  if (sdlButton >= kPadButtonCount)
    return std::nullopt;
  return TPadButton(sdlButton);
}

TSdlPads::~TSdlPads() {
  // Closes each controller still open when the pads go away.
  for (auto& [instance, controller] : FOpen)
    SDL_GameControllerClose(controller);
}

// Returns true for every controller event type, whether handled or deliberately ignored, and false
// for any other event.
bool TSdlPads::Feed(const SDL_Event& event, std::vector<TInputEvent>& out) {
  switch (event.type) {
  // An added event's which is a device index, while a removed event's is an instance ID, so Open
  // and Close take different numbers.
  case SDL_CONTROLLERDEVICEADDED: Open(event.cdevice.which); return true;
  case SDL_CONTROLLERDEVICEREMOVED: Close(event.cdevice.which); return true;
  case SDL_CONTROLLERBUTTONDOWN:
  case SDL_CONTROLLERBUTTONUP:
    if (auto button = PadButtonOfSdl(event.cbutton.button))
      FTranslator.Button(event.cbutton.which, *button, event.cbutton.state == SDL_PRESSED,
                         SecondsOf(event.cbutton.timestamp), out);
    return true;
  case SDL_CONTROLLERAXISMOTION:
    // Axes past kPadAxisCount are dropped.
    if (event.caxis.axis < kPadAxisCount)
      FTranslator.Axis(event.caxis.which, TPadAxis(event.caxis.axis), event.caxis.value,
                       SecondsOf(event.caxis.timestamp), out);
    return true;
  case SDL_CONTROLLERDEVICEREMAPPED:
  case SDL_CONTROLLERTOUCHPADDOWN:
  case SDL_CONTROLLERTOUCHPADMOTION:
  case SDL_CONTROLLERTOUCHPADUP:
  case SDL_CONTROLLERSENSORUPDATE: return true;
  default: return false;
  }
}

void TSdlPads::Advance(std::vector<TInputEvent>& out) {
  // Uses the current time rather than an event's, so held directions can repeat in polls where no
  // controller event arrives.
  FTranslator.Advance(SecondsOf(SDL_GetTicks()), out);
}

void TSdlPads::Open(int32_t deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    FLog.Error("TSdlPads: cannot open game controller " + std::to_string(deviceIndex) + ": " +
               SDL_GetError());
    return;
  }
  // Keyed by instance ID, which stays fixed while a device is connected and is what the later
  // events carry.
  const int32_t instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  if (FOpen.count(instance) != 0) {
    // Keeps one handle per instance even if the same controller is announced twice.
    SDL_GameControllerClose(controller); // opened once already: SDL counts the openings
    return;
  }
  FOpen[instance] = controller;
  const char* name = SDL_GameControllerName(controller);
  FLog.Info("TSdlPads: game controller \"" + std::string(name ? name : "?") + "\" connected (" +
            std::to_string(instance) + ")");
}

void TSdlPads::Close(int32_t instance) {
  auto found = FOpen.find(instance);
  if (found == FOpen.end())
    return;
  FTranslator.Removed(instance);
  SDL_GameControllerClose(found->second);
  FOpen.erase(found);
  FLog.Info("TSdlPads: game controller " + std::to_string(instance) + " disconnected");
}

// --- the input script's controller ----------------------------------------------

namespace {

// Holds at most one virtual joystick. Each method returns an empty string on success, else a
// message for the script.
class TSdlScriptPad : public TScriptPad {
public:
  ~TSdlScriptPad() override { Detach(); }

  std::string Attach() override {
    if (FJoystick)
      return "a controller is plugged in already";
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0)
      return "the game has no game controllers";
    // A virtual joystick of controller type, with SDL_CONTROLLER_AXIS_MAX axes, kPadButtonCount
    // buttons and no hats, so button numbers match TPadButton.
    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER,
                                                SDL_CONTROLLER_AXIS_MAX, kPadButtonCount, 0);
    if (index < 0)
      return std::string("cannot plug in a controller: ") + SDL_GetError();
    FJoystick = SDL_JoystickOpen(index);
    if (!FJoystick) {
      std::string error = std::string("cannot plug in a controller: ") + SDL_GetError();
      // The message is built before detaching, so SDL_GetError still holds the open failure.
      SDL_JoystickDetachVirtual(index);
      return error;
    }
    return {};
  }

  std::string Detach() override {
    if (!FJoystick)
      return "no controller is plugged in";
    // The instance is read before closing. Device indices can shift after the attach, so the loop
    // finds the current index by instance.
    const SDL_JoystickID instance = SDL_JoystickInstanceID(FJoystick);
    SDL_JoystickClose(FJoystick);
    FJoystick = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
      if (SDL_JoystickGetDeviceInstanceID(i) == instance)
        SDL_JoystickDetachVirtual(i);
    return {};
  }

  std::string Button(TPadButton button, bool pressed) override {
    if (!FJoystick)
      return "no controller is plugged in";
    // The button number is the TPadButton value, which PadButtonOfSdl maps back on the way in.
    if (SDL_JoystickSetVirtualButton(FJoystick, int(button), pressed ? 1 : 0) < 0)
      return SDL_GetError();
    // The event goes into SDL's queue now, as a real controller's would.
    SDL_JoystickUpdate();
    return {};
  }

  std::string Axis(TPadAxis axis, int32_t value) override {
    if (!FJoystick)
      return "no controller is plugged in";
    if (SDL_JoystickSetVirtualAxis(FJoystick, int(axis), int16_t(value)) < 0)
      return SDL_GetError();
    // As with buttons, the update puts the change into SDL's queue now.
    SDL_JoystickUpdate();
    return {};
  }

private:
  SDL_Joystick* FJoystick = nullptr;
};

} // namespace

// Shared ownership; destroying the last owner detaches the joystick through the destructor.
std::shared_ptr<TScriptPad> MakeSdlScriptPad() { return std::make_shared<TSdlScriptPad>(); }

} // namespace vx
