/*
 * Builds and runs the small confirm menu. The constructor adds the three theme buttons, the
 * download elements and a duet box made of a panel, two part lines and a hint. Show then records
 * the owner, the mode, the duet song and the singers before OnShow decides which buttons are
 * offered and fills the duet box. Buttons that are not offered are hidden and made unselectable
 * rather than removed, so button indexes stay 0 to 2 in every mode. Return sends the selected
 * index to the owner, so Act does nothing until Show has set one.
 */
#include "screens/browser/screen_song_menu.h"

#include "config/language.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "render/draw_target.h"
#include "screens/browser/duet_choice.h"
#include "songs/song.h"
#include "theme/theme.h"
#include "ui/input.h"

#include <exception>

namespace vx {

namespace {

// The number of menu buttons; a button's index is also the choice number handed to the owner, and
// the constructor reads theme.Button[0] to [2].
constexpr int32_t kButtons = 3;

// Without a Language object the key itself is shown, so a caption is never left empty.
std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

// Having no game mode object counts as a normal game, so free singing and the top five stay
// offered.
bool NormalMode() { return !GameMode || GameMode->Mode() == gmModeNormal; }

// The duet box stands below the menu's panel, as wide as it.
constexpr float kPartBoxY = 428, kPartBoxH = 88;
// The box spans 428 to 516, the two part lines sit at 438 and 462, and the hint sits at 490.
constexpr float kPartLineY = kPartBoxY + 10, kPartLineStep = 24, kPartHintY = kPartBoxY + 62;

// The theme's panel behind the menu, or a dark one like it.
TThemeStatic PanelRecord(const TThemeSongMenu& theme) {
  // The first static whose texture is "Panel" wins; it is returned by value so the caller can set
  // its own Y and H.
  for (const TThemeStatic& s : theme.Static)
    if (s.Tex == "Panel")
      return s;
  // Fallback panel: 300 wide and centred, so X = RenderW / 2 - 150.
  TThemeStatic panel;
  panel.Tex = "Panel";
  panel.Typ = "rgba";
  panel.W = 300;
  panel.X = DrawMetrics().RenderW / 2 - panel.W / 2;
  panel.Z = 0.8f;
  panel.ColR = 0.09f, panel.ColG = 0.1f, panel.ColB = 0.14f;
  panel.Alpha = 0.95f;
  return panel;
}

// A line of the duet box, in the look of the menu buttons' captions.
TThemeText PartTextRecord(const TThemeSongMenu& theme, float y, float size, float intensity) {
  TThemeText text;
  // The first button's first caption gives the font and the rest of the look; everything placed
  // below overrides it.
  if (!theme.Button[0].Text.empty())
    text = theme.Button[0].Text[0];
  // With Align 1 and X at half the render width, each line is centred on the screen.
  text.X = DrawMetrics().RenderW / 2;
  text.XS = 0;
  // A screen's text moves between its select and deselect places and looks.
  text.Y = text.SelectY = text.DeselectY = y;
  text.Z = 0.95f;
  text.Align = 1;
  text.Size = text.SelectSize = text.DeselectSize = size;
  text.ColR = text.ColG = text.ColB = 1;
  text.I = text.SI = text.DI = intensity;
  text.A = text.SA = text.DA = 1;
  // The record starts empty; ShowParts fills in the words.
  text.Text.clear();
  text.Visible = true;
  return text;
}

} // namespace

TScreenSongMenu::TScreenSongMenu() : TScreen("ScreenSongMenu") {
  Log().Info("TScreenSongMenu.Create");
  // Without a theme no element is added: MenuButtons stays empty, so Offer, Caption and Offered
  // return early, and the part indexes stay -1.
  if (!Theme)
    return;
  try {
    const TThemeSongMenu& theme = Theme->SongMenu;
    LoadBasic(theme);
    // MenuButtons[i] holds the screen's button index for choice i, in choice order.
    for (int32_t i = 0; i < kButtons; ++i)
      MenuButtons.push_back(AddButton(theme.Button[size_t(i)]));
    TextDownload = AddText(theme.TextDownload);
    StaticDownload = AddStatic(theme.StaticDownload);
    StaticDownloadProgress = AddStatic(theme.StaticDownloadProgress);
    // AddPartBox ends in ShowParts while FDuet is still null, so the box starts hidden and empty.
    AddPartBox(theme);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenSongMenu.Create ") + e.what());
    // The exception is logged and then rethrown, so construction still fails.
    throw;
  }
}

void TScreenSongMenu::AddPartBox(const TThemeSongMenu& theme) {
  TThemeStatic panel = PanelRecord(theme);
  panel.Y = kPartBoxY;
  panel.H = kPartBoxH;
  StaticPartPanel = AddStatic(panel);
  for (int32_t i = 0; i < 2; ++i)
    TextPartLine[i] = AddText(PartTextRecord(theme, kPartLineY + kPartLineStep * float(i), 8, 1));
  TextPartHint = AddText(PartTextRecord(theme, kPartHintY, 6.5f, 0.7f));
  ShowParts();
}

void TScreenSongMenu::Show(TSongMenuOwner& owner, int32_t mode, const TSong* song,
                           std::vector<std::string> singers) {
  // Interaction is reset before the owner is set, and OnShow resets it again after the offers
  // change.
  SetInteraction(0);
  Visible = true;
  FOwner = &owner;
  // Any mode other than the jukebox is treated as song mode.
  Mode = mode == kModeJukebox ? kModeJukebox : kModeSong;
  // A duet box appears only in song mode, for a song entry rather than a category (Main), when the
  // header or the song marks it as a duet.
  const bool duet =
      Mode == kModeSong && song && !song->Main && (song->Header.Duet || song->IsDuet());
  FDuet = duet ? song : nullptr;
  FSingers = std::move(singers);
  // If no singers are named, one singer "P1" is assumed, so the hint asks that singer to choose a
  // part.
  if (FSingers.empty())
    FSingers.push_back("P1");
  // Every opening starts with the parts unswapped.
  FSwapParts = false;
  OnShow(false);
}

void TScreenSongMenu::ToggleParts() {
  // Without a duet, Left and Right change nothing.
  if (!FDuet)
    return;
  FSwapParts = !FSwapParts;
  ShowParts();
}

std::vector<std::string> TScreenSongMenu::PartLines() const {
  if (!FDuet)
    return {};
  // The hint goes last; ShowParts relies on that and splits it off.
  std::vector<std::string> lines = DuetChoiceLines(*FDuet, FSingers, FSwapParts);
  lines.push_back(
      T(FSingers.size() == 1 ? "SING_SONG_MENU_PART_CHOOSE" : "SING_SONG_MENU_PARTS_SWAP"));
  return lines;
}

void TScreenSongMenu::ShowParts() {
  // For example, two singers give two part lines plus the hint; one singer gives one line plus the
  // hint.
  std::vector<std::string> lines = PartLines();
  SetStaticVisible(StaticPartPanel, !lines.empty());
  const std::string hint = lines.empty() ? std::string() : lines.back();
  if (!lines.empty())
    lines.pop_back();
  for (size_t i = 0; i < 2; ++i)
    SetText(TextPartLine[i], i < lines.size() ? lines[i] : std::string());
  // A single singer's one line stands in the middle of the two.
  if (TextPartLine[0] >= 0 && size_t(TextPartLine[0]) < Text.size()) {
    TThemeText& first = Text[size_t(TextPartLine[0])]->FThemeText;
    first.Y = first.SelectY = first.DeselectY =
        kPartLineY + (lines.size() == 1 ? kPartLineStep / 2 : 0);
  }
  SetText(TextPartHint, hint);
}

void TScreenSongMenu::Offer(int32_t n, bool offered, const std::string& caption) {
  if (n < 0 || size_t(n) >= MenuButtons.size())
    return;
  // MenuButtons maps choice n to the screen's own button index.
  TMenuButton& button = *Button[size_t(MenuButtons[size_t(n)])];
  // A button not offered is neither drawn nor reachable by keys or pointer.
  button.FThemeButton.Visible = offered;
  button.Selectable = offered;
  if (!button.Text.empty())
    button.Text.front()->SetTextOld(offered ? caption : std::string());
}

void TScreenSongMenu::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // In the jukebox only button 0 is offered, with its own caption.
  if (Mode == kModeJukebox) {
    Offer(0, true, T("SING_JUKEBOX_MENU_PLAY"));
    Offer(1, false, "");
    Offer(2, false, "");
  } else {
    // Free singing and the top five belong to a normal game; a party round
    // has its song to sing and nothing else.
    const bool normal = NormalMode();
    Offer(0, true, T("SING_SONG_MENU_SING"));
    Offer(1, normal, T("SING_SONG_MENU_FREEPLAY"));
    Offer(2, normal, T("Top5"));
  }
  ShowParts();
  // Button 0 is offered in every mode, so the reset selection always lands on a reachable button.
  SetInteraction(0);
}

const std::string& TScreenSongMenu::Caption(int32_t n) const {
  // A static empty string lets the function return a reference even when no caption exists.
  static const std::string kNone;
  if (n < 0 || size_t(n) >= MenuButtons.size())
    return kNone;
  const TMenuButton& button = *Button[size_t(MenuButtons[size_t(n)])];
  return button.Text.empty() ? kNone : button.Text.front()->FTextFull;
}

bool TScreenSongMenu::Offered(int32_t n) const {
  return n >= 0 && size_t(n) < MenuButtons.size() &&
         Button[size_t(MenuButtons[size_t(n)])]->Selectable;
}

bool TScreenSongMenu::Draw() {
  DrawBG();
  DrawFGSorted(0);
  return true;
}

bool TScreenSongMenu::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  // Only presses act; releases are consumed with true.
  if (!pressedDown)
    return true;
  switch (pressedKey) {
  case keys::Backspace:
  // Closing only clears Visible; the owning screen reads that flag.
  case keys::Escape: Visible = false; return true;
  case keys::Return: return Act();
  case keys::Up: InteractPrev(); return true;
  case keys::Down: InteractNext(); return true;
  case keys::Left:
  case keys::Right: ToggleParts(); return true;
  // Ctrl+Q and Left Alt+F4 return false; every other key returns true.
  case 'q': return !CtrlHeld();
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: return true;
  }
}

bool TScreenSongMenu::ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) {
  return TScreen::ParseMouseLeftClick(i, x, y);
}

bool TScreenSongMenu::Act() {
  if (!FOwner)
    return true;
  // The jukebox offers its play button only.
  if (Mode == kModeJukebox ? SelInteraction == 0 : SelInteraction >= 0 && SelInteraction < kButtons)
    FOwner->OnSongMenuChoice(SelInteraction);
  return true;
}

} // namespace vx
