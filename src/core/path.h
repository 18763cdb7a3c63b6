#pragma once
// The folders in which the game finds and keeps its files, all relative to
// the folder of the executable. Every field ends with "/".

#include <string>

namespace vx {

class TPath {
public:
  // `gamePath` is the executable's folder; empty means "find it".
  explicit TPath(std::string gamePath = {});

  std::string GamePath, SoundPath, SongPath, LogPath, ThemePath, SkinsPath, ScreenshotsPath,
      CoversPath, LanguagesPath, ProfilesPath, TempPath, TempOnlinePath;
};

// `folder` with exactly one trailing "/".
std::string WithTrailingDelimiter(std::string folder);

} // namespace vx
