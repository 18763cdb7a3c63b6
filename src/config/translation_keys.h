#pragma once
// Translation keys that the code builds at run time instead of writing them
// out whole (for example "SING_" + a difficulty name). The language files must
// have a text for each of them; tests check this list together with every key
// written out in the sources, so add a key here whenever code composes one.

#include <string_view>

namespace vx {

inline constexpr std::string_view kComposedTranslationKeys[] = {
    // "SING_" + the difficulty's name in capitals.
    "SING_EASY",
    "SING_MEDIUM",
    "SING_HARD",
    "SING_DYNAMIC",
    // The song browser's sort order caption.
    "SING_SONG_SORTING_BY_EDITION",
    "SING_SONG_SORTING_BY_GENRE",
    "SING_SONG_SORTING_BY_LANGUAGE",
    "SING_SONG_SORTING_BY_FOLDER",
    "SING_SONG_SORTING_BY_TITLE",
    "SING_SONG_SORTING_BY_ARTIST",
    // Keys the theme files and screens use for captions.
    "Top5",
};

} // namespace vx
