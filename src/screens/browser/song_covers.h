#pragma once
// The loading screen's two cover steps: fill the cover cache with a thumbnail
// of every song's cover it lacks, then make the textures of the first covers
// (no more than the cover texture budget holds), so the song browser opens
// at once whatever the size of the library.

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

class TSong;
class TSongs;
class TCovers;
class TCoverTextures;

// Called every 10 songs with the song's index and the number of songs.
using TCoverStep = std::function<void(int32_t index, int32_t count)>;

// The full path of a song's cover, or empty when it names none or the file
// is missing (or would lie outside the song's folder).
std::string SongCoverPath(const TSong& song);

// Adds the thumbnail of one picture to the cache (not saved). False when
// the path is empty or cached already, or the picture cannot be read (then
// logged and not cached).
bool AddCoverToCache(const std::string& path, TCovers& covers);

// Adds a thumbnail for every cover the cache lacks; saves the cache at the
// end when something changed, and on the way (looked at every 1000 songs)
// each time the covers added since the last save reach the number saved then
// (and at least 1000).
// The pictures are decoded on `workers` threads (0: one per core) and added
// in song order on the calling thread, which also makes every `step` call.
// Pictures that cannot be read are logged and not cached. Returns the
// number of covers added.
int32_t RefreshCoversCache(const TSongs& songs, TCovers& covers, const TCoverStep& step,
                           int32_t workers = 0);

// Makes the textures of the first songs' covers, at most a screenful (32)
// and no more than the budget of `textures` holds, and reports every 10
// covers against that number. Returns the number of covers asked for.
int32_t PreloadCovers(const TSongs& songs, TCoverTextures& textures, const TCoverStep& step);

} // namespace vx
