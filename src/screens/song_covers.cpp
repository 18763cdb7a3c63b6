/*
 * Builds the cover cache and the cover textures for the loading screen. RefreshCoversCache
 * resolves each song's cover path and adds a thumbnail through FillCoverCache. PreloadCovers then
 * asks the texture manager for each resolved cover. Both report progress through the optional step
 * callback every 10 songs, starting with index 0.
 */
#include "screens/song_covers.h"

#include "core/files.h"
#include "core/log.h"
#include "render/image.h"
#include "render/texture.h"
#include "songs/covers.h"
#include "songs/song.h"
#include "songs/songs.h"

namespace vx {

namespace {

constexpr int32_t kStep = 10;
constexpr int32_t kSaveEvery = 1000;

void Report(const TCoverStep& step, int32_t index, int32_t count) {
  // An empty callback is skipped. Of 25 songs, the indices 0, 10 and 20 are reported.
  if (step && index % kStep == 0)
    step(index, count);
}

} // namespace

std::string SongCoverPath(const TSong& song) {
  if (song.Header.Cover.empty())
    return {};
  return song.ResolveFile(song.Header.Cover);
}

bool FillCoverCache(TCovers& covers, const std::string& path, const char* operation) {
  // Empty paths and covers already cached count as not added, so a refresh loads only new
  // pictures.
  if (path.empty() || covers.CoverExists(path))
    return false;
  std::string error;
  std::optional<TImage> thumbnail =
      LoadCoverThumbnail(Utf8ToPath(path), covers.FWidth, covers.FHeight, &error);
  if (!thumbnail) {
    // Not cached: the next start tries again, and meanwhile the song shows
    // the default cover.
    Log().Error(std::string(operation) + ": " + path + ": " + error);
    return false;
  }
  // The thumbnail's size is stored as 16-bit width and height at 24 bits per pixel. AddCover's
  // result is returned as whether the cover was added.
  return covers.AddCover(TCover::FromPixels(path, uint16_t(thumbnail->Width),
                                            uint16_t(thumbnail->Height), 24,
                                            thumbnail->Pixels.data(), thumbnail->Pixels.size()));
}

int32_t RefreshCoversCache(const TSongs& songs, TCovers& covers, const TCoverStep& step) {
  Log().Info("TSongsDisplay.UpdateCoversCache");
  const int32_t count = songs.GetCount();
  int32_t added = 0;
  for (int32_t k = 0; k < count; ++k) {
    // Saved now and then, so a long first fill is not lost, but only when
    // covers were added since the last save.
    if (k > 0 && k % kSaveEvery == 0 && covers.Modified())
      covers.Save();
    Report(step, k, count);
    if (FillCoverCache(covers, SongCoverPath(*songs.Songs[size_t(k)]),
                       "TSongsDisplay.UpdateCoversCache"))
      ++added;
  }
  if (covers.Modified())
    covers.Save();
  return added;
}

void PreloadCovers(const TSongs& songs, TTextureManager& textures, const TCoverStep& step) {
  Log().Info("TSongsDisplay.PreloadCovers");
  const int32_t count = songs.GetCount();
  for (int32_t k = 0; k < count; ++k) {
    Report(step, k, count);
    const std::string path = SongCoverPath(*songs.Songs[size_t(k)]);
    if (!path.empty())
      textures.GetDrawObject(path, "Plain", true, 0, 0);
  }
}

} // namespace vx
