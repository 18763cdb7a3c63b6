#include "audio/music.h"
