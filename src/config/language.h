#pragma once
// User-interface texts of the chosen language.
//
// Foundation stage: the list and lookup exist; loading the language files is
// filled in with the settings store.

#include <string>
#include <vector>

namespace vx {

struct TLanguageList {
  std::string Name;
};

struct TLanguageEntry {
  std::string ID;
  std::string Text;
};

class TLanguage {
public:
  explicit TLanguage(std::string languagesDir = {});
  virtual ~TLanguage() = default;

  std::vector<TLanguageList> Languages;
  std::vector<TLanguageEntry> Entry;
  std::string LanguagesDir;

  // The language name matching the user's locale.
  std::string GetSystemLanguage() const;
  void ChangeLanguage(const std::string& language);
  // The text of `key`, or the key itself when there is none.
  std::string Translate(const std::string& key) const;
};

} // namespace vx
