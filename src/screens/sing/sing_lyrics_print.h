#pragma once
// Prints the texts a lyric line asks for through the game's text renderer,
// inside the line's shader effect and with its horizontal squeeze.

#include "screens/sing/sing_lyrics.h"

#include <string_view>
#include <vector>

namespace vx {

// Nothing without a text renderer. Afterwards the renderer prints upright,
// unsqueezed, in font 0, with its alignment and second colour as before.
void PrintLyrics(const std::vector<TLyricsPrint>& prints, std::string_view effect, float squeeze);

} // namespace vx
