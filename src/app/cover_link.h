#pragma once
// The texture manager knows nothing of songs; the application hands it the
// game's cover cache as the place reduced cover pictures come from.

namespace vx {

class TTextureManager;
class TCovers;

// Covers and their thumbnails come from `covers`, which must outlive `manager`.
void ConnectCoverCache(TTextureManager& manager, TCovers& covers);

} // namespace vx
