/*
 * Points the texture manager at the cover cache: it takes the thumbnail size, and looks covers up
 * by name in the captured cache.
 */
#include "app/cover_link.h"

#include "render/texture.h"
#include "songs/covers.h"

namespace vx {

void ConnectCoverCache(TTextureManager& manager, TCovers& covers) {
  manager.ThumbnailWidth = covers.FWidth;
  manager.ThumbnailHeight = covers.FHeight;
  manager.CoverLookup = [&covers](std::string_view name) -> std::optional<TCoverPixels> {
    if (!covers.CoverExists(name))
      return std::nullopt;
    const TCover* cover = covers.GetCover(name);
    if (!cover)
      return std::nullopt;
    // The data is passed by address into the cache's cover, not copied.
    return TCoverPixels{cover->FWidth, cover->FHeight, cover->FBits, &cover->FData};
  };
}

} // namespace vx
