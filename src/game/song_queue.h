#pragma once
// The queue of songs the party wants to sing next: added by the host and by
// guests' phones, played from the front, kept in queue.json so that a restart
// of the game keeps it.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

struct TQueueEntry {
  uint64_t Entry = 0;   // never reused, not even across restarts
  std::string SongFile; // the song's path relative to its songs folder
  std::string Singer;
  int32_t Phone = -1; // the phone that added it; -1 for the host
};

// Why the queue refused a change: short words a phone's page can translate.
namespace queue_error {
inline constexpr const char* kPhoneFull = "phone_full"; // the phone has its five entries
inline constexpr const char* kQueueFull = "queue_full";
inline constexpr const char* kBadSong = "bad_song";
inline constexpr const char* kBadSinger = "bad_singer";
inline constexpr const char* kNoEntry = "no_entry";
inline constexpr const char* kNotYours = "not_yours";
} // namespace queue_error

// The new entry's id, or why there is none.
struct TQueueAddResult {
  std::optional<uint64_t> Entry;
  std::string Error;
};

// A singer's or guest's name as kept: trimmed of white space, 1 to 24 code
// points of valid UTF-8, no control or invisible format characters (bidi
// overrides, zero-width joiners). Nothing when refused.
std::optional<std::string> CleanSingerName(std::string_view name);

// A song file name as the queue keeps it: relative, no "." or ".." parts, no
// backslash or control characters, valid UTF-8, at most 1024 bytes.
bool IsQueueableSongFile(std::string_view songFile);

class TSongQueue {
public:
  static constexpr int32_t kHost = -1;
  static constexpr size_t kMaxPerPhone = 5;
  static constexpr size_t kMaxEntries = 100;
  static constexpr uint64_t kMaxFileBytes = 1u << 20;
  // Entry ids stay below 2^53, where every id is exact in a JSON number.
  static constexpr uint64_t kMaxEntryId = uint64_t(1) << 53;

  // `file` is queue.json in the player's data folder; empty: never stored.
  explicit TSongQueue(std::filesystem::path file = {});

  // The host is not held to the per-phone limit, only to the whole queue's.
  TQueueAddResult Add(std::string songFile, std::string singer, int32_t phone);
  // A phone removes only its own entries; the host any. Empty on success,
  // else the reason.
  std::string Remove(uint64_t entry, int32_t byPhone);
  // The host moves an entry to `newIndex` (past the end: to the end).
  bool Move(uint64_t entry, size_t newIndex);
  std::optional<TQueueEntry> TakeFront();
  const std::vector<TQueueEntry>& Entries() const { return FEntries; }
  // Changes with every change of the entries.
  uint64_t Revision() const { return FRevision; }

  // Writes queue.json atomically. False (and a log line) when it could not.
  bool Save() const;
  // Writes `json` (what ToJson gave) to `file` as Save does; any thread.
  static bool SaveJson(const std::filesystem::path& file, const std::string& json);
  const std::filesystem::path& File() const { return FFile; }
  // Reads queue.json, dropping entries whose song `songExists` denies. A
  // missing file is an empty queue; a broken, hostile or oversized one too,
  // with a log line. Sessions do not outlive the game, so every entry read
  // belongs to the host.
  using TSongExists = std::function<bool(const std::string& songFile)>;
  void Load(const TSongExists& songExists);

  // The JSON text Save writes, and reading one (what Load does with the file).
  std::string ToJson() const;
  void FromJson(std::string_view text, const TSongExists& songExists);

private:
  size_t IndexOf(uint64_t entry) const;
  void Changed() { ++FRevision; }

  std::filesystem::path FFile;
  std::vector<TQueueEntry> FEntries;
  uint64_t FNextEntry = 1;
  uint64_t FRevision = 0;
};

} // namespace vx
