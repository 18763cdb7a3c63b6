#include "screens/options/screen_options_network.h"

#include "config/options.h"
#include "theme/theme.h"

namespace vx {

TScreenOptionsNetwork::TScreenOptionsNetwork() : TOptionsColumnScreen("ScreenOptionsNetwork") {
  if (!Theme || !Options)
    return;
  const TThemeOptionsNetwork& theme = Theme->OptionsNetwork;
  auto& s = Options->Settings;
  LoadBasic(theme);
  AddOptionSelect(theme.SelectVersionCheck, s.VersionCheck, "Net", "VersionCheck");
  AddOptionSelect(theme.SelectNetworkSongs, s.NetworkSongs, "Net", "NetworkSongs");
  AddOptionSelect(theme.SelectAutoSongUpdates, s.AutoSongUpdates, "Net", "AutoSongUpdates");
  AddExitButton(theme.ButtonExit);
  SetInteraction(0);
}

} // namespace vx
