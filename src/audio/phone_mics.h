#pragma once
// Phones singing into the game. A paired phone that streams its microphone
// is a capture device named "Phone: <guest>", listed after the sound cards:
// it can be given to a singer like any other device, and the delay
// calibration listens on it like on any other. The companion service (on
// the server's thread) hands in the phone's frames and clock pings; once a
// frame the game pumps every phone's voice into the captures opened on it,
// as a sound card's callback would, so detection and scoring are the same.

#include "audio/backend.h"
#include "audio/phone_voice.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// A phone device's name starts so ("Phone: Anna").
bool IsPhoneDevice(std::string_view deviceName);
// How late a phone's voice usually comes, in ms, before it is measured: the
// play-out delay and what a phone's own capture adds.
inline constexpr int32_t kPhoneDefaultDelayMs = int32_t(TPhoneVoice::kPlayoutDelay * 1000) + 40;

class TPhoneMicrophones {
public:
  static constexpr int32_t kMaxStreaming = 6;
  static constexpr int32_t kMaxDevices = 16; // phone devices made in one run
  // Each capture is handed the voice in pieces of this many frames (10 ms).
  static constexpr int32_t kPiece = 441;

  using TClock = std::function<double()>;

  // `clock`: the game's clock in seconds (what pongs tell the phones and
  // what the voice is played out against).
  explicit TPhoneMicrophones(TClock clock);

  // --- any thread -------------------------------------------------------
  double Now() const { return FClock(); }
  // Phone `phone` streams from now on as `guest`. False when six phones
  // stream already, or no more devices can be made: it is not heard.
  bool Start(int32_t phone, const std::string& guest);
  // It stops streaming; its device stays (silent) for the rest of the run.
  void Stop(int32_t phone);
  bool Streaming(int32_t phone) const;
  // A frame of its voice; false when it is malformed (the phone misbehaves).
  // A frame from a phone that is not streaming is dropped (true).
  bool Frame(int32_t phone, TPhoneFrame frame);
  // A ping that came back: sent and back on the phone's clock, `game` the
  // game's clock in between. False when it cannot be right.
  bool Ping(int32_t phone, double sent, double game, double back);
  // The device a phone streams to, if it streams.
  std::optional<int32_t> DeviceOf(int32_t phone) const;

  // --- the devices (the game's thread) ----------------------------------
  // Every phone device made in this run, in the order made ("Phone: Anna").
  // A device keeps its place, and a guest's name its device, all run long.
  std::vector<std::string> DeviceNames() const;
  size_t DeviceCount() const;
  // Opens device `device` (its place in DeviceNames()); 0 when there is none.
  uint32_t Open(int32_t device, IAudioBackend::CaptureFn receive);
  // Closes a capture; waits for a pump in progress.
  bool Close(uint32_t id);
  // Once a frame: every streaming phone's voice up to now, to its captures
  // (interleaved stereo, the voice on both sides).
  void Pump();
  // How a phone's voice fares (tests and the log).
  std::optional<TPhoneVoice::TCounts> Counts(int32_t device) const;
  // The game time the next sample of device `device`'s voice stands for.
  std::optional<double> Cursor(int32_t device) const;

private:
  struct TDevice {
    std::string Name;
    std::optional<int32_t> Phone; // streaming now
    TPhoneVoice Voice;
  };
  TDevice* DeviceOfLocked(int32_t phone);

  TClock FClock;
  mutable std::mutex FMutex;
  // Phones ping before they sing: their clocks wait here until they start.
  std::map<int32_t, TPhoneClock> FClocks;
  std::vector<std::unique_ptr<TDevice>> FDevices;
  std::map<uint32_t, std::pair<int32_t, IAudioBackend::CaptureFn>> FCaptures;
  uint32_t FNextId = 1;
  std::mutex FPumpMutex; // held while captures are handed their voice
};

// `inner`'s devices with the phones' after them: a capture opened on a
// phone device is fed by `phones`' Pump.
std::unique_ptr<IAudioBackend> WithPhoneMicrophones(std::unique_ptr<IAudioBackend> inner,
                                                    std::shared_ptr<TPhoneMicrophones> phones);

} // namespace vx
