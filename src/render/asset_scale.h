#pragma once
// Fonts and skin pictures exist at more than one pixel size: 1x for windows
// up to 720 pixels tall (the 800 x 600 canvas drawn at most 1.2 times its
// size) and 2x above, so text and pictures are not magnified into blur on
// 1080p and 4K screens. A 2x file carries "@2x" before its extension.

#include <cstdint>
#include <string>
#include <string_view>

namespace vx {

constexpr int32_t kLargestAssetScale = 2;

// The pixel scale of the assets for a window `windowHeight` pixels tall.
int32_t AssetScaleForHeight(int32_t windowHeight);

// "FontNormal" -> "FontNormal@2x"; "Skins/Blue/[main]bg.jpg" ->
// "Skins/Blue/[main]bg@2x.jpg" (the suffix goes before the last extension of
// the last path part). Scale 1 gives the name as it is.
std::string ScaledAssetName(std::string_view name, int32_t scale);

} // namespace vx
