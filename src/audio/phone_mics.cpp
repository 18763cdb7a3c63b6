/*
 * Keeps phone microphones as capture devices and splices them into a backend. Start and Stop bind
 * a phone to a device named after its guest, taking the guest's earlier device back when it is
 * idle. Frame and Ping feed that device's voice and clock, and Open registers captures on a device
 * by its index. Pump pulls each streaming voice under FMutex and calls the receivers outside it,
 * while FPumpMutex makes Close wait for a pump in progress. TWithPhones lists the inner backend's
 * cards first and the phone devices after them, and routes captures by index and by the id's top
 * bit.
 */
#include "audio/phone_mics.h"

#include "core/log.h"

#include <algorithm>

namespace vx {

namespace {
// Set in every phone capture id; TWithPhones::CloseCapture sends any id that carries it to the
// phones.
constexpr uint32_t kPhoneCaptureBit = 0x80000000u;
const char* const kDevicePrefix = "Phone: ";
} // namespace

bool IsPhoneDevice(std::string_view deviceName) {
  // substr clamps to the name's length, so a name shorter than the prefix just compares unequal.
  return deviceName.substr(0, std::string_view(kDevicePrefix).size()) == kDevicePrefix;
}

TPhoneMicrophones::TPhoneMicrophones(TClock clock) : FClock(std::move(clock)) {}

// The caller holds FMutex. Returns the phone's device, or null when the phone is not streaming.
TPhoneMicrophones::TDevice* TPhoneMicrophones::DeviceOfLocked(int32_t phone) {
  for (auto& device : FDevices)
    if (device->Phone == phone)
      return device.get();
  return nullptr;
}

bool TPhoneMicrophones::Start(int32_t phone, const std::string& guest) {
  std::lock_guard lock(FMutex);
  // A phone that already streams keeps its device; a second Start changes nothing, not even the
  // guest's name.
  if (DeviceOfLocked(phone))
    return true;
  const auto streaming = std::count_if(FDevices.begin(), FDevices.end(),
                                       [](const auto& d) { return d->Phone.has_value(); });
  if (streaming >= kMaxStreaming) {
    Log().Info("TPhoneMicrophones: six phones sing already; phone " + std::to_string(phone) +
               " is not heard");
    return false;
  }
  // The guest's device of an earlier song, unless another phone sings on it.
  TDevice* device = nullptr;
  std::string name = kDevicePrefix + guest;
  // Takes the first device with this guest's name that is idle, moving on to numbered names past
  // busy ones. With "Phone: Anna" and "Phone: Anna (2)" both streaming, it tries "Phone: Anna
  // (3)", finds no device of that name and makes it.
  for (int k = 2; !device; ++k) {
    auto same = std::find_if(FDevices.begin(), FDevices.end(),
                             [&](const auto& d) { return d->Name == name; });
    if (same == FDevices.end())
      break;
    if (!(*same)->Phone)
      device = same->get();
    else
      name = kDevicePrefix + guest + " (" + std::to_string(k) + ")";
  }
  if (!device) {
    // Devices are never removed, so this bounds the devices made in the whole run, not the ones in
    // use.
    if (int32_t(FDevices.size()) >= kMaxDevices) {
      Log().Error("TPhoneMicrophones: no more phone devices in this run; phone " +
                  std::to_string(phone) + " is not heard");
      return false;
    }
    FDevices.push_back(std::make_unique<TDevice>());
    device = FDevices.back().get();
    device->Name = name;
  }
  device->Phone = phone;
  // The voice starts empty and takes the clock the phone built by pinging before it started; for a
  // phone that never pinged, operator[] makes a fresh one.
  device->Voice.Reset();
  device->Voice.Clock() = FClocks[phone];
  Log().Info("TPhoneMicrophones: phone " + std::to_string(phone) + " sings as \"" + device->Name +
             "\"");
  return true;
}

void TPhoneMicrophones::Stop(int32_t phone) {
  std::lock_guard lock(FMutex);
  // A later Start then begins from an empty clock unless the phone pings again first.
  FClocks.erase(phone);
  if (TDevice* device = DeviceOfLocked(phone)) {
    const TPhoneVoice::TCounts& c = device->Voice.Counts();
    Log().Info("TPhoneMicrophones: \"" + device->Name + "\" stopped: " + std::to_string(c.Frames) +
               " frames, " + std::to_string(c.Late) + " late, " + std::to_string(c.Duplicates) +
               " twice, " + std::to_string(c.Refused) + " refused");
    // The device keeps its name and place, idle, so a later Start for the same guest takes it
    // back.
    device->Phone.reset();
    device->Voice.Reset();
  }
}

bool TPhoneMicrophones::Streaming(int32_t phone) const { return DeviceOf(phone).has_value(); }

std::optional<int32_t> TPhoneMicrophones::DeviceOf(int32_t phone) const {
  std::lock_guard lock(FMutex);
  for (size_t i = 0; i < FDevices.size(); ++i)
    if (FDevices[i]->Phone == phone)
      return int32_t(i);
  return std::nullopt;
}

bool TPhoneMicrophones::Frame(int32_t phone, TPhoneFrame frame) {
  std::lock_guard lock(FMutex);
  TDevice* device = DeviceOfLocked(phone);
  // A frame for a phone without a device is accepted and dropped, so false means only a malformed
  // frame.
  return !device || device->Voice.Add(std::move(frame));
}

bool TPhoneMicrophones::Ping(int32_t phone, double sent, double game, double back) {
  std::lock_guard lock(FMutex);
  // While a phone streams, its pings go to its voice's clock; the waiting map holds only phones
  // not yet started.
  if (TDevice* device = DeviceOfLocked(phone))
    return device->Voice.Clock().Add(sent, game, back);
  // Bounded: a phone's clock is kept only while it is paired and pinging.
  if (!FClocks.count(phone) && FClocks.size() >= 64)
    return false;
  // A phone already in the map keeps updating even when the map is full.
  return FClocks[phone].Add(sent, game, back);
}

std::vector<std::string> TPhoneMicrophones::DeviceNames() const {
  std::lock_guard lock(FMutex);
  std::vector<std::string> names;
  for (const auto& device : FDevices)
    names.push_back(device->Name);
  return names;
}

size_t TPhoneMicrophones::DeviceCount() const {
  std::lock_guard lock(FMutex);
  return FDevices.size();
}

uint32_t TPhoneMicrophones::Open(int32_t device, IAudioBackend::CaptureFn receive) {
  std::lock_guard lock(FMutex);
  // The index is checked only here. Devices are never removed, so it stays valid for the capture's
  // life.
  if (device < 0 || device >= int32_t(FDevices.size()) || !receive)
    return 0;
  // FNextId never reuses a value, and with the phone bit set an id is never 0, the failure value.
  const uint32_t id = kPhoneCaptureBit | FNextId++;
  FCaptures[id] = {device, std::move(receive)};
  return id;
}

bool TPhoneMicrophones::Close(uint32_t id) {
  // Taking FPumpMutex first, in the same order as Pump, makes Close wait for a pump that is
  // handing out pieces; once Close returns, the receiver is not called again.
  std::lock_guard pumping(FPumpMutex);
  std::lock_guard lock(FMutex);
  return FCaptures.erase(id) > 0;
}

void TPhoneMicrophones::Pump() {
  std::lock_guard pumping(FPumpMutex);
  const double now = FClock();
  // The voices are pulled under the lock, and handed over without it: a
  // capture's receiver takes locks of its own.
  std::vector<std::vector<int16_t>> voices;
  std::vector<std::pair<int32_t, IAudioBackend::CaptureFn>> captures;
  {
    std::lock_guard lock(FMutex);
    // voices is indexed like FDevices; an idle device is left with an empty voice.
    voices.resize(FDevices.size());
    for (size_t i = 0; i < FDevices.size(); ++i)
      if (FDevices[i]->Phone)
        FDevices[i]->Voice.Pull(now, voices[i]);
    // The receivers are copied so they can be called after FMutex is released.
    for (const auto& [id, capture] : FCaptures)
      captures.push_back(capture);
  }
  std::vector<int16_t> stereo;
  for (const auto& [device, receive] : captures) {
    const std::vector<int16_t>& voice = voices[size_t(device)];
    // The mono voice goes out in pieces of kPiece frames, copied to both channels: 1000 samples go
    // out as 441, 441 and 118 frames.
    for (size_t at = 0; at < voice.size(); at += kPiece) {
      const size_t frames = std::min(voice.size() - at, size_t(kPiece));
      stereo.resize(frames * 2);
      for (size_t i = 0; i < frames; ++i)
        stereo[2 * i] = stereo[2 * i + 1] = voice[at + i];
      receive(stereo.data(), int32_t(frames));
    }
  }
}

// Takes a device index, as Open does, not a phone number as Start and DeviceOf do.
std::optional<TPhoneVoice::TCounts> TPhoneMicrophones::Counts(int32_t device) const {
  std::lock_guard lock(FMutex);
  if (device < 0 || device >= int32_t(FDevices.size()))
    return std::nullopt;
  return FDevices[size_t(device)]->Voice.Counts();
}

std::optional<double> TPhoneMicrophones::Cursor(int32_t device) const {
  std::lock_guard lock(FMutex);
  if (device < 0 || device >= int32_t(FDevices.size()))
    return std::nullopt;
  return FDevices[size_t(device)]->Voice.Cursor();
}

// --- the backend with the phones' devices --------------------------------------

namespace {

// Output calls go straight to the inner backend; only listing, opening and closing captures
// involve the phones.
class TWithPhones : public IAudioBackend {
public:
  TWithPhones(std::unique_ptr<IAudioBackend> inner, std::shared_ptr<TPhoneMicrophones> phones)
      : FInner(std::move(inner)), FPhones(std::move(phones)) {}

  bool OpenOutput(int32_t bufferFrames, OutputFn fill) override {
    return FInner->OpenOutput(bufferFrames, std::move(fill));
  }
  void CloseOutput() override { FInner->CloseOutput(); }
  bool OutputOpen() const override { return FInner->OutputOpen(); }
  int32_t OutputLatencyFrames() const override { return FInner->OutputLatencyFrames(); }
  int32_t MinBufferMs() const override { return FInner->MinBufferMs(); }
  // The sound cards as first listed (the game lists them once a run), then
  // the phones as they come.
  std::vector<std::string> CaptureDevices() override {
    // The inner cards are listed once and that list is reused, so an index below FCards keeps
    // naming the same card while phones are added after them.
    if (FCards < 0) {
      FCardNames = FInner->CaptureDevices();
      FCards = int32_t(FCardNames.size());
    }
    std::vector<std::string> devices = FCardNames;
    for (std::string& phone : FPhones->DeviceNames())
      devices.push_back(std::move(phone));
    return devices;
  }
  uint32_t OpenCapture(int32_t index, CaptureFn receive) override {
    // Opening before any listing lists first, so FCards is known when the index is split.
    if (FCards < 0)
      CaptureDevices();
    if (index < FCards)
      return FInner->OpenCapture(index, std::move(receive));
    // Indexes past the cards name phone devices: with 3 cards, index 4 opens phone device 1.
    return FPhones->Open(index - FCards, std::move(receive));
  }
  bool CloseCapture(uint32_t id) override {
    // The bit tells which side made the id.
    if (id & kPhoneCaptureBit)
      return FPhones->Close(id);
    return FInner->CloseCapture(id);
  }
  double Now() const override { return FInner->Now(); }
  std::string LastError() const override { return FInner->LastError(); }

private:
  std::unique_ptr<IAudioBackend> FInner;
  std::shared_ptr<TPhoneMicrophones> FPhones;
  std::vector<std::string> FCardNames;
  int32_t FCards = -1; // sound cards, once listed
};

} // namespace

std::unique_ptr<IAudioBackend> WithPhoneMicrophones(std::unique_ptr<IAudioBackend> inner,
                                                    std::shared_ptr<TPhoneMicrophones> phones) {
  // Without phones the inner backend is returned unwrapped.
  if (!phones)
    return inner;
  return std::make_unique<TWithPhones>(std::move(inner), std::move(phones));
}

} // namespace vx
