#pragma once
// The loading screen's two cover steps: fill the cover cache with a thumbnail
// of every song's cover it lacks, then make every cover texture from the
// cache, so the song browser opens at once.

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

class TSong;
class TSongs;
class TCovers;
class TTextureManager;

// Called every 10 songs with the song's index and the number of songs.
using TCoverStep = std::function<void(int32_t index, int32_t count)>;

// The full path of a song's cover, or empty when it names none or the file
// is missing (or would lie outside the song's folder).
std::string SongCoverPath(const TSong& song);

// Adds the thumbnail of the picture at `path` unless the cache holds it;
// true when it was added. A picture that cannot be read is logged under
// `operation` and not cached.
bool FillCoverCache(TCovers& covers, const std::string& path, const char* operation);

// Adds a thumbnail for every cover the cache lacks; saves the cache every
// 1000 songs and at the end when something changed since the last save.
// Pictures that cannot be read are logged and not cached. Returns the number
// of covers added.
int32_t RefreshCoversCache(const TSongs& songs, TCovers& covers, const TCoverStep& step);

// Asks the texture manager for every cover from the cache ("Plain").
void PreloadCovers(const TSongs& songs, TTextureManager& textures, const TCoverStep& step);

} // namespace vx
