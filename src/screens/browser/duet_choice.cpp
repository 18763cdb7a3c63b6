/*
 * Groups singer indices into the two duet parts with SongPartOfSinger, keeping their order. It
 * then formats one line per part: the part's name followed by its singers' names.
 */
#include "screens/browser/duet_choice.h"

#include "game/players.h"
#include "screens/sing/sing_duet.h"

namespace vx {

namespace {
constexpr int32_t kParts = 2;
} // namespace

std::vector<int32_t> SingersOfPart(int32_t part, int32_t singerCount, bool swapped) {
  std::vector<int32_t> singers;
  for (int32_t singer = 0; singer < singerCount; ++singer)
    if (SongPartOfSinger(singer, kParts, swapped) == part)
      singers.push_back(singer);
  return singers;
}

std::vector<std::string> DuetChoiceLines(const TSong& song, const std::vector<std::string>& singers,
                                         bool swapped) {
  std::vector<std::string> lines;
  for (int32_t part = 0; part < kParts; ++part) {
    const std::vector<int32_t> who = SingersOfPart(part, int32_t(singers.size()), swapped);
    // A part that no singer is on gets no line.
    if (who.empty())
      continue;
    std::string line = DuetPartName(song, part) + ":";
    for (size_t k = 0; k < who.size(); ++k)
      line += (k == 0 ? " " : ", ") + singers[size_t(who[k])];
    lines.push_back(std::move(line));
  }
  return lines;
}

} // namespace vx
