/*
 * Builds the network settings column with four bound selects, the exit button and a phones button
 * whose interaction index is kept. Presses on other buttons are ignored; the phones button saves
 * the settings, plays the start sound and fades to the phones screen.
 */
#include "screens/options/screen_options_network.h"

#include "audio/music.h"
#include "config/options.h"
#include "theme/theme.h"
#include "ui/display.h"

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
  AddOptionSelect(theme.SelectPhones, s.Phones, "Net", "Phones");
  AddExitButton(theme.ButtonExit);
  AddButton(theme.ButtonPhones);
  // The phones button is added after exit, so its index is the last interaction.
  FPhonesInteraction = int32_t(Interactions.size()) - 1;
  SetInteraction(0);
}

bool TScreenOptionsNetwork::OnButton(int32_t i) {
  if (i != FPhonesInteraction || !Screens)
    return true;
  if (Options)
    Options->SaveAll();
  if (Music)
    Music->PlayStart();
  FadeTo(&Screens->ScreenPhones);
  return true;
}

} // namespace vx
