/*
 * Opens the settings file in one of two modes over a TIniFile document held in memory. Read mode
 * loads the file; write mode loads it too, so that saving keeps what was there, and closing saves
 * only after writing. Every read and write checks the mode and returns false in the wrong one, so
 * a call made without the right open does nothing.
 */
#include "config/ini.h"

#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/path.h"
#include "core/text.h"

#include <system_error>

namespace vx {

namespace {

// The error_code overload reports an inaccessible path as missing instead of throwing.
bool FileExists(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::exists(path, error);
}

} // namespace

TIni::TIni(std::string folder, std::string fileName) : FFileName(std::move(fileName)) {
  SetPath(folder);
}

void TIni::SetPath(const std::string& folder) {
  // An empty folder stays empty, so FullPath is the bare file name, taken relative to the working
  // directory.
  FPath = folder.empty() ? std::string() : WithTrailingDelimiter(folder);
}

std::filesystem::path TIni::FullPath() const { return Utf8ToPath(FPath + FFileName); }

bool TIni::OpenIniFileRead() {
  // Opening again without closing is refused, so a second open cannot throw away a pending write.
  if (FMode != TIniFileMode::Closed)
    return false;
  FDocument = TIniFile();
  std::filesystem::path path = FullPath();
  // A save the game did not live to finish left its temporary file.
  std::filesystem::path folder = path.parent_path();
  // A bare file name has an empty parent, so the working directory is searched instead.
  RemoveStaleTempFiles(folder.empty() ? std::filesystem::path(".") : folder, FFileName);
  if (FileExists(path)) {
    std::string error;
    if (auto loaded = TIniFile::Load(path, &error))
      FDocument = std::move(*loaded);
    else
      Log().Error("TIni.OpenIniFileRead: cannot read " + EscapeLineBreaks(PathToUtf8(path)) +
                  ", using defaults: " + EscapeLineBreaks(error));
  }
  // Read mode is entered even when loading failed; reads then give back the caller's defaults.
  FMode = TIniFileMode::Read;
  return true;
}

bool TIni::OpenIniFileWrite() {
  if (FMode != TIniFileMode::Closed)
    return false;
  FDocument = TIniFile();
  std::filesystem::path path = FullPath();
  if (FileExists(path)) {
    std::string error;
    auto loaded = TIniFile::Load(path, &error);
    if (!loaded) {
      Log().Error("TIni.OpenIniFileWrite: cannot read " + EscapeLineBreaks(PathToUtf8(path)) +
                  ", not overwriting it: " + EscapeLineBreaks(error));
      // Refusing here keeps CloseIniFile from replacing an unreadable file with one that holds
      // only the new keys.
      return false;
    }
    FDocument = std::move(*loaded);
  }
  FMode = TIniFileMode::Write;
  return true;
}

bool TIni::CloseIniFile() {
  TIniFileMode mode = FMode;
  // The mode is reset first, so even a failed save leaves the object closed and ready to reopen.
  FMode = TIniFileMode::Closed;
  if (mode == TIniFileMode::Closed)
    return false;
  // Only a write session saves; closing a read session counts as success.
  bool saved = mode != TIniFileMode::Write || FDocument.Save(FullPath());
  FDocument = TIniFile();
  return saved;
}

bool TIni::ValueExists(std::string_view section, std::string_view key) const {
  return FMode == TIniFileMode::Read && FDocument.ValueExists(section, key);
}

bool TIni::ReadInteger(std::string_view section, std::string_view key, int32_t& value) const {
  if (FMode != TIniFileMode::Read)
    return false;
  // The incoming value serves as the fallback, so a missing or unparsable entry leaves it
  // unchanged.
  value = FDocument.ReadInteger(section, key, value);
  return true;
}

bool TIni::ReadFloat(std::string_view section, std::string_view key, double& value) const {
  if (FMode != TIniFileMode::Read)
    return false;
  value = FDocument.ReadFloat(section, key, value);
  return true;
}

bool TIni::ReadString(std::string_view section, std::string_view key, std::string& value) const {
  if (FMode != TIniFileMode::Read)
    return false;
  if (auto text = FDocument.Get(section, key))
    value = std::string(Trim(*text));
  return true;
}

bool TIni::WriteInteger(std::string_view section, std::string_view key, int64_t value) {
  if (FMode != TIniFileMode::Write)
    return false;
  FDocument.SetInteger(section, key, value);
  return true;
}

bool TIni::WriteFloat(std::string_view section, std::string_view key, double value) {
  if (FMode != TIniFileMode::Write)
    return false;
  FDocument.SetFloat(section, key, value);
  return true;
}

bool TIni::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  if (FMode != TIniFileMode::Write)
    return false;
  FDocument.Set(section, key, value);
  return true;
}

bool TIni::DeleteKey(std::string_view section, std::string_view key) {
  if (FMode != TIniFileMode::Write)
    return false;
  FDocument.EraseKey(section, key);
  return true;
}

} // namespace vx
