#pragma once
// Themes and skins.
// Foundation stage: the theme list is read from the themes folder; loading a
// theme or skin is filled in with the themes work.

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

struct TThemeEntry {
  std::string Name;
  std::string FileName;
};

class TTheme {
public:
  TTheme() = default;
  virtual ~TTheme() = default;
  void SetFolder(const std::string& folder) { FFolder = folder; }
  // Lists the installed themes (*.ini in the themes folder).
  void LoadList();
  bool LoadTheme(const std::string& name, int32_t color);
  std::vector<TThemeEntry> Themes;

private:
  std::string FFolder;
};

class TSkin {
public:
  TSkin() = default;
  virtual ~TSkin() = default;
  void OnThemeChange() {}
  bool LoadSkin(const std::string& /*name*/) { return true; }
};

} // namespace vx
