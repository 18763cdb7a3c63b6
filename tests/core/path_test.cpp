// Where the game reads and writes: the portable folder next to the
// executable, or the share folder and the player's XDG folders.
#include "core/path.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <pwd.h>
#include <set>
#include <unistd.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

// One case: home and the two XDG values as given, and the config and data folders expected back,
// each ending in the game's subfolder and a slash.
struct TUserFoldersCase {
  const char* What;
  const char* Home;
  const char* ConfigHome;
  const char* DataHome;
  const char* Config;
  const char* Data;
};

// An XDG value counts only when absolute; otherwise the folder falls back to .config or
// .local/share under home. A relative or empty home with no usable XDG value gives "", and
// duplicate slashes are avoided when inputs end in one.
TEST(UserFolders, FollowTheBaseDirectoryRules) {
  const TUserFoldersCase cases[] = {
      {"both set", "/home/ana", "/cfg", "/dat", "/cfg/vocalumen/", "/dat/vocalumen/"},
      {"unset", "/home/ana", "", "", "/home/ana/.config/vocalumen/",
       "/home/ana/.local/share/vocalumen/"},
      {"relative values are ignored", "/home/ana", "cfg", "./dat", "/home/ana/.config/vocalumen/",
       "/home/ana/.local/share/vocalumen/"},
      {"one set, one unset", "/home/ana", "", "/dat", "/home/ana/.config/vocalumen/",
       "/dat/vocalumen/"},
      {"trailing slashes", "/home/ana/", "/cfg/", "", "/cfg/vocalumen/",
       "/home/ana/.local/share/vocalumen/"},
      {"non-ASCII names", "/home/zoë", "", "/données", "/home/zoë/.config/vocalumen/",
       "/données/vocalumen/"},
      {"no home, XDG set", "", "/cfg", "/dat", "/cfg/vocalumen/", "/dat/vocalumen/"},
      {"relative home, XDG unset", "home/ana", "", "", "", ""},
      {"nothing at all", "", "", "", "", ""},
  };
  for (const auto& c : cases) {
    // UserFolders works only on the given strings, so these cases read no environment.
    const TUserFolders folders = UserFolders(c.Home, c.ConfigHome, c.DataHome);
    EXPECT_EQ(c.Config, folders.Config) << c.What;
    EXPECT_EQ(c.Data, folders.Data) << c.What;
  }
}

// With HOME unset, the home comes from the account's password entry, and a relative
// XDG_CONFIG_HOME is ignored as in the pure function.
TEST(UserFolders, FromTheEnvironmentFallBackToTheAccountsHome) {
  const passwd* account = getpwuid(getuid());
  ASSERT_NE(nullptr, account);
  // The trailing delimiter makes the account's home directory concatenate the same way the result
  // is built.
  const std::string home = WithTrailingDelimiter(account->pw_dir);
  test::ScopedEnv config("XDG_CONFIG_HOME", "relative/config");
  test::ScopedEnv data("XDG_DATA_HOME", std::nullopt);
  {
    // Kept in an inner block so that HOME is unset only for the first check.
    test::ScopedEnv noHome("HOME", std::nullopt);
    const TUserFolders folders = UserFoldersFromEnvironment();
    EXPECT_EQ(home + ".config/vocalumen/", folders.Config);
    EXPECT_EQ(home + ".local/share/vocalumen/", folders.Data);
  }
  // With an absolute HOME, config falls under it while the absolute XDG_DATA_HOME decides the data
  // folder.
  test::ScopedEnv someHome("HOME", "/tmp/player");
  test::ScopedEnv absoluteData("XDG_DATA_HOME", "/srv/data");
  const TUserFolders folders = UserFoldersFromEnvironment();
  EXPECT_EQ("/tmp/player/.config/vocalumen/", folders.Config);
  EXPECT_EQ("/srv/data/vocalumen/", folders.Data);
}

// The mode is Installed only when the executable's folder has no Themes and the share folder
// beside the bin folder does. Every other case is Portable, even when no themes exist anywhere.
TEST(PathMode, ThemesNextToTheExecutableMeanPortable) {
  struct TCase {
    const char* What;
    const char* Exe;
    std::set<std::string> Folders;
    TPathMode Mode;
  } cases[] = {
      {"build folder", "/src/build/bin", {"/src/build/bin/Themes"}, TPathMode::Portable},
      {"unpacked copy",
       "/home/ana/Vocalumen/",
       {"/home/ana/Vocalumen/Themes"},
       TPathMode::Portable},
      {"installed", "/usr/bin", {"/usr/share/vocalumen/Themes"}, TPathMode::Installed},
      {"both: the copy next to the executable wins",
       "/usr/bin",
       {"/usr/bin/Themes", "/usr/share/vocalumen/Themes"},
       TPathMode::Portable},
      {"share folder without themes", "/usr/bin", {"/usr/share/vocalumen"}, TPathMode::Portable},
      {"nothing anywhere", "/usr/bin", {}, TPathMode::Portable},
  };
  for (const auto& c : cases) {
    // The folder check is passed in, so no disk is read. A path counts as a folder only when it is
    // in the case's set as exact text.
    auto isFolder = [&](const std::string& path) { return c.Folders.count(path) > 0; };
    EXPECT_EQ(c.Mode, ChoosePathMode(c.Exe, isFolder)) << c.What;
  }
}

// share/vocalumen goes under the parent of the given folder, with or without a trailing slash; the
// parent of "/" stays "/".
TEST(PathMode, TheShareFolderSitsBesideTheBinFolder) {
  EXPECT_EQ("/usr/share/vocalumen/", InstalledDataFolder("/usr/bin"));
  EXPECT_EQ("/opt/Spiel/share/vocalumen/", InstalledDataFolder("/opt/Spiel/bin/"));
  EXPECT_EQ("/share/vocalumen/", InstalledDataFolder("/"));
}

// A TPath built from one folder is portable: every written path lies under the game folder, and
// nothing needs creating.
TEST(Path, PortableKeepsEverythingItWritesInTheGameFolder) {
  TPath path("/games/vocalumen");
  EXPECT_EQ(TPathMode::Portable, path.Mode);
  EXPECT_EQ("/games/vocalumen/", path.ConfigPath);
  EXPECT_EQ("/games/vocalumen/Screenshots/", path.ScreenshotsPath);
  EXPECT_EQ("/games/vocalumen/temp/textury/", path.ExportPath);
  // The log, the cover cache and the song index too, never the current folder.
  EXPECT_EQ("/games/vocalumen/", path.StatePath);
  EXPECT_EQ("/games/vocalumen/Vocalumen.log", path.LogFileName());
  EXPECT_EQ(std::vector<std::string>{"/games/vocalumen/Songs/"}, path.SongFolders());
  EXPECT_TRUE(path.FoldersToCreate().empty());
}

// Assets are read from the share folder, settings go to the config folder, and everything else
// written goes to the data folder.
TEST(Path, InstalledReadsTheShareFolderAndWritesThePlayersFolders) {
  TPath path("/usr/share/vocalumen/", {"/home/ana/.config/vocalumen/", "/home/ana/.data/vx/"});
  EXPECT_EQ(TPathMode::Installed, path.Mode);
  // Read-only data.
  for (const auto& [field, name] : {std::pair{&path.ThemePath, "Themes/"},
                                    {&path.SkinsPath, "Skins/"},
                                    {&path.LanguagesPath, "Languages/"},
                                    {&path.SoundPath, "Sounds/"},
                                    {&path.CoversPath, "Covers/"},
                                    {&path.BundledSongPath, "Songs/"}})
    EXPECT_EQ(std::string("/usr/share/vocalumen/") + name, *field);
  EXPECT_EQ("/usr/share/vocalumen/", path.GamePath);
  // Everything written.
  EXPECT_EQ("/home/ana/.config/vocalumen/", path.ConfigPath);
  for (const auto& [field, name] : {std::pair{&path.SongPath, "Songs/"},
                                    {&path.ProfilesPath, "Profiles/"},
                                    {&path.ScreenshotsPath, "Screenshots/"},
                                    {&path.StatePath, ""},
                                    {&path.TempPath, "Temp/"},
                                    {&path.ExportPath, "temp/textury/"}})
    EXPECT_EQ(std::string("/home/ana/.data/vx/") + name, *field);
  EXPECT_EQ("/home/ana/.data/vx/Vocalumen.log", path.LogFileName());
  // The player's songs are listed before the bundled ones.
  EXPECT_EQ((std::vector<std::string>{"/home/ana/.data/vx/Songs/", "/usr/share/vocalumen/Songs/"}),
            path.SongFolders());
  // Only the absolute folders the game writes into are listed, each parent before the folder
  // inside it.
  EXPECT_EQ((std::vector<std::string>{"/home/ana/.config/vocalumen/", "/home/ana/.data/vx/",
                                      "/home/ana/.data/vx/Songs/"}),
            path.FoldersToCreate());
  EXPECT_NE(std::string::npos, path.Describe().find("installed"));
}

// Empty player folders leave written paths relative, so the log is a bare file name and songs go
// to "Songs/".
TEST(Path, InstalledWithoutAHomeWritesNothingOutsideTheCurrentFolder) {
  TPath path("/usr/share/vocalumen/", {});
  EXPECT_EQ("", path.ConfigPath);
  EXPECT_EQ("Songs/", path.SongPath);
  EXPECT_EQ("Vocalumen.log", path.LogFileName());
  // Nothing relative is made at start: that would land wherever the game was started.
  EXPECT_TRUE(path.FoldersToCreate().empty());
}

// DetectPath looks at real folders. A bin folder whose share sibling holds Themes gives installed
// mode with the XDG folders, and a folder that holds Themes itself gives portable mode.
TEST(Path, DetectedFromTheFoldersOnDisk) {
  test::TempDir dir;
  fs::create_directories(dir / "prefix" / "bin");
  fs::create_directories(dir / "prefix" / "share" / "vocalumen" / "Themes");
  fs::create_directories(dir / "copy" / "Themes");
  // The absolute XDG values point inside the temporary folder, so the test never touches the real
  // home.
  test::ScopedEnv config("XDG_CONFIG_HOME", (dir / "config").string());
  test::ScopedEnv data("XDG_DATA_HOME", (dir / "data").string());

  const TPath installed = DetectPath((dir / "prefix" / "bin").string());
  EXPECT_EQ(TPathMode::Installed, installed.Mode);
  EXPECT_EQ((dir / "prefix" / "share" / "vocalumen" / "Themes").string() + "/",
            installed.ThemePath);
  EXPECT_EQ((dir / "config" / "vocalumen").string() + "/", installed.ConfigPath);
  EXPECT_EQ((dir / "data" / "vocalumen" / "Songs").string() + "/", installed.SongPath);

  const TPath portable = DetectPath((dir / "copy").string());
  EXPECT_EQ(TPathMode::Portable, portable.Mode);
  EXPECT_EQ((dir / "copy").string() + "/", portable.ConfigPath);
}

// WithoutNestedFolders treats folders that resolve to the same place as duplicates, through a link
// or a trailing slash, and keeps the earlier entry as written. It also drops any folder lying
// inside another listed one.
TEST(SongFolders, EachSongIsScannedOnce) {
  test::TempDir dir;
  const std::string mine = (dir / "mine").string(), bundled = (dir / "bundled").string();
  fs::create_directories(dir / "mine");
  fs::create_directories(dir / "bundled" / "Demo");
  // The link resolves to bundled, which makes it a second spelling of the same folder.
  fs::create_directory_symlink(dir / "bundled", dir / "link");
  const std::string link = (dir / "link").string(), demo = (dir / "bundled" / "Demo").string();
  const std::string missing = (dir / "missing").string();
  using V = std::vector<std::string>;
  EXPECT_EQ((V{mine + "/", bundled + "/"}), WithoutNestedFolders({mine + "/", bundled + "/"}));
  // The same folder twice, also through a link: the first stays.
  EXPECT_EQ((V{bundled}), WithoutNestedFolders({bundled, bundled + "/"}));
  // Here the link comes first, so it is kept as written and bundled is dropped.
  EXPECT_EQ((V{link + "/"}), WithoutNestedFolders({link + "/", bundled}));
  // A folder inside another is scanned with it, whichever comes first.
  EXPECT_EQ((V{bundled}), WithoutNestedFolders({demo, bundled}));
  EXPECT_EQ((V{bundled}), WithoutNestedFolders({bundled, demo}));
  // Demo lies under bundled even when it is reached through the link, so only the link survives.
  EXPECT_EQ((V{link}), WithoutNestedFolders({demo, link}));
  // A name that merely starts like another is not inside it.
  fs::create_directories(dir / "bundled2");
  // Containment goes by whole path components, so bundled2 is a sibling rather than a child.
  EXPECT_EQ((V{bundled, bundled + "2"}), WithoutNestedFolders({bundled, bundled + "2"}));
  // A folder that does not exist (yet) is kept: the scan finds nothing in it.
  EXPECT_EQ((V{missing, bundled}), WithoutNestedFolders({missing, bundled}));
}

} // namespace
} // namespace vx
