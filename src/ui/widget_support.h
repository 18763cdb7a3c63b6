#pragma once
// Small pieces the themed widgets share: finding a skin picture, loading it,
// the integer rectangles of the record-based widgets and the selection
// progress that moves at 8 units per second.

#include "render/texture.h"
#include "ui/menu_static.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vx::widget {

// The skin's file for a texture name; empty without a skin or a match.
std::string SkinTextureFile(const std::string& textureName);
// The draw object of a picture file. Without a texture manager, or for an
// empty name, a blank object (white, opaque, size 1) that draws nothing.
TDrawObject LoadPicture(const std::string& file, const std::string& type, float hue);
// Nearest integer, halves to even; 0 for what is not a number, and clamped
// so that nothing out of range reaches the conversion.
int32_t RoundToInt(double value);
// `progress` moved toward 1 (selected) or 0 by TimeSkip x 8, within [0, 1].
float StepProgress(float progress, bool selected);
// The rectangle of a picture placed by its alignment (statics).
TRect AlignedRect(const TDrawObject& d);
// The same, grown about the vertical centre by its size (buttons, switches).
TRect GrownRect(const TDrawObject& d);
// The main picture of a button record (buttons and switches): loaded through
// the skin and placed, sized and sliced as the record says.
TDrawObject ButtonPicture(const TThemeButton& t);
// Places a picture where an element's data says and gives it the element's
// colour, opacity, slice and effects; no filter, no reflection.
void PlaceFromElement(TDrawObject& d, const TElementData& e);
// Starts and stops a shader effect when the effect manager exists.
void StartShader(std::string_view name);
void StopShader(std::string_view name);

} // namespace vx::widget
