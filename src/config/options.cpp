/*
 * Holds the settings registry and moves Settings to and from the config file. BuildRegistry lists
 * categories, their options and each option's allowed values, each value carrying the name stored
 * in the file and a translation key. Settings keeps most choices as an index into that list.
 * Loading takes the index of the stored name only if that name is one of the current values, so
 * the Language values (from TLanguage::LoadList) and the Resolution values (from
 * LoadCustomResolution) must be added before their Load call. LoadAll and the Save methods open
 * and close FIni themselves, while readers such as LoadNames or LoadTheme do not, and CloseIni
 * closes the file.
 */
#include "config/options.h"

#include "config/language.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/startup.h"
#include "core/text.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdint>
#include <limits>
#include <utility>

namespace vx {

// Used by TLanguage::LoadList() when no options object is passed; null until published.
TOptions* Options = nullptr;

namespace {

// Translation keys shared by every Off/On option, by the Off value of MakeOffThen and by Debug.
constexpr const char* kOff = "SING_OPTIONS_BASIC_OFF";
constexpr const char* kOn = "SING_OPTIONS_BASIC_ON";

// One allowed value: its stored name and its translation key.
using TValue = std::pair<const char*, const char*>;

// The translation key is passed twice: once as the key TranslateAll looks up, and once as the
// shown text that TranslateAll later replaces.
TOptionEntry MakeOption(const char* name, std::initializer_list<TValue> values) {
  TOptionEntry option{name, {}};
  for (const auto& [iniName, translateName] : values)
    option.Settings.push_back({iniName, translateName, translateName});
  return option;
}

// Values that are their own translation key.
TOptionEntry MakePlainOption(const char* name, std::initializer_list<const char*> values) {
  TOptionEntry option{name, {}};
  for (const char* value : values)
    option.Settings.push_back({value, value, value});
  return option;
}

// Off comes first, so index 0 in Settings means Off and 1 means On.
TOptionEntry MakeOffOn(const char* name) { return MakeOption(name, {{"Off", kOff}, {"On", kOn}}); }

// "Off" translated, the rest under their own text.
TOptionEntry MakeOffThen(const char* name, std::initializer_list<const char*> values) {
  // Off is index 0 and the listed texts follow it, so MicBoost index 2 is "+12dB".
  TOptionEntry option = MakeOption(name, {{"Off", kOff}});
  for (const char* value : values)
    option.Settings.push_back({value, value, value});
  return option;
}

// Gives null for a null option, for a negative index such as the -1 of an unset choice, and for
// any index past the end.
const TOptionSetting* SettingAt(const TOptionEntry* option, int32_t index) {
  if (!option || index < 0 || static_cast<size_t>(index) >= option->Settings.size())
    return nullptr;
  return &option->Settings[static_cast<size_t>(index)];
}

// Builds numbered keys, such as "DeviceName" with 3 giving "DeviceName3".
std::string Numbered(const char* key, int32_t n) { return key + std::to_string(n); }

} // namespace

// Starts with an empty folder and the file name config.ini; SetPath and SetFileName change them
// before the file is read.
TOptions::TOptions() : FIni({}, "config.ini") { BuildRegistry(); }

void TOptions::BuildRegistry() {
  // Clearing first makes a second call start over, which also drops any values added at run time
  // by AddSetting.
  Categories.clear();
  // The position of a value in its list is the index kept in Settings. Inserting a value shifts
  // the meaning of indices held in memory, while the file stores names and stays readable. Options
  // created with {} get their values at run time.
  Categories.push_back(
      {"Game",
       {MakeOption("SongDisplay", {{"Roulette", "SING_OPTIONS_GAME_SONG_DISPLAY_ROULETTE"},
                                   {"Chessboard", "SING_OPTIONS_GAME_SONG_DISPLAY_CHESSBOARD"}}),
        MakeOption("Language", {}), MakeOffOn("Tabs"),
        MakeOption("Sorting", {{"Edition", "SING_OPTIONS_GAME_SORTING_EDITION"},
                               {"Genre", "SING_OPTIONS_GAME_SORTING_GENRE"},
                               {"Language", "SING_OPTIONS_GAME_SORTING_LANGUAGE"},
                               {"Folder", "SING_OPTIONS_GAME_SORTING_FOLDER"},
                               {"Title", "SING_OPTIONS_GAME_SORTING_TITLE"},
                               {"Artist", "SING_OPTIONS_GAME_SORTING_ARTIST"}}),
        MakeOption("Debug", {{"Off", kOff},
                             {"FPS", "FPS"},
                             {"Simple", "SING_OPTIONS_GAME_DEBUG_SIMPLE"},
                             {"Full", "SING_OPTIONS_GAME_DEBUG_FULL"}})}});
  Categories.push_back(
      {"Graphics",
       {MakePlainOption("Screens", {"1", "2"}), MakeOption("Resolution", {}),
        MakeOffOn("FullScreen"),
        MakeOption("Quality", {{"Very Low", "SING_OPTIONS_BASIC_VERY_LOW"},
                               {"Low", "SING_OPTIONS_BASIC_LOW"},
                               {"Medium", "SING_OPTIONS_BASIC_MEDIUM"},
                               {"High", "SING_OPTIONS_BASIC_HIGH"},
                               {"Very High", "SING_OPTIONS_BASIC_VERY_HIGH"}}),
        MakeOffOn("Oscilloscope"),
        MakeOption("MovieSize", {{"Half", "SING_OPTIONS_GRAPHICS_MOVIE_SIZE_HALF"},
                                 {"Full", "SING_OPTIONS_GRAPHICS_MOVIE_SIZE_FULL"}})}});
  Categories.push_back(
      {"Sound",
       {MakeOffThen("MicBoost", {"+6dB", "+12dB", "+18dB"}), MakeOffOn("ClickAssist"),
        MakeOffOn("BeatClick"), MakePlainOption("Threshold", {"3%", "5%", "10%", "15%", "20%"}),
        MakeOffOn("Echo"),
        MakeOffThen("PreviewVolume",
                    {"10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}),
        MakePlainOption("Buffer",
                        {"Auto", "30", "40", "50", "60", "70", "80", "90", "100", "110", "120"}),
        MakeOffOn("GuideVoice")}});
  Categories.push_back(
      {"Lyrics",
       {MakeOption("LyricsFont", {{"Normal", "SING_OPTIONS_LYRICS_FONT_NORMAL"},
                                  {"Bold", "SING_OPTIONS_LYRICS_FONT_BOLD"},
                                  {"Outline", "SING_OPTIONS_LYRICS_FONT_OUTLINE"}}),
        MakeOption("LyricsEffect", {{"Simple", "SING_OPTIONS_LYRICS_EFFECT_SIMPLE"},
                                    {"Zoom", "SING_OPTIONS_LYRICS_EFFECT_ZOOM"},
                                    {"Slide", "SING_OPTIONS_LYRICS_EFFECT_SLIDE"},
                                    {"Ball", "SING_OPTIONS_LYRICS_EFFECT_BALL"}}),
        MakeOffThen("Solmization", {"Euro", "Jap", "American"})}});
  // Theme and Skin start empty; LoadTheme and LoadSkin treat an empty list as no choice.
  Categories.push_back({"Themes",
                        {MakeOption("Theme", {}), MakeOption("Skin", {}),
                         MakePlainOption("Color", {"Red",          "Scarlet",    "Orange Red",
                                                   "Orange",       "Brown",      "Amber",
                                                   "Golden",       "Yellow",     "Lime",
                                                   "Yellow-green", "Harlequin",  "Green",
                                                   "Emerald",      "Pine Green", "Electric Blue",
                                                   "Sky Blue",     "Azure",      "Cornflower Blue",
                                                   "Blue",         "Indigo",     "Violet",
                                                   "Purple",       "Pink",       "Ruby",
                                                   "Crimson",      "White"})}});
  Categories.push_back({"Record",
                        {MakeOption("SoundCard", {}), MakeOption("Input", {}),
                         MakePlainOption("ChannelL", {"0", "1", "2", "3", "4", "5", "6"}),
                         MakePlainOption("ChannelR", {"0", "1", "2", "3", "4", "5", "6"})}});
  Categories.push_back({"Net",
                        {MakeOffOn("VersionCheck"), MakeOffOn("NetworkSongs"),
                         MakeOffOn("AutoSongUpdates"), MakeOffOn("Phones")}});
}

// A port of our own: below 1024 needs privileges the game never has.
void TOptions::LoadPhonesPort() {
  std::string text;
  // A missing or empty key leaves PhonesPort as it was.
  if (!FIni.ReadString("Net", "PhonesPort", text) || text.empty())
    return; // not written yet: the default
  const std::optional<int32_t> port = ParseInt(text);
  // Anything else, such as "70000" or "abc", is logged and replaced by kDefaultPhonesPort.
  if (port && *port >= kMinPhonesPort && *port <= 65535) {
    Settings.PhonesPort = static_cast<uint16_t>(*port);
    return;
  }
  Log().Error("TOptions.LoadPhonesPort: [Net] PhonesPort=\"" + EscapeLineBreaks(text) +
              "\" is no port from " + std::to_string(kMinPhonesPort) + " to 65535, using " +
              std::to_string(kDefaultPhonesPort));
  Settings.PhonesPort = kDefaultPhonesPort;
}

// One interface only (a test's loopback, or the network the phones are on):
// an IPv4 literal, anything else listens everywhere.
void TOptions::LoadPhonesAddress() {
  std::string text;
  FIni.ReadString("Net", "PhonesAddress", text);
  const std::string address(Trim(text));
  in_addr parsed{};
  // inet_pton with AF_INET returns 1 only for a dotted IPv4 address. An empty value is kept as the
  // every-interface choice, while a name such as "localhost" is logged and cleared.
  if (address.empty() || inet_pton(AF_INET, address.c_str(), &parsed) == 1) {
    Settings.PhonesAddress = address;
    return;
  }
  Log().Error("TOptions.LoadPhonesAddress: [Net] PhonesAddress=\"" + EscapeLineBreaks(text) +
              "\" is no IPv4 address, listening on every interface");
  Settings.PhonesAddress.clear();
}

void TOptions::SetPath(const std::string& folder) { FIni.SetPath(folder); }
void TOptions::SetFileName(const std::string& fileName) { FIni.SetFileName(fileName); }

// ---- registry by number ----------------------------------------------------

int32_t TOptions::GetCategoryCount() const { return static_cast<int32_t>(Categories.size()); }

int32_t TOptions::GetOptionsCount(int32_t categoryNum) const {
  // Out-of-range numbers give zero, and the setting-level functions below build on that.
  if (categoryNum < 0 || categoryNum >= GetCategoryCount())
    return 0;
  return static_cast<int32_t>(Categories[static_cast<size_t>(categoryNum)].Options.size());
}

int32_t TOptions::GetSettingsCount(int32_t categoryNum, int32_t optionNum) const {
  // GetOptionsCount checks the category as well, so any bad number gives 0 and loops over the
  // settings run zero times.
  if (optionNum < 0 || optionNum >= GetOptionsCount(categoryNum))
    return 0;
  const auto& option =
      Categories[static_cast<size_t>(categoryNum)].Options[static_cast<size_t>(optionNum)];
  return static_cast<int32_t>(option.Settings.size());
}

int32_t TOptions::GetCategoryNumber(const std::string& categoryName) const {
  for (size_t i = 0; i < Categories.size(); ++i)
    if (Categories[i].Name == categoryName)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t TOptions::GetOptionNumber(int32_t categoryNum, const std::string& optionName) const {
  if (categoryNum < 0 || categoryNum >= GetCategoryCount())
    return -1;
  const auto& options = Categories[static_cast<size_t>(categoryNum)].Options;
  for (size_t i = 0; i < options.size(); ++i)
    if (options[i].Name == optionName)
      return static_cast<int32_t>(i);
  return -1;
}

int32_t TOptions::GetSettingNumber(int32_t categoryNum, int32_t optionNum,
                                   const std::string& settingIniName) const {
  // Stored names are compared exactly and with case; the first match wins.
  int32_t count = GetSettingsCount(categoryNum, optionNum);
  for (int32_t i = 0; i < count; ++i)
    if (GetSettingIniName(categoryNum, optionNum, i) == settingIniName)
      return i;
  return -1;
}

std::string TOptions::GetSettingIniName(int32_t categoryNum, int32_t optionNum,
                                        int32_t settingNum) const {
  // Empty for any out-of-range triple.
  if (settingNum < 0 || settingNum >= GetSettingsCount(categoryNum, optionNum))
    return {};
  return Categories[static_cast<size_t>(categoryNum)]
      .Options[static_cast<size_t>(optionNum)]
      .Settings[static_cast<size_t>(settingNum)]
      .IniName;
}

std::string TOptions::GetSettingTranslatedName(int32_t categoryNum, int32_t optionNum,
                                               int32_t settingNum) const {
  if (settingNum < 0 || settingNum >= GetSettingsCount(categoryNum, optionNum))
    return "asd";
  return Categories[static_cast<size_t>(categoryNum)]
      .Options[static_cast<size_t>(optionNum)]
      .Settings[static_cast<size_t>(settingNum)]
      .TranslatedName;
}

// ---- registry by names -----------------------------------------------------

TOptionEntry* TOptions::FindOption(const std::string& category, const std::string& option) {
  // Returns the first option whose category and option names both match exactly.
  for (auto& c : Categories)
    if (c.Name == category)
      for (auto& o : c.Options)
        if (o.Name == option)
          return &o;
  return nullptr;
}

const TOptionEntry* TOptions::FindOption(const std::string& category,
                                         const std::string& option) const {
  // Reuses the search of the non-const overload, which changes nothing.
  return const_cast<TOptions*>(this)->FindOption(category, option);
}

void TOptions::ClearSettings(const std::string& category, const std::string& option) {
  // Does nothing for an unknown option; the same holds for AddSetting below.
  if (auto* entry = FindOption(category, option))
    entry->Settings.clear();
}

void TOptions::AddSetting(const std::string& category, const std::string& option,
                          const std::string& iniName, const std::string& translateName) {
  // Duplicates are accepted, so LoadCustomResolution checks with GetSettingNumber first.
  if (auto* entry = FindOption(category, option))
    entry->Settings.push_back({iniName, translateName, translateName});
}

int32_t TOptions::GetSettingsCount(const std::string& category, const std::string& option) const {
  const auto* entry = FindOption(category, option);
  return entry ? static_cast<int32_t>(entry->Settings.size()) : 0;
}

int32_t TOptions::GetSettingNumber(const std::string& category, const std::string& option,
                                   const std::string& iniName) const {
  if (const auto* entry = FindOption(category, option))
    for (size_t i = 0; i < entry->Settings.size(); ++i)
      if (entry->Settings[i].IniName == iniName)
        return static_cast<int32_t>(i);
  return -1;
}

std::string TOptions::GetSettingIniName(const std::string& category, const std::string& option,
                                        int32_t settingNum) const {
  const TOptionSetting* setting = SettingAt(FindOption(category, option), settingNum);
  return setting ? setting->IniName : std::string();
}

int32_t TOptions::IndexOfSetting(const std::string& category, const std::string& option,
                                 const std::string& iniName) const {
  return GetSettingNumber(category, option, iniName);
}

std::string TOptions::IniNameOf(const std::string& category, const std::string& option,
                                int32_t index) const {
  return GetSettingIniName(category, option, index);
}

void TOptions::TranslateAll() {
  // Does nothing while no language is published.
  if (Language)
    TranslateAll(*Language);
}

void TOptions::TranslateAll(const TLanguage& language) {
  for (auto& category : Categories)
    for (auto& option : category.Options)
      for (auto& setting : option.Settings)
        setting.TranslatedName = language.Translate(setting.TranslateName);
}

// The build's VX_DEFAULT_VERSION_SERVICE, compared in SaveAll to decide whether the key is
// written.
const char* DefaultVersionService() { return VX_DEFAULT_VERSION_SERVICE; }

// ---- one indexed option ----------------------------------------------------

void TOptions::LoadOption(const char* category, const char* option, int32_t& field) {
  const TOptionEntry* entry = FindOption(category, option);
  // An unknown option leaves `field` unchanged.
  if (!entry)
    return;
  std::string text;
  FIni.ReadString(category, option, text);
  int32_t index = GetSettingNumber(category, option, text);
  // A missing key, or a name not among the current values (such as "on" against "On"), gives -1
  // and keeps the field's previous value.
  if (index >= 0)
    field = index;
}

void TOptions::SaveOption(const char* category, const char* option, int32_t field) {
  // An out-of-range index such as -1 writes nothing, so the key in the file stays as it was.
  if (const TOptionSetting* setting = SettingAt(FindOption(category, option), field))
    FIni.WriteString(category, option, setting->IniName);
}

// ---- loading ---------------------------------------------------------------

bool TOptions::LoadAll() {
  // A failed open returns false with Settings unchanged.
  if (!FIni.OpenIniFileRead())
    return false;
  auto& s = Settings;
  // Language, Theme, Skin and Resolution are loaded by their own methods once their values are
  // listed.
  LoadOption("Game", "SongDisplay", s.SongDisplay);
  LoadOption("Game", "Tabs", s.Tabs);
  LoadOption("Game", "Sorting", s.Sorting);
  LoadOption("Game", "Debug", s.Debug);

  LoadOption("Graphics", "Screens", s.Screens);
  LoadOption("Graphics", "FullScreen", s.FullScreen);
  LoadOption("Graphics", "Quality", s.Quality);
  LoadOption("Graphics", "Oscilloscope", s.Oscilloscope);
  LoadOption("Graphics", "MovieSize", s.MovieSize);

  LoadOption("Sound", "MicBoost", s.MicBoost);
  LoadOption("Sound", "ClickAssist", s.ClickAssist);
  LoadOption("Sound", "BeatClick", s.BeatClick);
  LoadOption("Sound", "Threshold", s.Threshold);
  LoadOption("Sound", "Echo", s.Echo);
  LoadOption("Sound", "PreviewVolume", s.PreviewVolume);
  LoadOption("Sound", "Buffer", s.Buffer);
  LoadOption("Sound", "GuideVoice", s.GuideVoice);

  LoadOption("Lyrics", "LyricsFont", s.LyricsFont);
  LoadOption("Lyrics", "LyricsEffect", s.LyricsEffect);
  LoadOption("Lyrics", "Solmization", s.Solmization);

  LoadOption("Themes", "Color", s.Color);

  // Eight numbered pairs, SoundCard1L to SoundCard8R; each side is clamped into 0..kMaxChannel
  // after reading, so -3 becomes 0.
  for (int32_t n = 1; n <= 8; ++n) {
    auto& pair = s.SoundCard[static_cast<size_t>(n - 1)];
    FIni.ReadInteger("SoundCards", "SoundCard" + std::to_string(n) + "L", pair[0]);
    FIni.ReadInteger("SoundCards", "SoundCard" + std::to_string(n) + "R", pair[1]);
    // Singer numbers, like the channels of a capture device.
    pair[0] = Clamp(pair[0], 0, kMaxChannel);
    pair[1] = Clamp(pair[1], 0, kMaxChannel);
  }

  FIni.ReadInteger("Record", "MicDelay", s.MicDelay);
  // Clamped into 0..kMaxMicDelay whatever the file held.
  s.MicDelay = Clamp(s.MicDelay, 0, kMaxMicDelay);

  LoadOption("Net", "VersionCheck", s.VersionCheck);
  LoadOption("Net", "NetworkSongs", s.NetworkSongs);
  LoadOption("Net", "AutoSongUpdates", s.AutoSongUpdates);
  LoadOption("Net", "Phones", s.Phones);
  LoadPhonesPort();
  LoadPhonesAddress();

  FIni.ReadString("Net", "VersionService", s.VersionService);
  FIni.ReadString("Net", "Profile", s.Profile);
  // Defaults are set before reading so that a missing key keeps them. Only the exact texts
  // Key_PageUp and Key_PageDown change a code; any other text keeps the default.
  s.KeySortPrev = 273;
  s.KeySortNext = 274;
  std::string sortPrev = "Key_Up";
  std::string sortNext = "Key_Down";
  FIni.ReadString("Keys", "SortPrev", sortPrev);
  FIni.ReadString("Keys", "SortNext", sortNext);
  if (sortPrev == "Key_PageUp")
    s.KeySortPrev = 280;
  if (sortNext == "Key_PageDown")
    s.KeySortNext = 281;

  FIni.ReadString("Path", "Songs", s.Songs);
  // Closed here, so the separate readers further down depend on the file being opened again.
  FIni.CloseIniFile();
  return true;
}

void TOptions::LoadSoundCards() {
  FIni.OpenIniFileRead();
  int32_t n = 1;
  // Stops at the first missing number: DeviceName1, DeviceName2 and DeviceName4 load only two
  // cards.
  for (; FIni.ValueExists("Record", Numbered("DeviceName", n)); ++n) {
    // Numbers beyond kMaxSoundCards are logged once and the rest are ignored.
    if (n > kMaxSoundCards) {
      Log().Error("TOptions.LoadSoundCards: more than " + std::to_string(kMaxSoundCards) +
                  " capture devices in " + FIni.GetFileName() + ", ignoring the rest");
      break;
    }
    LoadSoundCard(n);
  }
  // n stays 1 only when DeviceName1 is absent; the first card in CardList then gets left channel
  // 1.
  if (n == 1 && !Settings.CardList.empty())
    Settings.CardList.front().ChannelL = 1;
}

void TOptions::LoadSoundCard(int32_t n) {
  std::string name;
  FIni.ReadString("Record", Numbered("DeviceName", n), name);
  auto& cards = Settings.CardList;
  size_t index = 0;
  // Cards are matched by exact name.
  while (index < cards.size() && cards[index].Name != name)
    ++index;
  // The new card lands at position `index`, so the reference below finds it.
  if (index == cards.size()) {
    // A device remembered from an earlier run that is not present now.
    TSoundCard card;
    card.Name = name;
    card.Available = false;
    cards.push_back(card);
  }
  TSoundCard& card = cards[index];
  FIni.ReadInteger("Record", Numbered("Input", n), card.Input);
  FIni.ReadInteger("Record", Numbered("ChannelL", n), card.ChannelL);
  FIni.ReadInteger("Record", Numbered("ChannelR", n), card.ChannelR);
  // -1 means no delay of its own unless the file gives one; ClampSoundCard keeps every negative
  // value as -1, and SaveAll then deletes the key.
  card.Delay = -1;
  FIni.ReadInteger("Record", Numbered("Delay", n), card.Delay);
  ClampSoundCard(index);
}

void TOptions::ClampSoundCard(size_t index) {
  TSoundCard& card = Settings.CardList[index];
  card.ChannelL = Clamp(card.ChannelL, 0, kMaxChannel);
  card.Delay = card.Delay < 0 ? -1 : Clamp(card.Delay, 0, kMaxMicDelay);
  card.ChannelR = Clamp(card.ChannelR, 0, kMaxChannel);
  int32_t maxInput = std::numeric_limits<int32_t>::max();
  // The device limits the input only when the card is available and InputCountOf is set: 2 inputs
  // allow 0..1, and 0 inputs give max(-1, 0) = 0. An unavailable card keeps any non-negative
  // input.
  if (card.Available && InputCountOf)
    maxInput = std::max(InputCountOf(static_cast<int32_t>(index)) - 1, 0);
  card.Input = Clamp(card.Input, 0, maxInput);
}

void TOptions::LoadNames() {
  // Reads P1 to P6 into the six names; each failed read is logged with its number.
  for (int32_t n = 1; n <= 6; ++n)
    if (!FIni.ReadString("Name", Numbered("P", n), Settings.Name[static_cast<size_t>(n - 1)]))
      Log().Error("TOptions.LoadNames: " + FIni.GetFileName() +
                  " is not open for reading, player name " + std::to_string(n) + " not loaded");
}

void TOptions::LoadTheme() {
  // 0 when any theme is listed, otherwise -1; LoadOption then takes the stored name's index if
  // that name is listed.
  Settings.ThemeI = GetSettingsCount("Themes", "Theme") > 0 ? 0 : -1;
  LoadOption("Themes", "Theme", Settings.ThemeI);
}

void TOptions::LoadSkin() {
  if (GetSettingsCount("Themes", "Skin") == 0) {
    Settings.SkinNo = -1; // start-up stops with "Can't load skin"
    return;
  }
  // The first skin is the fallback when the stored name is not listed.
  Settings.SkinNo = 0;
  LoadOption("Themes", "Skin", Settings.SkinNo);
}

void TOptions::LoadCustomResolution() {
  Settings.Resolution = -1;
  std::string text;
  FIni.ReadString("Graphics", "Resolution", text);
  // Only text containing an x is considered; without one, Resolution stays -1.
  if (text.find('x') == std::string::npos)
    return;
  // ParseResolution decides the form; a rejected value is logged and not listed.
  if (!ParseResolution(text)) {
    Log().Error("TOptions.LoadCustomResolution: ignoring resolution \"" + EscapeLineBreaks(text) +
                "\" (expected width x height, for example 1366x768)");
    return;
  }
  // Added only once, so that LoadResolution, called afterwards, finds its index: "1366x768" absent
  // from the list becomes its last value.
  if (GetSettingNumber("Graphics", "Resolution", text) < 0)
    AddSetting("Graphics", "Resolution", text, text);
}

void TOptions::LoadResolution() {
  // -1 stays when the stored name is not listed, and SaveAll then leaves the key as it was.
  Settings.Resolution = -1;
  LoadOption("Graphics", "Resolution", Settings.Resolution);
}

void TOptions::LoadDisplay() {
  Settings.Display.clear();
  FIni.ReadString("Graphics", "Display", Settings.Display);
}

void TOptions::LoadLanguage() { LoadOption("Game", "Language", Settings.Language); }

void TOptions::CloseIni() { FIni.CloseIniFile(); }

// ---- saving ----------------------------------------------------------------

bool TOptions::SaveAll() {
  // A failed open returns false before anything is written.
  if (!FIni.OpenIniFileWrite())
    return false;
  // Display is refreshed from the callback before writing, when one is set.
  if (CurrentDisplay)
    Settings.Display = CurrentDisplay();
  const auto& s = Settings;
  SaveOption("Game", "SongDisplay", s.SongDisplay);
  SaveOption("Game", "Language", s.Language);
  SaveOption("Game", "Tabs", s.Tabs);
  SaveOption("Game", "Sorting", s.Sorting);
  SaveOption("Game", "Debug", s.Debug);

  SaveOption("Graphics", "Screens", s.Screens);
  SaveOption("Graphics", "FullScreen", s.FullScreen);
  SaveOption("Graphics", "Resolution", s.Resolution);
  // An empty display name leaves the file's key untouched.
  if (!s.Display.empty())
    FIni.WriteString("Graphics", "Display", s.Display);
  SaveOption("Graphics", "Quality", s.Quality);
  SaveOption("Graphics", "Oscilloscope", s.Oscilloscope);
  SaveOption("Graphics", "MovieSize", s.MovieSize);

  SaveOption("Sound", "MicBoost", s.MicBoost);
  SaveOption("Sound", "ClickAssist", s.ClickAssist);
  SaveOption("Sound", "BeatClick", s.BeatClick);
  SaveOption("Sound", "Threshold", s.Threshold);
  SaveOption("Sound", "Echo", s.Echo);
  SaveOption("Sound", "PreviewVolume", s.PreviewVolume);
  SaveOption("Sound", "Buffer", s.Buffer);
  SaveOption("Sound", "GuideVoice", s.GuideVoice);

  SaveOption("Lyrics", "LyricsFont", s.LyricsFont);
  SaveOption("Lyrics", "LyricsEffect", s.LyricsEffect);
  SaveOption("Lyrics", "Solmization", s.Solmization);

  SaveOption("Themes", "Theme", s.ThemeI);
  SaveOption("Themes", "Skin", s.SkinNo);
  SaveOption("Themes", "Color", s.Color);

  // Cards are written as DeviceName1 onward in CardList order, the numbering LoadSoundCards reads
  // back.
  for (size_t i = 0; i < s.CardList.size(); ++i) {
    int32_t n = static_cast<int32_t>(i + 1);
    const TSoundCard& card = s.CardList[i];
    FIni.WriteString("Record", Numbered("DeviceName", n), card.Name);
    FIni.WriteInteger("Record", Numbered("Input", n), card.Input);
    FIni.WriteInteger("Record", Numbered("ChannelL", n), card.ChannelL);
    FIni.WriteInteger("Record", Numbered("ChannelR", n), card.ChannelR);
    // A negative delay removes the key, matching the -1 that LoadSoundCard gives an absent key.
    if (card.Delay >= 0)
      FIni.WriteInteger("Record", Numbered("Delay", n), card.Delay);
    else
      FIni.DeleteKey("Record", Numbered("Delay", n));
  }
  // No delay is the default: a file that never had one stays as it was.
  if (s.MicDelay != 0)
    FIni.WriteInteger("Record", "MicDelay", s.MicDelay);
  else
    FIni.DeleteKey("Record", "MicDelay");

  FIni.WriteString("Net", "Profile", s.Profile);
  // Written only when it differs from the build's, so a later build's
  // default reaches players who never chose one.
  if (s.VersionService != DefaultVersionService())
    FIni.WriteString("Net", "VersionService", s.VersionService);
  else
    FIni.DeleteKey("Net", "VersionService");
  SaveOption("Net", "VersionCheck", s.VersionCheck);
  SaveOption("Net", "NetworkSongs", s.NetworkSongs);
  SaveOption("Net", "AutoSongUpdates", s.AutoSongUpdates);
  SaveOption("Net", "Phones", s.Phones);
  // The port is always written; the address only when one is set.
  FIni.WriteInteger("Net", "PhonesPort", s.PhonesPort);
  if (!s.PhonesAddress.empty())
    FIni.WriteString("Net", "PhonesAddress", s.PhonesAddress);
  else
    FIni.DeleteKey("Net", "PhonesAddress");
  // The result of closing is the method's result.
  return FIni.CloseIniFile();
}

bool TOptions::SaveDisplay() {
  if (!CurrentDisplay)
    return true;
  const std::string display = CurrentDisplay();
  if (display == Settings.Display)
    return true; // an unchanged file stays untouched
  // Settings.Display changes only after the open succeeds, so a failed open keeps the old value
  // and the next call tries again.
  if (!FIni.OpenIniFileWrite())
    return false;
  Settings.Display = display;
  FIni.WriteString("Graphics", "Display", display);
  return FIni.CloseIniFile();
}

bool TOptions::SaveNames() {
  if (!FIni.OpenIniFileWrite())
    return false;
  // All six names are written, empty ones included.
  for (int32_t n = 1; n <= 6; ++n)
    FIni.WriteString("Name", Numbered("P", n), Settings.Name[static_cast<size_t>(n - 1)]);
  return FIni.CloseIniFile();
}

bool TOptions::SaveProfile() {
  if (!FIni.OpenIniFileWrite())
    return false;
  // An empty profile removes the key instead of writing an empty value.
  if (!Settings.Profile.empty())
    FIni.WriteString("Net", "Profile", Settings.Profile);
  else
    FIni.DeleteKey("Net", "Profile");
  return FIni.CloseIniFile();
}

} // namespace vx
