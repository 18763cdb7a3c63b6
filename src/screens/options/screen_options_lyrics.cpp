/*
 * Builds the lyrics settings column from the theme: three selects bound to the font, effect and
 * solmization settings, then the exit button, with the focus on the first select. Without a theme
 * or options, the screen stays empty.
 */
#include "screens/options/screen_options_lyrics.h"

#include "config/options.h"
#include "theme/theme.h"

namespace vx {

TScreenOptionsLyrics::TScreenOptionsLyrics() : TOptionsColumnScreen("ScreenOptionsLyrics") {
  if (!Theme || !Options)
    return;
  const TThemeOptionsLyrics& theme = Theme->OptionsLyrics;
  auto& s = Options->Settings;
  LoadBasic(theme);
  AddOptionSelect(theme.SelectLyricsFont, s.LyricsFont, "Lyrics", "LyricsFont");
  AddOptionSelect(theme.SelectLyricsEffect, s.LyricsEffect, "Lyrics", "LyricsEffect");
  AddOptionSelect(theme.SelectSolmization, s.Solmization, "Lyrics", "Solmization");
  AddExitButton(theme.ButtonExit);
  SetInteraction(0);
}

} // namespace vx
