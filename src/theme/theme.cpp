#include "theme/theme.h"

#include "core/files.h"

namespace vx {

void TTheme::LoadList() {
  Themes.clear();
  for (const auto& entry : ListFolder(Utf8ToPath(FFolder), "*.ini", TListFilter::FilesOnly)) {
    std::string name = entry.Name.substr(0, entry.Name.size() - 4);
    Themes.push_back({name, entry.Name});
  }
}

bool TTheme::LoadTheme(const std::string&, int32_t) { return true; }

} // namespace vx
