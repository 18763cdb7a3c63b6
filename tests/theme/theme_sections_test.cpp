// The shipped theme against its loader, name by name: every section the
// loader asks for when it loads data/Themes/Lumen.ini is in the file (but
// for a short, explicit list of optional ones), and every section of the
// file is read by the loader or by an element tree. A misspelt section name
// on either side fails here instead of quietly falling back to defaults.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "config/inifile.h"
#include "core/text.h"
#include "render/colors.h"
#include "support/test_support.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Asked for, but a theme may leave them out and get the defaults:
const std::set<std::string> kOptional = {
    // Every select looks up <select>ArrowLeft/Right, the select template too;
    // the template's own arrows are never drawn.
    "OriginSelectOptionArrowLeft",
    "OriginSelectOptionArrowRight",
    // Free texts of the song menu pop-up: this theme has none.
    "SongMenuText*",
    // Extra pictures of the song screen outside party mode: none either.
    "SongStaticNonParty*",
};

// Read as a whole rather than through a section reader.
const std::set<std::string> kReadWhole = {"Colors"};

bool AllDigits(const std::string& s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

class LumenSections : public ::testing::Test {
protected:
  void SetUp() override {
    Theme.SetColors(&Colors);
    Theme.SetLanguage(nullptr);
    Theme.SetFolder((test::SourceDir() / "data/Themes").string() + "/");
    Theme.LoadList();
    ASSERT_TRUE(Theme.LoadTheme("Lumen", 17));
    ASSERT_NE(Theme.Ini(), nullptr);
    ASSERT_EQ(fs::path(Theme.FileName()).filename(), "Lumen.ini");
  }

  // A requested name is there when the file has the section (names compare
  // without case, as the ini file does) or, for a prefix list "Name*", at
  // least one section starting with the prefix (with case, as the loader
  // matches them).
  bool InFile(const std::string& requested) const {
    if (requested.back() != '*')
      return Theme.Ini()->HasSection(requested);
    const std::string prefix = requested.substr(0, requested.size() - 1);
    for (const auto& section : Theme.Ini()->Sections())
      if (section.compare(0, prefix.size(), prefix) == 0)
        return true;
    return false;
  }

  // Loads an element tree the way the screens do, children and templates
  // included.
  void LoadTree(const std::string& section, const std::string& parent, int depth = 0) {
    ASSERT_LT(depth, 16) << "element tree too deep at " << section;
    TElementData data = Theme.ThemeLoadElement(section, parent);
    for (const auto& child : Theme.ElementChildSections(data))
      LoadTree(child, data.FullName, depth + 1);
  }

  TColors Colors;
  TTheme Theme;
};

TEST_F(LumenSections, EveryRequestedSectionIsInTheFileOrKnownOptional) {
  const std::set<std::string>& requested = Theme.RequestedSections();
  std::set<std::string> missing;
  for (const auto& name : requested)
    if (!InFile(name))
      missing.insert(name);
  EXPECT_EQ(missing, kOptional) << "of " << requested.size() << " requested sections";
  for (const auto& name : kOptional)
    EXPECT_TRUE(requested.count(name)) << name << " is listed as optional but never asked for";
}

TEST_F(LumenSections, EverySectionOfTheFileIsRead) {
  // The element trees are loaded on demand by the screens, from the sections
  // named by a number.
  for (const auto& section : Theme.Ini()->Sections())
    if (AllDigits(section))
      LoadTree(section, "");
  std::set<std::string> read;
  for (const auto& name : Theme.RequestedSections())
    read.insert(AsciiLower(name));
  std::set<std::string> unread;
  for (const auto& section : Theme.Ini()->Sections())
    if (!read.count(AsciiLower(section)) && !kReadWhole.count(section))
      unread.insert(section);
  EXPECT_TRUE(unread.empty()) << ::testing::PrintToString(unread);
}

} // namespace
} // namespace vx
