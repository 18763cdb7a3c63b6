#pragma once
// The singing view's shared drawing and the song browser, as the
// application object creates and publishes them.

#include "screens/sing_draw.h"
#include "screens/songs_display.h"
