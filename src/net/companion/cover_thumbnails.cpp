/*
 * Indexes a cover cache and turns its entries into JPEG bytes for phones. TCoverCacheIndex::From
 * reads every record of a cover source once and keeps a map from the lower-cased cover name to
 * where its pixels sit, and Read later fetches those pixels through the same source.
 * TCoverThumbnails::Jpeg first looks in a most-recent-first list of encoded covers, which is
 * emptied whenever the snapshot's serial changes. On a miss it calls Encode without holding the
 * lock: Encode tries the cached pixels and falls back to reading the song's cover file.
 */
#include "net/companion/cover_thumbnails.h"

#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "core/text.h"
#include "net/companion/library_snapshot.h"
#include "render/image.h"
#include "songs/covers.h"

namespace vx::companion {

namespace {
// The cache's thumbnails are 128 pixels a side; anything far bigger is not
// one, and is not read into memory for a phone.
constexpr uint16_t kMaxSide = 1024;
} // namespace

TCoverCacheIndex::TCoverCacheIndex(std::unique_ptr<TCoverSource> source)
    : FSource(std::move(source)) {}

TCoverCacheIndex::~TCoverCacheIndex() = default;

std::shared_ptr<const TCoverCacheIndex> TCoverCacheIndex::Open(const std::filesystem::path& file) {
  std::string error;
  auto source = OpenCoverSource(PathToUtf8(file), &error);
  // When the source cannot be opened, the error is logged and null is returned, so the caller has
  // no index at all.
  if (!source) {
    Log().Info("Companion: no cover cache for the phones (" + error + ")");
    return nullptr;
  }
  return From(std::move(source));
}

std::shared_ptr<const TCoverCacheIndex>
TCoverCacheIndex::From(std::unique_ptr<TCoverSource> source) {
  if (!source)
    return nullptr;
  TCoverIndex index = TCoversFile::Index(*source);
  // A damaged cache is still used: only the records the index found before the damage are added
  // below.
  if (index.Damaged)
    Log().Info("Companion: the cover cache is damaged (" + index.Why + "); " +
               std::to_string(index.Covers.size()) + " covers before it are used");
  std::shared_ptr<TCoverCacheIndex> made(new TCoverCacheIndex(std::move(source)));
  for (const auto& cover : index.Covers) {
    // Skipping records with a zero side or a side over 1024 keeps the buffer in Read bounded: at
    // most 1024 × 1024 × 4 bytes, which is 4 MiB.
    if (cover->FWidth == 0 || cover->FHeight == 0 || cover->FWidth > kMaxSide ||
        cover->FHeight > kMaxSide)
      continue;
    TCachedCover record{static_cast<uint64_t>(cover->FPosition), cover->FWidth, cover->FHeight,
                        static_cast<uint8_t>(cover->FBits)};
    // The first record of a name wins, as in the game's own lookup.
    made->FRecords.emplace(AsciiLower(cover->FName), record);
  }
  return made;
}

std::optional<TCachedCover> TCoverCacheIndex::Find(std::string_view coverPath) const {
  auto found = FRecords.find(AsciiLower(coverPath));
  if (found == FRecords.end())
    return std::nullopt;
  return found->second;
}

bool TCoverCacheIndex::Read(const TCachedCover& cover, std::string& pixels) const {
  // 24 bits gives 3 channels and 32 gives 4, so a 128 × 128 cover at 24 bits needs 49152 bytes.
  const size_t channels = cover.Bits / 8;
  pixels.resize(size_t(cover.Width) * cover.Height * channels);
  return FSource->ReadAt(cover.Offset, pixels.data(), pixels.size());
}

std::optional<std::string> TCoverThumbnails::Jpeg(const TLibrarySnapshot& snapshot,
                                                  const TLibrarySong& song) {
  {
    std::lock_guard lock(FMutex);
    // A new snapshot serial drops every kept cover, because song ids are only matched against the
    // snapshot they came from.
    if (FFor != snapshot.Serial()) {
      FKept.clear();
      FById.clear();
      FFor = snapshot.Serial();
    }
    auto found = FById.find(song.Id);
    if (found != FById.end()) {
      // Splice moves the hit to the front as most recent, and the iterator stored in FById stays
      // valid.
      FKept.splice(FKept.begin(), FKept, found->second);
      return found->second->second;
    }
  }
  // Encoded outside the lock: two phones asking for different covers at once
  // need not wait for each other.
  auto jpeg = Encode(snapshot, song);
  // Only songs with a cache record are kept. When the cache could not be read, their result is
  // still the cover file's bytes.
  if (jpeg && song.Cached) {
    std::lock_guard lock(FMutex);
    // The lock was released while encoding, so another thread may have stored this id meanwhile,
    // or the snapshot may have changed; both cases are checked again here.
    if (FFor == snapshot.Serial() && !FById.count(song.Id))
      Keep(song.Id, *jpeg);
  }
  return jpeg;
}

void TCoverThumbnails::Keep(int32_t songId, const std::string& jpeg) {
  FKept.emplace_front(songId, jpeg);
  FById[songId] = FKept.begin();
  // Eviction happens after the insert: storing cover 257 removes the least recently used cover at
  // the back.
  if (FKept.size() > kKept) {
    FById.erase(FKept.back().first);
    FKept.pop_back();
  }
}

std::optional<std::string> TCoverThumbnails::Encode(const TLibrarySnapshot& snapshot,
                                                    const TLibrarySong& song) {
  const TCoverCacheIndex* cache = snapshot.CoverCache().get();
  if (song.Cached && cache) {
    TImage image;
    image.Width = song.Cached->Width;
    image.Height = song.Cached->Height;
    image.Channels = song.Cached->Bits / 8;
    std::string pixels;
    std::string error;
    if (cache->Read(*song.Cached, pixels)) {
      image.Pixels.assign(pixels.begin(), pixels.end());
      std::string jpeg = EncodeJpeg(image, kQuality, &error);
      // An empty result from EncodeJpeg means it failed, and `error` then explains why in the log
      // below.
      if (!jpeg.empty())
        return jpeg;
    } else {
      error = "cannot read its pixels";
    }
    Log().Error("Companion: the cached cover of " + EscapeLineBreaks(song.Artist) + " - " +
                EscapeLineBreaks(song.Title) + " cannot be sent: " + error);
  }
  // With no cover file to fall back on, the song has no cover to send.
  if (song.CoverFile.empty())
    return std::nullopt;
  std::string error;
  // The read is limited to kMaxFileBytes (8 MiB) and does not follow a symlink, and the bytes are
  // returned unchanged.
  auto bytes = ReadFileBytes(Utf8ToPath(song.CoverFile), kMaxFileBytes, &error, TFollowLinks::No);
  if (!bytes)
    Log().Error("Companion: cannot read the cover " + EscapeLineBreaks(song.CoverFile) + ": " +
                error);
  return bytes;
}

} // namespace vx::companion
