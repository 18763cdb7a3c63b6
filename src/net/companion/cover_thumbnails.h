#pragma once
// Covers for the phones. A song's cover comes from the cover cache (the
// small copy the song browser shows, so a PNG cover or a 3000-pixel photo
// costs a phone a few kilobytes), encoded as JPEG the first time a phone
// asks for it; a cover the cache does not hold yet is sent as the song's own
// JPEG file, if it is one. Used on the server's thread; the snapshot's
// thread only indexes the cache.

#include <cstdint>
#include <filesystem>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace vx {
class TCoverSource;
}

namespace vx::companion {

class TLibrarySnapshot;
struct TLibrarySong;

// Where a cover's pixels are in covers.cache.
struct TCachedCover {
  uint64_t Offset = 0;
  uint16_t Width = 0;
  uint16_t Height = 0;
  uint8_t Bits = 24; // 24 or 32
};

// The records of a covers.cache, opened for reading by any thread. The game
// replaces the file by renaming a new one over it: the descriptor kept here
// goes on reading the file that was indexed, so offsets stay right.
class TCoverCacheIndex {
public:
  // Nothing when the file cannot be opened (no cache yet); a damaged file
  // keeps the records before the damage.
  static std::shared_ptr<const TCoverCacheIndex> Open(const std::filesystem::path& file);
  static std::shared_ptr<const TCoverCacheIndex> From(std::unique_ptr<TCoverSource> source);
  ~TCoverCacheIndex();

  // The record of the cover file at `coverPath` (its full path, the case of
  // A to Z ignored, as the cache names it).
  std::optional<TCachedCover> Find(std::string_view coverPath) const;
  // The pixels of a record (RGB rows from the top); false when unreadable.
  bool Read(const TCachedCover& cover, std::string& pixels) const;
  size_t Count() const { return FRecords.size(); }

private:
  explicit TCoverCacheIndex(std::unique_ptr<TCoverSource> source);
  std::unique_ptr<TCoverSource> FSource;
  std::unordered_map<std::string, TCachedCover> FRecords;
};

class TCoverThumbnails {
public:
  static constexpr size_t kKept = 256;    // encoded covers kept, newest first
  static constexpr int32_t kQuality = 85; // of the JPEG
  static constexpr uint64_t kMaxFileBytes = 8u << 20;

  // The JPEG bytes of `song`'s cover in `snapshot`, or nothing when it has
  // none that can be sent.
  std::optional<std::string> Jpeg(const TLibrarySnapshot& snapshot, const TLibrarySong& song);

private:
  std::optional<std::string> Encode(const TLibrarySnapshot& snapshot, const TLibrarySong& song);
  void Keep(int32_t songId, const std::string& jpeg);

  std::mutex FMutex;
  uint64_t FFor = 0; // the serial of the snapshot the kept covers are of
  std::list<std::pair<int32_t, std::string>> FKept;
  std::unordered_map<int32_t, std::list<std::pair<int32_t, std::string>>::iterator> FById;
};

} // namespace vx::companion
