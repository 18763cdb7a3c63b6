#pragma once
// What the last scan learnt about every song file (songs.index, beside the
// cover cache), so that a start reads again only the files whose size or
// modification time changed. Reading ten thousand song files costs far more
// than one file with all their headers.
//
// It also keeps the listing of every folder with its modification time: a
// folder whose time has not changed has had nothing added, removed or
// renamed in it, so the scan need not list it again (nor look for the covers
// of its songs), and a warm start costs two file times per song.
//
// A time within kUnsureNs of the scan that wrote the index is not trusted:
// file systems stamp times in ticks, and a change made in the same tick as
// the scan would go unseen.
//
// The file is binary, integers little-endian, and ends with a checksum of
// everything before it:
//   magic "VXSONGIX" | version (4) | entry count (4) | folder count (4) |
//   song folder | scan time (8) | entries ... | folders ... |
//   FNV-1a 64 of the bytes before it (8)
// Texts are a 4-byte length and the bytes. An entry is its name below the
// song folder, the file's size (8) and modification time (8, nanoseconds),
// a flags byte (bit 0: the file is a song, bit 1: its cover was found) and,
// for a song, its header. A folder is its name below the song folder (empty
// for the song folder itself), its time (8), and the counts (4) and names of
// its song files and of its sub-folders, in scan order.
//
// Anything wrong with the file (short, wrong magic or version, a length or
// flag out of range, a name that leads outside the folder, a bad checksum)
// rejects the whole index: the scan then reads every file.

#include "songs/song.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

struct TSongIndexEntry {
  std::string Name;   // below the song folder, "/" between folders
  uint64_t Size = 0;  // bytes
  int64_t MTime = 0;  // nanoseconds since the epoch
  bool IsSong = true; // false: a .txt file without artist or title
  bool CoverExists = false;
  TSongHeader Header; // as read from the file (songs only)
};

// A folder as the scan listed it: only folders without links or entries the
// scan had to skip are kept.
struct TSongIndexFolder {
  std::string Name;                 // below the song folder; empty for the song folder itself
  int64_t MTime = 0;                // nanoseconds since the epoch
  std::vector<std::string> Files;   // song files, in scan order
  std::vector<std::string> Folders; // sub-folders, in scan order
};

class TSongIndex {
public:
  // 2: the newer headers (audio, stems, medley, tags, part names) and
  // whether the song is a duet.
  static constexpr uint32_t kVersion = 2;
  static constexpr int64_t kUnsureNs = 2'000'000'000;
  static constexpr const char* kFileName = "songs.index";
  static constexpr uint32_t kMaxText = 1u << 16;
  static constexpr uint32_t kMaxTempos = 64;

  std::string Root;     // the song folder the entries are below (its real path)
  int64_t ScanTime = 0; // when the scan that made the index began (nanoseconds)

  // The entry for `name`, only when the file still has that size and time
  // (and the time is sure).
  const TSongIndexEntry* Find(const std::string& name, uint64_t size, int64_t mtime) const;
  // The listing of a folder, only when the folder still has that time (and
  // the time is sure).
  const TSongIndexFolder* FindFolder(const std::string& name, int64_t mtime) const;
  void AddFolder(TSongIndexFolder folder);
  const std::vector<TSongIndexFolder>& Folders() const { return FFolders; }
  bool Contains(const std::string& name) const { return FByName.count(name) != 0; }
  // Adds or replaces the entry of its name.
  void Add(TSongIndexEntry entry);
  size_t Count() const { return FEntries.size(); }
  const std::vector<TSongIndexEntry>& Entries() const { return FEntries; }
  void Clear();

  // Pure forms (tests, fuzzing). Parse gives nothing, and `why` a reason,
  // when the bytes are no whole index of this version.
  std::string Serialize() const;
  static std::optional<TSongIndex> Parse(std::string_view bytes, std::string* why = nullptr);

  // Reads `file`; a missing file gives an empty index, a damaged one is
  // logged and gives an empty index too. False when nothing usable was read.
  bool Load(const std::string& file);
  // Replaces `file` atomically; false (logged) when it cannot be written.
  bool Save(const std::string& file) const;

  // The checksum the file ends with (FNV-1a 64 of the bytes before it).
  static uint64_t Checksum(std::string_view bytes);

  // A name from the index may only lead down from the song folder.
  static bool IsSafeName(std::string_view name);
  // True for a time the index may be trusted with.
  bool IsSure(int64_t mtime) const { return mtime < ScanTime - kUnsureNs; }

private:
  std::vector<TSongIndexFolder> FFolders;
  std::unordered_map<std::string, size_t> FFolderByName;
  std::vector<TSongIndexEntry> FEntries;
  std::unordered_map<std::string, size_t> FByName;
};

} // namespace vx
