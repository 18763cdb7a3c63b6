#include "config/options.h"

namespace vx {

TOptions::TOptions() {
  // The run-time lists the start-up fills; the settings store adds the rest.
  Categories = {
      {"Game", {{"Language", {}}, {"Sorting", {}}}},
      {"Graphics", {{"Resolution", {}}}},
      {"Sound", {{"Buffer", {}}}},
      {"Themes", {{"Theme", {}}, {"Skin", {}}, {"Color", {}}}},
      {"Record", {{"SoundCard", {}}, {"Input", {}}}},
  };
}

void TOptions::SetPath(const std::string& folder) { FPath = folder; }
void TOptions::LoadAll() {}
void TOptions::LoadSoundCards() {}
void TOptions::LoadNames() {}
void TOptions::LoadTheme() {}
void TOptions::LoadSkin() {
  // Until skins are listed, the first (built-in) skin is chosen.
  if (Settings.SkinNo < 0)
    Settings.SkinNo = 0;
}
void TOptions::LoadCustomResolution() {}
void TOptions::LoadResolution() {}
void TOptions::LoadLanguage() {}
void TOptions::CloseIni() {}
void TOptions::TranslateAll() {}
bool TOptions::SaveAll() { return true; }

TOptionEntry* TOptions::FindOption(const std::string& category, const std::string& option) {
  for (auto& c : Categories)
    if (c.Name == category)
      for (auto& o : c.Options)
        if (o.Name == option)
          return &o;
  return nullptr;
}

const TOptionEntry* TOptions::FindOption(const std::string& category,
                                         const std::string& option) const {
  return const_cast<TOptions*>(this)->FindOption(category, option);
}

void TOptions::ClearSettings(const std::string& category, const std::string& option) {
  if (auto* entry = FindOption(category, option))
    entry->Settings.clear();
}

void TOptions::AddSetting(const std::string& category, const std::string& option,
                          const std::string& iniName, const std::string& translateName) {
  if (auto* entry = FindOption(category, option))
    entry->Settings.push_back({iniName, translateName, translateName});
}

int32_t TOptions::IndexOfSetting(const std::string& category, const std::string& option,
                                 const std::string& iniName) const {
  if (const auto* entry = FindOption(category, option))
    for (size_t i = 0; i < entry->Settings.size(); ++i)
      if (entry->Settings[i].IniName == iniName)
        return static_cast<int32_t>(i);
  return -1;
}

std::string TOptions::IniNameOf(const std::string& category, const std::string& option,
                                int32_t index) const {
  const auto* entry = FindOption(category, option);
  if (!entry || index < 0 || static_cast<size_t>(index) >= entry->Settings.size())
    return {};
  return entry->Settings[static_cast<size_t>(index)].IniName;
}

} // namespace vx
