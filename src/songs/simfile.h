#pragma once
// Reader of song text files: a header of "#KEY:VALUE" tags and note lines
// grouped into lyric lines by sentence lines.
//
// The text is taken as UTF-8 when it starts with a byte order mark or is
// valid UTF-8 holding non-ASCII bytes, and as Windows-1252 otherwise. Lines
// end at CR, LF or CR LF; fields of note lines are cut at single spaces, so
// two spaces in a row make an empty field.

#include "songs/song.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TSimFile {
public:
  // Song text files are small; anything larger is refused as hostile.
  static constexpr uint64_t kMaxFileBytes = 16u << 20;
  static constexpr size_t kMaxHeaderValueChars = 1000;

  explicit TSimFile(std::string fileName = {}) : FFileName(std::move(fileName)) {}

  // Every field zero or empty, then the defaults of the header tags.
  static TSongHeader GetDefaultHeader();

  // Reads the file (once) into the buffer; false with ReadError() set when it
  // cannot be read.
  bool ReadFile();
  // Uses `bytes` as the file's content (tests, fuzzing, in-memory reads).
  void SetBuffer(std::string_view bytes);

  // `error` is set when artist or title is missing, or the file cannot be read.
  TSongHeader LoadHeaderFromFile(bool& error);
  // A new part from the note and sentence lines in file order. With
  // `relative`, each sentence line's offset moves the base of later beats.
  // A duet's lines are split at its switch lines ("P1", "P2"): this gives
  // part 1, LoadAllPartsFromFile both (one when only one holds notes).
  TSongPart LoadPartsFromFile(bool relative);
  std::vector<TSongPart> LoadAllPartsFromFile(bool relative);

  const std::string& ReadError() const { return FReadError; }
  const std::string& FileName() const { return FFileName; }

  // Pure forms over the file's bytes.
  static TSongHeader ParseHeader(std::string_view bytes, bool& error);
  static TSongPart ParseParts(std::string_view bytes, bool relative);
  static std::vector<TSongPart> ParseAllParts(std::string_view bytes, bool relative);
  // The file holds notes in two parts.
  static bool IsDuet(std::string_view bytes);

private:
  std::string FFileName;
  std::string FFileBuffer; // the file's bytes as read
  bool FLoaded = false;
  std::string FReadError;
};

} // namespace vx
