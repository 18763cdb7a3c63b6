/*
 * Chooses the asset pixel scale from the window height and inserts an "@<scale>x" suffix before
 * the extension of the last path part.
 */
#include "render/asset_scale.h"

namespace vx {

int32_t AssetScaleForHeight(int32_t windowHeight) { return windowHeight > 720 ? 2 : 1; }

std::string ScaledAssetName(std::string_view name, int32_t scale) {
  if (scale <= 1 || name.empty())
    return std::string(name);
  const std::string suffix = "@" + std::to_string(scale) + "x";
  const size_t lastPart = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  // A dot must fall inside the last part and not open it, so "Skins/.hidden" becomes
  // "Skins/.hidden@2x".
  const bool hasExtension =
      dot != std::string_view::npos && (lastPart == std::string_view::npos || dot > lastPart + 1);
  if (!hasExtension)
    return std::string(name) + suffix;
  return std::string(name.substr(0, dot)) + suffix + std::string(name.substr(dot));
}

} // namespace vx
