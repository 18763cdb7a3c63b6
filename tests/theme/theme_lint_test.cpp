// Theme lint: the themes and skins the game ships, loaded through the real
// loader, must hold every section the screens look up, every element tree
// and the element names the screens ask for, a picture for every texture
// name in the encoding its texture type expects, navigation targets inside
// each screen and template chains without cycles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/inifile.h"
#include "core/text.h"
#include "render/colors.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The shipped themes and skins are read from the source tree.
fs::path DataDir() { return test::SourceDir() / "data"; }

// Names the game's own texture generator draws instead of loading a file.
bool IsGeneratedTexture(const std::string& name) {
  // Names are matched lowercased; a texture that resolves to one of these names has no file on
  // disk, so the lint skips its file checks.
  static const std::set<std::string> kNames = {"popupform", "popupform2",        "popupsongmenubg",
                                               "button",    "songselectioninfo", "songselectionbg",
                                               "singline"};
  return kNames.count(AsciiLower(name)) != 0;
}

// Valid is set only for a file that starts with the PNG signature and an IHDR chunk and whose bit
// depth is 8; otherwise the fields keep their defaults.
struct TPngHeader {
  bool Valid = false;
  uint32_t Width = 0, Height = 0;
  int ColorType = -1;
};

TPngHeader ReadPngHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  // The first 26 bytes of a PNG hold the signature, the IHDR length and type, width, height, bit
  // depth and colour type; the buffer starts zeroed.
  unsigned char bytes[26] = {};
  in.read(reinterpret_cast<char*>(bytes), sizeof bytes);
  TPngHeader header;
  static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A file shorter than 26 bytes fails the stream check and gives an invalid header.
  if (!in || !std::equal(kSignature, kSignature + 8, bytes) ||
      std::string(reinterpret_cast<char*>(bytes + 12), 4) != "IHDR")
    return header;
  // PNG stores integers big-endian: bytes 00 00 03 20 give 0x320 = 800.
  auto be32 = [&](int at) {
    return (uint32_t(bytes[at]) << 24) | (uint32_t(bytes[at + 1]) << 16) |
           (uint32_t(bytes[at + 2]) << 8) | uint32_t(bytes[at + 3]);
  };
  header.Valid = bytes[24] == 8; // 8 bits per channel
  // Width and height are filled in even when the bit depth is not 8, so callers check Valid first.
  header.Width = be32(16);
  header.Height = be32(20);
  header.ColorType = bytes[25];
  return header;
}

// What a texture type needs of its picture: alpha from the file, or three
// channels whose bytes carry the encoding (tint level, alpha, inverted alpha,
// key colour), and whether the fixed 1024-pixel buffer limits its size.
struct TTypeRule {
  int ColorType; // 2 RGB, 6 RGBA
  // When set, the test requires width and height of at most 1024 each.
  bool FixedBuffer;
};

// Matching ignores case: "BA Colored Simple" becomes "ba colored simple" and gives RGB with the
// size limit; "plain" and "plain color" stand for rgb and rgb colored; an unknown type gives no
// rule, which the test reports as a failure.
std::optional<TTypeRule> RuleFor(std::string type) {
  type = AsciiLower(type);
  if (type == "plain")
    type = "rgb";
  if (type == "plain color")
    type = "rgb colored";
  static const std::map<std::string, TTypeRule> kRules = {
      {"rgb", {2, false}},
      {"rgb colored", {2, false}},
      {"rgba", {6, false}},
      {"rgba colored", {6, false}},
      {"ba", {2, true}},
      {"ba colored", {2, true}},
      {"ba colored simple", {2, true}},
      {"font", {2, false}},
      {"font outline", {2, false}},
      {"font black", {2, true}},
      {"transparent", {2, true}},
  };
  auto it = kRules.find(type);
  if (it == kRules.end())
    return std::nullopt;
  return it->second;
}

struct TTextureUse {
  // Where names the section and key, or the part of the game, and only appears in the failure
  // trace.
  std::string Name, Type, Where;
};

class ThemeLint : public ::testing::Test {
protected:
  void SetUp() override {
    // The same colour, 17, is set on the table and passed to LoadTheme, so both work with one
    // colour.
    Colors.SetThemeColor(17);
    Theme.SetColors(&Colors);
    Theme.SetLanguage(nullptr);
    Theme.SetFolder((DataDir() / "Themes").string() + "/");
    Theme.LoadList();
    ASSERT_FALSE(Theme.Themes.empty()) << "no theme is shipped";
    // Only the first listed theme is linted.
    ThemeName = Theme.Themes[0].Name;
    ASSERT_TRUE(Theme.LoadTheme(ThemeName, 17));
    ASSERT_NE(Theme.Ini(), nullptr);
    Skin.SetOptions(nullptr);
    // The skin list is loaded after the theme, with the theme handed to the skin first.
    Skin.SetTheme(&Theme);
    Skin.LoadList((DataDir() / "Skins").string() + "/");
  }

  const TIniFile& Ini() { return *Theme.Ini(); }

  std::vector<std::string> SkinsOfTheme() {
    std::vector<std::string> names;
    // A skin belongs to the theme when its Theme value equals the theme name exactly, case
    // included.
    for (const auto& skin : Skin.Skin)
      if (skin.Theme == ThemeName)
        names.push_back(skin.Name);
    return names;
  }

  // Every texture name the theme file uses, with the type it is loaded as.
  std::vector<TTextureUse> TexturesOfTheme() {
    std::vector<TTextureUse> uses;
    for (const auto& section : Ini().Sections()) {
      // A section with a Name is an element, unless it is one of the four kinds of record
      // template; being an element decides which key gives its texture type.
      bool element = Ini().ValueExists(section, "Name") && !StartsWith(section, "OriginStatic") &&
                     !StartsWith(section, "OriginText") && !StartsWith(section, "OriginButton") &&
                     !StartsWith(section, "OriginSelect");
      for (const char* key : {"Tex", "Tex2", "TexSBG"}) {
        // Each of the three texture keys adds a use of its own; empty or blank values are skipped.
        std::string tex(Trim(Ini().ReadString(section, key, "")));
        if (tex.empty())
          continue;
        uses.push_back({tex, TypeOf(section, key, element), section + "." + key});
      }
    }
    return uses;
  }

  std::string TypeOf(const std::string& section, const std::string& key, bool element) {
    // Checked in this order: anything that is a select, or the TexSBG key itself, is loaded as
    // font black before any Type is read, e.g. a section with Origin=B whose [OriginB] has TexSBG.
    if (key == "TexSBG" || IsSelect(section))
      return "font black";
    // A background section takes its Type, else rgb colored; an element of type background is rgb
    // colored whatever its TexType says; other elements read TexType and records read Type, both
    // defaulting to RGB.
    if (EndsWith(section, "Background"))
      return Value(section, "Type", "rgb colored");
    if (element) {
      if (AsciiLower(Value(section, "Type", "")) == "background")
        return "rgb colored";
      return Value(section, "TexType", "RGB");
    }
    return Value(section, "Type", "RGB");
  }

  bool IsSelect(const std::string& section) {
    if (Ini().ValueExists(section, "TexSBG"))
      return true;
    // A record inherits select-ness from the template section named Origin plus its Origin value.
    std::string origin(Trim(Ini().ReadString(section, "Origin", "")));
    return !origin.empty() && Ini().ValueExists("Origin" + origin, "TexSBG");
  }

  // A key's value in the section, else in its template, else the fallback.
  std::string Value(const std::string& section, const std::string& key,
                    const std::string& fallback) {
    // Only one level is followed: the first section, in file order, that is either Origin plus the
    // value or an Origin section whose Name equals it; if that template lacks the key the fallback
    // is returned, without following its own Origin.
    std::string own(Trim(Ini().ReadString(section, key, "")));
    if (!own.empty())
      return own;
    std::string origin(Trim(Ini().ReadString(section, "Origin", "")));
    if (origin.empty())
      return fallback;
    for (const auto& candidate : Ini().Sections()) {
      bool recordTemplate = candidate == "Origin" + origin;
      bool elementTemplate = StartsWith(candidate, "Origin") &&
                             Trim(Ini().ReadString(candidate, "Name", "")) == origin;
      if (recordTemplate || elementTemplate) {
        std::string inherited(Trim(Ini().ReadString(candidate, key, "")));
        return inherited.empty() ? fallback : inherited;
      }
    }
    return fallback;
  }

  // Collects the names of a tree's elements, depth first.
  void WalkTree(const std::string& section, const std::string& parent,
                std::vector<std::string>& names, int depth = 0) {
    // The depth limit stops a template or child cycle from recursing forever; an ASSERT here
    // returns only from this call, so the walk above it goes on.
    ASSERT_LT(depth, 16) << "element tree too deep at " << section;
    // A missing section comes back with an empty Name, which the next check reports.
    TElementData data = Theme.ThemeLoadElement(section, parent);
    ASSERT_FALSE(data.Name.empty()) << "element section [" << section << "] is missing or unnamed";
    names.push_back(data.Name);
    // Children are loaded under the parent's full name, as the screens nest them.
    for (const auto& child : Theme.ElementChildSections(data))
      WalkTree(child, data.FullName, names, depth + 1);
  }

  // Declared before Theme, so the colour table is destroyed after the theme that was given its
  // address.
  TColors Colors;
  TTheme Theme;
  TSkin Skin;
  std::string ThemeName;
};

TEST_F(ThemeLint, EverySectionTheScreensLookUpExists) {
  std::vector<std::string> missing;
  // Template sections look up their own sub-sections (arrows of a select
  // template), which nothing ever uses.
  for (const auto& section : Theme.RequestedSections())
    if (section.back() != '*' && !StartsWith(section, "Origin") && !Ini().HasSection(section))
      missing.push_back(section);
  // The count and the first missing name keep the message short when many are missing.
  EXPECT_TRUE(missing.empty()) << missing.size()
                               << " missing, first: " << (missing.empty() ? "" : missing.front());

  // Lists loaded by prefix must not be empty where the screens need them.
  EXPECT_EQ(Theme.Sing.SingData.Collections.size(), 6u) << "one sing-data box per singer";
  EXPECT_EQ(Theme.Sing.SingNotes.Collections.size(), 6u);
  // The score screen expects five boxes.
  EXPECT_EQ(Theme.Score.MenuScore.Collections.size(), 5u);
  for (const auto& box : Theme.Sing.SingData.Collections) {
    // Lower bounds on the statics and texts each box must hold.
    EXPECT_GE(box.Static.size(), 2u);
    EXPECT_GE(box.Text.size(), 2u);
  }
  for (const auto& box : Theme.Score.MenuScore.Collections) {
    EXPECT_GE(box.Static.size(), 6u);
    EXPECT_GE(box.Text.size(), 11u);
  }
  // At least one effect section must be loaded.
  EXPECT_GE(Theme.Effect.size(), 1u);
}

TEST_F(ThemeLint, ElementTreesHoldTheNamesTheScreensAskFor) {
  // Parent is the prefix the screens pass when loading the tree; Needed names are matched ignoring
  // case.
  struct TTree {
    const char* Section;
    const char* Parent;
    std::vector<std::string> Needed;
  };
  const std::vector<TTree> trees = {
      {"1", "", {"StaticIcon", "TextTitle", "TextMsg"}},
      {"Popup6", "Popup", {"Text"}},
      {"2", "", {}},
      {"6", "", {"TextArtistTitle", "TextDifficulty", "TopFiveList"}},
      {"TopFiveTopFiveList1",
       "TopFiveTopFiveList",
       {"TextName", "TextScore", "StaticPlayerBox", "TextNumber"}},
      {"7", "", {"StaticIconRestart", "TextRestart"}},
      {"8", "", {"StaticIconRestart", "TextRestart"}},
      {"9", "", {"StaticIconRestart", "TextRestart"}},
  };
  for (const auto& tree : trees) {
    std::vector<std::string> names;
    WalkTree(tree.Section, tree.Parent, names);
    for (const auto& needed : tree.Needed) {
      bool found = std::any_of(names.begin(), names.end(), [&](const std::string& n) {
        return EqualsIgnoreAsciiCase(n, needed);
      });
      EXPECT_TRUE(found) << "tree [" << tree.Section << "] has no element " << needed;
    }
  }
  // The list element's full name is the prefix its row sections use, so TopFiveTopFiveList1 in the
  // table above is its first row.
  TElementData list = Theme.ThemeLoadElement("TopFive3", "TopFive");
  EXPECT_EQ(list.FullName, "TopFiveTopFiveList") << "the rows are found under this name";
  EXPECT_EQ(list.Typ, "top5");
}

TEST_F(ThemeLint, EveryTextureResolvesToAPictureInItsEncoding) {
  std::vector<std::string> skins = SkinsOfTheme();
  ASSERT_FALSE(skins.empty()) << "no skin for theme " << ThemeName;
  std::vector<TTextureUse> uses = TexturesOfTheme();
  // Pictures the code asks for by name.
  const std::vector<TTextureUse> code = {
      {"GrayLeft", "ba colored", "notes"},
      {"GrayMid", "ba colored", "notes"},
      {"GrayRight", "ba colored", "notes"},
      {"NoteBGLeft", "BA Colored Simple", "notes"},
      {"NoteBGMid", "BA Colored Simple", "notes"},
      {"NoteBGRight", "BA Colored Simple", "notes"},
      {"NoteStar", "Font Black", "notes"},
      {"LineBonus", "Font Black", "sing"},
      {"Ball", "Transparent", "lyrics"},
      {"SongCover", "plain", "songs"},
      {"SingLine", "plain", "notes"},
      {"IconQuestion", "rgba", "pop-up"},
      {"IconError", "rgba", "pop-up"},
      {"IconInfo", "rgba", "pop-up"},
      {"ButtonUD", "rgba", "help"},
      {"ButtonEnter", "rgba", "help"},
      {"ButtonNavi", "rgba", "help"},
      {"ButtonAZ", "rgba", "help"},
      {"ButtonF2", "rgba", "help"},
      {"ButtonF3", "rgba", "help"},
  };
  // Names the code asks for are checked the same way as names from the theme file.
  uses.insert(uses.end(), code.begin(), code.end());
  // The score screen appends the player number to the pictures of statics 0
  // and 2 to 5 of every box and loads them with the player's hue.
  for (const auto& box : Theme.Score.MenuScore.Collections)
    for (size_t i : {0u, 2u, 3u, 4u, 5u})
      if (i < box.Static.size())
        for (int n = 1; n <= 6; ++n)
          uses.push_back({box.Static[i].Tex + std::to_string(n), box.Static[i].Typ, "score box"});

  for (const auto& skinName : skins) {
    // A fresh TSkin per skin starts each check from an empty skin.
    TSkin skin;
    skin.LoadList((DataDir() / "Skins").string() + "/");
    ASSERT_TRUE(skin.LoadSkin(skinName));
    for (const auto& use : uses) {
      SCOPED_TRACE(skinName + ": " + use.Name + " (" + use.Where + ", " + use.Type + ")");
      std::string file = skin.GetTextureFileName(use.Name);
      ASSERT_FALSE(file.empty()) << "no picture";
      // A generated texture has no file, so existence, type and size are not checked for it.
      if (IsGeneratedTexture(file))
        continue;
      ASSERT_TRUE(fs::is_regular_file(file)) << file;
      // The rule is looked up only once the file is known to exist.
      auto rule = RuleFor(use.Type);
      ASSERT_TRUE(rule) << "unknown texture type";
      TPngHeader png = ReadPngHeader(file);
      ASSERT_TRUE(png.Valid) << file << " is not an 8-bit PNG";
      EXPECT_EQ(png.ColorType, rule->ColorType) << file;
      if (rule->FixedBuffer) {
        EXPECT_LE(png.Width, 1024u) << file;
        EXPECT_LE(png.Height, 1024u) << file;
      }
    }
    // Every entry of the skin points at something real.
    for (const auto& texture : skin.SkinTexture) {
      std::string file = skin.GetTextureFileName(texture.Name);
      EXPECT_TRUE(IsGeneratedTexture(file) || fs::is_regular_file(file))
          << skinName << ": " << texture.Name << " -> " << file;
    }
  }
}

TEST_F(ThemeLint, NavigationTargetsStayOnTheirScreen) {
  struct TScreenKeys {
    const char* Name;
    std::vector<const TThemeButton*> Buttons;
    // Selects count as navigation targets after the buttons; PlayerKeys marks the one screen whose
    // keys may also hold player words.
    int Selects;
    bool PlayerKeys;
  };
  auto all = [](const auto& array) {
    std::vector<const TThemeButton*> list;
    for (const auto& b : array)
      list.push_back(&b);
    return list;
  };
  auto join = [](std::vector<const TThemeButton*> a, std::vector<const TThemeButton*> b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const TTheme& t = Theme;
  std::vector<TScreenKeys> screens = {
      {"Profile",
       join(all(t.Profile.ButtonProfile), {&t.Profile.ButtonCreate, &t.Profile.ButtonRemove,
                                           &t.Profile.ButtonOffline, &t.Profile.ButtonQuit}),
       0, false},
      {"ProfileMenu", all(t.ProfileMenu.ButtonMenu), 0, false},
      {"ProfileCreate", all(t.ProfileCreate.Button), 0, false},
      {"ProfileOnline", all(t.ProfileOnline.Button), 0, false},
      {"ProfileLocal", all(t.ProfileLocal.Button), 0, false},
      {"ProfileLink", all(t.ProfileLink.Button), 0, false},
      {"ProfilePassword", all(t.ProfilePassword.Button), 0, false},
      {"Main",
       {&t.Main.ButtonSolo, &t.Main.ButtonJukebox, &t.Main.ButtonOptions, &t.Main.ButtonExit},
       0,
       false},
      {"Mode", {&t.Mode.ButtonNormal, &t.Mode.ButtonParty, &t.Mode.ButtonTournament}, 0, false},
      {"Name", all(t.Name.ButtonPlayer), 0, true},
      {"Level",
       {&t.Level.ButtonEasy, &t.Level.ButtonMedium, &t.Level.ButtonHard, &t.Level.ButtonDynamic},
       0,
       false},
      {"SongMenu", {&t.SongMenu.Button[0], &t.SongMenu.Button[1], &t.SongMenu.Button[2]}, 0, false},
      {"SongDetails", {&t.SongDetails.ButtonBack}, 0, false},
      {"Options",
       {&t.Options.ButtonGame, &t.Options.ButtonGraphics, &t.Options.ButtonSound,
        &t.Options.ButtonLyrics, &t.Options.ButtonThemes, &t.Options.ButtonRecord,
        &t.Options.ButtonNetwork, &t.Options.ButtonExit},
       0,
       false},
      {"OptionsGame", {&t.OptionsGame.ButtonExit}, 6, false},
      {"OptionsGraphics", {&t.OptionsGraphics.ButtonExit}, 5, false},
      {"OptionsSound", {&t.OptionsSound.ButtonExit}, 7, false},
      {"OptionsLyrics", {&t.OptionsLyrics.ButtonExit}, 3, false},
      {"OptionsThemes", {&t.OptionsThemes.ButtonExit}, 3, false},
      {"OptionsRecord", {&t.OptionsRecord.ButtonExit}, 4, false},
      {"OptionsNetwork", {&t.OptionsNetwork.ButtonExit}, 3, false},
      {"Help", {&t.Help.Button}, 0, false},
  };
  for (const auto& screen : screens) {
    // A target is an index among the screen's buttons and selects together: OptionsGame has 1
    // button and 6 selects, so 0 to 6 are valid.
    const int count = static_cast<int>(screen.Buttons.size()) + screen.Selects;
    for (size_t i = 0; i < screen.Buttons.size(); ++i) {
      const TThemeButton& b = *screen.Buttons[i];
      int reachable = 0;
      for (int key : {b.KeyLeft, b.KeyRight, b.KeyUp, b.KeyDown}) {
        // The player and profile words lie in one range from kKeyPreviousPlayer to kKeyNextProfile
        // and are accepted only on a PlayerKeys screen.
        bool playerWord = screen.PlayerKeys && key >= kKeyPreviousPlayer && key <= kKeyNextProfile;
        // -1 means the key leads nowhere.
        EXPECT_TRUE(key == -1 || (key >= 0 && key < count) || playerWord)
            << screen.Name << " button " << i << " goes to " << key << " of " << count;
        reachable += key >= 0 ? 1 : 0;
      }
      // A screen with a single control has nowhere to move, so only larger screens need a key that
      // leaves each button.
      if (count > 1) {
        EXPECT_GT(reachable, 0) << screen.Name << " button " << i << " cannot be left by keys";
      }
    }
  }
}

TEST_F(ThemeLint, TemplatesExistAndHaveNoCycles) {
  std::map<std::string, std::string> elementOrigin; // element template name -> its Origin
  // Element templates are numbered Origin1, Origin2 and on; the scan stops at the first gap, and a
  // repeated Name keeps the last section's Origin.
  for (int n = 1; Ini().HasSection("Origin" + std::to_string(n)); ++n) {
    std::string section = "Origin" + std::to_string(n);
    elementOrigin[std::string(Trim(Ini().ReadString(section, "Name", "")))] =
        std::string(Trim(Ini().ReadString(section, "Origin", "")));
  }
  for (const auto& [name, origin] : elementOrigin) {
    // Seeding with the template's own name makes one that names itself fail on the first step; A
    // to B to A fails on the second.
    std::set<std::string> seen{name};
    for (std::string next = origin; !next.empty();) {
      ASSERT_TRUE(seen.insert(next).second) << "element template " << name << " reaches itself";
      ASSERT_TRUE(elementOrigin.count(next)) << "element template " << next << " is missing";
      next = elementOrigin[next];
    }
  }
  std::set<std::string> recordTemplates;
  // Record templates are the Origin names the loader collected for statics, texts, buttons and
  // selects.
  for (const auto& s : Theme.Origins.Static)
    recordTemplates.insert(s.Origin);
  for (const auto& s : Theme.Origins.Text)
    recordTemplates.insert(s.Origin);
  for (const auto& s : Theme.Origins.Button)
    recordTemplates.insert(s.Origin);
  for (const auto& s : Theme.Origins.Select)
    recordTemplates.insert(s.Origin);
  for (const auto& section : Ini().Sections()) {
    std::string origin(Trim(Ini().ReadString(section, "Origin", "")));
    if (origin.empty())
      continue;
    // A section with a Name is an element and must name an element template; any other must name a
    // record template.
    bool element = Ini().ValueExists(section, "Name");
    bool known = element ? elementOrigin.count(origin) != 0 : recordTemplates.count(origin) != 0;
    EXPECT_TRUE(known) << "[" << section << "] uses the unknown template " << origin;
  }
}

TEST_F(ThemeLint, OptionSelectorsFitTheCanvas) {
  // The option area of a select is 460 units wide, right of its caption bar.
  const TTheme& t = Theme;
  const std::vector<const TThemeSelect*> selects = {
      &t.OptionsGame.SelectPlayers,         &t.OptionsGame.SelectSongDisplay,
      &t.OptionsGame.SelectLanguage,        &t.OptionsGame.SelectTabs,
      &t.OptionsGame.SelectSorting,         &t.OptionsGame.SelectDebug,
      &t.OptionsGraphics.SelectFullscreen,  &t.OptionsGraphics.SelectSlideResolution,
      &t.OptionsGraphics.SelectQuality,     &t.OptionsGraphics.SelectOscilloscope,
      &t.OptionsGraphics.SelectMovieSize,   &t.OptionsSound.SelectMicBoost,
      &t.OptionsSound.SelectClickAssist,    &t.OptionsSound.SelectBeatClick,
      &t.OptionsSound.SelectThreshold,      &t.OptionsSound.SelectEcho,
      &t.OptionsSound.SelectPreviewVolume,  &t.OptionsSound.SelectBuffer,
      &t.OptionsSound.SelectGuideVoice,     &t.OptionsLyrics.SelectLyricsFont,
      &t.OptionsLyrics.SelectLyricsEffect,  &t.OptionsLyrics.SelectSolmization,
      &t.OptionsThemes.SelectTheme,         &t.OptionsThemes.SelectSkin,
      &t.OptionsThemes.SelectColor,         &t.OptionsRecord.SelectCard,
      &t.OptionsRecord.SelectInput,         &t.OptionsRecord.SelectChannelL,
      &t.OptionsRecord.SelectChannelR,      &t.OptionsNetwork.SelectVersionCheck,
      &t.OptionsNetwork.SelectNetworkSongs, &t.OptionsNetwork.SelectAutoSongUpdates};
  for (const TThemeSelect* s : selects) {
    EXPECT_GE(s->X, 0) << s->Text;
    // The caption bar, the gap and the 460-wide option area must end within the 800-wide canvas: X
    // 40, W 230, SkipX 20 reach 750.
    EXPECT_LE(s->X + s->W + s->SkipX + 460, 800) << s->Text;
    EXPECT_GE(s->Y, 0) << s->Text;
    EXPECT_LE(s->Y + s->H, 568) << s->Text << " runs into the legend";
    // The right arrow is measured against the 460-wide option area, not the canvas.
    EXPECT_LE(s->ButtonArrowRight.X + s->ButtonArrowRight.W, 460) << s->Text;
    // The left arrow must have a picture.
    EXPECT_FALSE(s->ButtonArrowLeft.Tex.empty()) << s->Text;
  }
}

} // namespace
} // namespace vx
