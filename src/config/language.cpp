#include "config/language.h"

namespace vx {

TLanguage::TLanguage(std::string languagesDir) : LanguagesDir(std::move(languagesDir)) {}

std::string TLanguage::GetSystemLanguage() const { return "English"; }

void TLanguage::ChangeLanguage(const std::string&) {}

std::string TLanguage::Translate(const std::string& key) const {
  for (const auto& entry : Entry)
    if (entry.ID == key)
      return entry.Text;
  return key;
}

} // namespace vx
