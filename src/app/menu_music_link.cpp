/*
 * Gives the menu music player a callback that reads the loaded Skin and Theme on every call, so
 * either may change while the game runs.
 */
#include "app/menu_music_link.h"

#include "audio/music.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {

std::pair<std::string, std::string> MenuMusicOf(const TSkin* skin, const TTheme* theme) {
  return {skin ? skin->SkinPath : std::string(), theme ? theme->Main.Music : std::string()};
}

void ConnectMenuMusic() {
  TMusicVocalumen::SetMenuMusicSource([] { return MenuMusicOf(Skin, Theme); });
}

} // namespace vx
