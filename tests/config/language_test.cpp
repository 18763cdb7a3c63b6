/*
 * Tests TLanguage, which loads translation texts from a folder of .ini files. ChangeLanguage
 * builds the Entry table from the chosen language, then English, then Polish. Translate looks a
 * key up there and returns the key itself when it is absent. LoadList fills Languages and the
 * Game/Language setting. Most tests point the object at the fixture folder, and the rest use a
 * fresh TempDir. The last group checks how a locale string maps to a language name, and in which
 * order LC_ALL, LC_MESSAGES and LANG are read.
 */
#include "config/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "config/options.h"
#include "core/commandline.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::SourceDir;
using test::TempDir;
using test::WriteFile;

// Fixture folder with four language files, resolved from the source tree so the tests do not
// depend on the working directory.
std::string FixtureLanguages() {
  return (SourceDir() / "tests/config/fixtures/languages/").string();
}

// German supplies its own texts, English fills the keys German lacks, and Polish fills what both
// lack. A key given twice in one file takes its later value.
TEST(Language, ChosenLanguageOverridesEnglishWhichOverridesPolish) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("German");
  EXPECT_EQ(language.Translate("SHARED"), "Zweimal"); // German, its later line
  EXPECT_EQ(language.Translate("ENGLISH_ONLY"), "English only");
  EXPECT_EQ(language.Translate("ONLY_POLISH"), "Tylko po polsku");
  EXPECT_EQ(language.Translate("SING_SCORE"), "Score");
  EXPECT_EQ(language.Translate("NOT_TEXT"), "NOT_TEXT"); // other sections are not read
  EXPECT_EQ(language.Translate("NO_SUCH_KEY"), "NO_SUCH_KEY");
}

// Lookup is exact. Lower- or mixed-case spellings of an existing key miss and come back unchanged
// as their own text.
TEST(Language, KeysAreCaseSensitive) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("English");
  EXPECT_EQ(language.Translate("shared"), "shared");
  EXPECT_EQ(language.Translate("Shared"), "Shared");
}

// Blanks around a value in the file are stripped before it is stored.
TEST(Language, TextsAreTrimmed) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("English");
  EXPECT_EQ(language.Translate("PADDED"), "spaced out");
}

// An alias key takes the text of its source key. A value given to the alias itself later in the
// same file wins over the copy.
TEST(Language, AliasesCopyTheirSourceUnlessGivenLaterInTheFile) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("German");
  EXPECT_EQ(language.Translate("SING_LEGEND_CONTINUE"), "Weiter");
  EXPECT_EQ(language.Translate("SING_TOP_5_CHARTS_CONTINUE"), "Weiter");
  EXPECT_EQ(language.Translate("SONG_SCORE"), "Score");
  EXPECT_EQ(language.Translate("SONG_SCORE_WHEREAMI"), "Score");
  // English sets SING_TOP_5_CHARTS (and with it the alias) before the alias line.
  EXPECT_EQ(language.Translate("SING_TOP_5_CHARTS_WHEREAMI"), "Where the top five is");
}

// Each name here matches no file: empty, unknown, a relative or absolute path, or one with a
// newline. Each is treated as absent and yields English filled by Polish.
TEST(Language, EmptyOrAbsentLanguageGivesEnglishFilledByPolish) {
  for (const char* name : {"", "Dutch", "../languages/English", "/etc/passwd", "Eng\nlish"}) {
    SCOPED_TRACE(name);
    // A fresh object per name keeps one case's table from carrying into the next.
    TLanguage language(FixtureLanguages());
    language.ChangeLanguage(name);
    EXPECT_EQ(language.Translate("SHARED"), "Shared");
    EXPECT_EQ(language.Translate("ONLY_POLISH"), "Tylko po polsku");
  }
}

// ChangeLanguage clears the previous table, so a key only German had is gone after switching to
// English.
TEST(Language, ChangingAgainStartsFromScratch) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("German");
  language.ChangeLanguage("English");
  EXPECT_EQ(language.Translate("SING_CONTINUE"), "SING_CONTINUE");
  EXPECT_EQ(language.Translate("SHARED"), "Shared");
}

// The Cp1252 fixture is expected to come back from Translate as the UTF-8 bytes below.
TEST(Language, Cp1252FileIsReadAsText) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("Cp1252");
  // The literal is split so the last hex escape does not swallow the following letter, which is
  // itself a hex digit.
  EXPECT_EQ(language.Translate("SHARED"), "Gr\xC3\xBC\xC3\x9F"
                                          "e");
}

// An empty folder gives an empty Languages list and adds no Game/Language values. Every text stays
// its key except VX_VERSION, which is filled in without any file.
TEST(Language, WithoutFilesEveryTextIsItsKeyAndTheVersionIsKnown) {
  TempDir dir;
  TOptions options;
  TLanguage language(dir.path().string());
  language.LoadList(&options);
  language.ChangeLanguage("");
  EXPECT_TRUE(language.Languages.empty());
  EXPECT_EQ(options.GetSettingsCount("Game", "Language"), 0);
  EXPECT_EQ(language.Translate("SING_SING"), "SING_SING");
  EXPECT_EQ(language.Translate("VX_VERSION"), "Vocalumen 1.1.0");
}

// Only regular files ending in .ini, in any case, are listed. Hidden files and folders are
// dropped, and the extension is stripped. Names are sorted without regard to case, and the stale
// setting is replaced by the three names.
TEST(Language, ListIsSortedAndFillsTheLanguageSetting) {
  TempDir dir;
  for (const char* name : {"Polish.ini", "English.ini", "german.INI", "notes.txt", ".hidden.ini"})
    WriteFile(dir / name, "[Text]\n");
  fs::create_directory(dir / "Folder.ini");
  TOptions options;
  options.AddSetting("Game", "Language", "Stale", "Stale");
  TLanguage language(dir.path().string());
  language.LoadList(&options);
  std::vector<std::string> names;
  for (const auto& entry : language.Languages)
    names.push_back(entry.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"English", "german", "Polish"}));
  ASSERT_EQ(options.GetSettingsCount("Game", "Language"), 3);
  EXPECT_EQ(options.GetSettingIniName("Game", "Language", 1), "german");
}

// Constructing TLanguage lists the folder into the store the global Options points at. Here that
// is a local TOptions, where the sorted fixture puts German at index 2 of 4.
TEST(Language, ConstructorListsIntoTheGlobalSettings) {
  TOptions options;
  test::ScopedGlobal optionsGlobal(Options, &options);
  TLanguage language(FixtureLanguages());
  EXPECT_EQ(options.GetSettingNumber("Game", "Language", "German"), 2);
  EXPECT_EQ(options.GetSettingsCount("Game", "Language"), 4);
}

// The version caption depends on the global CommandLine flags, and -velkor8 wins over -quorv.
// Translate runs after the scope closes, so the caption must already be fixed while the case's
// arguments are in place.
TEST(Language, VersionCaptionFollowsTheCommandLine) {
  struct TCase {
    std::vector<std::string> Args;
    const char* Caption;
  } cases[] = {
      {{"vocalumen"}, "Vocalumen 1.1.0"},
      {{"vocalumen", "-quorv"}, "Vocalumen 1.1.0 Quorv mode"},
      {{"vocalumen", "-velkor8"}, "Vocalumen Mirrowind Edition"},
      {{"vocalumen", "-quorv", "-velkor8"}, "Vocalumen Mirrowind Edition"},
  };
  for (const auto& c : cases) {
    TCommandLine commandLine(c.Args);
    // The optional lets the language outlive the scope that swaps CommandLine.
    std::optional<TLanguage> language;
    {
      test::ScopedGlobal commandLineGlobal(CommandLine, &commandLine);
      language.emplace(FixtureLanguages());
      language->ChangeLanguage("English");
    }
    EXPECT_EQ(language->Translate("VX_VERSION"), c.Caption);
  }
}

// TranslateAll looks up each setting's TranslateName. A key the file lacks, such as
// SING_OPTIONS_BASIC_OFF, stays as it is, while the first Color value's key Red is replaced.
TEST(Language, TranslateAllUsesTheLanguage) {
  TempDir dir;
  WriteFile(dir / "English.ini", "[Text]\nSING_OPTIONS_BASIC_ON=Yes please\nRed=Crimson-ish\n");
  TLanguage language(dir.path().string());
  language.ChangeLanguage("English");
  TOptions options;
  options.TranslateAll(language);
  int32_t game = options.GetCategoryNumber("Game");
  int32_t tabs = options.GetOptionNumber(game, "Tabs");
  EXPECT_EQ(options.GetSettingTranslatedName(game, tabs, 1), "Yes please");
  EXPECT_EQ(options.GetSettingTranslatedName(game, tabs, 0), "SING_OPTIONS_BASIC_OFF");
  int32_t themes = options.GetCategoryNumber("Themes");
  EXPECT_EQ(options.GetSettingTranslatedName(themes, options.GetOptionNumber(themes, "Color"), 0),
            "Crimson-ish");
}

// Entry can be edited directly. Translate is expected to find a key inserted at the front, and to
// find nothing once the table is cleared.
TEST(Language, LookupSurvivesEntriesChangedFromOutside) {
  TLanguage language(FixtureLanguages());
  language.ChangeLanguage("English");
  language.Entry.insert(language.Entry.begin(), {"ADDED", "added"});
  EXPECT_EQ(language.Translate("ADDED"), "added");
  EXPECT_EQ(language.Translate("SHARED"), "Shared");
  language.Entry.clear();
  EXPECT_EQ(language.Translate("SHARED"), "SHARED");
}

// ---- the system language ----------------------------------------------------

TEST(Language, LocaleTable) {
  // The language code before '_', '.' or '@' decides, compared without case. nb, nn and no all
  // give Norwegian. C, POSIX, an empty string, unknown codes and three-letter codes give English.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "German"},
      {"de_AT", "German"},
      {"pl_PL.UTF-8", "Polish"},
      {"en_GB.UTF-8", "English"},
      {"fr_FR@euro", "French"},
      {"es", "Spanish"},
      {"nl_NL.UTF-8", "Dutch"},
      {"nb_NO.UTF-8", "Norwegian"},
      {"nn_NO", "Norwegian"},
      {"no_NO", "Norwegian"},
      {"pt_BR.UTF-8", "Portuguese"},
      {"ru_RU.KOI8-R", "Russian"},
      {"ca_ES", "Catalan"},
      {"cs_CZ", "Czech"},
      {"fi_FI", "Finnish"},
      {"it_IT", "Italian"},
      {"ja_JP.eucJP", "Japanese"},
      {"hr_HR", "Croatian"},
      {"sk_SK", "Slovak"},
      {"sv_SE", "Swedish"},
      {"tr_TR", "Turkish"},
      {"sl_SI", "Slovene"},
      {"lt_LT", "Lithuanian"},
      {"DE_de", "German"},
      {"C", "English"},
      {"POSIX", "English"},
      {"C.UTF-8", "English"},
      {"", "English"},
      {"xx_YY", "English"},
      {"el_GR.UTF-8", "English"},
      {"deu", "English"},
  };
  for (const auto& [locale, name] : cases)
    EXPECT_EQ(LanguageFromLocale(locale), name) << locale;
}

// Returns the first argument that is neither null nor empty, or an empty string when there is
// none. The arguments are taken in LC_ALL, LC_MESSAGES, LANG order.
TEST(Language, LocaleVariablesInOrder) {
  EXPECT_EQ(MessagesLocale("de_DE", "pl_PL", "fr_FR"), "de_DE");
  EXPECT_EQ(MessagesLocale("", "pl_PL", "fr_FR"), "pl_PL");
  EXPECT_EQ(MessagesLocale(nullptr, nullptr, "fr_FR"), "fr_FR");
  EXPECT_EQ(MessagesLocale(nullptr, "", ""), "");
}

// Remembers an environment variable on construction and restores or removes it on destruction, so
// tests can change the locale variables freely.
class ScopedEnv {
public:
  explicit ScopedEnv(const char* name) : FName(name) {
    if (const char* value = std::getenv(name))
      FOld = value;
  }
  ~ScopedEnv() {
    if (FOld)
      setenv(FName, FOld->c_str(), 1);
    else
      unsetenv(FName);
  }
  void Set(const char* value) {
    if (value)
      setenv(FName, value, 1);
    else
      unsetenv(FName);
  }

private:
  // Only the pointer is kept, so the name must outlive the object. Each use here passes a string
  // literal.
  const char* FName;
  // Empty when the variable was unset, which makes the destructor call unsetenv instead of setting
  // an empty value.
  std::optional<std::string> FOld;
};

// An empty LC_ALL is skipped, so LC_MESSAGES decides. A set LC_ALL then wins. With both unset LANG
// decides, and with nothing set the answer is English.
TEST(Language, SystemLanguageReadsTheEnvironment) {
  ScopedEnv all("LC_ALL"), messages("LC_MESSAGES"), lang("LANG");
  TLanguage language(FixtureLanguages());
  all.Set("");
  messages.Set("pl_PL.UTF-8");
  lang.Set("de_DE.UTF-8");
  EXPECT_EQ(language.GetSystemLanguage(), "Polish");
  all.Set("fr_FR.UTF-8");
  EXPECT_EQ(language.GetSystemLanguage(), "French");
  all.Set(nullptr);
  messages.Set(nullptr);
  EXPECT_EQ(language.GetSystemLanguage(), "German");
  lang.Set(nullptr);
  EXPECT_EQ(language.GetSystemLanguage(), "English");
}

} // namespace
} // namespace vx
