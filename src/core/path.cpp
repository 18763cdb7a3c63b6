/*
 * Works out the folders the game reads from and writes to. DetectPath makes the choice:
 * ChoosePathMode looks for a Themes folder beside the executable and then under the share folder,
 * and the result is either a portable TPath rooted at the executable's folder or an installed one.
 * For an installed TPath, the writable folders come from UserFoldersFromEnvironment, which reads
 * HOME and the XDG variables and falls back to the password database. The installed constructor
 * first runs the portable one on the share folder and then redirects only the writable fields.
 * WithoutNestedFolders resolves folders on disk so that song folders which coincide or nest are
 * scanned once.
 */
#include "core/path.h"

#include "core/files.h"

#include <clocale>
#include <cstdlib>
#include <pwd.h>
#include <unistd.h>

namespace vx {

TPath* Path = nullptr;

namespace {
constexpr const char* kGameFolderName = "vocalumen";

// Only a leading "/" counts as absolute, so an empty string and "./x" both fail.
bool IsAbsolute(std::string_view path) { return !path.empty() && path.front() == '/'; }

// `base` when absolute, else `fallback` below an absolute home; "" otherwise.
std::string BaseFolder(std::string_view base, std::string_view home, const char* fallback) {
  // Example: base "", home "/home/p", fallback ".config/" gives "/home/p/.config/".
  if (IsAbsolute(base))
    return WithTrailingDelimiter(std::string(base));
  if (IsAbsolute(home))
    return WithTrailingDelimiter(std::string(home)) + fallback;
  return {};
}

std::string GameFolderIn(const std::string& base) {
  // An empty base stays empty instead of becoming the relative "vocalumen/".
  return base.empty() ? std::string() : base + kGameFolderName + "/";
}

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The account's home folder, for a process started without HOME.
std::string AccountHome() {
  // sysconf returns -1 when the system sets no limit; 16384 bytes are then used.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::string buffer(size > 0 ? size_t(size) : 16384, '\0');
  passwd entry{};
  passwd* found = nullptr;
  // Failure shows up either as a nonzero result or as a null `found` when the account has no
  // entry; both give "".
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_dir)
    return {};
  return found->pw_dir;
}

bool IsFolderOnDisk(const std::string& path) {
  std::error_code ec;
  return fs::is_directory(Utf8ToPath(path), ec);
}

// The folder as the system resolves it, or written plainly when it cannot
// be resolved (it does not exist).
fs::path Resolved(const std::string& folder) {
  std::error_code ec;
  // canonical fails for a folder that does not exist, so the lexical form is used to keep it
  // comparable without touching the disk.
  fs::path real = fs::canonical(Utf8ToPath(folder), ec);
  if (ec)
    real = Utf8ToPath(folder).lexically_normal();
  // For example "/a/b/" keeps an empty last element, and parent_path turns it into "/a/b"; "/" has
  // no relative part and stays as it is.
  if (!real.has_filename() && real.has_relative_path())
    real = real.parent_path(); // "a/b/" names the folder "a/b"
  return real;
}

bool SameOrInside(const fs::path& inner, const fs::path& outer) {
  // Walks both paths element by element: outer "/a/b" contains "/a/b/c" and itself, but not
  // "/a/bc", because "bc" differs from "b".
  auto o = outer.begin(), i = inner.begin();
  for (; o != outer.end(); ++o, ++i)
    if (i == inner.end() || *i != *o)
      return false;
  return true;
}
} // namespace

std::string WithTrailingDelimiter(std::string folder) {
  if (folder.empty() || folder.back() != '/')
    folder.push_back('/');
  return folder;
}

TUserFolders UserFolders(std::string_view home, std::string_view configHome,
                         std::string_view dataHome) {
  // Example: home "/home/p" with both XDG values empty gives "/home/p/.config/vocalumen/" and
  // "/home/p/.local/share/vocalumen/".
  return {GameFolderIn(BaseFolder(configHome, home, ".config/")),
          GameFolderIn(BaseFolder(dataHome, home, ".local/share/"))};
}

TUserFolders UserFoldersFromEnvironment() {
  std::string home = EnvironmentValue("HOME");
  // An unset, empty or relative HOME falls back to the password database.
  if (!IsAbsolute(home))
    home = AccountHome();
  return UserFolders(home, EnvironmentValue("XDG_CONFIG_HOME"), EnvironmentValue("XDG_DATA_HOME"));
}

std::string InstalledDataFolder(const std::string& exeFolder) {
  // Example: "/usr/bin" gives "/usr/share/vocalumen", and a "/" is then added.
  fs::path share = (Utf8ToPath(exeFolder) / ".." / "share" / kGameFolderName).lexically_normal();
  return WithTrailingDelimiter(PathToUtf8(share));
}

TPathMode ChoosePathMode(const std::string& exeFolder, const TIsFolder& isFolder) {
  // Both probes go through `isFolder`, so a caller can test this without a disk.
  if (isFolder(WithTrailingDelimiter(exeFolder) + "Themes"))
    return TPathMode::Portable;
  if (isFolder(InstalledDataFolder(exeFolder) + "Themes"))
    return TPathMode::Installed;
  return TPathMode::Portable;
}

TPath::TPath(std::string gamePath) {
  // An empty argument roots everything at the executable's folder.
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
  ConfigPath = GamePath;
  // The log, the cover cache and the song index too: a portable game started
  // from another folder must leave nothing behind in it.
  StatePath = GamePath;
  ExportPath = GamePath + "temp/textury/";
  // Numbers in files always use a point, whatever the user's locale says.
  std::setlocale(LC_NUMERIC, "C");
}

// Delegating keeps Sounds, Themes, Skins, Covers and Languages under the share folder; Mode must
// be set afterwards, because the portable constructor leaves it Portable.
TPath::TPath(std::string shareFolder, const TUserFolders& user) : TPath(std::move(shareFolder)) {
  Mode = TPathMode::Installed;
  const std::string& data = user.Data;
  ConfigPath = user.Config;
  StatePath = data;
  LogPath = data;
  // Must run before SongPath is overwritten, or the bundled songs would be lost.
  BundledSongPath = SongPath;
  // With an empty `data` these fields become relative ("Songs/"), so they resolve against the
  // current folder.
  SongPath = data + "Songs/";
  ScreenshotsPath = data + "Screenshots/";
  ProfilesPath = data + "Profiles/";
  TempPath = data + "Temp/";
  TempOnlinePath = TempPath + "Online/";
  ExportPath = data + "temp/textury/";
}

std::string TPath::LogFileName() const { return StatePath + "Vocalumen.log"; }

std::vector<std::string> TPath::SongFolders() const {
  std::vector<std::string> folders{SongPath};
  if (!BundledSongPath.empty())
    folders.push_back(BundledSongPath);
  return folders;
}

std::vector<std::string> TPath::FoldersToCreate() const {
  if (Mode == TPathMode::Portable)
    return {};
  std::vector<std::string> folders;
  // Relative or empty entries are skipped, so nothing is created in the current folder when no
  // home was found.
  for (const std::string* folder : {&ConfigPath, &StatePath, &SongPath})
    if (IsAbsolute(*folder))
      folders.push_back(*folder);
  return folders;
}

std::string TPath::Describe() const {
  if (Mode == TPathMode::Portable)
    return "TPath: portable, everything in \"" + GamePath + "\"";
  auto shown = [](const std::string& folder) {
    // An empty folder means the current folder, so it is shown as "./" for the log.
    return "\"" + (folder.empty() ? std::string("./") : folder) + "\"";
  };
  return "TPath: installed, data from \"" + GamePath + "\", settings in " + shown(ConfigPath) +
         ", the player's files in " + shown(StatePath);
}

TPath DetectPath(const std::string& exeFolder) {
  if (ChoosePathMode(exeFolder, IsFolderOnDisk) == TPathMode::Portable)
    return TPath(exeFolder);
  return TPath(InstalledDataFolder(exeFolder), UserFoldersFromEnvironment());
}

std::vector<std::string> WithoutNestedFolders(const std::vector<std::string>& folders) {
  std::vector<fs::path> real;
  for (const auto& folder : folders)
    real.push_back(Resolved(folder));
  std::vector<std::string> kept;
  for (size_t i = 0; i < folders.size(); ++i) {
    bool covered = false;
    // Each folder is checked against every other one, so the cost grows with the square of the
    // list length.
    for (size_t j = 0; j < folders.size() && !covered; ++j) {
      if (i == j)
        continue;
      // Equal folders: the first listed stays.
      const bool equal = SameOrInside(real[i], real[j]) && SameOrInside(real[j], real[i]);
      // Equal resolved folders keep the earliest: ["/s/", "/s/"] keeps only the first. A folder
      // inside another is dropped: ["/s/", "/s/a/"] keeps "/s/".
      covered = equal ? j < i : SameOrInside(real[i], real[j]);
    }
    if (!covered)
      kept.push_back(folders[i]);
  }
  return kept;
}

} // namespace vx
