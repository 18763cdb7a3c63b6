#pragma once
// The folders in which the game finds and keeps its files. Every field ends
// with "/" (or is empty where said).
//
// Two layouts. A portable game keeps everything in the folder of its
// executable, as the build folder or an unpacked copy does. An installed
// game reads its data from <prefix>/share/vocalumen, which it cannot write,
// and keeps what it writes in the player's own folders (XDG base
// directories).

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

enum class TPathMode { Portable, Installed };

// The player's folders for the game, each ending with "/"; empty when no
// absolute folder could be found for it.
struct TUserFolders {
  std::string Config; // config.ini
  std::string Data;   // everything else the game writes
};

// $XDG_CONFIG_HOME/vocalumen/ and $XDG_DATA_HOME/vocalumen/, falling back to
// ~/.config/vocalumen/ and ~/.local/share/vocalumen/. The environment is
// outside input: a relative or empty value is ignored, as the base-directory
// rules ask, and so is a relative home.
TUserFolders UserFolders(std::string_view home, std::string_view configHome,
                         std::string_view dataHome);
// The same from this process's environment; without a usable HOME, the
// account's home folder from the password database.
TUserFolders UserFoldersFromEnvironment();

// <exeFolder>/../share/vocalumen/, written without the "..".
std::string InstalledDataFolder(const std::string& exeFolder);

// Portable when a Themes folder sits next to the executable; installed when
// none does but the share folder holds one; portable again when neither
// does, so a broken copy fails the way it always has.
using TIsFolder = std::function<bool(const std::string& path)>;
TPathMode ChoosePathMode(const std::string& exeFolder, const TIsFolder& isFolder);

class TPath {
public:
  // Portable: everything in `gamePath` (empty: the executable's folder).
  explicit TPath(std::string gamePath = {});
  // Installed: read-only data in `shareFolder`, the player's files in `user`.
  // A folder `user` lacks falls back to the current folder.
  TPath(std::string shareFolder, const TUserFolders& user);

  TPathMode Mode = TPathMode::Portable;
  // GamePath is where the read-only data lives (Themes, Skins, Resources...).
  std::string GamePath, SoundPath, SongPath, LogPath, ThemePath, SkinsPath, ScreenshotsPath,
      CoversPath, LanguagesPath, ProfilesPath, TempPath, TempOnlinePath;
  // The folder of config.ini.
  std::string ConfigPath;
  // The log, the cover cache and the song index: the game's folder when
  // portable, the player's data folder when installed; empty means the
  // current folder (an installed game that found no home folder).
  std::string StatePath;
  // The songs that come with the game when SongPath is the player's own
  // folder; empty when SongPath holds them already.
  std::string BundledSongPath;
  // Where "-export" writes the textures it loads.
  std::string ExportPath;

  std::string LogFileName() const;
  // Every song folder to scan, the player's first.
  std::vector<std::string> SongFolders() const;
  // The folders an installed game makes at its start; none for a portable one.
  std::vector<std::string> FoldersToCreate() const;
  // One line for the log: the mode and the folders that matter.
  std::string Describe() const;
};

// The layout for an executable in `exeFolder`, by ChoosePathMode on the disk
// and UserFoldersFromEnvironment.
TPath DetectPath(const std::string& exeFolder);

// `folder` with exactly one trailing "/".
std::string WithTrailingDelimiter(std::string folder);

// `folders` without those that are another listed folder (after links are
// resolved) or lie inside one listed before or after: scanning each that is
// left finds every song once. A folder that does not exist is kept.
std::vector<std::string> WithoutNestedFolders(const std::vector<std::string>& folders);

// The game's folders: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TPath* Path;

} // namespace vx
