#include "screens/sing/sing_duet.h"

#include "config/language.h"
#include "game/players.h"
#include "songs/song.h"

namespace vx {

int32_t SingerOfPart(int32_t part, bool swapped) {
  // Singer k sings SongPartOfSinger(k): part p comes first at singer p,
  // or at singer 1 - p when the parts are swapped.
  for (int32_t singer = 0; singer < 2; ++singer)
    if (SongPartOfSinger(singer, 2, swapped) == part)
      return singer;
  return 0;
}

std::string DuetPartName(const TSong& song, int32_t part) {
  const std::string key = part == 0 ? "SING_PART_1" : "SING_PART_2";
  return song.PartName(part, Language ? Language->Translate(key) : key);
}

} // namespace vx
