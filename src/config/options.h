#pragma once
// Every user setting (`Settings`) and the registry of allowed values, stored
// in config.ini in the game folder.
//
// Most settings live in the file as the *name* of the chosen value ("Sorting"
// = "Artist") and in memory as the *index* of that value in the registry, so
// the options screens can step through the allowed values. Value names match
// case-sensitively; section and key names do not.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "config/ini.h"

namespace vx {

struct TOptionSetting {
  std::string IniName;        // stored in config.ini, compared case-sensitively
  std::string TranslateName;  // translation key (or plain text)
  std::string TranslatedName; // display name in the current language
};

struct TOptionEntry {
  std::string Name; // the ini key
  std::vector<TOptionSetting> Settings;
};

struct TOptionCategory {
  std::string Name; // the ini section
  std::vector<TOptionEntry> Options;
};

struct TSoundCard {
  std::string Name;
  int32_t Input = 0, ChannelL = 0, ChannelR = 0;
  bool Available = false;
  // Milliseconds this device's voices come late; -1: the common MicDelay
  // (or, for a phone, the phones' usual delay). [Record] Delay<n>, written
  // only when set.
  int32_t Delay = -1;
};

// The version service the build names (empty unless it was built with one).
const char* DefaultVersionService();

inline constexpr uint16_t kDefaultPhonesPort = 8443;
inline constexpr uint16_t kMinPhonesPort = 1024;

struct TOptionsSettings {
  std::array<std::string, 6> Name{};
  std::array<int32_t, 6> ProfileNum{};
  int32_t Difficulty = 0;
  int32_t SongDisplay = 1;
  int32_t Language = 0;
  int32_t Tabs = 0;
  int32_t Sorting = 3;
  int32_t Debug = 0;
  int32_t Screens = 0;
  int32_t Resolution = -1;
  // "[Graphics] Display": the display's index or name; empty when never saved.
  std::string Display;
  int32_t Quality = 0;
  int32_t TextureFiltering = 0;
  int32_t FullScreen = 1;
  int32_t TextureSize = 0;
  int32_t Oscilloscope = 0;
  int32_t MovieSize = 1;
  int32_t TextureFormat = 0;
  int32_t MicBoost = 1;
  int32_t ClickAssist = 0, BeatClick = 0, Echo = 0;
  // The song's voice alone played along with its instrumental, for songs
  // that come with both ([Sound] GuideVoice, On or Off).
  int32_t GuideVoice = 1;
  int32_t SavePlayback = 0;
  int32_t Threshold = 1;
  int32_t PreviewVolume = 7;
  int32_t Buffer = 0;
  int32_t LyricsFont = 2;
  int32_t LyricsEffect = 1;
  int32_t Solmization = 0;
  int32_t ThemeI = 0;
  int32_t SkinNo = -1;
  int32_t Color = 17;
  int32_t Card = 0;
  std::vector<TSoundCard> CardList;
  // Milliseconds the singers' voices need from the microphone to the capture
  // buffers beyond what the output reports; the sing screen adds it to the
  // detection lag. Kept in [Record] MicDelay, written only when not 0.
  int32_t MicDelay = 0;
  int32_t Joypad = 0;
  std::array<std::array<int32_t, 2>, 8> SoundCard{};
  int32_t LPT = 0;
  int32_t VersionCheck = 1, NetworkSongs = 1, AutoSongUpdates = 1;
  // Guests' phones may browse the library and queue songs ([Net] Phones, Off
  // or On), through the game's server on [Net] PhonesPort.
  int32_t Phones = 0;
  uint16_t PhonesPort = kDefaultPhonesPort;
  // The IPv4 address the server listens on and the phones are shown ([Net]
  // PhonesAddress): empty for every interface, shown by the first LAN address.
  std::string PhonesAddress;
  // The release service the version check asks ([Net] VersionService): an
  // https:// address, or empty for none. The build may name a default.
  std::string VersionService = DefaultVersionService();
  std::string Profile;
  std::string ActProfile;
  int32_t QuitConfirmation = 1;
  int32_t FadeTime = 0, ClapometerTime = 0;
  std::string Songs;
  uint16_t KeySortPrev = 273, KeySortNext = 274;
  int32_t Null = 0;
};

class TLanguage;

class TOptions {
public:
  // More remembered capture devices than this in config.ini are ignored: the
  // list is shown and saved whole, and a hostile file must not make it huge.
  static constexpr int32_t kMaxSoundCards = 32;
  static constexpr int32_t kMaxChannel = 6;    // channels carry a singer number, 0 = nobody
  static constexpr int32_t kMaxMicDelay = 500; // ms; a later voice is no use to the scoring

  TOptions();
  virtual ~TOptions() = default;

  TOptionsSettings Settings;
  TOptionsSettings OldSettings;
  std::vector<TOptionCategory> Categories;

  // Number of inputs of capture device `card` (as listed now); when set,
  // inputs read from the file are kept below it.
  std::function<int32_t(int32_t card)> InputCountOf;
  // The display the game window is on now, saved as "[Graphics] Display"
  // (unset: the loaded value is saved again).
  std::function<std::string()> CurrentDisplay;

  // The folder of config.ini, kept with a trailing "/".
  void SetPath(const std::string& folder);
  const std::string& GetPath() const { return FIni.GetPath(); }
  const std::string& Path() const { return FIni.GetPath(); }
  void SetFileName(const std::string& fileName);
  const std::string& GetFileName() const { return FIni.GetFileName(); }

  // Registry by number: counts are 0 and numbers -1 for anything out of range.
  int32_t GetCategoryCount() const;
  int32_t GetOptionsCount(int32_t categoryNum) const;
  int32_t GetSettingsCount(int32_t categoryNum, int32_t optionNum) const;
  int32_t GetCategoryNumber(const std::string& categoryName) const;
  int32_t GetOptionNumber(int32_t categoryNum, const std::string& optionName) const;
  int32_t GetSettingNumber(int32_t categoryNum, int32_t optionNum,
                           const std::string& settingIniName) const;
  std::string GetSettingIniName(int32_t categoryNum, int32_t optionNum, int32_t settingNum) const;
  // "asd" for an index out of range, as the options screens have always shown.
  std::string GetSettingTranslatedName(int32_t categoryNum, int32_t optionNum,
                                       int32_t settingNum) const;

  // Registry by names; nothing happens (or the not-found value comes back)
  // when the category or option does not exist.
  void ClearSettings(const std::string& category, const std::string& option);
  void AddSetting(const std::string& category, const std::string& option,
                  const std::string& iniName, const std::string& translateName);
  int32_t GetSettingsCount(const std::string& category, const std::string& option) const;
  int32_t GetSettingNumber(const std::string& category, const std::string& option,
                           const std::string& iniName) const;
  std::string GetSettingIniName(const std::string& category, const std::string& option,
                                int32_t settingNum) const;

  // Short names used by the start-up code.
  TOptionEntry* FindOption(const std::string& category, const std::string& option);
  const TOptionEntry* FindOption(const std::string& category, const std::string& option) const;
  int32_t IndexOfSetting(const std::string& category, const std::string& option,
                         const std::string& iniName) const;
  std::string IniNameOf(const std::string& category, const std::string& option,
                        int32_t index) const;

  // Display names of every allowed value in the current language (the global
  // language object; nothing when there is none).
  void TranslateAll();
  void TranslateAll(const TLanguage& language);

  // config.ini. LoadAll and the saves refuse to run while the file is open.
  bool LoadAll();
  void LoadSoundCards();
  void LoadNames();
  void LoadTheme();
  void LoadSkin();
  void LoadCustomResolution();
  void LoadResolution();
  void LoadDisplay();
  void LoadLanguage();
  void CloseIni();
  bool SaveAll();
  // Only "[Graphics] Display" (CurrentDisplay's answer), at the game's end.
  bool SaveDisplay();
  bool SaveNames();
  bool SaveProfile();
  void Dump() const {}

  TIniFileMode IniMode() const { return FIni.Mode(); }

private:
  void BuildRegistry();
  void LoadOption(const char* category, const char* option, int32_t& field);
  void SaveOption(const char* category, const char* option, int32_t field);
  void LoadSoundCard(int32_t n);
  void ClampSoundCard(size_t index);
  void LoadPhonesPort();
  void LoadPhonesAddress();

  TIni FIni;
};

// The settings: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TOptions* Options;

} // namespace vx
