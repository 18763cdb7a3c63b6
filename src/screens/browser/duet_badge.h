#pragma once
// The duet badge on a song's cover: two microphones on a dark disc at the
// picture's top right corner. The cover button carries it as two statics of
// its own, so it is drawn with the cover: over the covers behind, under
// those in front, and hidden with it.

#include "ui/menu_static.h"

namespace vx {

class TMenuButton;

// Shows the badge on `button` when `duet`, placed at the corner of the
// picture where the button draws it (its size and zoom at the time), or
// hides it. Made on first use, so songs of one part cost nothing.
void ShowDuetBadge(TMenuButton& button, bool duet);

// Whether the badge shows on `button`, and where on the 800 x 600 canvas.
bool DuetBadgeShown(const TMenuButton& button);
TRect DuetBadgeArea(const TMenuButton& button);

} // namespace vx
