#pragma once
// The audio layer knows nothing of themes and skins; the application tells
// the menu music player where the menu music lies.

#include <string>
#include <utility>

namespace vx {

class TSkin;
class TTheme;

// The skin folder of `skin` and the music file the main menu of `theme`
// names; empty parts for a missing skin or theme.
std::pair<std::string, std::string> MenuMusicOf(const TSkin* skin, const TTheme* theme);

// Lets TMusicVocalumen::PlayMenuMusic() play the menu music of the skin and
// theme the game has loaded (the Skin and Theme singletons, read each time
// it is asked, so either may come and go).
void ConnectMenuMusic();

} // namespace vx
