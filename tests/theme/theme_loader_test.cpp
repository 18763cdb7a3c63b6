// The theme loader over a fixture theme: templates, linked defaults, the
// per-key case rules, Boolean exceptions, prefix lists and element templates.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "render/colors.h"
#include "support/test_support.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh temporary folder holding a copy of loader.ini as Fixture.ini, with its
// own colour table and theme, so nothing loaded by one test is seen by another.
class ThemeLoaderTest : public ::testing::Test {
public:
  void SetUp() override {
    // The copy must exist before LoadList runs, because the list is built from the files found in
    // the folder at that moment.
    fs::copy_file(test::SourceDir() / "tests/theme/fixtures/loader.ini", Dir / "Fixture.ini");
    Theme.SetColors(&Colors);
    // With no language, text keys come back as written, which is why later expectations compare
    // against keys such as SING_KEY and SING_TEMPLATE.
    Theme.SetLanguage(nullptr);
    Theme.SetFolder(Dir.path().string() + "/");
    // LoadList has to come first: LoadTheme looks the theme up in the list it builds, by the
    // theme's name.
    Theme.LoadList();
    // An assertion failing in SetUp ends the test before its body runs, so no test checks fields
    // of a theme that did not load.
    ASSERT_TRUE(Theme.LoadTheme("Fixture", 17));
  }

  // Each helper builds a fresh record and reads it from the named section on every call, so each
  // table case below reads its section again instead of sharing one result.
  TThemeText Text(const std::string& section) {
    TThemeText text;
    Theme.ThemeLoadText(text, section);
    return text;
  }
  TThemeStatic Static(const std::string& section) {
    TThemeStatic stat;
    Theme.ThemeLoadStatic(stat, section);
    return stat;
  }
  TThemeButton Button(const std::string& section) {
    TThemeButton button;
    Theme.ThemeLoadButton(button, section);
    return button;
  }

  test::TempDir Dir;
  TColors Colors;
  TTheme Theme;
};

// One named float expectation: Get reads a value through the fixture, and Name is streamed on
// failure to tell which case broke.
struct TFloatCase {
  const char* Name;
  std::function<float(ThemeLoaderTest&)> Get;
  float Expected;
};

TEST_F(ThemeLoaderTest, FieldsFollowTemplatesLinkedDefaultsAndOverrides) {
  // The cases trace which source wins per field: a value set in the section, a value linked to one
  // set in the same section (SelectY and DeselectY take Y's 300), or the template's value (SelectX
  // 40) when neither is set; an unknown template, "text2" for "Text2", contributes nothing, so Y
  // stays 0.
  const std::vector<TFloatCase> cases = {
      // A text on template Text2 that sets only Y.
      {"text Y from section", [](auto& t) { return t.Text("TextFromTemplate").Y; }, 300},
      {"text SelectY follows Y", [](auto& t) { return t.Text("TextFromTemplate").SelectY; }, 300},
      {"text SelectX is the template X", [](auto& t) { return t.Text("TextFromTemplate").SelectX; },
       40},
      {"text SelectXS is the template XS",
       [](auto& t) { return t.Text("TextFromTemplate").SelectXS; }, 2},
      {"text DeselectY follows Y", [](auto& t) { return t.Text("TextFromTemplate").DeselectY; },
       300},
      {"text SelectSize keeps the template's without Size",
       [](auto& t) { return t.Text("TextFromTemplate").SelectSize; }, 9},
      {"text SI keeps the template's without Int",
       [](auto& t) { return t.Text("TextFromTemplate").SI; }, 0.75f},
      {"text DI of the template followed its Int",
       [](auto& t) { return t.Text("TextFromTemplate").DI; }, 0.5f},
      {"text without template: SelectY follows Y",
       [](auto& t) { return t.Text("TextWithoutTemplate").SelectY; }, 6},
      {"text without template: SelectSize 0",
       [](auto& t) { return t.Text("TextWithoutTemplate").SelectSize; }, 0},
      {"template names compare with case", [](auto& t) { return t.Text("TextUnknownTemplate").Y; },
       0},
      // Statics.
      {"A wins over Alpha", [](auto& t) { return t.Static("StaticAlphaA").Alpha; }, 0.5f},
      {"ColR alone leaves white", [](auto& t) { return t.Static("StaticColRAlone").ColR; }, 1},
      {"Color wins over ColR", [](auto& t) { return t.Static("StaticColRAndColor").ColR; }, 1},
      {"Color red has no green", [](auto& t) { return t.Static("StaticColRAndColor").ColG; }, 0},
      {"static template W", [](auto& t) { return t.Static("StaticFromTemplate").W; }, 64},
      {"static template Alpha", [](auto& t) { return t.Static("StaticFromTemplate").Alpha; },
       0.25f},
      {"static own X", [](auto& t) { return t.Static("StaticFromTemplate").X; }, 9},
      {"junk float is the default", [](auto& t) { return t.Static("StaticJunk").X; }, 0},
      {"overflowing float is the default", [](auto& t) { return t.Static("StaticJunk").Y; }, 0},
      {"nan is the default", [](auto& t) { return t.Static("StaticJunk").W; }, 0},
      {"good float", [](auto& t) { return t.Static("StaticJunk").H; }, 12.5f},
      // Buttons.
      {"SelectSize follows a set Size", [](auto& t) { return t.Button("ButtonSize").SSize; }, 1.5f},
      {"DeselectSize follows a set Size", [](auto& t) { return t.Button("ButtonSize").DSize; },
       1.5f},
      {"DAlpha of the template without Alpha",
       [](auto& t) { return t.Button("ButtonSize").DAlpha; }, 0.4f},
      {"SelectSize of the template without Size",
       [](auto& t) { return t.Button("ButtonNoSize").SSize; }, 2.5f},
      {"Size of the template", [](auto& t) { return t.Button("ButtonNoSize").Size; }, 2},
      {"SelectX follows a set X", [](auto& t) { return t.Button("ButtonNoSize").SX; }, 3},
      {"SColor follows a set Color", [](auto& t) { return t.Button("ButtonPlain").SColG; },
       128 / 255.0f},
  };
  // EXPECT rather than ASSERT, so every failing case is reported in one run.
  for (const auto& c : cases)
    EXPECT_FLOAT_EQ(c.Get(*this), c.Expected) << c.Name;
}

TEST_F(ThemeLoaderTest, StringsKeepOrLowerTheirCaseByKey) {
  // The section is asked for as TestStaticCase and found under [testSTATICcase], and Name takes
  // the asked spelling; Filter and Slice come out lower-cased, while Typ keeps its case.
  TThemeStatic stat = Static("TestStaticCase"); // written [testSTATICcase]
  EXPECT_EQ(stat.Filter, "nearest");
  EXPECT_EQ(stat.Slice, "width");
  EXPECT_EQ(stat.Typ, "Font Black");
  EXPECT_EQ(stat.Name, "TestStaticCase");
  EXPECT_EQ(Static("StaticFromTemplate").Tex, "PanelPicture");
  EXPECT_EQ(Static("StaticFromTemplate").Origin, "Static1");
  EXPECT_EQ(Button("ButtonSize").Typ, "rgba");
  EXPECT_EQ(Button("ButtonPlain").Typ, "transparent");
  EXPECT_EQ(Button("ButtonSize").SColor, "Red");
  EXPECT_EQ(Button("ButtonSize").DColor, "Teal");
  EXPECT_EQ(Text("TextLowerWrap").WStyle, 0);
  EXPECT_EQ(Text("TextWrap").WStyle, 1);
  // Origin keeps the template name as written even when no template of that name exists.
  EXPECT_EQ(Text("TextUnknownTemplate").Origin, "text2");
  EXPECT_TRUE(Static("StaticJunk").Visible) << "a Boolean that is not a number keeps its default";
}

TEST_F(ThemeLoaderTest, TemplatesAreLoadedFromTheirSections) {
  // Templates are read from their own sections into Origins, one list per kind; their texts are
  // not translated.
  ASSERT_EQ(Theme.Origins.Text.size(), 2u);
  EXPECT_EQ(Theme.Origins.Text[0].Origin, "Text1");
  EXPECT_EQ(Theme.Origins.Text[0].Text, "SING_TEMPLATE") << "template texts stay untranslated";
  ASSERT_EQ(Theme.Origins.Button.size(), 1u);
  EXPECT_EQ(Theme.Origins.Button[0].Origin, "ButtonMenu");
  ASSERT_EQ(Theme.Origins.Select.size(), 1u);
  EXPECT_EQ(Theme.Origins.Select[0].Origin, "SelectOption");
  ASSERT_NE(Theme.ThemeLoadStaticOrigin("Static1"), nullptr);
  // Static templates are found by name with case, so "static1" does not find Static1.
  EXPECT_EQ(Theme.ThemeLoadStaticOrigin("static1"), nullptr);
}

TEST_F(ThemeLoaderTest, ButtonKeysSubSectionsAndSelects) {
  TThemeButton plain = Button("ButtonPlain");
  // Key words map to key constants; a word that matches only without case gives -1.
  EXPECT_EQ(plain.KeyLeft, kKeyPreviousPlayer);
  EXPECT_EQ(plain.KeyRight, kKeyNextPlayer);
  EXPECT_EQ(plain.KeyUp, -1) << "key words compare with case";
  EXPECT_EQ(plain.KeyDown, kKeyNextProfile);
  // Numbered sub-sections are read until the first missing number, so a later numbered section is
  // not loaded.
  ASSERT_EQ(plain.Static.size(), 1u) << "numbering stops at the first gap";
  EXPECT_EQ(plain.Static[0].Tex, "Icon");
  ASSERT_EQ(plain.Text.size(), 1u);
  EXPECT_EQ(plain.Text[0].Text, "Caption");

  TThemeSelect select;
  // A select is read through its own loader, which also fills the left and right arrow buttons
  // from their sections.
  Theme.ThemeLoadSelect(select, "SelectOne");
  EXPECT_EQ(select.Tex, "Bar");
  EXPECT_EQ(select.Fields, 3);
  EXPECT_EQ(select.Mode, "slide");
  EXPECT_EQ(select.Color, "Teal");
  EXPECT_EQ(select.DColor, "white");
  EXPECT_EQ(select.X, 10);
  EXPECT_EQ(select.Text, "Label");
  EXPECT_EQ(select.ButtonArrowLeft.Tex, "ArrowL");
}

TEST_F(ThemeLoaderTest, ColoursEffectsAndHue) {
  // ColorHSL.H is the theme's hue over 360; the list test below traces Hue=180 to 0.5.
  EXPECT_FLOAT_EQ(Theme.ColorHSL.H, 0.25f);
  EXPECT_GE(Colors.IndexOfColor("Red"), 0);
  // A colour that fails to parse is left out of the table without ending the read of the rest.
  EXPECT_EQ(Colors.IndexOfColor("Broken"), -1) << "a malformed colour is skipped";
  EXPECT_GE(Colors.IndexOfColor("Teal"), 0) << "and the colours after it still load";

  ASSERT_EQ(Theme.Effect.size(), 3u);
  EXPECT_TRUE(Theme.Effect[0].Enabled);
  // An emitter's Enabled comes from a word compared without case, so "1" leaves it off.
  EXPECT_FALSE(Theme.Effect[1].Enabled) << "1 does not enable an emitter";
  EXPECT_TRUE(Theme.Effect[2].Enabled) << "the value compares without case";
  EXPECT_FLOAT_EQ(Theme.Effect[0].Chance, 2.5f);
  EXPECT_FLOAT_EQ(Theme.Effect[0].X, 10);
  EXPECT_FLOAT_EQ(Theme.Effect[0].X2, -1);
  EXPECT_FLOAT_EQ(Theme.Effect[0].WS, 16);
  EXPECT_FLOAT_EQ(Theme.Effect[0].dA, -1);
}

// A prefix list takes the sections whose names start with the prefix, compared with case, in the
// order the file has them; unlike button sub-sections, a gap in the numbering (ListA1, then
// ListA3) does not end it.
TEST_F(ThemeLoaderTest, PrefixListsAreCaseSensitiveAndInFileOrder) {
  std::vector<TThemeStatic> statics;
  Theme.ThemeLoadStatics(statics, "ListA");
  std::vector<std::string> names;
  for (const auto& s : statics)
    names.push_back(s.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"ListA1", "ListA3", "ListAB"}));
}

TEST_F(ThemeLoaderTest, ElementTemplatesChainAndCyclesAreCut) {
  // The element's own Name is joined onto the parent's full name (Parent + Chained gives
  // ParentChained), and fields it leaves unset come down through its chain of templates, such as
  // Tex from a base further up.
  TElementData chained = Theme.ThemeLoadElement("ElementFromChain", "Parent");
  EXPECT_EQ(chained.Name, "Chained");
  EXPECT_EQ(chained.FullName, "ParentChained");
  EXPECT_EQ(chained.SectionName, "ElementFromChain");
  EXPECT_EQ(chained.Origin, "Derived");
  EXPECT_EQ(chained.Typ, "static");
  EXPECT_EQ(chained.Tex, "BaseTex");
  EXPECT_FLOAT_EQ(chained.X, 100);
  EXPECT_FLOAT_EQ(chained.Y, 200);
  EXPECT_FLOAT_EQ(chained.W, 5);
  EXPECT_FLOAT_EQ(chained.ShowAnimationTime, 0.5f);

  // Both would recurse without end; they must come back with what they have.
  EXPECT_EQ(Theme.ThemeLoadElement("ElementLoop", "").Name, "Looping");
  EXPECT_EQ(Theme.ThemeLoadElement("ElementSelf", "").Name, "Selfish");
  // A template loop reached through its own first link still yields that template's own values.
  EXPECT_FLOAT_EQ(Theme.ThemeLoadElementOrigin("LoopA").X, 1);
}

TEST_F(ThemeLoaderTest, ElementKeysAndDefaults) {
  // Keys the section leaves out keep their defaults: not hoverable, but pressable, enabled and
  // displayed, with a Hue of -1.
  TElementData plain = Theme.ThemeLoadElement("ElementPlain", "");
  EXPECT_EQ(plain.Typ, "text");
  EXPECT_EQ(plain.Text, "SING_KEY");
  EXPECT_FALSE(plain.Hoverable);
  EXPECT_TRUE(plain.Pressable);
  EXPECT_TRUE(plain.Enabled);
  EXPECT_TRUE(plain.Display);
  EXPECT_FLOAT_EQ(plain.Int, 0.5f);
  EXPECT_FLOAT_EQ(plain.Hue, -1);
  EXPECT_EQ(plain.WStyle, 2);
  EXPECT_EQ(plain.TexType, "RGB");
  EXPECT_EQ(plain.ShowAnimationType, "fade 1");
  EXPECT_EQ(plain.HideAnimationType, "fade & slide up & down");
  EXPECT_FLOAT_EQ(plain.HoverAnimationTime, 0.15f);

  // A missing section still gets a FullName, the parent's alone, but no Name.
  TElementData missing = Theme.ThemeLoadElement("NoSuchSection", "Parent");
  EXPECT_EQ(missing.Name, "");
  EXPECT_EQ(missing.FullName, "Parent");
}

TEST_F(ThemeLoaderTest, TreesAdoptOnlyTheirOwnChildren) {
  TElementData popup = Theme.ThemeLoadElement("1", "");
  // Only sections under this tree's full name are returned, so another popup's sections are not
  // adopted.
  EXPECT_EQ(Theme.ElementChildSections(popup), (std::vector<std::string>{"Popup1", "Popup3"}));
  // A missing tree has an empty full name; its "children" would be the
  // top-level trees "1", "2", ... of the whole theme.
  TElementData missing = Theme.ThemeLoadElement("2", "");
  // An empty full name would make every top-level tree a match, so a tree with one gets no
  // children at all.
  EXPECT_TRUE(Theme.ElementChildSections(missing).empty());
}

// Only .ini files are listed, and only those whose [Theme] Version is 1.0.0 after trimming spaces:
// Old.ini with 1.0 and notes.txt are left out, leaving two themes. Each theme is listed under its
// Name key and keeps its file name separately.
TEST(ThemeList, VersionFilterAndThemesLoadedByTheirFile) {
  test::TempDir dir;
  test::WriteFile(dir / "Good.ini", "[Theme]\nName=Good\nVersion=1.0.0\n");
  test::WriteFile(dir / "Old.ini", "[Theme]\nName=Old\nVersion=1.0\n");
  test::WriteFile(dir / "Renamed.ini", "[Theme]\nName=Different\nVersion= 1.0.0 \nHue=180\n");
  test::WriteFile(dir / "notes.txt", "[Theme]\nName=Text\nVersion=1.0.0\n");
  TColors colors;
  TTheme theme;
  theme.SetColors(&colors);
  theme.SetLanguage(nullptr);
  theme.SetFolder(dir.path().string() + "/");
  theme.LoadList();
  ASSERT_EQ(theme.Themes.size(), 2u);
  EXPECT_EQ(theme.Themes[0].Name, "Good");
  EXPECT_EQ(theme.Themes[1].Name, "Different");
  EXPECT_EQ(theme.Themes[1].FileName, "Renamed.ini");

  // The theme is loaded by its listed name, not by its file name; Hue=180 gives 180/360 = 0.5.
  EXPECT_TRUE(theme.LoadTheme("Different", 0));
  EXPECT_FLOAT_EQ(theme.ColorHSL.H, 0.5f);
  // A theme object that has already loaded a theme refuses a second load.
  EXPECT_FALSE(theme.LoadTheme("Good", 0)) << "one theme per run";

  TTheme other;
  other.SetColors(&colors);
  other.SetFolder(dir.path().string() + "/");
  other.LoadList();
  // A name that is not in the list fails, including a path-like one such as "../Good", and a
  // failed load fills no records.
  EXPECT_FALSE(other.LoadTheme("Missing", 0));
  EXPECT_FALSE(other.LoadTheme("../Good", 0));
  EXPECT_TRUE(other.Main.Description.empty()) << "a failed load leaves the records empty";
}

} // namespace
} // namespace vx
