#pragma once
// Prints the texts a lyric line asks for through the game's text renderer,
// inside the line's shader effect and with its horizontal squeeze.

#include "render/colors.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One text to print: what, where, how large and in which colours.
struct TLyricsPrint {
  std::string Text;
  int32_t Font = 0;
  float Size = 0;
  bool Italic = false;
  float X = 0, Y = 0;
  TRGBA Color;
  // A wipe: the first `Done` share of the width in Color, the rest in Color2.
  bool Slide = false;
  float Done = 0;
  TRGBA Color2;
};

// Nothing without a text renderer. Afterwards the renderer prints upright,
// unsqueezed, in font 0, with its alignment and second colour as before.
void PrintLyrics(const std::vector<TLyricsPrint>& prints, std::string_view effect, float squeeze);

} // namespace vx
