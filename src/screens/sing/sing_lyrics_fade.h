#pragma once
// How visible the lyric lines are at a moment of the song: a line that
// follows a long instrumental gap fades in over the last seconds before its
// first note (so the singer is not reading words for half a minute), the
// next line hides while its own gap is long, and after the song's last note
// the lines fade away.

#include <cstdint>

namespace vx {

class TSong;

struct TLyricFade {
  float Main = 1, Sub = 1, Translate = 1;
  // The share of their theme alpha the lyric statics get.
  float Statics = 1;
};

// The fade of the lines of song line `line` of part `part` (0-based) at lyric
// beat `midBeat`. All 0 when the song has no lyrics or they are switched off.
TLyricFade LyricFadeAt(const TSong& song, int32_t line, float midBeat, bool lyricsOn,
                       int32_t part = 0);

} // namespace vx
