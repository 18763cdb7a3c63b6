#pragma once
// The shader manager as the application core sees it.

#include "render/shaders.h"
