#include "screens/shell/screen_help.h"

#include <algorithm>

#include "config/language.h"
#include "core/log.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/input.h"

namespace vx {

namespace {

// Shown as written: the keys of the random song.
const char* const kRandomSongCaption = "Ctrl + R  |  Tab";

} // namespace

TScreenHelp::TScreenHelp() : TScreen("ScreenHelp") {
  // No background and no vignette: the current screen stays visible around
  // and behind the overlay's own pictures.
  if (Theme) {
    const TThemeHelp& theme = Theme->Help;
    pBasic = &theme;
    for (const TThemeStatic& s : theme.Static)
      AddStatic(s);
    for (const TThemeText& t : theme.Text)
      AddText(t);
    AddButton(theme.Button);
    SetInteraction(0);
  }
  ElementData.Visible = false;
  FBasicStatics = int32_t(Static.size());
  FBasicTexts = int32_t(Text.size());
  BuildPages();
}

void TScreenHelp::BuildPages() {
  const THelpLine chooseSong{"SING_HELP_SONG_CHOOSE_SONG", "ButtonNavi", "", ""};
  const THelpLine sorting{"SING_HELP_SONG_SELECTION_SORTING", "Shift +", "ButtonUD", ""};
  const THelpLine filter{"SING_HELP_SONG_SELECTION_FILTER", "ButtonAZ", "", ""};
  const THelpLine profile{"SING_HELP_SONG_SELECTION_PROFILE", "ButtonF2", "", ""};
  const THelpLine freePlay{"SING_HELP_SONG_SELECTION_FREEPLAY", "ButtonF3", "", ""};
  const THelpLine random{"SING_HELP_SONG_RANDOM", kRandomSongCaption, "", ""};
  const THelpLine nextMod{"SING_HELP_SONG_NEXTMOD", "Ctrl + M", "", ""};
  const THelpLine zoomIn{"SING_HELP_SONG_ZOOMIN", "Num +", "", ""};
  const THelpLine zoomOut{"SING_HELP_SONG_ZOOMOUT", "Num -", "", ""};
  // Page Up and Page Down (a controller's shoulder buttons).
  const THelpLine page{"SING_HELP_SONG_PAGE", "ButtonPage", "", ""};
  // The first song of the phones' queue.
  const THelpLine upNext{"SING_HELP_SONG_UP_NEXT", "F6", "", ""};
  FHelpScreens = {
      // 0: choosing a profile
      {{"SING_HELP_PROFILE_CHANGE_ACCOUNT", "ButtonUD", "", ""},
       {"SING_HELP_PROFILE_SELECT_ACCOUNT", "ButtonEnter", "", ""},
       {"SING_HELP_PROFILE_SELECT_AND_REMEMBER", "Shift +", "ButtonEnter", ""}},
      // 1: the main menu
      {{"SING_HELP_NAVIGATE", "ButtonNavi", "", ""},
       {"SING_HELP_RESTARTGAME", "Ctrl + R", "", ""},
       {"SING_HELP_PHONES", "F7", "", ""},
       {"SING_HELP_BACK", "ButtonEscape", "", ""},
       {"SING_HELP_PAUSE", "ButtonPause", "", ""}},
      // 2: song selection
      {chooseSong, sorting, filter, profile, freePlay, upNext, random, nextMod, zoomIn, zoomOut,
       page},
      // 3: song selection in a party: no free play
      {chooseSong, sorting, filter, profile, random, nextMod, zoomIn, zoomOut, page},
      // 4: choosing a song for a party round
      {{"SING_HELP_CHOOSE_SONG", "ButtonNavi", "", ""},
       {"SING_HELP_SELECT", "ButtonEnter", "", ""},
       zoomIn,
       zoomOut},
  };
}

void TScreenHelp::ClearPage() {
  while (int32_t(Static.size()) > FBasicStatics)
    Static.pop_back();
  while (int32_t(Text.size()) > FBasicTexts)
    Text.pop_back();
  FPage = -1;
}

void TScreenHelp::AddItem(const std::string& name, int32_t column, int32_t row, bool keysOnly) {
  if (!Theme)
    return;
  const TThemeHelp& theme = Theme->Help;
  const float dx = float(column) * kColumnStep;
  const float dy = float(row) * FRowStep;
  if (!name.empty() && Skin && Skin->IsTexture(name)) {
    TThemeStatic picture = theme.StaticIcon;
    picture.Tex = name;
    picture.X += dx;
    picture.Y += dy;
    const int32_t added = AddStatic(picture);
    if (keysOnly)
      Static[size_t(added)]->KeepKeyPicture();
    return;
  }
  // A caption without a translation shows as written.
  TThemeText text = theme.TextDescr;
  text.Text = Language ? Language->Translate(name) : name;
  text.X += dx;
  text.SelectX += dx;
  text.DeselectX += dx;
  text.Y += dy;
  text.SelectY += dy;
  text.DeselectY += dy;
  AddText(text);
}

void TScreenHelp::ShowPage(int32_t page) {
  ClearPage();
  if (page < 0 || page >= int32_t(FHelpScreens.size())) {
    Log().Error("TScreenHelp.Show: no help page " + std::to_string(page));
    ElementData.Visible = false;
    return;
  }
  Log().Info("TScreenHelp.Show: page " + std::to_string(page));
  SetInteraction(0);
  ElementData.Visible = true;
  FPage = page;
  const THelpScreen& lines = FHelpScreens[size_t(page)];
  // A long page closes up its rows to stay above the OK button.
  FRowStep = lines.size() > 1 ? std::min(kRowStep, kLastRowY / float(lines.size() - 1)) : kRowStep;
  for (size_t i = 0; i < lines.size(); ++i) {
    const THelpLine& line = lines[i];
    const std::string* items[] = {&line.Icon1, &line.Icon2, &line.Icon3, &line.Descr};
    // "Shift + ↕": keys held together, which no controller button stands for.
    const bool chord = !line.Icon2.empty();
    for (int32_t column = 0; column < 4; ++column)
      AddItem(*items[column], column, int32_t(i), chord);
  }
}

bool TScreenHelp::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  if (pressedKey == keys::Return || pressedKey == keys::Escape)
    ElementData.Visible = false;
  // Every other key stops here: the screen underneath must not see it.
  return true;
}

} // namespace vx
