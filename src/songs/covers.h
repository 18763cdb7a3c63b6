#pragma once
// The cover cache (covers.cache: small copies of every song cover, so the
// browser need not decode hundreds of pictures at start-up) and the catalogue
// of category pictures from the Covers folder.
//
// covers.cache has no file header: records back to back until the end of the
// file, integers little-endian:
//   width (2) | height (2) | bits per pixel (1) | name length N (2) |
//   name (N bytes) | pixels (width * height * bits / 8 bytes, RGB rows from the top)
//
// A large library makes this file hundreds of megabytes, so loading only
// indexes the records (name, size, offset) and a cover's pixels are read the
// first time it is asked for.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

class TIniFile;

class TCover {
public:
  static constexpr uint16_t kDefaultSize = 128;

  uint16_t FWidth = kDefaultSize;
  uint16_t FHeight = kDefaultSize;
  int32_t FBits = 24;
  std::string FName;     // the cover file's full path
  int64_t FPosition = 0; // offset of the pixels in the file, set when read
  std::vector<uint8_t> FData;
  bool FDataLoaded = true; // false: the pixels are still in the file at FPosition

  // A cover holding a copy of `pixels` (GetSize() bytes are taken; fewer are
  // padded with zeros).
  static std::unique_ptr<TCover> FromPixels(std::string name, uint16_t width, uint16_t height,
                                            int32_t bits, const uint8_t* pixels, size_t size);

  uint64_t GetSize() const;
};

using TCoverList = std::vector<std::unique_ptr<TCover>>;

// Random access to the bytes of a covers.cache.
class TCoverSource {
public:
  virtual ~TCoverSource() = default;
  virtual uint64_t Size() const = 0;
  // False when fewer than `count` bytes could be read at `offset`.
  virtual bool ReadAt(uint64_t offset, void* out, size_t count) = 0;
};

// The file opened for reading; nothing (and `error` set) when it cannot be.
std::unique_ptr<TCoverSource> OpenCoverSource(const std::string& fileName, std::string* error);
// Bytes in memory (tests, fuzzing).
std::unique_ptr<TCoverSource> MemoryCoverSource(std::string bytes);

// The records of a cache without their pixels.
struct TCoverIndex {
  TCoverList Covers;       // every whole record before any damage, pixels not loaded
  bool Damaged = false;    // the file goes on with something that is no record
  std::string Why;         // what was wrong
  uint64_t ValidBytes = 0; // the records listed end here
};

class TCoversFile {
public:
  static constexpr size_t kRecordHeaderBytes = 7;

  std::string FPath;                      // empty: the current folder
  std::string FFileName = "covers.cache"; //

  std::string FullName() const;

  // Walks the records by their headers, seeking over the pixels. Every size
  // is checked against the source before anything is allocated.
  static TCoverIndex Index(TCoverSource& source);
  // Reads the pixels of an indexed cover; false when the source is short.
  static bool ReadPixels(TCoverSource& source, TCover& cover);
  // One record; `pixels` holds GetSize() bytes or is null (zeros written).
  static void AppendRecord(std::string& out, const TCover& cover, const uint8_t* pixels);

  // Pure forms (tests, fuzzing): every record with its pixels; nothing when
  // the bytes are damaged anywhere. Serialize writes a cover without its
  // pixels in memory as black (TCovers::Save reads them from the file first).
  static std::optional<TCoverList> Parse(std::string_view bytes);
  static std::string Serialize(const TCoverList& covers);
};

class TCovers {
public:
  TCovers();
  virtual ~TCovers() = default;

  // Indexes the file. False when it was damaged: the whole records before
  // the damage are kept, and the next Save writes the file without it.
  bool LoadList();
  // The same from any source (tests).
  bool LoadFrom(std::unique_ptr<TCoverSource> source);
  // Writes the file unless nothing changed since it was read or written.
  // Covers not yet read are copied from the old file before it is replaced;
  // afterwards every cover's pixels are dropped, to be read again from the
  // new file when asked for (GetCover's pixels are valid until the next
  // Save or LoadList).
  bool Save();
  // Takes ownership; false (and the cover dropped) when the name is already
  // cached, empty, too long for the file, or the picture is not 24 or 32 bits.
  bool AddCover(std::unique_ptr<TCover> cover);
  bool CoverExists(std::string_view name) const;
  // The first cover whose name equals `name` ignoring the case of A to Z,
  // with its pixels (read from the file now if need be); none when there is
  // none or its pixels cannot be read. Pixels read from the file are kept
  // for the kKeptPixels covers read last: copy them before asking for more.
  const TCover* GetCover(std::string_view name);
  static constexpr size_t kKeptPixels = 64;
  void OptimizeList();
  int32_t GetCount() const { return static_cast<int32_t>(FCovers.size()); }
  bool Modified() const { return FModified; }

  const std::string& GetPath() const { return FCoversFile.FPath; }
  void SetPath(std::string path) { FCoversFile.FPath = std::move(path); }
  const std::string& GetFileName() const { return FCoversFile.FFileName; }
  std::string FullName() const { return FCoversFile.FullName(); }
  void SetFileName(std::string name) { FCoversFile.FFileName = std::move(name); }

  static uint8_t Hash(std::string_view name);

  uint16_t FWidth = TCover::kDefaultSize;
  uint16_t FHeight = TCover::kDefaultSize;

private:
  void Reindex();
  bool LoadPixels(TCover& cover, bool mayForget = true);
  void RememberRead(TCover& cover);

  TCoverList FCovers;
  std::unique_ptr<TCoverSource> FSource;                  // the file the unread pixels are in
  std::unordered_map<std::string, TCover*> FByFoldedName; // A-Z lower-cased name
  TCoversFile FCoversFile;
  std::array<std::vector<const TCover*>, 256> FOptimizedCovers;
  std::deque<TCover*> FReadPixels; // covers whose pixels were read from the file, oldest first
  bool FOptimized = false;
  bool FModified = false;
};

struct TCategoryCover {
  std::string Name;  // the category name (lower-cased file name, or a covers.ini key)
  std::string Cover; // relative to the covers folder: kind + "/" + file
};

class TCategoryCovers {
public:
  // Kinds in the order they are loaded; each is a sub-folder and an ini section.
  static constexpr std::array<const char*, 4> kKinds = {"artist", "genre", "edition", "language"};

  TCategoryCovers() = default;
  virtual ~TCategoryCovers() = default;

  void SetPath(const std::string& folder);
  void SetFolder(const std::string& folder) { SetPath(folder); }
  const std::string& GetPath() const { return FPath; }
  void SetLogEnabled(bool enabled) { FLogEnabled = enabled; }

  void Load();
  // The full path of the picture for a category name, or empty.
  std::string GetCover(std::string_view name) const;
  const std::vector<TCategoryCover>& Covers() const { return FCovers; }

private:
  void LoadFromFiles(const std::string& kind);
  void LoadFromIni(const std::string& kind, const TIniFile& ini);

  std::vector<TCategoryCover> FCovers;
  std::string FPath; // ends with "/"
  bool FLogEnabled = true;
};

// Published by the application while it runs (null before and after, and
// in tests that do not set them).
extern TCategoryCovers* CategoryCovers; // the category covers
extern TCovers* Covers;                 // the cover cache

} // namespace vx
