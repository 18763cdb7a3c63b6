#pragma once
// Who sings which part of a duet, as the song menu shows it before singing:
// odd singers sing part 1 and even singers part 2, or the other way round
// once the parts are swapped (a single singer thus chooses part 2).

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TSong;

// The singers (0-based, of `singerCount`) who sing part `part` (0-based).
std::vector<int32_t> SingersOfPart(int32_t part, int32_t singerCount, bool swapped);

// One line per part that someone sings, in part order: the part's name and
// who sings it, "Ann: Alice, Carol". `singers` holds the singers' names.
std::vector<std::string> DuetChoiceLines(const TSong& song, const std::vector<std::string>& singers,
                                         bool swapped);

} // namespace vx
