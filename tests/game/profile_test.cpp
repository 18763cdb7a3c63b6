/*
 * Exercises TProfile against real profile folders in a temporary directory, where each profile is
 * a folder under Profiles holding a profile.vxp text with a [profile] section. The fixture points
 * a fresh TProfile at an empty Profiles folder. Tests write files by hand or through
 * CreateProfile, then call LoadProfiles, which builds the Profile list that the indexes given to
 * rename, delete and save calls refer to. Besides file contents, the tests check what is left on
 * disk after refused, failed or killed writes, and the mode of saved files. They also check that
 * passwords are stored only as hashes and that links reaching outside the folder are neither
 * listed nor written through.
 */
#include "game/profile.h"

#include "config/options.h"
#include "game/password.h"
#include "game/scores.h"
#include "game_test_support.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/stat.h>

namespace vx {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;
using test::WriteProfileFile;

class ProfileTest : public ::testing::Test {
protected:
  ProfileTest() {
    FProfiles = FTemp.path() / "Profiles";
    fs::create_directories(FProfiles);
    FProfile.SetFolder(FProfiles.string());
  }

  // Builds the profile file's path independently of TProfile, so the tests check where it really
  // writes.
  fs::path FileOf(std::string_view folder) const {
    return FProfiles / std::string(folder) / "profile.vxp";
  }

  TempDir FTemp;
  fs::path FProfiles;
  TProfile FProfile;
};

TEST_F(ProfileTest, LoadsOnlyFoldersHoldingAProfileFile) {
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\n");
  fs::create_directories(FProfiles / "Empty");
  // A file directly in Profiles and a folder without profile.vxp are both skipped, even though the
  // file holds a valid profile.
  WriteFile(FProfiles / "stray.txt", "[profile]\nname=Stray\n");
  FProfile.LoadProfiles();
  ASSERT_EQ(FProfile.GetProfilesCount(), 1);
  const TProfileEntry& anna = FProfile.Profile[0];
  EXPECT_EQ(anna.Name, "Anna");
  // Dir is relative to the Profiles folder and ends with a slash.
  EXPECT_EQ(anna.Dir, "Anna/");
  EXPECT_FALSE(anna.Locked);
  EXPECT_EQ(anna.AvatarName, "");
  EXPECT_TRUE(anna.Song.empty());
  EXPECT_EQ(FProfile.GetProfileNumber("Anna"), 0);
  // Name lookup is case-sensitive and returns -1 when nothing matches.
  EXPECT_EQ(FProfile.GetProfileNumber("anna"), -1);
}

TEST_F(ProfileTest, OnlyLowerCaseYesLocks) {
  WriteProfileFile(FProfiles, "A", "[profile]\nname=A\nlocked=Yes\n");
  WriteProfileFile(FProfiles, "B", "[profile]\nname=B\nlocked=yes\n");
  FProfile.LoadProfiles();
  ASSERT_EQ(FProfile.GetProfilesCount(), 2);
  EXPECT_FALSE(FProfile.Profile[FProfile.GetProfileNumber("A")].Locked);
  EXPECT_TRUE(FProfile.Profile[FProfile.GetProfileNumber("B")].Locked);
}

TEST_F(ProfileTest, AvatarStaysInsideTheProfileFolder) {
  WriteProfileFile(FProfiles, "A", "[profile]\nname=A\navatar=me.png\n");
  WriteFile(FProfiles / "A" / "me.png", "png");
  WriteProfileFile(FProfiles, "B", "[profile]\nname=B\navatar=../A/me.png\n");
  FProfile.LoadProfiles();
  int32_t a = FProfile.GetProfileNumber("A");
  int32_t b = FProfile.GetProfileNumber("B");
  ASSERT_TRUE(FProfile.AvatarPath(a).has_value());
  EXPECT_EQ(fs::canonical(*FProfile.AvatarPath(a)), fs::canonical(FProfiles / "A" / "me.png"));
  // An avatar path that leaves the profile's folder is dropped at load, clearing AvatarName, even
  // when the file it names exists.
  EXPECT_EQ(FProfile.Profile[b].AvatarName, "");
  EXPECT_FALSE(FProfile.AvatarPath(b).has_value());
}

TEST(ProfileNameTest, OnlyOneSafeFolderNameIsAllowed) {
  // 255 bytes is the longest accepted name; one byte more is refused.
  const std::string longest(255, 'x');
  struct {
    std::string Name;
    bool Valid;
  } cases[] = {
      {"Anna", true},         {"Анна Каренина", true}, {"New Plr 001", true},
      {longest, true},        {longest + "x", false},  {"", false},
      {"A/B", false},         {"What?", false},        {"a\\b", false},
      {"x:y", false},         {"say \"hi\"", false},   {"a*b", false},
      {"<a>", false},         {"a|b", false},          {".", false},
      {"..", false},          {".hidden", false},      {"tab\there", false},
      {"line\nbreak", false}, {"c1\xC2\x85", false},   {"bad\xFFutf8", false},
  };
  // Refused are separators of either kind, the characters ? : " * < > |, the names . and .., a
  // leading dot, control characters including the C1 case, and bytes that are not valid UTF-8.
  for (const auto& c : cases)
    EXPECT_EQ(TProfile::IsValidProfileName(c.Name), c.Valid) << c.Name;
}

TEST_F(ProfileTest, CreateWritesAPrivateFileAndRefusesBadNames) {
  ASSERT_TRUE(FProfile.CreateProfile("Анна"));
  EXPECT_EQ(ReadFile(FileOf("Анна")), "[profile]\nname=Анна\n");
  struct stat info {};
  ASSERT_EQ(stat(FileOf("Анна").c_str(), &info), 0);
  // Only the owner may read or write the new profile file.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  EXPECT_FALSE(FProfile.CreateProfile("A/B"));
  EXPECT_FALSE(FProfile.CreateProfile("What?"));
  EXPECT_FALSE(FProfile.CreateProfile(".."));
  // A refused name creates no folder, not even the first component of A/B.
  EXPECT_FALSE(fs::exists(FProfiles / "A"));
  EXPECT_EQ(FProfile.GetProfilesCount(), 1);

  TProfile reloaded;
  reloaded.SetFolder(FProfiles.string());
  reloaded.LoadProfiles();
  EXPECT_EQ(reloaded.GetProfileNumber("Анна"), 0);
}

TEST_F(ProfileTest, CreateRefusesAnExistingFolder) {
  WriteFile(FProfiles / "Bob" / "notes.txt", "mine");
  EXPECT_FALSE(FProfile.CreateProfile("Bob"));
  EXPECT_FALSE(fs::exists(FileOf("Bob")));
  // An existing folder is refused even without a profile file, and its other contents stay as they
  // were.
  EXPECT_EQ(ReadFile(FProfiles / "Bob" / "notes.txt"), "mine");
  EXPECT_EQ(FProfile.GetProfilesCount(), 0);
}

TEST_F(ProfileTest, CreateThatCannotWriteLeavesNothing) {
  bool done;
  {
    // Nothing is reported inside: the test output may be a file too.
    test::ScopedFileSizeLimit full(4);
    // Four bytes is less than the profile text, so writing the file fails and CreateProfile must
    // not leave the folder behind.
    done = FProfile.CreateProfile("Carl");
  }
  EXPECT_FALSE(done);
  EXPECT_FALSE(fs::exists(FProfiles / "Carl"));
  EXPECT_EQ(FProfile.GetProfilesCount(), 0);
}

TEST_F(ProfileTest, RandomProfileFillsTheFirstGap) {
  ASSERT_TRUE(FProfile.CreateProfile("New Plr 001"));
  ASSERT_TRUE(FProfile.CreateProfile("New Plr 003"));
  ASSERT_TRUE(FProfile.CreateProfileRandom());
  // New profiles are appended, so the one filling the gap gets index 2 although its number sorts
  // between the other two.
  EXPECT_EQ(FProfile.GetProfileNumber("New Plr 002"), 2);
  EXPECT_TRUE(fs::exists(FileOf("New Plr 002")));
  // A leftover folder of a free name is skipped, not taken over.
  fs::create_directories(FProfiles / "New Plr 004");
  ASSERT_TRUE(FProfile.CreateProfileRandom());
  // The 004 folder exists without a profile, so the next name is 005, appended at index 3.
  EXPECT_EQ(FProfile.GetProfileNumber("New Plr 005"), 3);
}

TEST_F(ProfileTest, RenameMovesFolderNameAndScores) {
  WriteProfileFile(FProfiles, "Anna",
                   "[profile]\nname=Anna\nextra=kept\n[song00001]\nartist=A\ntitle=T\n"
                   "[mine]\nx=1\n");
  FProfile.LoadProfiles();
  // ChangeProfileName only stages the new name; SaveProfiles renames the folder and rewrites the
  // name line.
  ASSERT_TRUE(FProfile.ChangeProfileName(0, "Anne"));
  EXPECT_EQ(FProfile.Profile[0].Name, "Anna") << "nothing changes before saving";
  ASSERT_TRUE(FProfile.SaveProfiles());
  EXPECT_EQ(FProfile.Profile[0].Name, "Anne");
  EXPECT_EQ(FProfile.Profile[0].Dir, "Anne/");
  EXPECT_FALSE(fs::exists(FProfiles / "Anna"));
  // Unknown keys, score sections and foreign sections survive the rename in their original order.
  EXPECT_EQ(ReadFile(FileOf("Anne")), "[profile]\nname=Anne\nextra=kept\n[song00001]\nartist=A\n"
                                      "title=T\n[mine]\nx=1\n");
}

TEST_F(ProfileTest, RefusedRenameChangesNothing) {
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\n");
  WriteProfileFile(FProfiles, "Bob", "[profile]\nname=Bob\n");
  WriteFile(FProfiles / "Taken" / "other.txt", "x");
  FProfile.LoadProfiles();
  int32_t anna = FProfile.GetProfileNumber("Anna");
  // Bob is another profile, Taken an existing folder, A/B and .x invalid names; whether or not
  // ChangeProfileName already refuses, UpdateProfileName must fail and leave name, folder and file
  // as they were.
  for (const char* refused : {"Bob", "Taken", "A/B", ".x"}) {
    SCOPED_TRACE(refused);
    FProfile.ChangeProfileName(anna, refused);
    EXPECT_FALSE(FProfile.UpdateProfileName(anna));
    EXPECT_EQ(FProfile.Profile[anna].Name, "Anna");
    EXPECT_EQ(FProfile.Profile[anna].Dir, "Anna/");
    EXPECT_EQ(ReadFile(FileOf("Anna")), "[profile]\nname=Anna\n");
  }
  EXPECT_EQ(ReadFile(FProfiles / "Taken" / "other.txt"), "x");
  // An index outside the list is refused too.
  EXPECT_FALSE(FProfile.UpdateProfileName(7));
}

TEST_F(ProfileTest, RenameWhoseFileCannotBeWrittenPutsTheFolderBack) {
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\n");
  FProfile.LoadProfiles();
  FProfile.ChangeProfileName(0, "Anne");
  bool done;
  {
    // Nothing is reported inside: the test output may be a file too.
    test::ScopedFileSizeLimit full(4);
    // The rewritten file cannot fit in four bytes, so UpdateProfileName must fail, keep the
    // profile under Anna and leave no Anne folder.
    done = FProfile.UpdateProfileName(0);
  }
  EXPECT_FALSE(done);
  EXPECT_EQ(FProfile.Profile[0].Name, "Anna");
  EXPECT_EQ(ReadFile(FileOf("Anna")), "[profile]\nname=Anna\n");
  EXPECT_FALSE(fs::exists(FProfiles / "Anne"));
}

TEST_F(ProfileTest, DeleteKeepsAFolderThatHoldsMore) {
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\navatar=me.png\n");
  WriteFile(FProfiles / "Anna" / "me.png", "png");
  WriteProfileFile(FProfiles, "Bob", "[profile]\nname=Bob\n");
  FProfile.LoadProfiles();
  // Bob's folder held only its profile file, so the whole folder goes.
  ASSERT_TRUE(FProfile.DeleteProfile(FProfile.GetProfileNumber("Bob")));
  EXPECT_FALSE(fs::exists(FProfiles / "Bob"));
  ASSERT_TRUE(FProfile.DeleteProfile(0));
  // Anna's folder also holds the avatar, so only profile.vxp is removed and the folder stays.
  EXPECT_EQ(ReadFile(FProfiles / "Anna" / "me.png"), "png");
  EXPECT_FALSE(fs::exists(FileOf("Anna")));
  // After two deletes the list is empty, so index 0 is refused.
  EXPECT_FALSE(FProfile.DeleteProfile(0));
  FProfile.LoadProfiles();
  EXPECT_EQ(FProfile.GetProfilesCount(), 0);
}

TEST_F(ProfileTest, DeleteKeepsEveryPlayerSlotInsideTheList) {
  for (const char* name : {"A", "B", "C", "D"})
    ASSERT_TRUE(FProfile.CreateProfile(name));
  TOptions options;
  // Slots hold indexes into the profile list, -1 meaning none. Deleting index 1 from A,B,C,D
  // lowers every slot above 1 by one and keeps the slot on 1, which now means C. Deleting index 2,
  // D, from A,C,D moves slots past the end to the last entry, 1. Emptying the list sets every slot
  // to -1.
  options.Settings.ProfileNum = {0, 1, 2, 3, -1, 3};
  test::ScopedGlobal optionsGlobal(Options, &options);
  EXPECT_TRUE(FProfile.DeleteProfile(1));
  EXPECT_EQ(options.Settings.ProfileNum, (std::array<int32_t, 6>{0, 1, 1, 2, -1, 2}));
  EXPECT_TRUE(FProfile.DeleteProfile(2));
  EXPECT_EQ(options.Settings.ProfileNum, (std::array<int32_t, 6>{0, 1, 1, 1, -1, 1}));
  EXPECT_TRUE(FProfile.DeleteProfile(0));
  EXPECT_TRUE(FProfile.DeleteProfile(0));
  EXPECT_EQ(options.Settings.ProfileNum, (std::array<int32_t, 6>{-1, -1, -1, -1, -1, -1}));
}

TEST_F(ProfileTest, ClearPasswordFromAnOldFileIsHashedAtTheNextSave) {
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\npassword=hunter2\nlogin=anna\n");
  FProfile.LoadProfiles();
  const TProfileEntry& anna = FProfile.Profile[0];
  // A clear-text password read from an old file is replaced by its hash while loading.
  EXPECT_TRUE(IsPasswordHash(anna.Password)) << "no clear text in memory";
  EXPECT_TRUE(FProfile.CheckPassword(0, "hunter2"));
  FProfile.Profile[0].Login = "anna2";
  ASSERT_TRUE(FProfile.SaveLogin(0));
  std::string text = ReadFile(FileOf("Anna"));
  // Saving only the login rewrites the file with the hashed password in place of the clear text.
  EXPECT_EQ(text.find("hunter2"), std::string::npos);
  EXPECT_NE(text.find("login=anna2"), std::string::npos);

  TProfile reloaded;
  reloaded.SetFolder(FProfiles.string());
  reloaded.LoadProfiles();
  EXPECT_TRUE(reloaded.CheckPassword(0, "hunter2"));
  EXPECT_FALSE(reloaded.CheckPassword(0, "hunter3"));
}

TEST_F(ProfileTest, SavePasswordWritesOnlyTheHashAndEmptyRemovesIt) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  ASSERT_TRUE(FProfile.SetPassword(0, "s3cret"));
  ASSERT_TRUE(FProfile.SavePassword(0));
  std::string text = ReadFile(FileOf("Anna"));
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_NE(text.find("password=$argon2id$"), std::string::npos);
  ASSERT_TRUE(FProfile.SetPassword(0, ""));
  ASSERT_TRUE(FProfile.SavePassword(0));
  // An empty password removes the password line, leaving the file as CreateProfile wrote it.
  EXPECT_EQ(ReadFile(FileOf("Anna")), "[profile]\nname=Anna\n");
}

TEST_F(ProfileTest, UnreadableProfileIsNotListedAndNotOverwritten) {
  // A profile file that is a folder cannot be read.
  fs::create_directories(FileOf("Odd"));
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\n");
  FProfile.LoadProfiles();
  ASSERT_EQ(FProfile.GetProfilesCount(), 1);
  // The file vanishing into something unreadable after loading: edits refuse.
  fs::remove(FileOf("Anna"));
  fs::create_directories(FileOf("Anna"));
  FProfile.Profile[0].Login = "x";
  EXPECT_FALSE(FProfile.SaveLogin(0));
  // The refused save leaves the folder where the file was, instead of replacing it with a regular
  // file.
  EXPECT_TRUE(fs::is_directory(FileOf("Anna")));
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> ProfileNames(const TProfile& profiles) {
  std::vector<std::string> names;
  for (const TProfileEntry& entry : profiles.Profile)
    names.push_back(entry.Name);
  std::sort(names.begin(), names.end());
  return names;
}

// Kills the game in the middle of writing Anna's file, leaving the temporary
// file of the save behind as a real kill does.
void KillDuringSave(TProfile& profiles) {
  int32_t anna = profiles.GetProfileNumber("Anna");
  ASSERT_GE(anna, 0);
  // A 200-character login makes the file far larger than the 30-byte limit, so the write is cut
  // off mid-file.
  profiles.Profile[static_cast<size_t>(anna)].Login = std::string(200, 'a');
  test::TChildEnd end = test::RunInChild([&] {
    test::KillOnWritesPast(30);
    // The child returns 1 or 2 only if the save finishes; the assertion below demands it is ended
    // by SIGXFSZ instead.
    return profiles.SaveLogin(anna) ? 1 : 2;
  });
  ASSERT_EQ(end.Signal, SIGXFSZ);
}

TEST_F(ProfileTest, LeftoversOfAKilledSaveAreNeverAProfilesContent) {
  ASSERT_TRUE(FProfile.CreateProfile("Anna"));
  KillDuringSave(FProfile);
  // An older version's leftover has the same form with digits only.
  WriteFile(FProfiles / "Anna" / ".profile.vxp.tmp123456", "[profile]\nname=Anna\n");
  // The profile file, the killed save's temporary file and the hand-made leftover.
  ASSERT_EQ(NamesIn(FProfiles / "Anna").size(), 3u);

  TProfile loaded;
  loaded.SetFolder(FProfiles.string());
  loaded.LoadProfiles();
  EXPECT_EQ(ProfileNames(loaded), std::vector<std::string>{"Anna"});
  // Loading removes both leftovers and leaves the profile file as it was.
  EXPECT_EQ(NamesIn(FProfiles / "Anna"), std::vector<std::string>{"profile.vxp"});
  EXPECT_EQ(ReadFile(FileOf("Anna")), "[profile]\nname=Anna\n");

  KillDuringSave(loaded);
  // A leftover must not keep DeleteProfile from removing the folder.
  ASSERT_TRUE(loaded.DeleteProfile(loaded.GetProfileNumber("Anna")));
  EXPECT_FALSE(fs::exists(FProfiles / "Anna"));
  ASSERT_TRUE(loaded.CreateProfile("Anna"));
  EXPECT_EQ(ReadFile(FileOf("Anna")), "[profile]\nname=Anna\n");

  // A folder an older version left holding only a leftover blocks nothing.
  WriteFile(FProfiles / "Bob" / ".profile.vxp.tmp42", "[profile]\nname=Bob\n");
  // Create accepts a folder holding only a leftover, removes the leftover and writes the profile
  // file.
  EXPECT_TRUE(loaded.CreateProfile("Bob"));
  EXPECT_EQ(NamesIn(FProfiles / "Bob"), std::vector<std::string>{"profile.vxp"});
}

TEST_F(ProfileTest, LinkedProfilesAreNotListedAndNothingOutsideIsTouched) {
  fs::path outside = FTemp.path() / "Outside";
  WriteFile(outside / "evil.vxp", "[profile]\nname=Evil\n");
  WriteFile(outside / "Folder" / "profile.vxp", "[profile]\nname=Through\n");
  // The set-user-ID bit on the outside file lets the end of the test see whether anything changed
  // its mode.
  ASSERT_EQ(chmod((outside / "evil.vxp").c_str(), 04755), 0);
  fs::create_directories(FProfiles / "Linked");
  fs::create_symlink(outside / "evil.vxp", FileOf("Linked"));
  fs::create_directory_symlink(outside / "Folder", FProfiles / "Through");
  WriteProfileFile(FProfiles, "Anna", "[profile]\nname=Anna\n");
  // A user's copy of a set-user-ID file: the game's save never keeps the bit.
  ASSERT_EQ(chmod(FileOf("Anna").c_str(), 04755), 0);

  FProfile.LoadProfiles();
  // Neither the file link in Linked nor the folder link Through is listed.
  ASSERT_EQ(ProfileNames(FProfile), std::vector<std::string>{"Anna"});
  FProfile.Profile[0].Login = "anna";
  ASSERT_TRUE(FProfile.SaveLogin(0));
  struct stat info {};
  ASSERT_EQ(lstat(FileOf("Anna").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  // The save left Anna's file a regular file of mode 0600, without the set-user-ID bit.
  EXPECT_EQ(info.st_mode & 07777, 0600u);

  // Links put in place after the list was read are refused just the same.
  TScores scores(&FProfile);
  fs::remove(FileOf("Anna"));
  fs::create_symlink(outside / "evil.vxp", FileOf("Anna"));
  FProfile.Profile[0].Login = "file link";
  EXPECT_FALSE(FProfile.SaveLogin(0));
  // Loading scores through a linked profile file is refused as well.
  EXPECT_FALSE(scores.LoadScoresForProfile(0));
  EXPECT_TRUE(fs::is_symlink(FileOf("Anna")));
  fs::remove_all(FProfiles / "Anna");
  fs::create_directory_symlink(outside / "Folder", FProfiles / "Anna");
  FProfile.Profile[0].Login = "folder link";
  EXPECT_FALSE(FProfile.SaveLogin(0));

  EXPECT_EQ(ReadFile(outside / "evil.vxp"), "[profile]\nname=Evil\n");
  EXPECT_EQ(ReadFile(outside / "Folder" / "profile.vxp"), "[profile]\nname=Through\n");
  ASSERT_EQ(stat((outside / "evil.vxp").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 04755u);
  // Nothing was added outside, and the outside files kept their contents and mode.
  EXPECT_EQ(NamesIn(outside), (std::vector<std::string>{"Folder", "evil.vxp"}));
  EXPECT_EQ(NamesIn(outside / "Folder"), std::vector<std::string>{"profile.vxp"});
}

} // namespace
} // namespace vx
