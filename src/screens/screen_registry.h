#pragma once
// Which screen class fills which slot of the screen registry.

namespace vx {

class TScreens;

void InstallScreenCreators(TScreens& screens);

} // namespace vx
