/*
 * Keeps the in-memory list of profiles in step with the profile folders on disk. LoadProfiles
 * turns each subfolder of FPath that holds a regular profile file into an entry. Create, rename
 * and delete act on the disk first and change the list only after that step succeeded. Every edit
 * of a file goes through EditFileAt, which rereads the file, lets a callback change it, turns a
 * clear-text password into a hash and saves with owner-only mode only when something changed.
 * Symbolic links are refused, and paths are built from FPath, so SetFolder must come before any
 * disk operation.
 */
#include "game/profile.h"

#include "config/inifile.h"
#include "config/options.h"
#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"
#include "game/password.h"

#include <cstdio>
#include <system_error>

namespace vx {

TProfile* Profile = nullptr;

namespace {

// Profile files hold a password hash and a login: owner only.
constexpr unsigned kProfileFileMode = 0600;

// Printable characters refused in a profile name; IsValidProfileName checks this list only for
// code points below 0x80.
constexpr std::string_view kForbiddenNameChars = "\"*/:<>?\\|";

// Log messages quote names after EscapeLineBreaks, so a name holding a line break cannot split a
// log line.
std::string Quoted(std::string_view text) { return "\"" + EscapeLineBreaks(text) + "\""; }

// C0 controls below 0x20, DEL and the C1 range 0x80..0x9F all count as control characters.
bool IsControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// Zero-pads to at least three digits: 7 gives "New Plr 007" and 42 gives "New Plr 042"; 16 bytes
// hold any int32 value.
std::string RandomName(int32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%03d", number);
  return std::string("New Plr ") + digits;
}

// Strips every trailing "/" so that Dir ("Bob/") joins as one path element ("Bob").
std::string WithoutTrailingSlash(std::string dir) {
  while (!dir.empty() && dir.back() == '/')
    dir.pop_back();
  return dir;
}

// Replaces a clear-text password left by an older version with its hash.
bool HashClearPassword(TIniFile& ini, TProfileEntry& entry) {
  // Nothing to do when the key is absent, empty or already a hash; the result tells EditFileAt
  // whether the file needs saving.
  std::optional<std::string> stored = ini.Get(TProfile::kSection, "password");
  if (!stored || stored->empty() || IsPasswordHash(*stored))
    return false;
  // When hashing fails the clear value stays in the file and nothing counts as changed.
  std::optional<std::string> hash = HashPassword(*stored);
  if (!hash)
    return false;
  ini.Set(TProfile::kSection, "password", *hash);
  entry.Password = *hash;
  return true;
}

// symlink_status does not follow links, so this checks the path itself; on error the status is not
// a symlink and the result is false.
bool IsLink(const fs::path& path) {
  std::error_code ec;
  return fs::is_symlink(fs::symlink_status(path, ec));
}

} // namespace

// Only the immediate parent folder is checked here; TFollowLinks::No hands the check of the file
// itself to the loader.
std::optional<TIniFile> TProfile::LoadProfileIni(const fs::path& file, std::string* error) {
  if (IsLink(file.parent_path())) {
    if (error)
      *error = "the profile's folder is a symbolic link";
    return std::nullopt;
  }
  return TIniFile::Load(file, error, TIniFile::kMaxFileBytes, TFollowLinks::No);
}

// FPath always ends in a delimiter, so names can be appended to it directly.
void TProfile::SetFolder(const std::string& folder) { FPath = WithTrailingDelimiter(folder); }

// The 255 limit counts bytes, not characters, because it is checked before decoding; a leading "."
// also rules out "." and "..".
bool TProfile::IsValidProfileName(std::string_view name) {
  if (name.empty() || name.size() > kMaxNameBytes || !IsValidUtf8(name))
    return false;
  if (name.front() == '.' || !IsPlainFileName(name))
    return false;
  // Each decoded code point is tested: "A:B" fails on ':', and a name holding a tab fails as a
  // control.
  for (char32_t c : DecodeUtf8(name)) {
    if (IsControl(c) ||
        (c < 0x80 && kForbiddenNameChars.find(static_cast<char>(c)) != std::string_view::npos))
      return false;
  }
  return true;
}

// Also false for -1, the not-found value of GetProfileNumber.
bool TProfile::IsValidPosition(int32_t profileNum) const {
  return profileNum >= 0 && profileNum < GetProfilesCount();
}

// Exact byte comparison, first match wins.
int32_t TProfile::GetProfileNumber(const std::string& name) const {
  for (size_t i = 0; i < Profile.size(); ++i)
    if (Profile[i].Name == name)
      return static_cast<int32_t>(i);
  return -1;
}

bool TProfile::SkipProfile(const std::string& name) const {
  for (const std::string& skipped : SkipProfileA)
    if (skipped == name)
      return true;
  return false;
}

// at() throws std::out_of_range for a bad number; the callers shown here check IsValidPosition
// before calling it.
fs::path TProfile::ProfileFolder(int32_t profileNum) const {
  return Utf8ToPath(FPath) / Utf8ToPath(WithoutTrailingSlash(Profile.at(profileNum).Dir));
}

fs::path TProfile::ProfileFile(int32_t profileNum) const {
  return ProfileFolder(profileNum) / kFileName;
}

// The list is rebuilt from scratch in the order ListFolder returns, so positions can shift between
// loads; plain files at the top level are ignored.
void TProfile::LoadProfiles() {
  ClearProfiles();
  for (const TSearchEntry& entry : ListFolder(Utf8ToPath(FPath), "*", TListFilter::FilesAndFolders))
    if (entry.IsDirectory)
      LoadProfileFolder(entry.Name);
}

void TProfile::LoadProfileFolder(const std::string& folderName) {
  fs::path folder = Utf8ToPath(FPath) / Utf8ToPath(folderName);
  fs::path file = folder / kFileName;
  // A link would let the game read and write files outside the profiles
  // folder (or the same profile twice).
  if (IsLink(folder) || IsLink(file)) {
    Log().Error("TProfile.LoadProfiles: not listing " + Quoted(PathToUtf8(folder)) +
                ": its folder or profile file is a symbolic link");
    return;
  }
  // Interrupted-save leftovers are cleared before the profile file is judged.
  RemoveStaleTempFiles(folder, kFileName);
  std::error_code ec;
  // A folder without a regular profile file (missing, a folder, a device) is skipped without a log
  // entry.
  if (!fs::is_regular_file(fs::symlink_status(file, ec)))
    return;
  std::string error;
  std::optional<TIniFile> ini = LoadProfileIni(file, &error);
  if (!ini) {
    // Not listed, so nothing can ever be saved over it.
    Log().Error("TProfile.LoadProfiles: cannot read " + Quoted(PathToUtf8(file)) + ": " + error);
    return;
  }
  TProfileEntry entry;
  // Dir keeps the folder's own name, which may differ from the "name" key inside the file.
  entry.Dir = folderName + "/";
  entry.Name = ini->ReadString(kSection, "name", "");
  // Only the exact value "yes" locks the profile.
  entry.Locked = ini->ReadString(kSection, "locked", "") == "yes";
  entry.AvatarName = ini->ReadString(kSection, "avatar", "");
  // A name with path parts is dropped so that AvatarPath cannot leave the profile's folder.
  if (!entry.AvatarName.empty() && !IsPlainFileName(entry.AvatarName)) {
    Log().Error("TProfile.LoadProfiles: ignoring avatar " + Quoted(entry.AvatarName) + " of " +
                Quoted(folderName) + ": not a file name inside the profile's folder");
    entry.AvatarName.clear();
  }
  entry.Login = ini->ReadString(kSection, "login", "");
  // A clear-text password is hashed in memory only; the file is rewritten by HashClearPassword at
  // its next edit. If hashing fails the entry's password becomes empty.
  std::string password = ini->ReadString(kSection, "password", "");
  if (password.empty() || IsPasswordHash(password))
    entry.Password = password;
  else
    entry.Password = HashPassword(password).value_or("");
  Profile.push_back(std::move(entry));
}

// A folder left by a deleted profile that holds nothing but leftovers of
// interrupted saves is no one's: it must not block a new profile of that name.
void TProfile::RemoveLeftoverFolder(const fs::path& folder) {
  // Errors are swallowed through ec: an unreadable status counts as "not a folder" and nothing is
  // touched.
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(folder, ec)))
    return;
  // A folder in which no stale file was found is left as it is, even when empty.
  if (RemoveStaleTempFiles(folder, kFileName) > 0)
    fs::remove(folder, ec); // only when nothing else is in it
}

bool TProfile::CreateProfile(const std::string& name) {
  if (!IsValidProfileName(name)) {
    Log().Error("TProfile.CreateProfile: " + Quoted(name) + " is not an allowed profile name");
    return false;
  }
  fs::path folder = Utf8ToPath(FPath) / Utf8ToPath(name);
  std::error_code ec;
  // Run before the existence check so a folder made only of leftovers does not count as taken.
  RemoveLeftoverFolder(folder);
  // symlink_status makes a dangling link count as existing too.
  if (fs::exists(fs::symlink_status(folder, ec))) {
    Log().Error("TProfile.CreateProfile: " + Quoted(PathToUtf8(folder)) + " exists already");
    return false;
  }
  // create_directories also creates FPath itself when it is missing.
  fs::create_directories(folder, ec);
  if (ec) {
    Log().Error("TProfile.CreateProfile: cannot create " + Quoted(PathToUtf8(folder)) + ": " +
                ec.message());
    return false;
  }
  TIniFile ini;
  ini.Set(kSection, "name", name);
  // The new file holds only the name key and is written owner-only whatever mode the file system
  // would give.
  if (!ini.Save(folder / kFileName, kProfileFileMode, TFileModeRule::Always)) {
    fs::remove(folder, ec); // only the empty folder this call made
    Log().Error("TProfile.CreateProfile: cannot write the profile file of " + Quoted(name));
    return false;
  }
  // The entry is appended only after its file is on disk.
  TProfileEntry entry;
  entry.Dir = name + "/";
  entry.Name = name;
  Profile.push_back(std::move(entry));
  return true;
}

bool TProfile::CreateProfileRandom() {
  // Tries 1..999 in order, skipping a number whose name is listed or exists on disk: with "New Plr
  // 001" taken and nothing under 002, 002 is created. When CreateProfile fails for that first free
  // name, no further number is tried.
  for (int32_t i = 1; i <= 999; ++i) {
    std::string name = RandomName(i);
    if (GetProfileNumber(name) != -1)
      continue;
    // A leftover folder of that name (without a profile) is left alone.
    std::error_code ec;
    if (fs::exists(fs::symlink_status(Utf8ToPath(FPath) / Utf8ToPath(name), ec)))
      continue;
    return CreateProfile(name);
  }
  return false;
}

bool TProfile::ChangeProfileName(int32_t profileNum, const std::string& name) {
  if (!IsValidPosition(profileNum))
    return false;
  // Only records the wish; the name is validated when UpdateProfileName applies it.
  Profile[static_cast<size_t>(profileNum)].NewName = name;
  return true;
}

// Only current names count; pending NewName values of other entries are not compared.
bool TProfile::NameTakenByOther(int32_t profileNum, const std::string& name) const {
  for (size_t i = 0; i < Profile.size(); ++i)
    if (static_cast<int32_t>(i) != profileNum && Profile[i].Name == name)
      return true;
  return false;
}

bool TProfile::UpdateProfileName(int32_t profileNum) {
  if (!IsValidPosition(profileNum))
    return false;
  TProfileEntry& entry = Profile[static_cast<size_t>(profileNum)];
  const std::string newName = entry.NewName;
  // Empty or unchanged NewName means no rename is pending, reported as false.
  if (newName.empty() || newName == entry.Name)
    return false;
  const char* operation = "TProfile.UpdateProfileName";
  if (!IsValidProfileName(newName)) {
    Log().Error(std::string(operation) + ": " + Quoted(newName) + " is not an allowed name");
    return false;
  }
  if (NameTakenByOther(profileNum, newName)) {
    Log().Error(std::string(operation) + ": another profile is named " + Quoted(newName));
    return false;
  }
  fs::path oldFolder = ProfileFolder(profileNum);
  fs::path newFolder = Utf8ToPath(FPath) / Utf8ToPath(newName);
  std::error_code ec;
  if (fs::exists(fs::symlink_status(newFolder, ec))) {
    Log().Error(std::string(operation) + ": " + Quoted(PathToUtf8(newFolder)) + " exists");
    return false;
  }
  // The folder moves first; the file is then edited at its new path so its name key matches the
  // folder.
  fs::rename(oldFolder, newFolder, ec);
  if (ec) {
    Log().Error(std::string(operation) + ": cannot rename " + Quoted(PathToUtf8(oldFolder)) + ": " +
                ec.message());
    return false;
  }
  // EditFileAt also hashes a clear-text password on the way.
  bool written = EditFileAt(
      entry, newFolder / kFileName,
      [&](TIniFile& ini) {
        ini.Set(kSection, "name", newName);
        return true;
      },
      operation);
  if (!written) {
    // When the file cannot be rewritten the entry keeps its old Dir and Name.
    fs::rename(newFolder, oldFolder, ec); // put everything back as it was
    return false;
  }
  // NewName stays equal to the new Name, so a later SaveProfiles sees nothing pending.
  entry.Dir = newName + "/";
  entry.Name = newName;
  return true;
}

bool TProfile::SaveProfiles() {
  bool allDone = true;
  for (size_t i = 0; i < Profile.size(); ++i) {
    const TProfileEntry& entry = Profile[i];
    if (!entry.NewName.empty() && entry.NewName != entry.Name)
      allDone = UpdateProfileName(static_cast<int32_t>(i)) && allDone;
  }
  return allDone;
}

void TProfile::UndoAllChanges() {
  // NewName equal to Name is what SaveProfiles treats as no pending rename.
  for (TProfileEntry& entry : Profile)
    entry.NewName = entry.Name;
}

bool TProfile::DeleteProfile(int32_t profileNum) {
  if (!IsValidPosition(profileNum))
    return false;
  fs::path folder = ProfileFolder(profileNum);
  std::error_code ec;
  // fs::remove of a missing file returns false without setting ec, so a file already gone still
  // lets the deletion proceed.
  fs::remove(folder / kFileName, ec);
  if (ec) {
    Log().Error("TProfile.DeleteProfile: cannot remove " + Quoted(PathToUtf8(folder / kFileName)) +
                ": " + ec.message());
    return false;
  }
  // Never recursive: a folder still holding the avatar or anything else stays.
  // Leftovers of interrupted saves are not the player's: they go first.
  RemoveStaleTempFiles(folder, kFileName);
  // Errors are ignored here: a folder that still holds anything stays on disk.
  fs::remove(folder, ec);
  // The list shrinks before the slots are adjusted, so KeepSlotsInsideList sees the new count.
  Profile.erase(Profile.begin() + profileNum);
  KeepSlotsInsideList(profileNum);
  return true;
}

// Slots after the deleted profile follow it one place up; a slot that held
// the deleted profile moves on to the one that took its place.
void TProfile::KeepSlotsInsideList(int32_t deletedNum) {
  // Without options there are no slots to adjust.
  if (!Options)
    return;
  // With four profiles and 1 deleted, slot 1 keeps 1 (now the old 2) and slots 2 and 3 become 1
  // and 2; deleting 3 clamps slot 3 to 2; deleting the only profile sets its slots to -1.
  const int32_t last = GetProfilesCount() - 1;
  for (int32_t& slot : Options->Settings.ProfileNum) {
    if (slot < deletedNum)
      continue;
    if (slot > deletedNum)
      --slot;
    if (slot > last)
      slot = last;
  }
}

std::optional<fs::path> TProfile::AvatarPath(int32_t profileNum) const {
  if (!IsValidPosition(profileNum))
    return std::nullopt;
  const std::string& avatar = Profile[static_cast<size_t>(profileNum)].AvatarName;
  // Checked again because AvatarName is a public field that may change after loading.
  if (avatar.empty() || !IsPlainFileName(avatar))
    return std::nullopt;
  return ResolveInside(ProfileFolder(profileNum), avatar);
}

bool TProfile::SaveLogin(int32_t profileNum) {
  if (!IsValidPosition(profileNum))
    return false;
  const std::string login = Profile[static_cast<size_t>(profileNum)].Login;
  return EditProfileFile(
      profileNum,
      [&](TIniFile& ini) {
        // An empty login removes the key instead of writing an empty value; the lambda always
        // reports a change, so the file is saved every time.
        if (login.empty())
          ini.EraseKey(kSection, "login");
        else
          ini.Set(kSection, "login", login);
        return true;
      },
      "TProfile.SaveLogin");
}

bool TProfile::SavePassword(int32_t profileNum) {
  if (!IsValidPosition(profileNum))
    return false;
  const std::string hash = Profile[static_cast<size_t>(profileNum)].Password;
  return EditProfileFile(
      profileNum,
      [&](TIniFile& ini) {
        // As in SaveLogin: an empty hash removes the key, and the file is always saved.
        if (hash.empty())
          ini.EraseKey(kSection, "password");
        else
          ini.Set(kSection, "password", hash);
        return true;
      },
      "TProfile.SavePassword");
}

// Memory only; when hashing fails the previous password is kept and false is returned.
bool TProfile::SetPassword(int32_t profileNum, std::string_view password) {
  if (!IsValidPosition(profileNum))
    return false;
  std::string hash;
  if (!password.empty()) {
    std::optional<std::string> made = HashPassword(password);
    if (!made)
      return false;
    hash = std::move(*made);
  }
  Profile[static_cast<size_t>(profileNum)].Password = std::move(hash);
  return true;
}

bool TProfile::CheckPassword(int32_t profileNum, std::string_view password) const {
  return IsValidPosition(profileNum) &&
         VerifyPassword(Profile[static_cast<size_t>(profileNum)].Password, password);
}

bool TProfile::EditProfileFile(int32_t profileNum, const std::function<bool(TIniFile&)>& change,
                               std::string_view operation) {
  if (!IsValidPosition(profileNum))
    return false;
  return EditFileAt(Profile[static_cast<size_t>(profileNum)], ProfileFile(profileNum), change,
                    operation);
}

bool TProfile::EditFileAt(TProfileEntry& entry, const fs::path& file,
                          const std::function<bool(TIniFile&)>& change,
                          std::string_view operation) {
  std::string error;
  // The file is reread on every edit so keys this call does not touch are kept as they are on
  // disk; an unreadable file is never saved over.
  std::optional<TIniFile> ini = LoadProfileIni(file, &error);
  if (!ini) {
    Log().Error(std::string(operation) + ": cannot read " + Quoted(PathToUtf8(file)) + " (" +
                error + "), leaving it as it is");
    return false;
  }
  bool changed = HashClearPassword(*ini, entry);
  // change is called before the || so it runs even when the password step already changed the
  // file.
  changed = change(*ini) || changed;
  // Nothing changed: success without writing.
  if (!changed)
    return true;
  return ini->Save(file, kProfileFileMode, TFileModeRule::Always);
}

} // namespace vx
