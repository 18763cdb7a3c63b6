#pragma once
// What phones may see of the library: a copy of each song's names, built on
// the game thread and never changed after, so any thread searches it while
// the game goes on (shared as std::shared_ptr<const TLibrarySnapshot>).

#include "net/companion/cover_thumbnails.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {
class TSong;
class TSongs;
} // namespace vx

namespace vx::companion {

struct TLibrarySong {
  int32_t Id = 0; // its place in the snapshot; valid for this snapshot only
  std::string Artist, Title, Language;
  std::vector<std::string> Tags;
  bool Duet = false;
  std::string CoverFile;              // the cover's full path when it is a JPEG file, else empty
  std::optional<TCachedCover> Cached; // its copy in the cover cache, if there is one
  std::string SongFile;               // relative to its songs folder, as the queue keeps it
};

struct TSearchPage {
  int32_t Total = 0;                      // every song that matches
  std::vector<const TLibrarySong*> Songs; // the page asked for, valid with the snapshot
};

class TLibrarySnapshot {
public:
  // Sorts the songs by artist, then title (the song collation), and numbers
  // them in that order.
  explicit TLibrarySnapshot(std::vector<TLibrarySong> songs,
                            std::shared_ptr<const TCoverCacheIndex> coverCache = nullptr);

  // Songs whose artist, title, language or a tag contains every
  // white-space-separated word of `query` (ignoring case and accents), or
  // duets for a word that is the English, German or Polish word for a duet.
  // An empty query matches everything. Negative offsets and limits count as 0.
  TSearchPage Search(std::string_view query, int32_t offset, int32_t limit) const;

  const TLibrarySong* Song(int32_t id) const;
  const TLibrarySong* BySongFile(const std::string& songFile) const;
  int32_t Count() const { return static_cast<int32_t>(FSongs.size()); }
  // The cover cache the songs' Cached records are in (may be null).
  const std::shared_ptr<const TCoverCacheIndex>& CoverCache() const { return FCoverCache; }
  // Different for every snapshot made while the game runs: song ids are
  // only meaningful together with it.
  uint64_t Serial() const { return FSerial; }

private:
  bool Matches(size_t index, const std::vector<std::string>& words) const;

  std::vector<TLibrarySong> FSongs;
  std::vector<std::string> FSearchText; // folded names of each song, "\n" between them
  std::unordered_map<std::string, int32_t> FBySongFile;
  std::shared_ptr<const TCoverCacheIndex> FCoverCache;
  uint64_t FSerial;
};

// The snapshot of `songs`, each named relative to the first of
// `songFolders` that holds it (a song outside all gets an empty SongFile and
// cannot be queued). Covers are found in the cover cache `coverCache`
// (none when empty).
std::shared_ptr<const TLibrarySnapshot>
MakeLibrarySnapshot(const TSongs& songs, const std::vector<std::string>& songFolders,
                    const std::filesystem::path& coverCache = {});
// The same of a list of the library's songs: a list taken on the game thread
// lets another thread build the snapshot while the game sorts its own.
std::shared_ptr<const TLibrarySnapshot>
MakeLibrarySnapshot(const std::vector<const TSong*>& songs,
                    const std::vector<std::string>& songFolders,
                    const std::filesystem::path& coverCache = {});

} // namespace vx::companion
