// Skins: the list per theme, the texture table and file name lookups, and
// the hooks through which a colour change reaches the screens.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "config/options.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Gives each test a fresh folder holding four skin subfolders and a loose ini at the top. A TSkin
// loads its list from that folder with no options and no theme attached.
class SkinTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Dir / "A");
    fs::create_directories(Dir / "B");
    fs::create_directories(Dir / "C");
    fs::create_directories(Dir / "D");
    // Skin A holds the probe cases for the lookup tests. These are a generated name without an
    // extension, paths that leave the folder, a name found both in [Textures] and as a section, a
    // nested path, and a section texture with a Hue.
    test::WriteFile(Dir / "A" / "one.ini",
                    "[Skin]\nVersion=1.0.0\nTheme=T1\nName=Alpha\n"
                    "[Textures]\nButton=button.png\nGenerated=SingLine\n"
                    "Escape=../../secret.png\nAbsolute=/etc/passwd.png\nDup=fromtextures.png\n"
                    "Nested=sub/pic.png\n"
                    "[Dup]\nFile=fromsection.png\n"
                    "[Star]\nFile=star.png\nHue=128\n");
    // Skin B uses the same Name "Alpha" as A, to show which of the two LoadSkin picks.
    test::WriteFile(Dir / "B" / "two.ini",
                    "[Skin]\nVersion=1.0.0\nTheme=T1\nName=Alpha\n[Textures]\nButton=other.png\n");
    // C's Version "1.0" differs from the "1.0.0" of the others, and the loose ini sits outside any
    // subfolder. The list test expects neither of them to appear.
    test::WriteFile(Dir / "C" / "old.ini", "[Skin]\nVersion=1.0\nTheme=T1\nName=Old\n");
    test::WriteFile(Dir / "D" / "three.ini", "[Skin]\nVersion=1.0.0\nTheme=T2\nName=Beta\n");
    test::WriteFile(Dir / "loose.ini", "[Skin]\nVersion=1.0.0\nTheme=T1\nName=Loose\n");
    Skin.SetOptions(nullptr);
    Skin.SetTheme(nullptr);
    Skin.LoadList(Dir.path().string() + "/");
  }

  // Builds the full path a lookup should return for a file of skin A. lexically_normal gives
  // joined pieces such as "sub/pic.png" one spelling, so plain string comparison works.
  std::string SkinFile(const std::string& name) {
    return (Dir.path() / "A" / name).lexically_normal().string();
  }

  test::TempDir Dir;
  TSkin Skin;
};

TEST_F(SkinTest, ListsSkinsOfTheRightVersionInFolders) {
  std::vector<std::string> names;
  for (const auto& skin : Skin.Skin)
    names.push_back(skin.Name);
  // The order follows folders A, B and D; "Old" and "Loose" are absent. GetSkinNumber compares
  // with case and returns -1 when nothing matches.
  EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "Alpha", "Beta"}));
  EXPECT_EQ(Skin.Skin[0].FileName, "one.ini");
  EXPECT_EQ(Skin.Skin[2].Theme, "T2");
  EXPECT_EQ(Skin.GetSkinNumber("Beta"), 2);
  EXPECT_EQ(Skin.GetSkinNumber("beta"), -1);
  EXPECT_EQ(Skin.GetSkinNumber("Old"), -1);
}

TEST_F(SkinTest, TextureFileNames) {
  ASSERT_TRUE(Skin.LoadSkin("Alpha"));
  // Each pair is a name passed to GetTextureFileName and the path expected back; an empty string
  // means the lookup refuses the name.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"cover.jpg", "cover.jpg"}, // already a file name: unchanged
      {"Songs/x/cover.jpg", "Songs/x/cover.jpg"},
      {"Button", SkinFile("button.png")}, // first skin of that name wins
      {"Generated", "SingLine"},          // no extension: passed on as it is
      {"Unknown", ""},
      {"button", ""}, // names compare with case
      {"Escape", ""}, // a skin file may not leave its folder
      {"Absolute", ""},
      {"Nested", SkinFile("sub/pic.png")},
      {"Dup", SkinFile("fromtextures.png")}, // [Textures] is read before the sections
      {"Star", SkinFile("star.png")},
  };
  for (const auto& [name, expected] : cases)
    EXPECT_EQ(Skin.GetTextureFileName(name), expected) << name;
}

TEST_F(SkinTest, TallWindowsTakeThe2xPictureWhereTheSkinHasOne) {
  ASSERT_TRUE(Skin.LoadSkin("Alpha"));
  test::WriteFile(Dir / "A" / "button@2x.png", "png");
  test::WriteFile(Dir / "A" / "sub" / "pic@2x.png", "png");
  fs::create_directories(Dir / "A" / "star@2x.png"); // a folder is no picture
  const struct {
    int32_t Scale;
    const char* Texture;
    std::string Want;
  } cases[] = {
      {1, "Button", SkinFile("button.png")},
      {2, "Button", SkinFile("button@2x.png")},
      {2, "Nested", SkinFile("sub/pic@2x.png")},
      {2, "Star", SkinFile("star.png")},
      {2, "Dup", SkinFile("fromtextures.png")}, // no 2x file: the 1x one
      {2, "Generated", "SingLine"},
      {2, "Escape", ""},
      {2, "cover.jpg", "cover.jpg"}, // a song's own picture is never swapped
  };
  for (const auto& c : cases) {
    // PictureScale is a public field changed between cases, so the loop relies on
    // GetTextureFileName reading it on every call.
    Skin.PictureScale = c.Scale;
    EXPECT_EQ(c.Want, Skin.GetTextureFileName(c.Texture)) << c.Texture << " at " << c.Scale;
  }
}

// A section with a File key becomes a table entry named after the section. It keeps the bare file
// name and its Hue, while lookups add the skin's folder.
TEST_F(SkinTest, SectionTexturesCarryTheirHue) {
  ASSERT_TRUE(Skin.LoadSkin("Alpha"));
  bool found = false;
  for (const auto& texture : Skin.SkinTexture)
    if (texture.Name == "Star") {
      found = true;
      EXPECT_EQ(texture.FileName, "star.png");
      EXPECT_EQ(texture.Hue, 128);
    }
  EXPECT_TRUE(found);
  EXPECT_TRUE(Skin.IsTexture("Button"));
  EXPECT_FALSE(Skin.IsTexture("button"));
  // A texture added at run time resolves under the loaded skin's folder, just like the ones from
  // the ini.
  Skin.AddSkinTexture("Added", "added.png", 0);
  EXPECT_EQ(Skin.GetTextureFileName("Added"), SkinFile("added.png"));
}

TEST_F(SkinTest, UnknownSkinLeavesTheTableEmpty) {
  // An unknown name makes LoadSkin fail and leaves the texture table empty, so lookups then refuse
  // every name.
  EXPECT_FALSE(Skin.LoadSkin("Nope"));
  EXPECT_TRUE(Skin.SkinTexture.empty());
  EXPECT_EQ(Skin.GetTextureFileName("Button"), "");
}

// Builds a theme option list T1 to T3 that ThemeI indexes. OnThemeChange is expected to refill the
// Skin option with the skins listed for that theme; T3 has none, so the list ends up empty.
TEST_F(SkinTest, ThemeChangeOffersTheSkinsOfThatTheme) {
  TOptions options;
  options.ClearSettings("Themes", "Theme");
  options.AddSetting("Themes", "Theme", "T1", "T1");
  options.AddSetting("Themes", "Theme", "T2", "T2");
  options.AddSetting("Themes", "Theme", "T3", "T3");
  Skin.SetOptions(&options);
  auto values = [&] {
    std::vector<std::string> names;
    for (const auto& value : options.FindOption("Themes", "Skin")->Settings)
      names.push_back(value.IniName);
    return names;
  };
  options.Settings.ThemeI = 1;
  Skin.OnThemeChange();
  EXPECT_EQ(values(), (std::vector<std::string>{"Beta"}));
  options.Settings.ThemeI = 0;
  Skin.OnThemeChange();
  EXPECT_EQ(values(), (std::vector<std::string>{"Alpha", "Alpha"}));
  options.Settings.ThemeI = 2;
  Skin.OnThemeChange();
  EXPECT_TRUE(values().empty());
}

// The test expects ChangeColorPre to touch only what the theme options screen shows. It reloads
// the textures its background and legend statics name, with "Unknown" resolving to nothing and
// being skipped, and recolours that screen between the two reloads.
TEST_F(SkinTest, ColourChangesReachTexturesAndScreensInOrder) {
  ASSERT_TRUE(Skin.LoadSkin("Alpha"));
  TTheme theme;
  theme.OptionsThemes.Background.Tex = "Button";
  theme.OptionsThemes.CollectionLegend.Static.resize(2);
  theme.OptionsThemes.CollectionLegend.Static[0].Tex = "Star";
  theme.OptionsThemes.CollectionLegend.Static[1].Tex = "Unknown";
  Skin.SetTheme(&theme);
  std::vector<std::string> calls;
  Skin.Hooks.ReloadTexture = [&](const std::string& file) { calls.push_back("reload " + file); };
  Skin.Hooks.ReloadAllColored = [&] { calls.push_back("all"); };
  Skin.Hooks.RecolorScreen = [&](TSkinScreen s) {
    calls.push_back("screen " + std::to_string(static_cast<int>(s)));
  };
  Skin.ChangeColorPre();
  EXPECT_EQ(calls, (std::vector<std::string>{
                       "reload " + SkinFile("button.png"),
                       "screen " + std::to_string(static_cast<int>(TSkinScreen::OptionsThemes)),
                       "reload " + SkinFile("star.png")}));

  calls.clear();
  Skin.ChangeColorFull();
  // The full change starts with one ReloadAllColored and then recolours 21 screens from Main to
  // Help, never the theme options screen.
  ASSERT_EQ(calls.size(), 22u);
  EXPECT_EQ(calls.front(), "all");
  EXPECT_EQ(calls[1], "screen " + std::to_string(static_cast<int>(TSkinScreen::Main)));
  EXPECT_EQ(calls.back(), "screen " + std::to_string(static_cast<int>(TSkinScreen::Help)));
  for (const auto& call : calls)
    EXPECT_NE(call, "screen " + std::to_string(static_cast<int>(TSkinScreen::OptionsThemes)))
        << "the theme options screen was recoloured by the preview";

  std::vector<std::pair<TSkinScreen, float>> vignettes;
  Skin.Hooks.SetVignettePower = [&](TSkinScreen s, float p) { vignettes.push_back({s, p}); };
  // The vignette power is expected to go to 22 screens, from Loading to Colors, skipping Sing and
  // SongMenu, each with the same value.
  Skin.ChangeVignettePower(0.9f);
  ASSERT_EQ(vignettes.size(), 22u);
  EXPECT_EQ(vignettes.front().first, TSkinScreen::Loading);
  EXPECT_EQ(vignettes.back().first, TSkinScreen::Colors);
  for (const auto& [screen, power] : vignettes) {
    EXPECT_NE(screen, TSkinScreen::Sing);
    EXPECT_NE(screen, TSkinScreen::SongMenu);
    EXPECT_FLOAT_EQ(power, 0.9f);
  }
}

} // namespace
} // namespace vx
