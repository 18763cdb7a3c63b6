#pragma once
// Named singers whose scores the game keeps. Each profile is a folder under
// the profiles folder holding "profile.vxp": a "[profile]" section that
// describes it and one section per song with its best scores (scores.h).
// Every change reaches the disk when its operation runs.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TIniFile;

// Score levels: Easy, Medium, Hard, Dynamic and one the game never adds to.
constexpr int32_t kScoreLevels = 5;

struct TProfileSongScore {
  int32_t Score = 0; // the total shown on the score screen
  uint64_t ID = 0;   // random, makes equal scores distinct
  uint64_t CS = 0;   // check value (check_value.h)
  int32_t Part = 0;  // the part of a duet sung (1 or 2); 0 for a song of one part
};

struct TProfileSong {
  std::string Artist, Title, Creator;
  // Best scores per level, highest first, at most five each.
  std::array<std::vector<TProfileSongScore>, kScoreLevels> Score;
  std::array<int32_t, kScoreLevels> TimesPlayed{};
  bool Imported = false;
  bool BeImported = false;
};

struct TProfileEntry {
  std::string Dir; // folder name inside the profiles folder, with a trailing "/"
  std::string Name;
  std::string NewName; // a rename waiting for SaveProfiles; empty when none
  bool Locked = false;
  std::string AvatarName; // a plain file name inside the profile's folder, or empty
  std::string Login;
  // Only ever a salted hash (password.h) or empty: never the clear text.
  std::string Password;
  std::vector<TProfileSong> Song;
  // False after the profile's file could not be read for its scores: the
  // scores in memory are then incomplete and must never be saved over it.
  bool ScoresReadable = true;
};

class TProfile {
public:
  static constexpr const char* kFileName = "profile.vxp";
  static constexpr const char* kSection = "profile";
  static constexpr size_t kMaxNameBytes = 255;

  TProfile() = default;
  virtual ~TProfile() = default;

  std::vector<TProfileEntry> Profile;
  std::vector<std::string> SkipProfileA;
  int32_t OnlineProfileNum = -1;
  int32_t LocalProfileNum = -1;

  void SetFolder(const std::string& folder);
  const std::string& Folder() const { return FPath; }

  void ClearProfiles() { Profile.clear(); }
  void LoadProfiles();
  int32_t GetProfilesCount() const { return static_cast<int32_t>(Profile.size()); }
  // Position of the first profile named exactly `name`, or -1.
  int32_t GetProfileNumber(const std::string& name) const;
  bool IsValidPosition(int32_t profileNum) const;

  // A new profile in a new folder; false (nothing left behind) when the name
  // is not allowed, its folder exists or the file cannot be written.
  bool CreateProfile(const std::string& name);
  // Creates the first free "New Plr NNN"; false when none could be made.
  bool CreateProfileRandom();

  bool ChangeProfileName(int32_t profileNum, const std::string& name);
  // Applies a pending rename: the folder is renamed first and the entry
  // changes only when the folder and the file both moved on.
  bool UpdateProfileName(int32_t profileNum);
  // Applies every pending rename; false when any of them failed.
  bool SaveProfiles();
  void UndoAllChanges();
  // Removes the profile's file and, when nothing else is left in it, its
  // folder. Keeps the entry (false) when the file cannot be removed.
  bool DeleteProfile(int32_t profileNum);

  void AddProfileToSkip(const std::string& name) { SkipProfileA.push_back(name); }
  bool SkipProfile(const std::string& name) const;

  // The profile's picture, when it names one that exists inside its folder.
  std::optional<std::filesystem::path> AvatarPath(int32_t profileNum) const;

  bool SaveLogin(int32_t profileNum);
  bool SavePassword(int32_t profileNum);
  // Keeps the salted hash of `password` (empty clears it); SavePassword writes it.
  bool SetPassword(int32_t profileNum, std::string_view password);
  bool CheckPassword(int32_t profileNum, std::string_view password) const;

  // One safe folder name: not empty, at most 255 bytes of valid UTF-8, no
  // path separators, control characters or " * : < > ? |, and no leading ".".
  static bool IsValidProfileName(std::string_view name);

  std::filesystem::path ProfileFolder(int32_t profileNum) const;
  std::filesystem::path ProfileFile(int32_t profileNum) const;

  // Reads the profile's file, lets `change` edit it (returning whether it
  // changed anything) and replaces the file atomically when something
  // changed. A clear-text password left by an older version is replaced by
  // its hash on the way. False (logged) when the file cannot be read or
  // written; an unreadable file is never replaced.
  bool EditProfileFile(int32_t profileNum, const std::function<bool(TIniFile&)>& change,
                       std::string_view operation);

  // Reads a profile's file, refusing a file or folder that is a symbolic link.
  static std::optional<TIniFile> LoadProfileIni(const std::filesystem::path& file,
                                                std::string* error);

private:
  static void RemoveLeftoverFolder(const std::filesystem::path& folder);
  bool EditFileAt(TProfileEntry& entry, const std::filesystem::path& file,
                  const std::function<bool(TIniFile&)>& change, std::string_view operation);
  void LoadProfileFolder(const std::string& folderName);
  void KeepSlotsInsideList(int32_t deletedNum);
  bool NameTakenByOther(int32_t profileNum, const std::string& name) const;

  std::string FPath; // with a trailing "/"
};

// The players' profiles: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TProfile* Profile;

} // namespace vx
