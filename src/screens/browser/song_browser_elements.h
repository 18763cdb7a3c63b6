#pragma once
// The elements of a song browser screen its view fills and moves: the
// arrows and the single cover, the song's details, the status texts and the
// two layouts' collections (indexes into the screen's lists, -1 when the
// screen has none), and the theme's cover record the layouts place covers
// by.

#include <cstdint>

namespace vx {

struct TThemeCover;

class TSongBrowserElements {
public:
  virtual ~TSongBrowserElements() = default;

  virtual const TThemeCover& CoverTheme() const = 0;

  int32_t ButtonLeft = -1, ButtonRight = -1, ButtonCover = -1;
  int32_t StaticHardDisk = -1, StaticLyrics = -1, StaticNotes = -1, StaticVideo = -1;
  int32_t TextArtist = -1, TextTitle = -1, TextYear = -1, TextNumber = -1, TextSorting = -1,
          TextFilter = -1, TextConsole = -1;
  int32_t CollectionLegendChessboard = -1, CollectionInfo = -1, CollectionChessboard = -1;
};

} // namespace vx
