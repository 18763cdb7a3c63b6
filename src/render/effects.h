#pragma once
// The particle effects as the application core sees them.

#include "render/particles.h"
