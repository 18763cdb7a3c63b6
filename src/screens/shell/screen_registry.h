#pragma once
// Which screen class fills which slot of the screen registry.

namespace vx {

class TScreens;
enum class TSkinScreen;

void InstallScreenCreators(TScreens& screens);

// Lets one screen (or the pop-up, or the help) follow a new theme colour;
// a screen not built yet is skipped.
void RecolorScreen(TScreens& screens, TSkinScreen screen);

} // namespace vx
