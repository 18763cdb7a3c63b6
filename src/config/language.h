#pragma once
// User-interface texts of the chosen language: a table of key -> text read
// from one ini file per language in the languages folder (section "Text").
// A key without a translation shows as the key itself.

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

class TOptions;

struct TLanguageList {
  std::string Name;
};

struct TLanguageEntry {
  std::string ID;
  std::string Text;
};

class TLanguage {
public:
  // Lists the installed languages of `languagesDir` (the game's languages
  // folder when empty).
  explicit TLanguage(std::string languagesDir = {});
  virtual ~TLanguage() = default;

  std::vector<TLanguageList> Languages;
  std::vector<TLanguageEntry> Entry;
  std::string LanguagesDir;

  // Lists "*.ini" of the languages folder, sorted by name, and offers them as
  // the values of the Game/Language setting (of `options`, or of the global
  // settings when none is given).
  void LoadList();
  void LoadList(TOptions* options);

  // The language of the user's locale (LC_ALL, then LC_MESSAGES, then LANG).
  std::string GetSystemLanguage() const;
  // Polish, then English, then `language`: each file overrides the keys of
  // the earlier ones, so a key missing from the chosen language falls back to
  // English, then Polish. An empty name loads only the two fallbacks.
  void ChangeLanguage(const std::string& language);
  // The text of `key` (case-sensitive), or the key itself when there is none.
  std::string Translate(const std::string& key) const;

  // "Vocalumen 1.1.0" or the caption of the edition chosen on the command line.
  static std::string VersionCaption();

private:
  void LoadLanguageFile(const std::string& name);
  void SetKey(const std::string& key, const std::string& text);
  void SetEntry(const std::string& key, const std::string& text);
  const TLanguageEntry* FindEntry(const std::string& key) const;

  // Key -> position in Entry; checked on use, since Entry is public.
  mutable std::unordered_map<std::string, size_t> FIndex;
};

// The language name for a POSIX locale name such as "de_DE.UTF-8"; "English"
// for "C", "POSIX" and every language without a name of its own.
std::string LanguageFromLocale(std::string_view locale);

// The locale that decides messages: the first non-empty of the three.
std::string MessagesLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The translations: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TLanguage* Language;

} // namespace vx
