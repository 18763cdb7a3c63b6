/*
 * Wraps the sound engine for the game and its menus. TMusicBass owns a TSoundEngine and handles
 * the output, the menu effects, one music stream with an optional guide voice, and the capture and
 * echo streams of each capture device. TMusic creates TMusicBass in Init, publishes it through
 * gMusicBass, forwards calls to it and does nothing (or returns a fallback) before Init or after
 * destruction. DeviceSingers turns the card settings and per-song device choices into the singers
 * each device captures for. TMusicVocalumen plays menu music named by a theme, confined to the
 * skin folder. Calls that wait on an audio thread run with the global mutex released, since those
 * callbacks may wait for it.
 */
#include "audio/music.h"

#include "audio/phone_mics.h"

#include "audio/record.h"
#include "audio/sound_engine.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/files.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/text.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>

namespace vx {

TMusic* Music = nullptr;
TMusicVocalumen* MusicVocalumen = nullptr;

namespace {

// Points at the TMusicBass that TMusic::Init created, and is cleared by that TMusic's destructor
// only when it still points at that object.
TMusicBass* gMusicBass = nullptr;

constexpr const char* kErrorTitle = "Vocalumen error";

std::string FirstArgument() { return CommandLine ? CommandLine->FirstArg() : std::string(); }
bool NoErrors() { return CommandLine && CommandLine->Settings.NoErrors; }
bool NoMenuMusic() { return CommandLine && CommandLine->Settings.NoBGMusic; }

// Rounds to the nearest frame rather than truncating: with a rate of 44100, 1.5 s gives 66150
// frames.
int64_t SecondsToFrames(double seconds) {
  return static_cast<int64_t>(std::llrint(seconds * TSoundEngine::kRate));
}

// Lets go of the global mutex around a call that waits for an audio thread
// (whose callback may be waiting for that mutex), and takes it back if this
// thread held it.
template <typename F> auto WithGlobalMutexReleased(F&& call) {
  // Unlock returning 0 is taken to mean this thread held the mutex; only then is it locked again,
  // so a thread that never held it does not end up holding it. The call's own result is passed
  // through.
  TGlobalMutex* mutex = GlobalMutex();
  const bool held = mutex && mutex->Unlock() == 0;
  auto result = call();
  if (held)
    mutex->Lock();
  return result;
}

// A function-local static, so the source exists on first use and TMusicVocalumen needs no instance
// to keep it.
TMusicVocalumen::TMenuMusicSource& MenuMusicSource() {
  static TMusicVocalumen::TMenuMusicSource source;
  return source;
}

} // namespace

TMusicBass* MusicBass() { return gMusicBass; }

// --- TMusicBass ------------------------------------------------------------

TMusicBass::TMusicBass(std::unique_ptr<IAudioBackend> backend)
    : FEngine(
          std::make_unique<TSoundEngine>(backend ? std::move(backend) : MakeSdlAudioBackend())) {}

// The music stream is stopped while the engine still exists; resetting FEngine afterwards is what
// closes the devices.
TMusicBass::~TMusicBass() {
  FEngine->Stop(FBass);
  // Closing the engine closes every device and waits for the callbacks,
  // which may be waiting for the global mutex.
  WithGlobalMutexReleased([&] {
    FEngine.reset();
    return true;
  });
}

bool TMusicBass::InitBassAll() {
  // The order matters: SetAutoBufferSize reads FUpdatePeriod and FBassInfoMinBuf, which the
  // earlier steps set, and && stops at the first step that fails.
  return SetUpdatePeriod(20) && InitDevice() && ReadDeviceInfo() && SetAutoBufferSize();
}

bool TMusicBass::SetUpdatePeriod(uint32_t period) {
  // The engine mixes whenever the device asks; the period only feeds the
  // automatic buffer length.
  FUpdatePeriod = period;
  return true;
}

bool TMusicBass::InitDevice() {
  // Without a device the engine plays to a silent output and says why; the
  // main menu tells the player.
  if (FEngine->OpenOutput())
    return true;
  const std::string message = "Could not open the sound output: " + FEngine->LastError();
  Log().Error("TMusicBass.InitDevice: " + message);
  if (FirstArgument() != "-debug" && !NoErrors())
    ShowMessage(kErrorTitle, message);
  return false;
}

std::string TMusicBass::OutputProblem() const { return FEngine->OutputProblem(); }

// Fills FBassInfoMinBuf only when the output opened; otherwise it keeps its prior value, and
// SetAutoBufferSize treats -1 as unknown.
bool TMusicBass::ReadDeviceInfo() {
  if (!FEngine->OutputOpen())
    return false; // InitDevice has said why
  FBassInfoMinBuf = FEngine->MinBufferMs();
  return true;
}

bool TMusicBass::SetAutoBufferSize() {
  if (FBassInfoMinBuf == -1)
    return false;
  // The device's minimum plus one update period plus a 30 ms margin: a 10 ms minimum with the 20
  // ms period gives 60 ms.
  const int32_t ms = FBassInfoMinBuf + static_cast<int32_t>(FUpdatePeriod) + 30;
  return SetFixedBufferSize(ms);
}

bool TMusicBass::SetFixedBufferSize(int32_t bufferMs) {
  // Lengths outside 1..1000 ms are refused before the engine is touched.
  if (bufferMs < 1 || bufferMs > 1000)
    return false;
  // Reopening waits for the output thread to finish its fill.
  return WithGlobalMutexReleased([&] { return FEngine->SetBufferMs(bufferMs); });
}

bool TMusicBass::SetBufferSize(int32_t bufferSize) {
  // Zero or a negative size selects the automatic length.
  return bufferSize > 0 ? SetFixedBufferSize(bufferSize) : SetAutoBufferSize();
}

// The handle is reset first, so a missing file leaves 0, which PlayEffect ignores. The existence
// check is done with an error_code so a path error yields false instead of an exception.
bool TMusicBass::OpenEffect(const std::string& fileName, uint32_t& handle) {
  handle = 0;
  const std::string path = FSoundsPath + fileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(std::filesystem::path(path), error))
    return false;
  handle = FEngine->StreamCreateFile(path);
  return true;
}

bool TMusicBass::LoadSounds() {
  // Each later OpenEffect comes before && all, so every effect is still tried after one is
  // missing; the result is true only if all five files exist.
  bool all = OpenEffect("Common Start.mp3", FBassStart);
  all = OpenEffect("Common Back.mp3", FBassBack) && all;
  all = OpenEffect("select music change music.mp3", FBassChange) && all;
  all = OpenEffect("option change col.mp3", FBassOption) && all;
  all = OpenEffect("rimshot022b.mp3", FBassClick) && all;
  FEngine->SetVolume(FBassStart, 0.5f);
  FEngine->SetVolume(FBassBack, 0.5f);
  FEngine->SetVolume(FBassChange, 0.2f);
  return all;
}

// FLoaded is cleared before anything else, so a failed open leaves MusicSkipTo and MusicPlay
// inert.
bool TMusicBass::OpenMusic(const std::string& fileName, bool /*precise: seeking is always exact*/) {
  FLoaded = false;
  // One music stream only: a stream nobody frees would play on unheard.
  Close();
  FBass = FEngine->StreamCreateFile(fileName);
  if (FBass == 0)
    return false;
  FBassFileName = fileName;
  FLoaded = true;
  return true;
}

void TMusicBass::SetMusicVolume(float volume) { FEngine->SetVolume(FBass, volume); }

bool TMusicBass::OpenGuideVoice(const std::string& fileName) {
  CloseGuideVoice();
  // A guide voice attaches to the loaded music stream, so it needs FLoaded; the earlier
  // CloseGuideVoice means a failed attach leaves none attached.
  if (!FLoaded || !FEngine->AttachGuide(FBass, fileName))
    return false;
  FGuideFileName = fileName;
  return true;
}

void TMusicBass::CloseGuideVoice() {
  FEngine->DetachGuide(FBass);
  FGuideFileName.clear();
}

void TMusicBass::SetGuideVoiceHeard(bool heard) { FEngine->SetGuideHeard(FBass, heard); }

double TMusicBass::GetMusicLength() {
  const int64_t frames = FEngine->Length(FBass);
  // An unknown length (negative frame count) is reported as 20 seconds; TMusic returns the same
  // value when there is no engine.
  return frames < 0 ? 20.0 : static_cast<double>(frames) / TSoundEngine::kRate;
}

void TMusicBass::MusicSkipTo(double time) {
  // Non-finite times, such as NaN from a bad song header, are ignored rather than converted to
  // frames.
  if (FLoaded && std::isfinite(time))
    FEngine->SetPosition(FBass, SecondsToFrames(time));
}

double TMusicBass::GetMusicPosition() {
  const int64_t frames = FEngine->Position(FBass);
  // -1 marks an unknown position, matching TMusic::Position without an engine.
  return frames < 0 ? -1.0 : static_cast<double>(frames) / TSoundEngine::kRate;
}

void TMusicBass::MusicPlay() {
  if (FLoaded)
    FEngine->Play(FBass, false);
}

// True also when no music stream is open, since the engine reports no activity for it.
bool TMusicBass::Finished() { return !FEngine->IsActive(FBass); }

void TMusicBass::Stop() { FEngine->Stop(FBass); }

void TMusicBass::Close() {
  FEngine->StreamFree(FBass);
  FBass = 0;
  FGuideFileName.clear();
}

void TMusicBass::PlayEffect(uint32_t handle) {
  // A handle of 0 (an effect whose file was missing) is skipped.
  if (handle != 0)
    FEngine->Play(handle, true);
}

void TMusicBass::PlayClick() { PlayEffect(FBassClick); }
void TMusicBass::PlayStart() { PlayEffect(FBassStart); }
void TMusicBass::PlayBack() { PlayEffect(FBassBack); }
void TMusicBass::PlayChange() { PlayEffect(FBassChange); }

bool TMusicBass::InitRecord() {
  // Clearing first makes this a fresh listing, so AddNewCaptureDevices sees every device as new.
  FSoundCards.clear();
  AddNewCaptureDevices();
  return !FSoundCards.empty();
}

int32_t TMusicBass::AddNewCaptureDevices() {
  const std::vector<std::string> devices = FEngine->CaptureDevices();
  int32_t added = 0;
  // Devices keep their places: only those after the ones known are new (the
  // phones, which come while the game runs).
  for (size_t i = FSoundCards.size(); i < devices.size(); ++i) {
    // At most kMaxCaptureDevices cards are kept; devices past that are never listed, and
    // FCaptureWords is indexed by the same numbers.
    if (FSoundCards.size() >= kMaxCaptureDevices)
      break;
    const std::string name(Trim(devices[i]));
    auto taken = [this](const std::string& description) {
      return std::any_of(FSoundCards.begin(), FSoundCards.end(),
                         [&](const auto& card) { return card.Description == description; });
    };
    std::string description = name;
    // Duplicate names get a counter starting at 2: three devices named Mic become Mic, Mic (2) and
    // Mic (3).
    for (int k = 2; taken(description); ++k)
      description = name + " (" + std::to_string(k) + ")";
    TMusicBassSoundCard card;
    card.Description = description;
    // A device offers one input: the sound server mixes its sources itself.
    card.Input.push_back({"Default"});
    FSoundCards.push_back(std::move(card));
    ++added;
  }
  return added;
}

bool TMusicBass::StartRecord(uint8_t deviceNum, uint8_t playerLeft, uint8_t playerRight) {
  // Device numbers index FSoundCards, so numbers past the listed devices are refused.
  if (deviceNum >= FSoundCards.size())
    return false;
  auto& card = FSoundCards[deviceNum];
  // Atomic: a capture that runs already reads the word without any lock.
  std::atomic_ref(FCaptureWords[deviceNum]).store(playerLeft + 256u * playerRight);
  if (card.BassRecordStream != 0) {
    // A device captures once: a second capture would deliver every sample
    // twice and the first could never be stopped. The running one goes on
    // for the singers given now (its callback reads the word each time).
    Log().Info("TMusicBass.StartRecord: capture of device " + std::to_string(deviceNum) + " (" +
               card.Description + ") is running already; it goes on for singers " +
               std::to_string(playerLeft) + "/" + std::to_string(playerRight));
    return true;
  }
  const uint32_t handle =
      FEngine->RecordStart(deviceNum, &CaptureCallback, &FCaptureWords[deviceNum]);
  if (handle == 0)
    return false;
  card.BassRecordStream = handle;
  // Where the voice falls against the music: the capture's first sample
  // came in as the output had this many frames behind it.
  Log().Info("TMusicBass.StartRecord: device " + std::to_string(deviceNum) + " (" +
             card.Description + ") captures for singers " + std::to_string(playerLeft) + "/" +
             std::to_string(playerRight) + " from output frame " +
             std::to_string(FEngine->MixedFrames()));
  return true;
}

bool TMusicBass::StopRecord(uint8_t deviceNum) {
  if (deviceNum >= FSoundCards.size())
    return false;
  auto& card = FSoundCards[deviceNum];
  // Only a running capture can be stopped; a second StopRecord returns false.
  if (card.BassRecordStream == 0)
    return false;
  const uint32_t handle = card.BassRecordStream;
  // The handle is cleared before the stop, so the card reads as idle whatever RecordStop returns.
  // The 20 ms wait and the stop both run with the global mutex released.
  card.BassRecordStream = 0;
  return WithGlobalMutexReleased([&] {
    SDL_Delay(20);
    return FEngine->RecordStop(handle);
  });
}

bool TMusicBass::StartEcho(uint8_t deviceNum) {
  // The echo plays on the one output, which counts as output device 1.
  if (deviceNum >= FSoundCards.size() || deviceNum + 1 != 1 || !FEngine->OutputOpen())
    return false;
  // The lambda adapts the engine's three-argument fill to EchoStreamCallback with a null user
  // pointer.
  const uint32_t stream = FEngine->StreamCreate([](uint32_t handle, void* buffer, uint32_t bytes) {
    return EchoStreamCallback(handle, buffer, bytes, nullptr);
  });
  // The handle is stored even when it is 0, so StopEcho always has something to pass back to the
  // engine.
  FSoundCards[deviceNum].BassPlayStream = stream;
  return stream != 0 && FEngine->Play(stream, false);
}

bool TMusicBass::StopEcho(uint8_t deviceNum) {
  if (deviceNum >= FSoundCards.size())
    return false;
  auto& card = FSoundCards[deviceNum];
  // The stream field is cleared whether or not stopping and freeing succeed; the result is true
  // only when both do.
  const uint32_t stream = card.BassPlayStream;
  card.BassPlayStream = 0;
  return WithGlobalMutexReleased([&] {
    const bool stopped = FEngine->Stop(stream);
    const bool freed = FEngine->StreamFree(stream);
    return stopped && freed;
  });
}

// --- TMusic ----------------------------------------------------------------

TMusic::~TMusic() {
  // Captures are stopped only while singers are set, since CaptureStop works out its devices from
  // the singer count.
  if (FBass && SingerCount() > 0)
    CaptureStop();
  if (gMusicBass == FBass.get())
    gMusicBass = nullptr;
  FBass.reset();
}

void TMusic::Init() {
  Log().Debug("Initialize Playback");
  // With phones enabled the backend is wrapped so that phone microphones appear as capture
  // devices; the SDL backend is used when none was supplied.
  if (FPhones)
    FBackend =
        WithPhoneMicrophones(FBackend ? std::move(FBackend) : MakeSdlAudioBackend(), FPhones);
  // FBackend is moved into the engine owner, so after Init the TMusic no longer holds it.
  FBass = std::make_unique<TMusicBass>(std::move(FBackend));
  gMusicBass = FBass.get();
  FBass->InitBassAll();
  FBass->FSoundsPath = FSoundsPath;
  // The -nosfx argument leaves every effect handle at 0, so the menu effects play silently.
  if (FirstArgument() != "-nosfx")
    FBass->LoadSounds();
  FBass->InitRecord();
}

std::string TMusic::OutputProblem() const { return FBass ? FBass->OutputProblem() : std::string(); }

int32_t TMusic::GetSoundCardCount() const {
  return FBass ? static_cast<int32_t>(FBass->GetSoundCards().size()) : 0;
}

std::string TMusic::GetSoundCardDescription(int32_t deviceNum) const {
  if (deviceNum < 0 || deviceNum >= GetSoundCardCount())
    return {};
  return FBass->GetSoundCards()[deviceNum].Description;
}

int32_t TMusic::GetSoundCardInputCount(int32_t deviceNum) const {
  if (deviceNum < 0 || deviceNum >= GetSoundCardCount())
    return 0;
  return static_cast<int32_t>(FBass->GetSoundCards()[deviceNum].Input.size());
}

std::string TMusic::GetSoundCardInputName(int32_t deviceNum, int32_t inputNum) const {
  // GetSoundCardInputCount returns 0 for a bad device number, so this one check covers both the
  // device and the input index.
  if (inputNum < 0 || inputNum >= GetSoundCardInputCount(deviceNum))
    return {};
  return FBass->GetSoundCards()[deviceNum].Input[inputNum].Name;
}

bool TMusic::InitRecord() { return FBass && FBass->InitRecord(); }

int32_t TMusic::AddNewCaptureDevices() { return FBass ? FBass->AddNewCaptureDevices() : 0; }

void TMusic::SetBufferSize(int32_t bufferSize) {
  if (FBass)
    FBass->SetBufferSize(bufferSize);
}

void TMusic::SetMusicVolume(double volume) {
  if (FBass)
    FBass->SetMusicVolume(static_cast<float>(volume));
}

bool TMusic::OpenMusic(const std::string& fileName, bool precise) {
  return FBass && FBass->OpenMusic(fileName, precise);
}

bool TMusic::OpenGuideVoice(const std::string& fileName) {
  return FBass && FBass->OpenGuideVoice(fileName);
}

void TMusic::CloseGuideVoice() {
  if (FBass)
    FBass->CloseGuideVoice();
}

void TMusic::SetGuideVoiceHeard(bool heard) {
  if (FBass)
    FBass->SetGuideVoiceHeard(heard);
}

std::string TMusic::GuideFileName() const {
  return FBass ? FBass->GetGuideFileName() : std::string();
}

void TMusic::MoveTo(double time) {
  if (FBass)
    FBass->MusicSkipTo(time);
}

void TMusic::Play() {
  if (FBass)
    FBass->MusicPlay();
}

void TMusic::Stop() {
  if (FBass)
    FBass->Stop();
}

void TMusic::Close() {
  if (FBass)
    FBass->Close();
}

double TMusic::GetMusicLength() { return FBass ? FBass->GetMusicLength() : 20.0; }
double TMusic::Position() { return FBass ? FBass->GetMusicPosition() : -1.0; }
std::string TMusic::FileName() const { return FBass ? FBass->GetMusicFileName() : std::string(); }
bool TMusic::Finished() { return !FBass || FBass->Finished(); }

void TMusic::PlayClick() {
  // The listener is told before the engine check, so it hears of menu sounds even when no engine
  // exists.
  Tell(TMenuSound::Click);
  if (FBass)
    FBass->PlayClick();
}
void TMusic::PlayStart() {
  Tell(TMenuSound::Start);
  if (FBass)
    FBass->PlayStart();
}
void TMusic::PlayBack() {
  Tell(TMenuSound::Back);
  if (FBass)
    FBass->PlayBack();
}
void TMusic::PlayChange() {
  Tell(TMenuSound::Change);
  if (FBass)
    FBass->PlayChange();
}
void TMusic::Tell(TMenuSound sound) const {
  if (OnMenuSound)
    OnMenuSound(sound);
}

namespace {

// The singer numbers of a card's channels; numbers past the singers count
// as nobody.
std::pair<int32_t, int32_t> CardSingers(const TSoundCard& card, int32_t singers) {
  auto channel = [singers](int32_t value) {
    // A channel value is kept only when it lies within 0..6 and does not exceed the singer count;
    // with 2 singers a channel set to 3 counts as nobody.
    return value > singers || value < 0 || value > 6 ? 0 : value;
  };
  return {channel(card.ChannelL), channel(card.ChannelR)};
}

} // namespace

std::vector<std::pair<int32_t, int32_t>> DeviceSingers(const std::vector<TSoundCard>& cards,
                                                       int32_t singers,
                                                       const std::array<int32_t, 6>& songDevices) {
  std::vector<std::pair<int32_t, int32_t>> plan;
  for (const TSoundCard& card : cards)
    plan.push_back(card.Available ? CardSingers(card, singers) : std::pair{0, 0});
  for (int32_t singer = 1; singer <= std::min(singers, 6); ++singer) {
    const int32_t device = songDevices[size_t(singer - 1)];
    // A singer with no song device (-1), a device past the card list, or an unavailable card keeps
    // the singers taken from the settings.
    if (device < 0 || size_t(device) >= plan.size() || !cards[size_t(device)].Available)
      continue;
    // The singer is removed from every card first, so it ends up captured by one device only.
    for (auto& [left, right] : plan) {
      if (left == singer)
        left = 0;
      if (right == singer)
        right = 0;
    }
    // The chosen card's left channel is filled when free, otherwise the right one is replaced.
    // Cards A {1,2} and B {3,0} with singer 1 chosen for B give A {0,2} and B {3,1}.
    auto& [left, right] = plan[size_t(device)];
    (left == 0 ? left : right) = singer;
  }
  return plan;
}

void TMusic::ChooseDeviceForSong(int32_t singer, int32_t device) {
  // Singers outside 1..6 are ignored, matching the six song device slots.
  if (singer >= 1 && singer <= 6)
    FSongDevices[size_t(singer - 1)] = device;
}

void TMusic::StartRecord() {
  // Earlier recordings are cleared even when no capture can start.
  if (Record)
    Record->ClearRecorded();
  if (!FBass || !Options)
    return;
  const auto plan = DeviceSingers(Options->Settings.CardList, SingerCount(), FSongDevices);
  // Only devices with at least one singer start capturing, and only the first kMaxCaptureDevices,
  // matching what AddNewCaptureDevices lists.
  for (size_t i = 0; i < plan.size() && i < TMusicBass::kMaxCaptureDevices; ++i) {
    auto [left, right] = plan[i];
    if (left > 0 || right > 0)
      FBass->StartRecord(static_cast<uint8_t>(i), static_cast<uint8_t>(left),
                         static_cast<uint8_t>(right));
  }
  // Echo plays only when the setting is exactly 1, and only from device 0.
  if (Options->Settings.Echo == 1)
    FBass->StartEcho(0);
}

void TMusic::CaptureStop() {
  if (!FBass || !Options)
    return;
  // The plan is built before the song choices are reset, so it names the same devices StartRecord
  // started, given the same card list and singer count.
  const auto plan = DeviceSingers(Options->Settings.CardList, SingerCount(), FSongDevices);
  // A device chosen for one song is that song's only.
  FSongDevices.fill(-1);
  for (size_t i = 0; i < plan.size() && i < TMusicBass::kMaxCaptureDevices; ++i) {
    auto [left, right] = plan[i];
    if (left > 0 || right > 0)
      FBass->StopRecord(static_cast<uint8_t>(i));
  }
  if (Options->Settings.Echo == 1)
    FBass->StopEcho(0);
}

// Returns 1 with sc1 and player set when a card gives one singer both channels, 2 with sc1, sc2
// and player set when two cards share a singer, and 0 otherwise. Only cards both listed by the
// engine and present in the settings are checked.
int32_t TMusic::TestForProperConfiguration(int32_t& sc1, int32_t& sc2, int32_t& player) const {
  if (!Options)
    return 0;
  const auto& cards = Options->Settings.CardList;
  const int32_t n = std::min<int32_t>(GetSoundCardCount(), static_cast<int32_t>(cards.size()));
  for (sc1 = 0; sc1 < n; ++sc1) {
    if (cards[sc1].ChannelL >= 1 && cards[sc1].ChannelL == cards[sc1].ChannelR) {
      player = cards[sc1].ChannelL;
      return 1;
    }
  }
  if (n >= 2) {
    for (sc1 = 0; sc1 <= n - 2; ++sc1) {
      for (sc2 = sc1 + 1; sc2 <= n - 1; ++sc2) {
        const auto& a = cards[sc1];
        const auto& b = cards[sc2];
        // The right channel of the first card is compared only when its left channel found no
        // match.
        if (a.ChannelL >= 1 && (a.ChannelL == b.ChannelL || a.ChannelL == b.ChannelR)) {
          player = a.ChannelL;
          return 2;
        }
        if (a.ChannelR >= 1 && (a.ChannelR == b.ChannelL || a.ChannelR == b.ChannelR)) {
          player = a.ChannelR;
          return 2;
        }
      }
    }
  }
  return 0;
}

// --- TMusicVocalumen -------------------------------------------------------

void TMusicVocalumen::SetMenuMusicSource(TMenuMusicSource source) {
  // The source is kept until replaced; the parameterless PlayMenuMusic asks it for the folder and
  // file each time.
  MenuMusicSource() = std::move(source);
}

void TMusicVocalumen::PlayMenuMusic() {
  auto& source = MenuMusicSource();
  if (!source) {
    // The error is not logged when menu music is turned off on the command line, since nothing
    // would play anyway.
    if (!NoMenuMusic())
      Log().Error("TMusicVocalumen.PlayMenuMusic: nothing tells where the menu music lies");
    return;
  }
  const auto [skinFolder, fileName] = source();
  PlayMenuMusic(skinFolder, fileName);
}

std::optional<std::string> TMusicVocalumen::MenuMusicFile(const std::string& skinFolder,
                                                          const std::string& fileName) {
  const std::string who = "TMusicVocalumen.PlayMenuMusic: ";
  if (fileName.empty()) {
    Log().Info(who + "the theme names no menu music");
    return std::nullopt;
  }
  // Line breaks in the name are escaped so a hostile name cannot split the log line.
  const std::string shown = "\"" + EscapeLineBreaks(fileName) + "\"";
  // The name comes from a theme file: it may only name a file inside the
  // skin folder, neither by "..", nor as an absolute path, nor through a
  // link that points elsewhere.
  const fs::path folder = Utf8ToPath(skinFolder.empty() ? "." : skinFolder);
  const auto joined = JoinInside(folder, fileName);
  if (!joined) {
    Log().Error(who + shown + " leaves the skin folder " + skinFolder + "; not played");
    return std::nullopt;
  }
  if (auto found = ResolveInside(folder, fileName))
    return PathToUtf8(*found);
  std::error_code error;
  // ResolveInside has failed here; an entry that nonetheless exists at the joined path is reported
  // as a link leading out, and anything else as missing.
  if (fs::exists(fs::symlink_status(*joined, error)))
    Log().Error(who + shown + " is a link that leads out of the skin folder " + skinFolder +
                "; not played");
  else
    Log().Error(who + "menu music " + PathToUtf8(*joined) + " is missing");
  return std::nullopt;
}

void TMusicVocalumen::PlayMenuMusic(const std::string& skinFolder, const std::string& fileName) {
  if (NoMenuMusic() || !Music)
    return;
  const auto path = MenuMusicFile(skinFolder, fileName);
  if (!path) {
    // The menu has no music of its own: whatever played before stops.
    Music->Close();
    return;
  }
  // Asking for the file already playing does nothing, so the music is not restarted on each menu
  // change.
  if (!Music->Finished() && Music->FileName() == *path)
    return; // already playing
  // Close also stops whatever played before when the new file cannot be opened.
  Music->Close();
  if (!Music->OpenMusic(*path, false)) {
    Log().Error("TMusicVocalumen.PlayMenuMusic: cannot play " + *path);
    return;
  }
  // The volume setting is an index 0..10; six times it would amplify far
  // past full scale, so the menu music stays at most at full volume.
  const int32_t previewVolume = Options ? Options->Settings.PreviewVolume : 7;
  Music->SetMusicVolume(std::min(previewVolume * 6.0, 1.0));
  Music->Play();
}

} // namespace vx
