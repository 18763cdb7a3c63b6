/*
 * Keeps the interface texts as a list of ID/text pairs with a hash index, filled from the "Text"
 * section of one ini file per language in the languages folder. ChangeLanguage empties the table
 * and loads the two fallback files before the chosen one. Each key goes through SetKey, which
 * copies the text to the key's alias keys and then to SetEntry, so a later file overwrites the
 * texts of earlier ones. Translate looks keys up through FindEntry, which checks the index against
 * the public Entry list and rebuilds it when they disagree. LoadList fills Languages and the
 * values of the Game/Language option from the folder's ini files.
 */
#include "config/language.h"

#include "config/inifile.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"

#include <cstdlib>

namespace vx {

// Read by TOptions::TranslateAll(), which does nothing while this is null.
TLanguage* Language = nullptr;

namespace {

struct TLocaleName {
  const char* Code; // ISO 639 language code
  const char* Name; // language file name
};

// Several codes can share a file name: no, nb and nn all give Norwegian. LanguageFromLocale
// lower-cases the code before comparing, so only lower-case codes can match.
const TLocaleName kLocaleNames[] = {
    {"ca", "Catalan"},   {"cs", "Czech"},      {"de", "German"},     {"en", "English"},
    {"es", "Spanish"},   {"fi", "Finnish"},    {"fr", "French"},     {"it", "Italian"},
    {"ja", "Japanese"},  {"nl", "Dutch"},      {"no", "Norwegian"},  {"nb", "Norwegian"},
    {"nn", "Norwegian"}, {"pl", "Polish"},     {"pt", "Portuguese"}, {"ru", "Russian"},
    {"hr", "Croatian"},  {"sk", "Slovak"},     {"sv", "Swedish"},    {"tr", "Turkish"},
    {"sl", "Slovene"},   {"lt", "Lithuanian"},
};

// Reading one key also fills these keys with the same text, so that screens
// asking for an older or more specific key still get a text.
struct TAlias {
  const char* Key;
  std::initializer_list<const char*> AlsoSets;
};

// Aliases are set before the key itself each time the key is read. So when a file also names an
// alias key directly, whichever of the two lines comes later in the file wins.
const TAlias kAliases[] = {
    {"SING_MODE_DESC", {"SING_MODE_WHEREAMI"}},
    {"SING_SCORE", {"SONG_SCORE", "SONG_SCORE_WHEREAMI"}},
    {"SING_CHOOSE_MODE", {"SING_MENU"}},
    {"SING_OPTIONS", {"SING_OPTIONS_WHEREAMI"}},
    {"SING_GAME_OPTIONS_DESC", {"SING_OPTIONS_DESC"}},
    {"SING_CONTINUE", {"SING_LEGEND_CONTINUE", "SING_TOP_5_CHARTS_CONTINUE"}},
    {"SING_TOP_5_CHARTS", {"SING_TOP_5_CHARTS_WHEREAMI"}},
    {"SING_SONG_SELECTION", {"SING_SONG_SELECTION_WHEREAMI"}},
    {"SING_DIFFICULTY_SELECT", {"SING_DIFFICULTY_DESC", "SING_DIFFICULTY_WHEREAMI"}},
    {"SING_ENTER_PLAYER_NAME", {"SING_PLAYER_MODE", "SING_PLAYER_DESC", "SING_PLAYER_WHEREAMI"}},
    {"SING_SING_MODE", {"SING_MODE"}},
    {"SING_OPTIONS_GAME_DESC", {"SING_OPTIONS_GAME_WHEREAMI"}},
    {"SING_OPTIONS_GRAPHICS_DESC", {"SING_OPTIONS_GRAPHICS_WHEREAMI"}},
    {"SING_OPTIONS_SOUND_DESC", {"SING_OPTIONS_SOUND_WHEREAMI"}},
    {"SING_OPTIONS_LYRICS_DESC", {"SING_OPTIONS_LYRICS_WHEREAMI"}},
    {"SING_OPTIONS_THEMES_DESC", {"SING_OPTIONS_THEMES_WHEREAMI"}},
    {"SING_OPTIONS_RECORD_DESC", {"SING_OPTIONS_RECORD_WHEREAMI"}},
    {"SING_OPTIONS_NETWORK_DESC", {"SING_OPTIONS_NETWORK_WHEREAMI"}},
    {"SING_OPTIONS_SOUND_PREVIEW_VOLUME", {"SING_OPTIONS_SOUND_PREVIEWVOLUME"}},
};

// Set again before every file is read, so the caption exists even when no language file does; a
// file that defines this key replaces it.
constexpr const char* kVersionKey = "VX_VERSION";
// Our own files are a few tens of kilobytes.
constexpr uint64_t kMaxLanguageFileBytes = 4u << 20;

} // namespace

std::string LanguageFromLocale(std::string_view locale) {
  // The code ends at the first of _ . @ -; with none of them, npos makes substr keep the whole
  // name. "pt-BR" gives "pt" and Portuguese, "DE_de" gives "de" and German, while "C" or "" match
  // no entry.
  size_t end = locale.find_first_of("_.@-");
  std::string code = AsciiLower(locale.substr(0, end));
  for (const auto& entry : kLocaleNames)
    if (code == entry.Code)
      return entry.Name;
  return "English";
}

std::string MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang) {
  // Null and empty values are both skipped: LC_ALL="" with LANG=de_DE gives "de_DE". All three
  // unset gives "", which LanguageFromLocale turns into English.
  for (const char* value : {lcAll, lcMessages, lang})
    if (value && *value)
      return value;
  return {};
}

TLanguage::TLanguage(std::string languagesDir) : LanguagesDir(std::move(languagesDir)) {
  LoadList();
}

void TLanguage::LoadList() { LoadList(Options); }

void TLanguage::LoadList(TOptions* options) {
  Languages.clear();
  // An empty folder is taken from the global path table; without either, the Language option is
  // still cleared and the list stays empty.
  if (LanguagesDir.empty() && Path)
    LanguagesDir = Path->LanguagesPath;
  if (!LanguagesDir.empty())
    LanguagesDir = WithTrailingDelimiter(LanguagesDir);
  // Cleared before the folder check, so values from an earlier listing never outlive a reload.
  if (options)
    options->ClearSettings("Game", "Language");
  if (LanguagesDir.empty())
    return;
  for (const TSearchEntry& file :
       ListFolder(Utf8ToPath(LanguagesDir), "*.ini", TListFilter::FilesOnly)) {
    // Drops the four characters of ".ini"; a file named just ".ini" leaves an empty name and is
    // skipped.
    std::string name = file.Name.substr(0, file.Name.size() - 4);
    if (name.empty())
      continue;
    Languages.push_back({name});
    if (options)
      options->AddSetting("Game", "Language", name, name);
  }
}

std::string TLanguage::GetSystemLanguage() const {
  return LanguageFromLocale(
      MessagesLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
}

std::string TLanguage::VersionCaption() {
  if (CommandLine && CommandLine->Settings.Velkor8)
    return "Vocalumen Mirrowind Edition";
  if (CommandLine && CommandLine->Settings.Quorv)
    return "Vocalumen 1.1.0 Quorv mode";
  return "Vocalumen 1.1.0";
}

void TLanguage::ChangeLanguage(const std::string& language) {
  // Both the table and its index are emptied, so no text of the previous language survives the
  // switch.
  Entry.clear();
  FIndex.clear();
  LoadLanguageFile("Polish");
  LoadLanguageFile("English");
  if (!language.empty())
    LoadLanguageFile(language);
}

void TLanguage::LoadLanguageFile(const std::string& name) {
  SetKey(kVersionKey, VersionCaption());
  std::string fileName = name + ".ini";
  // Without a folder, or for a name IsPlainFileName rejects, the file adds nothing beyond the
  // caption.
  if (LanguagesDir.empty() || !IsPlainFileName(fileName))
    return;
  auto path = ResolveInside(Utf8ToPath(LanguagesDir), fileName);
  if (!path)
    return; // an absent language simply adds nothing
  std::string error;
  // Capped at kMaxLanguageFileBytes, below the ini reader's general limit.
  auto ini = TIniFile::Load(*path, &error, kMaxLanguageFileBytes);
  if (!ini) {
    Log().Error("TLanguage.LoadLanguageFile: cannot read " + EscapeLineBreaks(PathToUtf8(*path)) +
                ": " + EscapeLineBreaks(error));
    return;
  }
  // Entries returns duplicates in file order and each overwrites the one before, so here the last
  // of duplicate keys wins. Values are trimmed because the ini reader returns them as written.
  for (const auto& [key, text] : ini->Entries("Text"))
    SetKey(key, std::string(Trim(text)));
}

void TLanguage::SetKey(const std::string& key, const std::string& text) {
  if (key.empty())
    return;
  for (const auto& alias : kAliases)
    if (key == alias.Key)
      for (const char* other : alias.AlsoSets)
        SetEntry(other, text);
  SetEntry(key, text);
}

const TLanguageEntry* TLanguage::FindEntry(const std::string& key) const {
  // An index hit counts only if its position lies inside Entry and the entry there still has that
  // ID.
  auto lookUp = [&]() -> const TLanguageEntry* {
    auto found = FIndex.find(key);
    if (found == FIndex.end())
      return nullptr;
    return found->second < Entry.size() && Entry[found->second].ID == key ? &Entry[found->second]
                                                                          : nullptr;
  };
  // Equal sizes are taken to mean Entry is unchanged: a hit returns at once, and a key missing
  // from the index is treated as absent. A size difference triggers a full rebuild, for example 4
  // entries against 3 indexed after outside code appended one. So does a stale hit.
  if (FIndex.size() == Entry.size()) {
    if (const TLanguageEntry* entry = lookUp())
      return entry;
    if (FIndex.find(key) == FIndex.end())
      return nullptr;
  }
  // Entry was changed from outside: index it again (the first of equal IDs wins).
  FIndex.clear();
  // emplace keeps the first position of an ID, the same entry a front-to-back scan would find.
  for (size_t i = 0; i < Entry.size(); ++i)
    FIndex.emplace(Entry[i].ID, i);
  return lookUp();
}

void TLanguage::SetEntry(const std::string& key, const std::string& text) {
  if (const TLanguageEntry* entry = FindEntry(key)) {
    // The pointer points into Entry of this non-const object, so writing through it is allowed.
    const_cast<TLanguageEntry*>(entry)->Text = text;
    return;
  }
  // The new position is the current size, which push_back then fills.
  FIndex[key] = Entry.size();
  Entry.push_back({key, text});
}

std::string TLanguage::Translate(const std::string& key) const {
  const TLanguageEntry* entry = FindEntry(key);
  // A missing key is returned as itself, so an untranslated text shows its key on screen.
  return entry ? entry->Text : key;
}

} // namespace vx
