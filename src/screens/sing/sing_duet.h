#pragma once
// Who sings which part of a duet, and what the parts are called on screen.

#include <cstdint>
#include <string>

namespace vx {

class TSong;

// The 0-based singer whose colour part `part` (0-based) is shown in: the
// first singer who sings it.
int32_t SingerOfPart(int32_t part, bool swapped);

// The name of part `part` (0-based): its name in the song file, else "Part 1"
// or "Part 2" in the player's language.
std::string DuetPartName(const TSong& song, int32_t part);

} // namespace vx
