#pragma once
// Prints the texts a lyric line asks for through the game's text renderer,
// inside the line's shader effect and with its horizontal squeeze.

#include "screens/sing_lyrics.h"

#include <string_view>
#include <vector>

namespace vx {

// Nothing without a text renderer. The renderer's squeeze, italics and
// second colour are as before afterwards.
void PrintLyrics(const std::vector<TLyricsPrint>& prints, std::string_view effect, float squeeze);

} // namespace vx
