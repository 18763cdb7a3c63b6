#pragma once
// The lyrics settings: the font, the effect of the sung syllable and the
// solfège names under the notes.

#include "screens/options/options_column.h"

namespace vx {

class TScreenOptionsLyrics : public TOptionsColumnScreen {
public:
  TScreenOptionsLyrics();
};

} // namespace vx
