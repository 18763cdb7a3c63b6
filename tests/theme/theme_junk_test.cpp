// Broken and hostile theme and skin files: random sections, keys and values
// (including templates that name each other and bytes that are not text)
// load without a crash or a hang, and names never lead out of the folders.

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "render/colors.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Section names the generator draws from: the header, record and element templates, a bare number,
// numbered popups, screen elements and collections listed by prefix, so one random file reaches
// many load paths.
const std::vector<std::string> kSections = {"Theme",
                                            "Colors",
                                            "OriginStatic1",
                                            "OriginText1",
                                            "OriginButtonA",
                                            "OriginSelectB",
                                            "Origin1",
                                            "Origin2",
                                            "Origin3",
                                            "1",
                                            "Popup1",
                                            "Popup2",
                                            "MainButtonSolo",
                                            "MainButtonSoloText1",
                                            "MainStaticX",
                                            "SongCover",
                                            "SongEqualizer",
                                            "Effect1",
                                            "Effect2",
                                            "OptionsGameSelectPlayers",
                                            "OptionsGameSelectPlayersArrowLeft",
                                            "ScorePlayer1StaticA",
                                            "SingSingDataCollection1",
                                            "SingSingDataCollection1Static1",
                                            "MainBackground"};
// Keys cover positions, sizes, colours, navigation targets, texture and music names and the Origin
// link to a template; a key drawn into a section that does not read it must simply be ignored.
const std::vector<std::string> kKeys = {
    "Name",       "Version", "Hue",    "Origin", "X",       "Y",           "W",
    "H",          "A",       "Alpha",  "Color",  "Type",    "Tex",         "Size",
    "SelectSize", "KeyLeft", "KeyUp",  "WStyle", "Enabled", "Reflections", "Music",
    "Text",       "Red",     "Fields", "Mode",   "Visible"};
// Values chosen to break parsing: empty text, an integer and a float out of range, nan and inf,
// hex, lists with too few or too many fields, relative and absolute path escapes, and bytes that
// are not text; "1" is listed twice, so it is drawn twice as often.
const std::vector<std::string> kValues = {
    "",    "0",        "1",     "-1",           "2147483648",      "1e39",    "nan",
    "inf", "-0",       "0x10",  "12 34",        "255 255",         "1 2 3 4", "Yes",
    "A",   "B",        "1",     "Popup",        "../../x.mp3",     "/etc/x",  "MultiLine",
    "Red", "\xFF\xFE", "1.0.0", "\xE2\x82\xAC", "PREVIOUS_PLAYER", "C:\\x",   "..\\..\\y.png"};

// Builds one theme: a valid header, then 5 to 60 sections of 0 to 8 key lines each; sections and
// keys may repeat, so Origin values can make templates name themselves or each other.
std::string RandomTheme(std::mt19937& rng) {
  auto pick = [&](const std::vector<std::string>& list) {
    // The lambda captures rng by reference, so every pick advances the one generator and the whole
    // file follows from the seed.
    return list[std::uniform_int_distribution<size_t>(0, list.size() - 1)(rng)];
  };
  std::string text = "[Theme]\nName=Junk\nVersion=1.0.0\n";
  const int sections = std::uniform_int_distribution<int>(5, 60)(rng);
  for (int s = 0; s < sections; ++s) {
    text += "[" + pick(kSections) + "]\n";
    const int keys = std::uniform_int_distribution<int>(0, 8)(rng);
    for (int k = 0; k < keys; ++k)
      text += pick(kKeys) + "=" + pick(kValues) + "\n";
    // About one section in ten, the draw being 0 out of 0 to 9, gets a line with a single random
    // byte from 0 to 255, which may be a bracket, an equals sign or a byte that is not text.
    if (std::uniform_int_distribution<int>(0, 9)(rng) == 0)
      text += std::string(1, char(std::uniform_int_distribution<int>(0, 255)(rng))) + "\n";
  }
  return text;
}

TEST(ThemeJunk, RandomThemesLoadAndServeElements) {
  // A fixed seed makes the sixty rounds the same on every run, so a failing round can be run
  // again.
  std::mt19937 rng(20261213);
  // The colour table is handed to each theme by address, so it lives outside the loop and outlasts
  // every theme.
  TColors colors;
  for (int round = 0; round < 60; ++round) {
    // A fresh temporary folder per round keeps the files of earlier rounds out of LoadList.
    test::TempDir dir;
    test::WriteFile(dir / "Junk.ini", RandomTheme(rng));
    TTheme theme;
    theme.SetColors(&colors);
    theme.SetLanguage(nullptr);
    theme.SetFolder(dir.path().string() + "/");
    theme.LoadList();
    // The result is not checked: the test asks only that loading and the lookups below return,
    // whether or not the junk counts as a theme.
    theme.LoadTheme("Junk", 3);
    for (const auto& section : kSections) {
      // Each known section is loaded as a top-level element and each of its children one level
      // down under the parent's full name, which runs through whatever template chains the random
      // Origin values built.
      TElementData data = theme.ThemeLoadElement(section, "");
      for (const auto& child : theme.ElementChildSections(data))
        theme.ThemeLoadElement(child, data.FullName);
    }
    // Element templates are also looked up directly by the names the junk Origin values use.
    for (const char* origin : {"A", "B", "Popup", "1"})
      theme.ThemeLoadElementOrigin(origin);
    // Whatever Music value the junk held, the loaded one must be empty or free of "..", so it
    // cannot climb out of the folder.
    EXPECT_TRUE(theme.Main.Music.empty() || theme.Main.Music.find("..") == std::string::npos);
  }
}

TEST(ThemeJunk, BinaryAndEmptyFilesAreNotThemes) {
  test::TempDir dir;
  std::string binary;
  // Each byte is (i * 131 + 7) & 0xFF: i = 0 gives 7, i = 1 gives 138, i = 2 gives 269 & 255 = 13;
  // because 131 is odd, every run of 256 bytes holds each byte value once, newline, '[' and '='
  // included.
  for (int i = 0; i < 4096; ++i)
    binary += char((i * 131 + 7) & 0xFF);
  test::WriteFile(dir / "Binary.ini", binary);
  test::WriteFile(dir / "Empty.ini", "");
  TTheme theme;
  theme.SetFolder(dir.path().string() + "/");
  theme.LoadList();
  // Neither the byte soup nor the empty file is listed, and a name that was never listed does not
  // load.
  EXPECT_TRUE(theme.Themes.empty());
  EXPECT_FALSE(theme.LoadTheme("Nothing", 0));
  // With no theme loaded, an element lookup still returns, holding an empty name.
  EXPECT_EQ(theme.ThemeLoadElement("1", "").Name, "") << "nothing loaded, nothing served";
}

TEST(SkinJunk, FileNamesStayInTheSkinFolder) {
  test::TempDir dir;
  fs::create_directories(dir / "S");
  // Textures are named by a backslash escape, a drive-letter path and a plain file name; [Section]
  // adds a slash escape in File and a Hue that is not a number.
  test::WriteFile(dir / "S" / "s.ini",
                  "[Skin]\nVersion=1.0.0\nTheme=T\nName=S\n[Textures]\n"
                  "Back=..\\..\\outside.png\nAbs=C:\\Windows\\x.png\nOk=inside.png\n"
                  "[Section]\nFile=../../../x.png\nHue=junk\n");
  TSkin skin;
  skin.SetOptions(nullptr);
  skin.LoadList(dir.path().string() + "/");
  ASSERT_TRUE(skin.LoadSkin("S"));
  // Both escapes resolve to an empty name, while the plain name resolves.
  EXPECT_EQ(skin.GetTextureFileName("Back"), "");
  EXPECT_EQ(skin.GetTextureFileName("Section"), "");
  EXPECT_NE(skin.GetTextureFileName("Ok"), "");
  // A drive-letter path may be refused outright or, where it is not absolute, read as a name
  // inside the skin folder; either way it may not point elsewhere.
  const std::string abs = skin.GetTextureFileName("Abs");
  EXPECT_TRUE(abs.empty() || abs.rfind((dir / "S").string(), 0) == 0) << abs;
  // The test takes the last entry of SkinTexture to be the one read from [Section].
  EXPECT_EQ(skin.SkinTexture.back().Hue, 0) << "a hue that is not a number is 0";
}

} // namespace
} // namespace vx
