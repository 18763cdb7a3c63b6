/*
 * Tests TOptions, the settings store. It holds a registry of categories, options and their allowed
 * values, plus Settings with the chosen index of each, read from and written to config.ini in the
 * folder given to SetPath. LoadAll opens, reads and closes the file in one call. LoadSoundCards
 * opens it and leaves it open, so the narrower loaders (names, resolution, theme, skin, language)
 * can follow until CloseIni. SaveAll, SaveNames and SaveProfile rewrite the file and keep sections
 * and keys they do not own. TStore gives each test a fresh folder, and Lines and IsOrderedSubset
 * compare saved text line by line.
 */
#include "config/options.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "config/inifile.h"
#include "support/test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SourceDir;
using test::TempDir;
using test::WriteFile;

// Splits on newlines. A final line without a newline is still kept, and a CR stays part of its
// line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  return lines;
}

// True when `part` appears in `whole` in the same order (other lines may lie between).
bool IsOrderedSubset(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  // Greedy match: each line of whole advances at most one step in part. For example, part {a,c} in
  // whole {a,b,c} reaches at == 2 and succeeds.
  size_t at = 0;
  for (const auto& line : whole)
    if (at < part.size() && line == part[at])
      ++at;
  return at == part.size();
}

// A settings store on a config.ini with the given text in a fresh folder.
struct TStore {
  // Declared first, so the folder exists before Options is built and is removed only after Options
  // is destroyed.
  TempDir Dir;
  TOptions Options;
  // nullopt means no config.ini at all, which differs from an empty file.
  explicit TStore(std::optional<std::string> text) {
    if (text)
      WriteFile(Dir / "config.ini", *text);
    Options.SetPath(Dir.path().string());
  }
  fs::path File() const { return Dir / "config.ini"; }
  // Reads the file from disk on each call, so the result reflects the latest save.
  TIniFile Saved() const { return TIniFile::Parse(ReadFile(File())); }
};

// ---- registry ---------------------------------------------------------------

TEST(OptionsRegistry, CategoriesAndOptionsInOrder) {
  // Categories and their options are held in registration order, and GetCategoryNumber returns a
  // position in Categories.
  TOptions options;
  std::vector<std::string> categories;
  for (const auto& c : options.Categories)
    categories.push_back(c.Name);
  EXPECT_EQ(categories, (std::vector<std::string>{"Game", "Graphics", "Sound", "Lyrics", "Themes",
                                                  "Record", "Net"}));
  auto optionNames = [&](const char* category) {
    std::vector<std::string> names;
    for (const auto& o : options.Categories[options.GetCategoryNumber(category)].Options)
      names.push_back(o.Name);
    return names;
  };
  EXPECT_EQ(optionNames("Game"),
            (std::vector<std::string>{"SongDisplay", "Language", "Tabs", "Sorting", "Debug"}));
  EXPECT_EQ(optionNames("Sound"),
            (std::vector<std::string>{"MicBoost", "ClickAssist", "BeatClick", "Threshold", "Echo",
                                      "PreviewVolume", "Buffer", "GuideVoice"}));
  EXPECT_EQ(optionNames("Net"), (std::vector<std::string>{"VersionCheck", "NetworkSongs",
                                                          "AutoSongUpdates", "Phones"}));
}

// Each default index in Settings is checked by the value name it selects. The sort keys, skin and
// resolution are raw values, with -1 meaning nothing chosen yet.
TEST(OptionsRegistry, DefaultsNameTheRightValues) {
  TOptions options;
  const auto& s = options.Settings;
  struct TCase {
    const char* Category;
    const char* Option;
    int32_t Index;
    const char* IniName;
  } cases[] = {
      {"Game", "SongDisplay", s.SongDisplay, "Chessboard"},
      {"Game", "Sorting", s.Sorting, "Folder"},
      {"Graphics", "Quality", s.Quality, "Very Low"},
      {"Graphics", "FullScreen", s.FullScreen, "On"},
      {"Sound", "MicBoost", s.MicBoost, "+6dB"},
      {"Sound", "Threshold", s.Threshold, "5%"},
      {"Sound", "PreviewVolume", s.PreviewVolume, "70%"},
      {"Sound", "Buffer", s.Buffer, "Auto"},
      {"Sound", "GuideVoice", s.GuideVoice, "On"},
      {"Lyrics", "LyricsFont", s.LyricsFont, "Outline"},
      {"Lyrics", "LyricsEffect", s.LyricsEffect, "Zoom"},
      {"Themes", "Color", s.Color, "Cornflower Blue"},
      {"Net", "VersionCheck", s.VersionCheck, "On"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(options.GetSettingIniName(c.Category, c.Option, c.Index), c.IniName) << c.Option;
  EXPECT_EQ(s.KeySortPrev, 273);
  EXPECT_EQ(s.KeySortNext, 274);
  EXPECT_EQ(s.SkinNo, -1);
  EXPECT_EQ(s.Resolution, -1);
}

// TranslateName is the key later passed to the language. Common labels share keys such as
// SING_OPTIONS_BASIC_OFF, while plain numbers and percentages are their own key.
TEST(OptionsRegistry, TranslationKeysOfValues) {
  TOptions options;
  auto key = [&](const char* category, const char* option, int32_t n) {
    return options.FindOption(category, option)->Settings[static_cast<size_t>(n)].TranslateName;
  };
  EXPECT_EQ(key("Game", "Tabs", 0), "SING_OPTIONS_BASIC_OFF");
  EXPECT_EQ(key("Game", "Tabs", 1), "SING_OPTIONS_BASIC_ON");
  EXPECT_EQ(key("Game", "Debug", 0), "SING_OPTIONS_BASIC_OFF");
  EXPECT_EQ(key("Game", "Debug", 1), "FPS");
  EXPECT_EQ(key("Sound", "PreviewVolume", 0), "SING_OPTIONS_BASIC_OFF");
  EXPECT_EQ(key("Sound", "PreviewVolume", 1), "10%");
  EXPECT_EQ(key("Lyrics", "Solmization", 0), "SING_OPTIONS_BASIC_OFF");
  EXPECT_EQ(key("Graphics", "Quality", 4), "SING_OPTIONS_BASIC_VERY_HIGH");
  EXPECT_EQ(key("Record", "ChannelR", 6), "6");
}

// Unknown or out-of-range category, option and value lookups give 0, -1 or an empty name, and the
// translated name falls back to "asd". Value names are case-sensitive. AddSetting and
// ClearSettings on unknown names change nothing.
TEST(OptionsRegistry, NumbersOutOfRange) {
  TOptions options;
  EXPECT_EQ(options.GetOptionsCount(-1), 0);
  EXPECT_EQ(options.GetOptionsCount(7), 0);
  EXPECT_EQ(options.GetSettingsCount(0, 99), 0);
  EXPECT_EQ(options.GetCategoryNumber("game"), -1); // exact names only
  EXPECT_EQ(options.GetOptionNumber(99, "Tabs"), -1);
  EXPECT_EQ(options.GetSettingNumber(0, 2, "on"), -1);
  EXPECT_EQ(options.GetSettingNumber(0, 2, "On"), 1);
  EXPECT_EQ(options.GetSettingIniName(0, 2, 2), "");
  EXPECT_EQ(options.GetSettingTranslatedName(0, 2, 2), "asd");
  EXPECT_EQ(options.GetSettingTranslatedName(-1, 0, 0), "asd");
  EXPECT_EQ(options.GetSettingsCount("Game", "Nope"), 0);
  EXPECT_EQ(options.GetSettingNumber("Nope", "Tabs", "On"), -1);
  options.AddSetting("Nope", "Tabs", "x", "x"); // nothing to add to
  options.ClearSettings("Game", "Nope");
  EXPECT_EQ(options.GetSettingsCount("Game", "Tabs"), 2);
}

// ---- loading ----------------------------------------------------------------

struct TLoadCase {
  const char* Name;
  const char* File;
  // Runs on the loaded store. Its failures are reported under the case name through SCOPED_TRACE.
  std::function<void(TOptions&)> Check;
};

// Value names must match exactly, while section and key names match without case. A value that
// names nothing keeps the default: Sorting=folder leaves index 3, which is Folder.
TEST(OptionsLoad, TableOfCases) {
  const TLoadCase cases[] = {
      {"value in other case is ignored", "[Game]\nSorting=folder\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Sorting, 3); }},
      {"section and key in other case", "[game]\nSORTING=Artist\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Sorting, 5); }},
      {"unknown value keeps the default", "[Game]\nSorting=Popularity\nSongDisplay=\n",
       [](TOptions& o) {
         EXPECT_EQ(o.Settings.Sorting, 3);
         // An empty value also keeps the default.
         EXPECT_EQ(o.Settings.SongDisplay, 1);
       }},
      {"blanks around a value", "[Game]\nSorting =  Artist \r\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Sorting, 5); }},
      {"last category loads", "[Net]\nAutoSongUpdates=Off\nVersionCheck=Off\nProfile=Anna\n",
       [](TOptions& o) {
         EXPECT_EQ(o.Settings.AutoSongUpdates, 0);
         EXPECT_EQ(o.Settings.VersionCheck, 0);
         // NetworkSongs is absent from the file and keeps its default of 1, and Profile is free
         // text.
         EXPECT_EQ(o.Settings.NetworkSongs, 1);
         EXPECT_EQ(o.Settings.Profile, "Anna");
       }},
      {"every category",
       "[Graphics]\nQuality=High\n[Sound]\nBuffer=90\n[Lyrics]\nSolmization=Jap\n"
       "[Themes]\nColor=White\n",
       [](TOptions& o) {
         EXPECT_EQ(o.Settings.Quality, 3);
         // Buffer=90 is index 7 of its value list, and White is index 25 of the colors.
         EXPECT_EQ(o.Settings.Buffer, 7);
         EXPECT_EQ(o.Settings.Solmization, 2);
         EXPECT_EQ(o.Settings.Color, 25);
       }},
      {"guide voice off", "[Sound]\nGuideVoice=Off\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.GuideVoice, 0); }},
      {"guide voice neither on nor off stays on", "[Sound]\nGuideVoice=Loud\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.GuideVoice, 1); }},
      {"sort keys", "[Keys]\nSortPrev=Key_PageUp\nSortNext=Key_PageDown\n",
       [](TOptions& o) {
         // Only these exact value names are accepted. Any other key name or a different case
         // leaves both defaults, as the next case shows.
         EXPECT_EQ(o.Settings.KeySortPrev, 280);
         EXPECT_EQ(o.Settings.KeySortNext, 281);
       }},
      {"other sort keys stay arrows", "[Keys]\nSortPrev=Key_Left\nSortNext=key_pagedown\n",
       [](TOptions& o) {
         EXPECT_EQ(o.Settings.KeySortPrev, 273);
         EXPECT_EQ(o.Settings.KeySortNext, 274);
       }},
      {"song folder", "[Path]\nSongs=/media/karaoke/Songs\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Songs, "/media/karaoke/Songs"); }},
      {"old sound-card pairs clamped",
       "[SoundCards]\nSoundCard1L=2\nSoundCard1R=99\nSoundCard8L=-4\nSoundCard8R=x\n",
       [](TOptions& o) {
         // SoundCardNL and SoundCardNR fill SoundCard[N-1]. Numbers are clamped into 0..6 (99
         // becomes 6, -4 becomes 0), and text that is not a number gives 0.
         EXPECT_EQ(o.Settings.SoundCard[0][0], 2);
         EXPECT_EQ(o.Settings.SoundCard[0][1], 6);
         EXPECT_EQ(o.Settings.SoundCard[7][0], 0);
         EXPECT_EQ(o.Settings.SoundCard[7][1], 0);
       }},
      {"names are not read by LoadAll", "[Name]\nP1=Anna\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Name[0], ""); }},
      {"garbage file", "\x00\xff\xfe[[[\n=\n[Game\nSorting=Artist\n",
       [](TOptions& o) { EXPECT_EQ(o.Settings.Sorting, 3); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TStore store(std::string(c.File));
    // LoadAll succeeds even on a garbage file. There "[Game" is no section header, so the Sorting
    // line under it is ignored.
    ASSERT_TRUE(store.Options.LoadAll());
    c.Check(store.Options);
    // The file must be closed again after LoadAll, or later loads and saves would be refused.
    EXPECT_EQ(store.Options.IniMode(), TIniFileMode::Closed);
  }
}

// PhonesPort takes only whole numbers from 1024 to 65535, with blanks trimmed. Anything else,
// including an overflowing number, keeps 8443. Phones accepts On and Off and otherwise stays off.
TEST(OptionsLoad, PhonesAndTheirPort) {
  struct TCase {
    const char* File;
    int32_t Phones;
    uint16_t Port;
  };
  const TCase cases[] = {
      {"", 0, 8443},
      {"[Net]\nPhones=On\nPhonesPort=9000\n", 1, 9000},
      {"[Net]\nPhones=Off\nPhonesPort= 1024 \n", 0, 1024},
      {"[Net]\nPhonesPort=65535\n", 0, 65535},
      {"[Net]\nPhonesPort=1023\n", 0, 8443},
      {"[Net]\nPhonesPort=65536\n", 0, 8443},
      {"[Net]\nPhonesPort=-8443\n", 0, 8443},
      {"[Net]\nPhonesPort=84x3\n", 0, 8443},
      {"[Net]\nPhonesPort=\n", 0, 8443},
      {"[Net]\nPhones=Maybe\nPhonesPort=99999999999999999999\n", 0, 8443},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TStore store(std::string(c.File));
    ASSERT_TRUE(store.Options.LoadAll());
    EXPECT_EQ(store.Options.Settings.Phones, c.Phones);
    EXPECT_EQ(store.Options.Settings.PhonesPort, c.Port);
  }
}

// Only a dotted four-part IPv4 literal with parts up to 255 is kept, after trimming. Host names,
// IPv6, ports or extra text give an empty address, which stands for every interface.
TEST(OptionsLoad, PhonesAddressIsAnIpv4LiteralOrEveryInterface) {
  struct TCase {
    const char* File;
    const char* Address;
  };
  const TCase cases[] = {
      {"", ""},
      {"[Net]\nPhonesAddress=\n", ""},
      {"[Net]\nPhonesAddress=127.0.0.1\n", "127.0.0.1"},
      {"[Net]\nPhonesAddress= 192.168.1.20 \n", "192.168.1.20"},
      {"[Net]\nPhonesAddress=0.0.0.0\n", "0.0.0.0"},
      {"[Net]\nPhonesAddress=localhost\n", ""},
      {"[Net]\nPhonesAddress=::1\n", ""},
      {"[Net]\nPhonesAddress=256.1.1.1\n", ""},
      {"[Net]\nPhonesAddress=10.0.0\n", ""},
      {"[Net]\nPhonesAddress=10.0.0.1:8443\n", ""},
      {"[Net]\nPhonesAddress=10.0.0.1; rm\n", ""},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.File);
    TStore store(std::string(c.File));
    ASSERT_TRUE(store.Options.LoadAll());
    EXPECT_EQ(store.Options.Settings.PhonesAddress, c.Address);
  }
}

// A rejected address loads as empty, and an empty address is not written, so the bad text also
// leaves the file.
TEST(OptionsSave, PhonesAddressIsWrittenOnlyWhenChosen) {
  TStore store(std::string("[Net]\nPhonesAddress=127.0.0.1\n"));
  ASSERT_TRUE(store.Options.LoadAll());
  ASSERT_TRUE(store.Options.SaveAll());
  EXPECT_EQ(store.Saved().Get("Net", "PhonesAddress"), "127.0.0.1");

  TStore bad(std::string("[Net]\nPhonesAddress=somewhere\n"));
  ASSERT_TRUE(bad.Options.LoadAll());
  ASSERT_TRUE(bad.Options.SaveAll());
  EXPECT_FALSE(bad.Saved().ValueExists("Net", "PhonesAddress"));
}

TEST(OptionsSave, PhonesAndTheirPortSurviveASave) {
  TStore store(std::string("[Net]\nPhones=On\nPhonesPort=9443\n"));
  ASSERT_TRUE(store.Options.LoadAll());
  ASSERT_TRUE(store.Options.SaveAll());
  TIniFile saved = store.Saved();
  EXPECT_EQ(saved.Get("Net", "Phones"), "On");
  EXPECT_EQ(saved.Get("Net", "PhonesPort"), "9443");

  // With no file, the first save writes the defaults Off and 8443.
  TStore fresh(std::nullopt);
  ASSERT_TRUE(fresh.Options.SaveAll());
  EXPECT_EQ(fresh.Saved().Get("Net", "Phones"), "Off");
  EXPECT_EQ(fresh.Saved().Get("Net", "PhonesPort"), "8443");
}

// Loading a missing file is no error and does not create it. The first SaveAll writes every option
// that has a chosen value. Resolution and Language get no key, since nothing is chosen or listed.
// Reloading gives Color 17, which is Cornflower Blue.
TEST(OptionsLoad, MissingFileGivesDefaultsAndTheFirstSaveCreatesIt) {
  TStore store(std::nullopt);
  ASSERT_TRUE(store.Options.LoadAll());
  TOptions defaults;
  EXPECT_EQ(store.Options.Settings.Sorting, defaults.Settings.Sorting);
  EXPECT_EQ(store.Options.Settings.PreviewVolume, defaults.Settings.PreviewVolume);
  EXPECT_FALSE(fs::exists(store.File()));

  ASSERT_TRUE(store.Options.SaveAll());
  TIniFile saved = store.Saved();
  EXPECT_EQ(saved.Get("Game", "Sorting"), "Folder");
  EXPECT_EQ(saved.Get("Sound", "PreviewVolume"), "70%");
  EXPECT_EQ(saved.Get("Themes", "Color"), "Cornflower Blue");
  EXPECT_EQ(saved.Get("Net", "Profile"), "");
  EXPECT_FALSE(saved.ValueExists("Graphics", "Resolution")); // nothing chosen yet
  EXPECT_FALSE(saved.ValueExists("Game", "Language"));

  TOptions reread;
  reread.SetPath(store.Dir.path().string());
  ASSERT_TRUE(reread.LoadAll());
  EXPECT_EQ(reread.Settings.Color, 17);
}

TEST(OptionsLoad, LeftoverOfAKilledSaveGoesWhenTheSettingsLoad) {
  TStore store(std::string("[Game]\nSorting=Artist\n"));
  // The save runs in a child process that is meant to die partway through writing. A non-zero
  // Signal confirms it did not finish.
  test::TChildEnd end = test::RunInChild([&] {
    test::KillOnWritesPast(8);
    // The return code only shows whether SaveAll completed, which must not happen here.
    return store.Options.SaveAll() ? 1 : 2;
  });
  ASSERT_NE(end.Signal, 0);
  size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(store.Dir.path()))
    ++entries;
  ASSERT_EQ(entries, 2u) << "config.ini and the temporary file of the killed save";

  // The old file still loads (Sorting=Artist is 5), and the load removes the leftover temporary
  // file.
  ASSERT_TRUE(store.Options.LoadAll());
  EXPECT_EQ(store.Options.Settings.Sorting, 5);
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(store.Dir.path()))
    left.push_back(entry.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"config.ini"});
}

// While LoadSoundCards holds the file open, LoadAll and SaveAll both return false and Settings
// keep their defaults. After CloseIni, LoadAll works.
TEST(OptionsLoad, LoadAllRefusesWhileTheFileIsOpen) {
  TStore store(std::string("[Game]\nSorting=Artist\n"));
  store.Options.LoadSoundCards(); // opens for reading until CloseIni
  EXPECT_FALSE(store.Options.LoadAll());
  EXPECT_EQ(store.Options.Settings.Sorting, 3);
  EXPECT_FALSE(store.Options.SaveAll());
  store.Options.CloseIni();
  EXPECT_TRUE(store.Options.LoadAll());
  EXPECT_EQ(store.Options.Settings.Sorting, 5);
}

// LoadNames reads P1..P6 into Name[0..5], trimmed. A key missing from the file leaves the earlier
// value, as Name[2] keeps "kept".
TEST(OptionsLoad, Names) {
  TStore store(std::string("[Name]\nP1=Zo\xC3\xAB\nP2= Bart \nP6=Six\n"));
  store.Options.Settings.Name[2] = "kept";
  // Opens the file, which LoadNames needs.
  store.Options.LoadSoundCards();
  store.Options.LoadNames();
  store.Options.CloseIni();
  const auto& names = store.Options.Settings.Name;
  EXPECT_EQ(names[0], "Zo\xC3\xAB");
  EXPECT_EQ(names[1], "Bart");
  EXPECT_EQ(names[2], "kept");
  EXPECT_EQ(names[5], "Six");
}

TEST(OptionsLoad, NamesNeedTheFileOpen) {
  TStore store(std::string("[Name]\nP1=Anna\n"));
  store.Options.LoadNames(); // logged as an error, nothing read
  EXPECT_EQ(store.Options.Settings.Name[0], "");
}

// LoadCustomResolution accepts only WIDTHxHEIGHT with two positive numbers within a limit, and
// adds it to the Resolution list unless already listed. LoadResolution then selects it. Rejected
// text leaves two entries and a choice of -1.
TEST(OptionsLoad, CustomResolution) {
  struct TCase {
    const char* Stored;
    bool Accepted;
  } cases[] = {
      {"1366x768", true},  {"2560x1080", true},   {"1280x720", true},     {"1366x768x2", false},
      {"abcx768", false},  {"1366 x 768", false}, {"99999x99999", false}, {"0x0", false},
      {"-800x600", false}, {"x", false},          {"1366*768", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Stored);
    TStore store("[Graphics]\nResolution=" + std::string(c.Stored) + "\n");
    store.Options.AddSetting("Graphics", "Resolution", "1280x720", "1280x720");
    store.Options.AddSetting("Graphics", "Resolution", "1920x1080", "1920x1080");
    store.Options.LoadSoundCards();
    store.Options.LoadCustomResolution();
    store.Options.LoadResolution();
    store.Options.CloseIni();
    int32_t count = store.Options.GetSettingsCount("Graphics", "Resolution");
    if (!c.Accepted) {
      EXPECT_EQ(count, 2);
      EXPECT_EQ(store.Options.Settings.Resolution, -1);
      continue;
    }
    EXPECT_EQ(store.Options.IniNameOf("Graphics", "Resolution", store.Options.Settings.Resolution),
              c.Stored);
    EXPECT_EQ(count,
              std::string(c.Stored) == "1280x720" ? 2 : 3); // listed sizes are not added twice
  }
}

// Theme, skin and language lists are filled at run time. Each loader can only choose once its list
// holds the stored name: Neon, Dark and German each become index 1.
TEST(OptionsLoad, ThemeSkinAndLanguageFromRunTimeLists) {
  TStore store(std::string("[Themes]\nTheme=Neon\nSkin=Dark\n[Game]\nLanguage=German\n"));
  TOptions& o = store.Options;
  o.LoadSoundCards();
  o.LoadTheme();
  EXPECT_EQ(o.Settings.ThemeI, -1); // no themes listed
  for (const char* theme : {"Classic", "Neon"})
    o.AddSetting("Themes", "Theme", theme, theme);
  o.LoadTheme();
  EXPECT_EQ(o.Settings.ThemeI, 1);

  o.LoadSkin();
  EXPECT_EQ(o.Settings.SkinNo, -1); // no skins: start-up stops
  for (const char* skin : {"Light", "Dark"})
    o.AddSetting("Themes", "Skin", skin, skin);
  o.LoadSkin();
  EXPECT_EQ(o.Settings.SkinNo, 1);

  for (const char* language : {"English", "German"})
    o.AddSetting("Game", "Language", language, language);
  o.Settings.Language = 0; // the system language
  o.LoadLanguage();
  EXPECT_EQ(o.Settings.Language, 1);
  o.CloseIni();
}

// A stored skin that is not listed falls back to index 0 when at least one skin exists.
TEST(OptionsLoad, UnknownSkinPicksTheFirst) {
  TStore store(std::string("[Themes]\nSkin=Gone\n"));
  TOptions& o = store.Options;
  o.AddSetting("Themes", "Skin", "Light", "Light");
  o.LoadSoundCards();
  o.LoadSkin();
  o.CloseIni();
  EXPECT_EQ(o.Settings.SkinNo, 0);
}

// ---- sound cards --------------------------------------------------------------

TSoundCard PresentCard(const char* name) {
  TSoundCard card;
  card.Name = name;
  card.Available = true;
  return card;
}

// Stored entries are matched to detected cards by DeviceNameN, not by position, so entry 1 fills
// cards[1].
TEST(OptionsSoundCards, PresentCardGetsItsRememberedChannels) {
  TStore store(std::string("[Record]\nDeviceName1=USB Mic\nInput1=1\nChannelL1=2\nChannelR1=3\n"));
  auto& cards = store.Options.Settings.CardList;
  cards = {PresentCard("Built-in Audio"), PresentCard("USB Mic")};
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[1].Input, 1);
  EXPECT_EQ(cards[1].ChannelL, 2);
  EXPECT_EQ(cards[1].ChannelR, 3);
  EXPECT_TRUE(cards[1].Available);
  EXPECT_EQ(cards[0].ChannelL, 0); // the file names a card: no automatic first singer
}

// A stored device that is not detected is appended as unavailable and keeps its values. SaveAll
// writes detected cards first, so the stored numbering changes.
TEST(OptionsSoundCards, RememberedButAbsentCardIsKept) {
  TStore store(std::string("[Record]\nDeviceName1=Old Mic\nChannelL1=1\nChannelR1=2\n"
                           "DeviceName2=Built-in Audio\nChannelL2=3\n"));
  auto& cards = store.Options.Settings.CardList;
  cards = {PresentCard("Built-in Audio")};
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].ChannelL, 3);
  EXPECT_EQ(cards[1].Name, "Old Mic");
  EXPECT_FALSE(cards[1].Available);
  EXPECT_EQ(cards[1].ChannelR, 2);

  ASSERT_TRUE(store.Options.SaveAll());
  TIniFile saved = store.Saved();
  EXPECT_EQ(saved.Get("Record", "DeviceName1"), "Built-in Audio");
  EXPECT_EQ(saved.Get("Record", "DeviceName2"), "Old Mic");
  EXPECT_EQ(saved.Get("Record", "ChannelR2"), "2");
}

// Delay is kept per device. A negative value becomes -1, meaning none, and a value above
// kMaxMicDelay is clamped. A device with -1 writes no DelayN key. After saving, USB Mic is device
// 1 and the first phone device 2.
TEST(OptionsSoundCards, EachDeviceKeepsItsOwnDelayAndOneWithoutStaysWithout) {
  TStore store(std::string("[Record]\nDeviceName1=Phone: Anna\nChannelL1=1\nDelay1=210\n"
                           "DeviceName2=USB Mic\nChannelL2=2\nDelay2=-7\n"
                           "DeviceName3=Phone: Bo\nDelay3=9000\n"));
  auto& cards = store.Options.Settings.CardList;
  cards = {PresentCard("USB Mic")};
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  ASSERT_EQ(cards.size(), 3u);
  EXPECT_EQ(cards[0].Delay, -1) << "a negative delay is none";
  EXPECT_EQ(cards[1].Name, "Phone: Anna");
  EXPECT_EQ(cards[1].Delay, 210);
  EXPECT_EQ(cards[2].Delay, TOptions::kMaxMicDelay) << "clamped to what the scoring can use";
  ASSERT_TRUE(store.Options.SaveAll());
  TIniFile saved = store.Saved();
  EXPECT_EQ(saved.Get("Record", "DeviceName1"), "USB Mic");
  EXPECT_FALSE(saved.ValueExists("Record", "Delay1")) << "no delay of its own: no key";
  EXPECT_EQ(saved.Get("Record", "Delay2"), "210");
}

// Without any DeviceNameN, channel 1 goes to the first detected card and the others stay at 0.
// Input1 alone names no device.
TEST(OptionsSoundCards, NoneRememberedGivesTheFirstCardToSingerOne) {
  TStore store(std::string("[Record]\nInput1=3\n"));
  auto& cards = store.Options.Settings.CardList;
  cards = {PresentCard("Built-in Audio"), PresentCard("USB Mic")};
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  EXPECT_EQ(cards[0].ChannelL, 1);
  EXPECT_EQ(cards[1].ChannelL, 0);
}

TEST(OptionsSoundCards, NoCardsAtAll) {
  TStore store(std::nullopt);
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  EXPECT_TRUE(store.Options.Settings.CardList.empty());
}

// Channels are clamped into 0..6 (99 becomes 6, -1 becomes 0, the largest int becomes 6). Input is
// clamped below the card's input count: 7 becomes 1 for a card with 2, and a card with none gets
// 0. An absent device keeps its stored input, since nothing counts its inputs.
TEST(OptionsSoundCards, NumbersFromTheFileAreClamped) {
  TStore store(std::string("[Record]\n"
                           "DeviceName1=A\nInput1=7\nChannelL1=99\nChannelR1=-1\n"
                           "DeviceName2=B\nInput2=-3\nChannelL2=6\nChannelR2=2147483647\n"
                           "DeviceName3=Gone\nInput3=40\nChannelL3=7\n"
                           "DeviceName4=C\nInput4=5\n"));
  auto& cards = store.Options.Settings.CardList;
  cards = {PresentCard("A"), PresentCard("B"), PresentCard("C")};
  // Number of inputs per detected card index: 2 for card 0 and none for the others.
  store.Options.InputCountOf = [](int32_t card) { return card == 0 ? 2 : 0; };
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  ASSERT_EQ(cards.size(), 4u);
  EXPECT_EQ(cards[0].Input, 1);
  EXPECT_EQ(cards[0].ChannelL, 6);
  EXPECT_EQ(cards[0].ChannelR, 0);
  EXPECT_EQ(cards[1].Input, 0);
  EXPECT_EQ(cards[1].ChannelL, 6);
  EXPECT_EQ(cards[1].ChannelR, 6);
  EXPECT_EQ(cards[2].Input, 0); // a device without inputs
  EXPECT_EQ(cards[3].Name, "Gone");
  EXPECT_EQ(cards[3].Input, 40); // absent: its inputs are unknown
  EXPECT_EQ(cards[3].ChannelL, 6);
}

// 500 stored devices, none of them detected, give no more than kMaxSoundCards entries.
TEST(OptionsSoundCards, HostileNumberOfDevicesIsCapped) {
  std::string text = "[Record]\n";
  for (int n = 1; n <= 500; ++n)
    text += "DeviceName" + std::to_string(n) + "=Mic " + std::to_string(n) + "\n";
  TStore store(text);
  store.Options.LoadSoundCards();
  store.Options.CloseIni();
  EXPECT_EQ(store.Options.Settings.CardList.size(), size_t(TOptions::kMaxSoundCards));
}

// ---- saving -------------------------------------------------------------------

fs::path ConfigFixture() { return SourceDir() / "tests/config/fixtures/config.ini"; }

// Loads the fixture fully and changes only Sorting. Every original line must survive in order,
// with that one line replaced. Unknown sections and keys are kept, and a second save is
// byte-identical.
TEST(OptionsSave, RoundTripKeepsEverythingElse) {
  std::string original = ReadFile(ConfigFixture());
  ASSERT_FALSE(original.empty());
  TStore store(original);
  TOptions& o = store.Options;
  ASSERT_TRUE(o.LoadAll());
  o.LoadSoundCards();
  o.LoadNames();
  o.LoadCustomResolution();
  o.LoadResolution();
  o.CloseIni();
  EXPECT_EQ(o.Settings.Sorting, 4);
  EXPECT_EQ(o.Settings.Name[0], "Zo\xC3\xAB");

  // The index is looked up by value name, not written as a number.
  o.Settings.Sorting = o.GetSettingNumber("Game", "Sorting", "Artist");
  ASSERT_TRUE(o.SaveAll());

  std::string saved = ReadFile(store.File());
  std::vector<std::string> expected = Lines(original);
  for (auto& line : expected)
    if (line == "Sorting=Title")
      line = "Sorting=Artist";
  // IsOrderedSubset allows lines the save adds between the original ones.
  EXPECT_TRUE(IsOrderedSubset(expected, Lines(saved))) << saved;
  TIniFile ini = TIniFile::Parse(saved);
  EXPECT_EQ(ini.Get("Game", "Sorting"), "Artist");
  EXPECT_EQ(ini.Get("MyTool", "Window"), "left;top");
  EXPECT_EQ(ini.Get("Name", "P2"), "Bart");
  EXPECT_EQ(ini.Get("Graphics", "Resolution"), "1366x768");
  // Four options (no language is listed, so none is written) and CustomKey, each once.
  EXPECT_EQ(ini.Keys("Game"),
            (std::vector<std::string>{"SongDisplay", "Sorting", "Tabs", "CustomKey", "Debug"}));
  EXPECT_EQ(ini.Sections(),
            (std::vector<std::string>{"Game", "MyTool", "Name", "Graphics", "Record", "Sound",
                                      "Lyrics", "Themes", "Net"}));

  // A second save with nothing changed writes the same bytes.
  ASSERT_TRUE(o.SaveAll());
  EXPECT_EQ(ReadFile(store.File()), saved);
}

// SaveNames writes P1..P6 with a newline turned into a space and leaves [Net] alone. SaveProfile
// writes Profile, and an empty profile removes the key while other keys stay.
TEST(OptionsSave, NamesAndProfile) {
  TStore store(std::string("[Net]\nProfile=Old\nVersionCheck=On\n[Name]\nP1=x\n"));
  TOptions& o = store.Options;
  o.Settings.Name = {"Anna", "Bart", "", "Line\nBreak", "", "Zo\xC3\xAB"};
  ASSERT_TRUE(o.SaveNames());
  TIniFile saved = store.Saved();
  EXPECT_EQ(saved.Get("Name", "P1"), "Anna");
  EXPECT_EQ(saved.Get("Name", "P3"), "");
  EXPECT_EQ(saved.Get("Name", "P4"), "Line Break");
  EXPECT_EQ(saved.Get("Name", "P6"), "Zo\xC3\xAB");
  EXPECT_EQ(saved.Get("Net", "Profile"), "Old");

  o.Settings.Profile = "Anna";
  ASSERT_TRUE(o.SaveProfile());
  EXPECT_EQ(store.Saved().Get("Net", "Profile"), "Anna");
  o.Settings.Profile.clear();
  ASSERT_TRUE(o.SaveProfile());
  EXPECT_FALSE(store.Saved().ValueExists("Net", "Profile"));
  EXPECT_EQ(store.Saved().Get("Net", "VersionCheck"), "On");
}

TEST(OptionsSave, TheVersionServiceIsKeptOnlyWhenThePlayerNamedOne) {
  // No service is built in: a file without the key asks none.
  TStore fresh(std::string("[Net]\nVersionCheck=On\n"));
  ASSERT_TRUE(fresh.Options.LoadAll());
  EXPECT_EQ(fresh.Options.Settings.VersionService, "");
  ASSERT_TRUE(fresh.Options.SaveAll());
  EXPECT_FALSE(fresh.Saved().ValueExists("Net", "VersionService"));

  TStore named(std::string("[Net]\nVersionService=https://127.0.0.1:8443/v.json\n"));
  ASSERT_TRUE(named.Options.LoadAll());
  EXPECT_EQ(named.Options.Settings.VersionService, "https://127.0.0.1:8443/v.json");
  ASSERT_TRUE(named.Options.SaveAll());
  EXPECT_EQ(named.Saved().Get("Net", "VersionService"), "https://127.0.0.1:8443/v.json");
}

// Every option is set away from its default and saved. A second store with the same run-time lists
// loads the file back, and each index must match.
TEST(OptionsSave, EveryOptionRoundTrips) {
  TStore store(std::nullopt);
  TOptions& o = store.Options;
  o.AddSetting("Graphics", "Resolution", "1280x720", "1280x720");
  o.AddSetting("Themes", "Theme", "Classic", "Classic");
  o.AddSetting("Themes", "Skin", "Light", "Light");
  o.AddSetting("Game", "Language", "German", "German");
  auto& s = o.Settings;
  s.SongDisplay = 0, s.Language = 0, s.Tabs = 1, s.Sorting = 0, s.Debug = 3;
  s.Screens = 1, s.FullScreen = 0, s.Resolution = 0, s.Quality = 4, s.Oscilloscope = 1,
  s.MovieSize = 0;
  s.MicBoost = 3, s.ClickAssist = 1, s.BeatClick = 1, s.Threshold = 4, s.Echo = 1,
  s.PreviewVolume = 10, s.Buffer = 10, s.GuideVoice = 0;
  s.LyricsFont = 0, s.LyricsEffect = 3, s.Solmization = 3;
  s.ThemeI = 0, s.SkinNo = 0, s.Color = 0;
  s.VersionCheck = 0, s.NetworkSongs = 0, s.AutoSongUpdates = 0;
  ASSERT_TRUE(o.SaveAll());

  TStore reread(ReadFile(store.File()));
  TOptions& r = reread.Options;
  r.AddSetting("Graphics", "Resolution", "1280x720", "1280x720");
  r.AddSetting("Themes", "Theme", "Classic", "Classic");
  r.AddSetting("Themes", "Skin", "Light", "Light");
  r.AddSetting("Game", "Language", "German", "German");
  ASSERT_TRUE(r.LoadAll());
  // Set away from the saved 0, so the match proves that LoadLanguage assigned it.
  r.Settings.Language = -1;
  r.LoadSoundCards();
  r.LoadTheme();
  r.LoadSkin();
  r.LoadResolution();
  r.LoadLanguage();
  r.CloseIni();
  const auto& t = r.Settings;
  EXPECT_EQ(std::tie(t.SongDisplay, t.Language, t.Tabs, t.Sorting, t.Debug),
            std::tie(s.SongDisplay, s.Language, s.Tabs, s.Sorting, s.Debug));
  EXPECT_EQ(
      std::tie(t.Screens, t.FullScreen, t.Resolution, t.Quality, t.Oscilloscope, t.MovieSize),
      std::tie(s.Screens, s.FullScreen, s.Resolution, s.Quality, s.Oscilloscope, s.MovieSize));
  EXPECT_EQ(std::tie(t.MicBoost, t.ClickAssist, t.BeatClick, t.Threshold, t.Echo, t.PreviewVolume,
                     t.Buffer, t.GuideVoice),
            std::tie(s.MicBoost, s.ClickAssist, s.BeatClick, s.Threshold, s.Echo, s.PreviewVolume,
                     s.Buffer, s.GuideVoice));
  EXPECT_EQ(std::tie(t.LyricsFont, t.LyricsEffect, t.Solmization, t.ThemeI, t.SkinNo, t.Color),
            std::tie(s.LyricsFont, s.LyricsEffect, s.Solmization, s.ThemeI, s.SkinNo, s.Color));
  EXPECT_EQ(std::tie(t.VersionCheck, t.NetworkSongs, t.AutoSongUpdates),
            std::tie(s.VersionCheck, s.NetworkSongs, s.AutoSongUpdates));
}

// Index 99 lies outside the Sorting values, so no Sorting value is written.
TEST(OptionsSave, OutOfRangeIndexWritesNothingAndKeepsTheFileValue) {
  TStore store(std::string("[Game]\nSorting=Artist\n"));
  store.Options.Settings.Sorting = 99;
  ASSERT_TRUE(store.Options.SaveAll());
  EXPECT_EQ(store.Saved().Get("Game", "Sorting"), "Artist");
}

TEST(OptionsSave, FailureIsReportedAndNothingIsLost) {
  // A folder where the file should be: it can be neither read nor replaced.
  TempDir dir;
  fs::create_directory(dir / "config.ini");
  WriteFile(dir / "config.ini" / "keep.txt", "keep");
  TOptions options;
  options.SetPath(dir.path().string());
  EXPECT_FALSE(options.SaveAll());
  EXPECT_FALSE(options.SaveNames());
  EXPECT_FALSE(options.SaveProfile());
  EXPECT_EQ(ReadFile(dir / "config.ini" / "keep.txt"), "keep");
  // Failing saves still close the file, so later calls are not refused.
  EXPECT_EQ(options.IniMode(), TIniFileMode::Closed);

  // A folder that does not exist: the save fails and says so.
  TOptions elsewhere;
  elsewhere.SetPath((dir / "missing").string());
  EXPECT_FALSE(elsewhere.SaveAll());
}

// GetPath returns the folder with a trailing separator added, and SaveAll writes only under the
// chosen file name.
TEST(OptionsSave, FileNameAndPathCanBeChanged) {
  TempDir dir;
  TOptions options;
  options.SetPath(dir.path().string());
  EXPECT_EQ(options.GetPath(), dir.path().string() + "/");
  options.SetFileName("other.ini");
  EXPECT_EQ(options.GetFileName(), "other.ini");
  ASSERT_TRUE(options.SaveAll());
  EXPECT_TRUE(fs::exists(dir / "other.ini"));
  EXPECT_FALSE(fs::exists(dir / "config.ini"));
}

// ---- microphone delay ---------------------------------------------------------

TEST(OptionsMicDelay, LoadedClampedToWhatTheScoringCanUse) {
  struct TCase {
    const char* Line;
    int32_t Expected;
  };
  const TCase cases[] = {{"", 0},
                         {"MicDelay=120\n", 120},
                         {"MicDelay=-40\n", 0},
                         {"MicDelay=99999\n", TOptions::kMaxMicDelay},
                         {"MicDelay=slow\n", 0}};
  for (const TCase& c : cases) {
    TStore store(std::string("[Record]\n") + c.Line);
    ASSERT_TRUE(store.Options.LoadAll());
    EXPECT_EQ(store.Options.Settings.MicDelay, c.Expected) << c.Line;
  }
}

// 0 means no key. A file without MicDelay saves unchanged, and 135 adds the key and reads back.
// Setting 0 again restores the exact earlier bytes.
TEST(OptionsMicDelay, AFileWithoutOneIsSavedUnchangedAndZeroRemovesTheKey) {
  const std::string original = ReadFile(ConfigFixture());
  TStore store(original);
  TOptions& o = store.Options;
  ASSERT_TRUE(o.LoadAll());
  o.LoadSoundCards();
  o.LoadNames();
  o.LoadCustomResolution();
  o.LoadResolution();
  o.CloseIni();
  ASSERT_EQ(o.Settings.MicDelay, 0);
  ASSERT_TRUE(o.SaveAll());
  const std::string untouched = ReadFile(store.File());
  EXPECT_FALSE(store.Saved().ValueExists("Record", "MicDelay"));

  o.Settings.MicDelay = 135;
  ASSERT_TRUE(o.SaveAll());
  EXPECT_EQ(store.Saved().Get("Record", "MicDelay"), "135");
  TStore reread(ReadFile(store.File()));
  ASSERT_TRUE(reread.Options.LoadAll());
  EXPECT_EQ(reread.Options.Settings.MicDelay, 135);

  o.Settings.MicDelay = 0;
  ASSERT_TRUE(o.SaveAll());
  EXPECT_EQ(ReadFile(store.File()), untouched);
}

} // namespace
} // namespace vx
