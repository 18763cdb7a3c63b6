#pragma once
// Every user setting (`Settings`) and the registry of allowed values, stored
// in config.ini in the game folder.
//
// Foundation stage: the record, the registry and the start-up operations
// exist; reading and writing config.ini is filled in with the settings store.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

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
};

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
  int32_t Quality = 0;
  int32_t TextureFiltering = 0;
  int32_t FullScreen = 1;
  int32_t TextureSize = 0;
  int32_t Oscilloscope = 0;
  int32_t MovieSize = 1;
  int32_t TextureFormat = 0;
  int32_t MicBoost = 1;
  int32_t ClickAssist = 0, BeatClick = 0, Echo = 0;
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
  int32_t Joypad = 0;
  std::array<std::array<int32_t, 2>, 8> SoundCard{};
  int32_t LPT = 0;
  int32_t VersionCheck = 1, NetworkSongs = 1, AutoSongUpdates = 1;
  std::string Profile;
  std::string ActProfile;
  int32_t QuitConfirmation = 1;
  int32_t FadeTime = 0, ClapometerTime = 0;
  std::string Songs;
  uint16_t KeySortPrev = 273, KeySortNext = 274;
  int32_t Null = 0;
};

class TOptions {
public:
  TOptions();
  virtual ~TOptions() = default;

  TOptionsSettings Settings;
  TOptionsSettings OldSettings;
  std::vector<TOptionCategory> Categories;

  // The folder of config.ini, with a trailing "/".
  void SetPath(const std::string& folder);
  const std::string& Path() const { return FPath; }

  void LoadAll();
  void LoadSoundCards();
  void LoadNames();
  void LoadTheme();
  void LoadSkin();
  void LoadCustomResolution();
  void LoadResolution();
  void LoadLanguage();
  void CloseIni();
  void TranslateAll();
  bool SaveAll();

  // Registry access by section and key; null when there is no such option.
  TOptionEntry* FindOption(const std::string& category, const std::string& option);
  const TOptionEntry* FindOption(const std::string& category, const std::string& option) const;
  void ClearSettings(const std::string& category, const std::string& option);
  void AddSetting(const std::string& category, const std::string& option,
                  const std::string& iniName, const std::string& translateName);
  // Index of the value stored as `iniName`, or -1.
  int32_t IndexOfSetting(const std::string& category, const std::string& option,
                         const std::string& iniName) const;
  // Stored name of value `index`, or empty when out of range.
  std::string IniNameOf(const std::string& category, const std::string& option,
                        int32_t index) const;

private:
  std::string FPath;
};

} // namespace vx
