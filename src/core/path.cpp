#include "core/path.h"

#include "core/files.h"

#include <clocale>

namespace vx {

std::string WithTrailingDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder.push_back('/');
  return folder;
}

TPath::TPath(std::string gamePath) {
  if (gamePath.empty())
    gamePath = PathToUtf8(ExecutablePath().parent_path());
  GamePath = WithTrailingDelimiter(gamePath);
  SoundPath = GamePath + "Sounds/";
  SongPath = GamePath + "Songs/";
  LogPath = GamePath;
  ThemePath = GamePath + "Themes/";
  SkinsPath = GamePath + "Skins/";
  ScreenshotsPath = GamePath + "Screenshots/";
  CoversPath = GamePath + "Covers/";
  LanguagesPath = GamePath + "Languages/";
  ProfilesPath = GamePath + "Profiles/";
  TempPath = GamePath + "Temp/";
  TempOnlinePath = TempPath + "Online/";
  // Numbers in files always use a point, whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
}

} // namespace vx
