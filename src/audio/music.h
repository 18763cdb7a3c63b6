#pragma once
// Music and sound-effect playback, output set-up, the capture-device list,
// starting and stopping capture for a song and the singers' echo.

#include "audio/backend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx {

class TPhoneMicrophones;
struct TSoundCard;

// The singers each capture device of `cards` hears (left, right; 0 for
// nobody) with `singers` singing: the settings' channels, except that a
// singer given a device for the song (songDevices[singer - 1] >= 0) is heard
// on that device alone.
std::vector<std::pair<int32_t, int32_t>> DeviceSingers(const std::vector<TSoundCard>& cards,
                                                       int32_t singers,
                                                       const std::array<int32_t, 6>& songDevices);

class TSoundEngine;

struct TMusicBassSoundCardInput {
  std::string Name;
};

struct TMusicBassSoundCard {
  std::string Description; // the device's name, made unique
  std::vector<TMusicBassSoundCardInput> Input;
  uint32_t BassRecordStream = 0;
  uint32_t BassPlayStream = 0;
};

// The only class that talks to the sound engine.
class TMusicBass {
public:
  // Capture words live for the whole run; the engine hands a pointer to one
  // to every capture callback, which reads it atomically (so does the
  // writer, StartRecord).
  static constexpr size_t kMaxCaptureDevices = 64;

  explicit TMusicBass(std::unique_ptr<IAudioBackend> backend);
  virtual ~TMusicBass();

  bool InitBassAll();
  // Why nothing is heard: the sound device's own error while the game plays
  // to a silent output; empty while a device plays.
  std::string OutputProblem() const;
  bool SetBufferSize(int32_t bufferSize);
  bool LoadSounds();
  bool OpenMusic(const std::string& fileName, bool precise);
  void SetMusicVolume(float volume);
  std::string GetMusicFileName() const { return FBassFileName; }
  // The guide voice of the music that is open (see TMusic).
  bool OpenGuideVoice(const std::string& fileName);
  void CloseGuideVoice();
  void SetGuideVoiceHeard(bool heard);
  std::string GetGuideFileName() const { return FGuideFileName; }
  double GetMusicLength();
  void MusicSkipTo(double time);
  double GetMusicPosition();
  void MusicPlay();
  bool Finished();
  void Stop();
  void Close();
  void PlayClick();
  void PlayStart();
  void PlayBack();
  void PlayChange();
  bool InitRecord();
  const std::vector<TMusicBassSoundCard>& GetSoundCards() const { return FSoundCards; }
  // Lists the capture devices that came since the list was made (phones);
  // how many. The devices known keep their places.
  int32_t AddNewCaptureDevices();
  bool StartRecord(uint8_t deviceNum, uint8_t playerLeft, uint8_t playerRight);
  bool StopRecord(uint8_t deviceNum);
  bool StartEcho(uint8_t deviceNum);
  bool StopEcho(uint8_t deviceNum);

  bool Loaded() const { return FLoaded; }
  TSoundEngine& Engine() { return *FEngine; }
  // The capture word of device `deviceNum` (left + 256 x right singer).
  uint32_t CaptureWord(size_t deviceNum) const {
    return deviceNum < FCaptureWords.size() ? FCaptureWords[deviceNum] : 0;
  }

  std::string FSoundsPath;
  uint32_t FBass = 0;
  uint32_t FBassClick = 0, FBassStart = 0, FBassBack = 0, FBassChange = 0, FBassOption = 0;
  int32_t FBassInfoMinBuf = -1;
  uint32_t FUpdatePeriod = 20;

private:
  bool InitDevice();
  bool ReadDeviceInfo();
  bool SetUpdatePeriod(uint32_t period);
  bool SetAutoBufferSize();
  bool SetFixedBufferSize(int32_t bufferMs);
  bool OpenEffect(const std::string& fileName, uint32_t& handle);
  void PlayEffect(uint32_t handle);

  std::unique_ptr<TSoundEngine> FEngine;
  std::vector<TMusicBassSoundCard> FSoundCards;
  std::array<uint32_t, kMaxCaptureDevices> FCaptureWords{};
  std::string FBassFileName;
  std::string FGuideFileName;
  bool FLoaded = false;
};

// The menu sounds, as the observer of TMusic hears of them.
// Option is the step of a setting: silent by design, but told like the others.
enum class TMenuSound { Click, Start, Back, Change, Option };

// The facade the rest of the game calls.
class TMusic {
public:
  TMusic() = default;
  virtual ~TMusic();

  // Told of every menu sound asked for, whether or not a device plays it:
  // the tests of the screens listen here.
  std::function<void(TMenuSound)> OnMenuSound;

  void SetSoundsPath(const std::string& value) { FSoundsPath = value; }
  // Why nothing is heard (the sound device's own error) while the game plays
  // to a silent output; empty while a device plays.
  std::string OutputProblem() const;
  // Devices to use instead of SDL's (tests); before Init.
  void UseBackend(std::unique_ptr<IAudioBackend> backend) { FBackend = std::move(backend); }
  // Phones as capture devices after the sound cards; before Init.
  void UsePhoneMicrophones(std::shared_ptr<TPhoneMicrophones> phones) {
    FPhones = std::move(phones);
  }
  void Init();
  // The capture devices, the output buffer and the channel check are what
  // the options screens ask of the audio layer; tests stand in for them.
  virtual int32_t GetSoundCardCount() const;
  virtual std::string GetSoundCardDescription(int32_t deviceNum) const;
  virtual int32_t GetSoundCardInputCount(int32_t deviceNum) const;
  virtual std::string GetSoundCardInputName(int32_t deviceNum, int32_t inputNum) const;
  virtual void SetBufferSize(int32_t bufferSize);
  void SetMusicVolume(double volume);
  bool OpenMusic(const std::string& fileName, bool precise = false);
  // The guide voice: the song's voice alone, decoded along with the music
  // that is open and mixed into it frame for frame, so it follows every
  // move, stop, resume and restart of the music. Opening other music or
  // closing it drops the guide. False (logged) when the file cannot be read
  // or no music is open; the music plays on without it.
  bool OpenGuideVoice(const std::string& fileName);
  void CloseGuideVoice();
  // Heard or not; the guide stays in step either way.
  void SetGuideVoiceHeard(bool heard);
  // The guide's file, empty without one.
  std::string GuideFileName() const;
  void MoveTo(double time);
  void Play();
  void Stop();
  void Close();
  double GetMusicLength();
  double Position();
  std::string FileName() const;
  bool Finished();
  void PlayClick();
  void PlayStart();
  void PlayBack();
  void PlayChange();
  void PlayOption() { Tell(TMenuSound::Option); }
  void StartRecord();
  void CaptureStop();
  // Singer `singer` (from 1) is heard on capture device `device` alone for
  // the next song (a guest's phone, when they sing what they queued); the
  // settings are not changed, and the choice ends with the song's capture.
  void ChooseDeviceForSong(int32_t singer, int32_t device);
  const std::array<int32_t, 6>& SongDevices() const { return FSongDevices; }
  // 0 when no two singers share a channel; 1 when both channels of card
  // `sc1` carry singer `player`; 2 when cards `sc1` and `sc2` both do.
  virtual int32_t TestForProperConfiguration(int32_t& sc1, int32_t& sc2, int32_t& player) const;
  // Lists the capture devices again.
  bool InitRecord();
  // Lists the capture devices that came since (phones); how many. Their
  // options follow with TMain's sound card list.
  int32_t AddNewCaptureDevices();

  TMusicBass* Bass() const { return FBass.get(); }

private:
  void Tell(TMenuSound sound) const;

  std::string FSoundsPath;
  std::unique_ptr<IAudioBackend> FBackend;
  std::shared_ptr<TPhoneMicrophones> FPhones;
  std::array<int32_t, 6> FSongDevices{-1, -1, -1, -1, -1, -1};
  std::unique_ptr<TMusicBass> FBass;
};

// The one TMusicBass of the running game (null before TMusic.Init).
TMusicBass* MusicBass();

// Plays the theme's menu music.
class TMusicVocalumen {
public:
  TMusicVocalumen() = default;
  virtual ~TMusicVocalumen() = default;
  // Plays the menu music named by the source below (nothing without one).
  void PlayMenuMusic();
  // Plays `musicFile` (the theme's main-menu music, empty when it names
  // none) from `skinFolder` unless it is playing already. Nothing with the
  // -nobgmusic switch. A name that is empty, leaves the folder or names no
  // file stops the music that played before and is logged.
  void PlayMenuMusic(const std::string& skinFolder, const std::string& musicFile);

  // The file to play for `musicFile` in `skinFolder`, or nothing (logged)
  // when the name is empty, leads out of the folder (by "..", as an absolute
  // path or through a link) or names no file.
  static std::optional<std::string> MenuMusicFile(const std::string& skinFolder,
                                                  const std::string& musicFile);

  // Where the menu music lies: the skin folder and the theme's file name
  // (empty when the theme names none). The application sets this up
  // (ConnectMenuMusic); null removes it.
  using TMenuMusicSource = std::function<std::pair<std::string, std::string>()>;
  static void SetMenuMusicSource(TMenuMusicSource source);
};

// Published by the application while it runs (null before and after, and
// in tests that do not set them).
extern TMusic* Music;                   // the sound output
extern TMusicVocalumen* MusicVocalumen; // the menu and effect sounds

} // namespace vx
