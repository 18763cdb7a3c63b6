#include "songs/songs.h"
