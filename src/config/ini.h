#pragma once
// The settings file's small wrapper: open for reading or for writing, read
// and write single keys, close. Writing edits the file's existing document in
// memory and replaces the file atomically on close, so every key, section and
// comment the game does not write survives.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "config/inifile.h"

namespace vx {

enum class TIniFileMode { Closed = 0, Read = 1, Write = 2 };

class TIni {
public:
  explicit TIni(std::string folder = {}, std::string fileName = "config.ini");

  // The folder, kept with a trailing "/".
  void SetPath(const std::string& folder);
  const std::string& GetPath() const { return FPath; }
  void SetFileName(const std::string& fileName) { FFileName = fileName; }
  const std::string& GetFileName() const { return FFileName; }
  std::filesystem::path FullPath() const;

  TIniFileMode Mode() const { return FMode; }

  // Loads the whole file (a missing or unreadable file reads as empty). False
  // when the file is not closed.
  bool OpenIniFileRead();
  // Starts editing the file's current content. False when the file is not
  // closed, or when it exists but cannot be read (writing would lose it).
  bool OpenIniFileWrite();
  // Closes either; after writing, saves the file. False when it was already
  // closed or the save failed.
  bool CloseIniFile();

  // Only while open for reading. A missing key leaves `value` as it was (the
  // caller passes the default in); text values are trimmed.
  bool ValueExists(std::string_view section, std::string_view key) const;
  bool ReadInteger(std::string_view section, std::string_view key, int32_t& value) const;
  bool ReadFloat(std::string_view section, std::string_view key, double& value) const;
  bool ReadString(std::string_view section, std::string_view key, std::string& value) const;

  // Only while open for writing.
  bool WriteInteger(std::string_view section, std::string_view key, int64_t value);
  bool WriteFloat(std::string_view section, std::string_view key, double value);
  bool WriteString(std::string_view section, std::string_view key, std::string_view value);
  bool DeleteKey(std::string_view section, std::string_view key);

private:
  std::string FPath;
  std::string FFileName;
  TIniFileMode FMode = TIniFileMode::Closed;
  TIniFile FDocument;
};

} // namespace vx
