// Keeps the shipped language files complete: every translation key the game
// can ask for must have an English text, and the other languages must not
// drift from English.

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>

#include "config/inifile.h"
#include "config/language.h"
#include "config/options.h"
#include "config/translation_keys.h"
#include "core/text.h"
#include "support/test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::SourceDir;
using test::TempDir;

// A capital word plus at least one underscore group, so "SING_MODE" matches while "Red" or "SING"
// do not; only theme texts are filtered through it.
const std::regex kKeyShape("[A-Z][A-Z0-9]*(_[A-Z0-9]+)+");

fs::path LanguagesDir() { return SourceDir() / "data/Languages"; }

// Every string literal in the sources that is written like a menu text key.
std::set<std::string> KeysInSources() {
  // Captures a quoted SING_, SONG_ or POPUP_ literal without its quotes and requires a letter or
  // digit at the end, so "SING_" alone is skipped; keys assembled at run time are not found by
  // this scan.
  static const std::regex literal("\"((?:SING|SONG|POPUP)_[A-Z0-9_]*[A-Z0-9])\"");
  std::set<std::string> keys;
  for (const auto& entry : fs::recursive_directory_iterator(SourceDir() / "src")) {
    auto extension = entry.path().extension();
    // Directories and anything other than .cpp and .h sources are skipped.
    if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h"))
      continue;
    std::string text = ReadFile(entry.path());
    // The default-constructed iterator is the end marker, and the set drops keys found in several
    // files.
    for (std::sregex_iterator it(text.begin(), text.end(), literal), end; it != end; ++it)
      keys.insert((*it)[1].str());
  }
  return keys;
}

// Value names of the settings that are shown through the translation table.
std::set<std::string> KeysOfSettingValues() {
  // Starts with a letter and allows only letters, spaces and hyphens, so "Cornflower Blue" is
  // taken but a value name with digits or punctuation is left out.
  static const std::regex word("[A-Za-z][A-Za-z -]*");
  TOptions options;
  std::set<std::string> keys;
  for (const auto& category : options.Categories)
    for (const auto& option : category.Options)
      for (const auto& value : option.Settings)
        if (std::regex_match(value.TranslateName, word))
          keys.insert(value.TranslateName);
  return keys;
}

// Texts of the bundled themes that are translation keys.
std::set<std::string> KeysInThemes() {
  std::set<std::string> keys;
  fs::path themes = SourceDir() / "data/Themes";
  // recursive_directory_iterator throws on a missing folder, so an absent theme folder gives no
  // keys instead.
  if (!fs::is_directory(themes))
    return keys;
  for (const auto& entry : fs::recursive_directory_iterator(themes)) {
    // The ending is compared case-insensitively, so "Theme.INI" is read too.
    if (!entry.is_regular_file() || !EndsWithIgnoreAsciiCase(entry.path().string(), ".ini"))
      continue;
    auto ini = TIniFile::Load(entry.path());
    // A theme that fails to load adds no keys and raises no failure.
    if (!ini)
      continue;
    for (const auto& section : ini->Sections()) {
      if (StartsWith(section, "OriginText"))
        continue; // shown as written
      for (const auto& [key, value] : ini->Entries(section)) {
        // Surrounding spaces are trimmed first, so "Text= SING_MODE " yields SING_MODE.
        std::string text(Trim(value));
        if (EqualsIgnoreAsciiCase(key, "Text") && std::regex_match(text, kKeyShape))
          keys.insert(text);
      }
    }
  }
  return keys;
}

// Union of the four sources; the set merges a key found in more than one of them.
std::set<std::string> AllKeysTheGameAsksFor() {
  std::set<std::string> keys = KeysInSources();
  for (std::string_view key : kComposedTranslationKeys)
    keys.insert(std::string(key));
  for (const auto& key : KeysOfSettingValues())
    keys.insert(key);
  for (const auto& key : KeysInThemes())
    keys.insert(key);
  return keys;
}

// A failed load is recorded as a non-fatal failure naming the file, and the empty file returned
// lets the test go on, so every key then shows up as missing.
TIniFile LoadLanguageFile(const char* name) {
  auto ini = TIniFile::Load(LanguagesDir() / (std::string(name) + ".ini"));
  EXPECT_TRUE(ini.has_value()) << name;
  return ini ? *ini : TIniFile();
}

// Only the key names of the Text section, as a sorted set.
std::set<std::string> TextKeys(const TIniFile& ini) {
  auto keys = ini.Keys("Text");
  return {keys.begin(), keys.end()};
}

// Puts each key on its own indented line for failure messages; an empty set gives an empty string.
std::string Joined(const std::set<std::string>& keys) {
  std::string out;
  for (const auto& key : keys)
    out += "\n  " + key;
  return out;
}

// Guards the other tests: if a path or pattern broke, the scans would find nothing and the
// completeness test would pass with nothing checked.
TEST(TranslationKeys, TheSourceScanFindsKeys) {
  std::set<std::string> keys = KeysInSources();
  EXPECT_TRUE(keys.count("SING_OPTIONS_BASIC_OFF")) << "scanned " << keys.size() << " keys";
  EXPECT_TRUE(KeysOfSettingValues().count("Cornflower Blue"));
}

TEST(TranslationKeys, EnglishHasATextForEveryKeyTheGameAsksFor) {
  // English alone, without the fallback files, with the aliases applied as
  // the game applies them.
  TempDir dir;
  fs::copy_file(LanguagesDir() / "English.ini", dir / "English.ini");
  // The language object reads from the temporary folder, which holds English.ini and nothing else.
  TLanguage english(dir.path().string());
  english.ChangeLanguage("English");
  // A text equal to its key ("Red=Red") counts when the file writes it out.
  std::set<std::string> written = TextKeys(LoadLanguageFile("English"));
  std::set<std::string> missing;
  // A key counts as missing only when Translate hands it back unchanged and English.ini does not
  // list it.
  for (const auto& key : AllKeysTheGameAsksFor())
    if (english.Translate(key) == key && !written.count(key))
      missing.insert(key);
  EXPECT_TRUE(missing.empty()) << "English.ini lacks:" << Joined(missing);
}

TEST(TranslationKeys, EnglishTextsAreNotEmpty) {
  TIniFile english = LoadLanguageFile("English");
  std::set<std::string> empty;
  for (const auto& [key, text] : english.Entries("Text"))
    if (Trim(text).empty())
      empty.insert(key);
  EXPECT_TRUE(empty.empty()) << "empty English texts:" << Joined(empty);
}

TEST(TranslationKeys, OtherLanguagesHaveExactlyTheEnglishKeys) {
  std::set<std::string> english = TextKeys(LoadLanguageFile("English"));
  // Stops the test if English loaded badly, since a near-empty key set would make both comparisons
  // pass without checking anything.
  ASSERT_GT(english.size(), 100u);
  // Each file is compared in both directions: keys it lacks and keys English does not have.
  for (const char* name : {"German", "Polish"}) {
    std::set<std::string> other = TextKeys(LoadLanguageFile(name));
    std::set<std::string> missing, unknown;
    for (const auto& key : english)
      if (!other.count(key))
        missing.insert(key);
    for (const auto& key : other)
      if (!english.count(key))
        unknown.insert(key);
    EXPECT_TRUE(missing.empty()) << name << ".ini lacks:" << Joined(missing);
    EXPECT_TRUE(unknown.empty()) << name << ".ini has keys English lacks:" << Joined(unknown);
  }
}

TEST(TranslationKeys, ShippedFilesAreCleanUtf8WithoutDuplicates) {
  for (const char* name : {"English", "German", "Polish"}) {
    // Adds the language name to every failure raised in this iteration.
    SCOPED_TRACE(name);
    std::string bytes = ReadFile(LanguagesDir() / (std::string(name) + ".ini"));
    EXPECT_TRUE(IsValidUtf8(bytes));
    TIniFile ini = TIniFile::Parse(bytes);
    // Equal counts of entries and of keys are what this test takes as no key repeated in the Text
    // section.
    EXPECT_EQ(ini.Entries("Text").size(), ini.Keys("Text").size());
    // The file must hold exactly one section, Text.
    EXPECT_EQ(ini.Sections(), (std::vector<std::string>{"Text"}));
  }
}

TEST(TranslationKeys, ShippedLanguagesAreListedInOrder) {
  TOptions options;
  TLanguage language(LanguagesDir().string());
  language.LoadList(&options);
  // At least three entries, so indexes 0 to 2 below are valid; ASSERT ends the test before any
  // out-of-range lookup.
  ASSERT_GE(options.GetSettingsCount("Game", "Language"), 3);
  EXPECT_EQ(options.GetSettingIniName("Game", "Language", 0), "English");
  EXPECT_EQ(options.GetSettingIniName("Game", "Language", 1), "German");
  EXPECT_EQ(options.GetSettingIniName("Game", "Language", 2), "Polish");
  language.ChangeLanguage("German");
  EXPECT_EQ(language.Translate("SING_OPTIONS_BASIC_ON"), "An");
  // The two keys must give the same German text.
  EXPECT_EQ(language.Translate("SING_MODE"), language.Translate("SING_SING_MODE"));
}

} // namespace
} // namespace vx
