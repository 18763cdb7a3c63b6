#pragma once
// The game's own window icon, drawn by code: a microphone in a warm glow on a
// night-blue square.

#include "render/image.h"

#include <string>

namespace vx {

constexpr int32_t kWindowIconSize = 48;

// 48 x 48 RGB.
TImage DrawWindowIcon();
// The same picture drawn at `size` x `size` (launchers' icon sizes).
TImage DrawIcon(int32_t size);
// The icon as a 24-bit Windows bitmap, the form the window loads it in.
std::string WindowIconBmp();

} // namespace vx
