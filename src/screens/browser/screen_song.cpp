/*
 * The song selection screen builds its elements from the theme's song record, builds the
 * categorised library on the first Reset, and shows one avatar button per microphone with that
 * singer's name and picture. Each frame Step refreshes the phones' queue "up next" lines, which
 * Draw paints over the browser. Every key goes to ParseOwnKey first; F2 switches into profile
 * mode, where the arrows change a singer's profile or move between singers, and the mode cannot be
 * left while two singers share a profile. Singing goes through SingSelected, which StartNextQueued
 * also uses to sing the front of the phones' queue.
 */
#include "screens/browser/screen_song.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/profile.h"
#include "render/colors.h"
#include "render/draw.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/browser/song_preview.h"
#include "screens/phones/companion_panel.h"
#include "screens/shell/screen_help.h"
#include "screens/sing/sing_start.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <exception>

namespace vx {

namespace {

// The largest value the '-' key raises the model's ChessCountH to; '+' lowers it but never below
// 1.
constexpr int32_t kMaxChessRows = 10;
// F2 and F3 are taken as the codes one and two above F1, so the function keys must be numbered in
// sequence.
constexpr uint32_t kF2 = keys::F1 + 1, kF3 = keys::F1 + 2;
constexpr uint32_t kUpNextKey = keys::F1 + 5; // F6
// How many queue lines the up-next panel asks for and shows.
constexpr size_t kUpNextLines = 3;

// With no language loaded the key itself is shown.
std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

// Without a game mode the screen behaves as in normal mode.
TGameModeType Mode() { return GameMode ? GameMode->Mode() : gmModeNormal; }

// Clamped to the six avatar slots: eight microphones still give six avatars, and no game mode
// gives none.
int32_t Microphones() { return GameMode ? std::clamp(GameMode->Microphones(), 0, 6) : 0; }

// The profile chosen for a singer, or -1 when the slot names none there is.
int32_t ProfileOf(int32_t singer) {
  // The 0 to 5 range matches the six entries of ProfileNum; a stored number the profiles do not
  // hold also gives -1.
  if (!Options || !Profile || singer < 0 || singer >= 6)
    return -1;
  const int32_t p = Options->Settings.ProfileNum[size_t(singer)];
  return Profile->IsValidPosition(p) ? p : -1;
}

// Whose picture a singer's button shows: in a party this round's singer, as
// its name and the score screen say; otherwise the profile chosen for it.
int32_t AvatarProfileOf(int32_t singer) {
  if (GameMode && GameMode->Mode() == gmModeParty) {
    const int32_t p = GameMode->GetPlayerNowPlayingID(singer);
    return Profile && Profile->IsValidPosition(p) ? p : -1;
  }
  return ProfileOf(singer);
}

// An invalid profile gives an empty name, which SingerNames replaces with "P1", "P2" and so on.
std::string ProfileName(int32_t p) {
  return Profile && Profile->IsValidPosition(p) ? Profile->Profile[size_t(p)].Name : std::string();
}

} // namespace

// The order of the Add calls fixes the button indices: avatars first, then the arrows and the
// cover button, and ButtonCoverStart is taken last so the cover buttons the view adds later start
// right after.
TScreenSong::TScreenSong(std::shared_ptr<TCoverTextures> coverTextures)
    : TScreenSongBrowser("ScreenSong", std::move(coverTextures)) {
  Log().Info("TScreenSong.Create");
  if (!Theme)
    return;
  try {
    const TThemeSong& theme = Theme->Song;
    LoadBasic(theme);
    AddSongInformation(theme);
    CollectionLegendChessboard = AddCollection(theme.CollectionLegendChessboard);
    CollectionInfo = AddCollection(theme.CollectionInfo);
    CollectionChessboard = AddCollection(theme.CollectionChessboard);
    for (size_t i = 0; i < 6; ++i) {
      FButtonAvatar[i] = AddButton(theme.ButtonAvatar[i]);
      // A copy of the theme's look, put back on the button by RebuildAvatars before a singer's own
      // picture is applied.
      FThemeAvatar[i] = Button[size_t(FButtonAvatar[i])]->FThemeButton;
      // FTextureAvatar stays empty when the theme names no picture, and RebuildAvatars then leaves
      // that button alone.
      if (!theme.ButtonAvatar[i].Tex.empty())
        FTextureAvatar[i] = Button[size_t(FButtonAvatar[i])]->DrawObject;
    }
    ButtonLeft = AddButton(theme.ButtonLeft);
    ButtonRight = AddButton(theme.ButtonRight);
    ButtonCover = AddButton(theme.ButtonCover);
    for (const TThemeStatic& s : theme.StaticNonParty)
      FStaticNonParty.push_back(AddStatic(s));
    for (const TThemeText& t : theme.TextNonParty)
      FTextNonParty.push_back(AddText(t));
    // The cover buttons of the library view follow the screen's own.
    View().ButtonCoverStart = int32_t(Button.size());
    // Left false so that the first Reset builds the library.
    FInitialized = false;
    ElementData.Visible = false;
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenSong.Create ") + e.what());
    throw;
  }
}

const TThemeCover& TScreenSong::CoverTheme() const {
  static const TThemeCover kDefault;
  return Theme ? Theme->Song.Cover : kDefault;
}

// --- the library --------------------------------------------------------------

void TScreenSong::Reset() {
  Log().Info("TScreenSong.Reset begin");
  // Only the first call builds anything; RecreateSongs sets FInitialized, so later Resets only
  // log.
  if (!FInitialized)
    RecreateSongs();
  Log().Info("TScreenSong.Reset end");
}

void TScreenSong::RecreateSongs() {
  Log().Info("TScreenSong.RecreateSongs begin");
  if (CatSongs && Songs) {
    CatSongs->SetUseTabs(Options && Options->Settings.Tabs == 1);
    CatSongs->Rebuild(*Songs);
  }
  RebuildCovers();
  // Selects the first cover button only when one exists: with an empty library ButtonCoverStart
  // equals the interaction count and there is nothing to select.
  const int32_t first = View().ButtonCoverStart;
  if (first < int32_t(Interactions.size()))
    SetInteraction(first);
  FInitialized = true;
  Log().Info("TScreenSong.RecreateSongs end");
}

// --- showing ------------------------------------------------------------------

void TScreenSong::OnShow(bool fast) {
  TScreen::OnShow(fast);
  Log().Info("TScreenSong.OnShow");
  if (TScreenSongMenu* menu = SongMenu())
    menu->Visible = false;
  ShowAvatars();
  // Back from a song's top five the song itself still plays on.
  const bool fromTop5 = Display && Screens && Display->ActualScreen == &Screens->ScreenTop5;
  // Skipping the restart keeps the selected song playing when the screen comes back from its top
  // five.
  if (!fromTop5)
    RestartPreview(Selected());
  Model().Shown();
  View().RebuildSongInformation();
  // Runs after ShowAvatars because it keeps the visibility ShowAvatars set and only swaps the look
  // and picture.
  RebuildAvatars();
  ShowLegendOfDisplay(*this, CollectionLegendChessboard);
}

void TScreenSong::OnShowFinish() {
  TScreen::OnShowFinish();
  FPSLimit = 60;
  Log().Debug("SAMPLING ON");
  // Each time the screen finishes showing, the singer count is set back to the number of
  // microphones.
  if (GameMode)
    GameMode->SetSingers(GameMode->Microphones());
  // The phones screen chose an entry to play now.
  if (TCompanionPanel* panel = CompanionPanel(); panel && panel->StartFrontWhenShown) {
    // The flag is cleared before starting, so a start that returns false is not tried again on the
    // next show.
    panel->StartFrontWhenShown = false;
    StartNextQueued();
  }
}

// --- the phones' queue --------------------------------------------------------

void TScreenSong::Step(float seconds) {
  TScreenSongBrowser::Step(seconds);
  UpdateUpNext();
}

// Made again only when the queue changed: finding a queued song looks
// through the whole library.
void TScreenSong::UpdateUpNext() {
  const TCompanionPanel* panel = CompanionPanel();
  const TSongQueue* queue = panel ? panel->Queue : nullptr;
  if (!queue) {
    FUpNext.clear();
    FUpNextQueue = nullptr;
    return;
  }
  // Nothing is rebuilt while the same queue reports the same revision; another queue object or a
  // new revision rebuilds the lines.
  if (queue == FUpNextQueue && queue->Revision() == FUpNextRevision)
    return;
  FUpNextQueue = queue;
  FUpNextRevision = queue->Revision();
  FUpNext = UpNextLines(*queue, kUpNextLines,
                        [](const std::string& file) { return SongOfQueueFile(file); });
  if (!FUpNext.empty())
    Log().Info("TScreenSong: up next " + FUpNext.front());
}

bool TScreenSong::Draw() {
  TScreenSongBrowser::Draw();
  DrawUpNext();
  return true;
}

// Bottom right, above the legend, where the theme puts nothing.
void TScreenSong::DrawUpNext() const {
  if (FUpNext.empty() || !vx::Text || !Theme)
    return;
  // The panel grows with the lines: three lines give h = 30 + 3 * 18 = 84, so it sits 316 from the
  // right edge and 124 from the bottom.
  const float w = 300, lineH = 18, h = 30 + lineH * float(FUpNext.size());
  const float x = float(Theme->CanvasW()) - w - 16, y = float(Theme->CanvasH()) - 40 - h;
  const TRGB panel = Colors ? Colors->GetColor("Panel") : TRGB{0.1f, 0.1f, 0.2f};
  DrawColorRect(x, y, w, h, panel.R, panel.G, panel.B);
  vx::Text->SetFont(1);
  vx::Text->SetAlign(0);
  vx::Text->SetItalic(false);
  vx::Text->SetSize(7);
  vx::Text->SetColor({1, 0.84f, 0.4f, 1});
  vx::Text->SetPosition(x + 10, y + 4);
  vx::Text->Print(T("SING_UP_NEXT") + "  (F6)");
  vx::Text->SetFont(0);
  vx::Text->SetSize(6);
  vx::Text->SetColor({0.95f, 0.96f, 0.98f, 1});
  for (size_t i = 0; i < FUpNext.size(); ++i) {
    vx::Text->SetPosition(x + 10, y + 28 + lineH * float(i));
    vx::Text->Print(FUpNext[i]);
  }
}

bool TScreenSong::StartNextQueued() {
  TCompanionPanel* panel = CompanionPanel();
  // Only normal mode takes songs from the queue; party and tournament rounds are left alone.
  if (!panel || !panel->Queue || Mode() != gmModeNormal || !CatSongs)
    return false;
  TSongQueue& queue = *panel->Queue;
  // The index of the queue's front entry in the categorised list, or negative when it cannot be
  // found there.
  const int32_t index = FrontQueuedEntry(queue, CatSongs->Entries());
  if (index < 0)
    return false;
  // A copy, because TakeFront below removes the entry while the singer's name and phone are still
  // needed.
  const TQueueEntry front = queue.Entries().front();
  if (Profile && Options) {
    // Slot 0 gets the queued singer only when a profile number is returned; otherwise the first
    // singer keeps the current profile.
    if (const int32_t p = ProfileForSinger(*Profile, front.Singer); p >= 0) {
      Options->Settings.ProfileNum[0] = p;
      Options->Settings.Name[0] = front.Singer;
      if (GameMode) {
        GameMode->SetPlayerData(0, p, front.Singer);
        GameMode->SetPlayerNowPlayingData(0, p, front.Singer);
      }
    }
  }
  // The selection moves only when it is not already on the song.
  if (index != Selected())
    Model().SelectSong(index, true);
  Model().NoPreview();
  CatSongs->Selected = index;
  // The entry leaves the queue only after the song is selected, and the panel keeps it as
  // NowPlaying.
  panel->NowPlaying = queue.TakeFront();
  Log().Info("TScreenSong: the queue's next song for " + front.Singer + ": " + front.SongFile);
  // A guest whose phone sings into the game is heard on it.
  if (const auto device = panel->PhoneDevice ? panel->PhoneDevice(front.Phone) : std::nullopt;
      device && Music) {
    Music->ChooseDeviceForSong(1, *device);
    if (panel->PhoneSings)
      panel->PhoneSings(front.Phone, 1);
    Log().Info("TScreenSong: " + front.Singer + " sings into " +
               Music->GetSoundCardDescription(*device));
  }
  ShowAvatars();
  SingSelected();
  return true;
}

void TScreenSong::SetAvatarName(int32_t singer, const std::string& name) {
  if (singer < 0 || singer >= 6)
    return;
  // Indexes through FButtonAvatar, so the avatar buttons must have been built.
  TMenuButton& button = *Button[size_t(FButtonAvatar[size_t(singer)])];
  if (!button.Text.empty())
    button.Text.front()->SetTextOld(name);
}

void TScreenSong::ShowAvatars() {
  const int32_t n = Microphones();
  const bool party = Mode() == gmModeParty;
  for (int32_t i = 0; i < 6; ++i) {
    // Avatars past the microphone count are hidden and keep their old names.
    Button[size_t(FButtonAvatar[size_t(i)])]->FThemeButton.Visible = i < n;
    if (i >= n)
      continue;
    // A party shows this round's player names; other modes show the chosen profiles' names.
    SetAvatarName(i, party ? (GameMode ? GameMode->GetPlayerNowPlayingName(i) : std::string())
                           : ProfileName(ProfileOf(i)));
  }
}

void TScreenSong::RebuildAvatars() {
  Log().Debug("TScreenSong.RebuildAvatars");
  const int32_t n = Microphones();
  // Only the first n avatars are rebuilt; the hidden ones are left as they are.
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = size_t(i);
    if (FThemeAvatar[k].Tex.empty())
      continue;
    TMenuButton& button = *Button[size_t(FButtonAvatar[k])];
    // The theme look replaces the button's current one, so a picture from an earlier profile is
    // cleared first while the visibility from ShowAvatars is kept.
    const bool visible = button.FThemeButton.Visible;
    button.FThemeButton = FThemeAvatar[k];
    button.FThemeButton.Visible = visible;
    button.DrawObject = FTextureAvatar[k];
    const int32_t p = AvatarProfileOf(i);
    const auto avatar = p >= 0 && Profile ? Profile->AvatarPath(p) : std::nullopt;
    if (avatar && Texture) {
      TDrawObject picture = Texture->GetDrawObject(avatar->string(), "plain", false, 0, 0);
      if (!picture.Name.empty()) {
        // The singer's own picture shows as it is: untinted, and not dimmed
        // while another avatar is selected.
        TThemeButton& look = button.FThemeButton;
        // Setting all colour factors to 1 and copying the selected intensity and alpha to the
        // deselected state makes both states show the picture alike.
        look.SColR = look.SColG = look.SColB = 1;
        look.DColR = look.DColG = look.DColB = 1;
        look.DInt = look.SInt;
        look.DAlpha = look.SAlpha;
        button.DrawObject = picture;
      }
    }
    // The look of the button's selection state, on whichever picture it has.
    button.SetSelect(button.SelectBool);
  }
}

// --- keys ---------------------------------------------------------------------

bool TScreenSong::ParseOwnKey(uint32_t key, char32_t charCode, bool& result) {
  // In profile mode every key goes to ParseProfileKey and none reaches the shared keys.
  if (ProfileMode) {
    result = ParseProfileKey(key);
    return true;
  }
  const bool ctrl = CtrlHeld();
  const bool shift = (KeyModifiers() & (kmLShift | kmRShift)) != 0;
  if (key == keys::Tab || (ctrl && key == 'r')) {
    Model().SelectSongRandom();
  } else if (ctrl && !shift && key == 'd' && Options) {
    // Cycles 0, 1, 2, 3 and back to 0.
    Options->Settings.Debug = (Options->Settings.Debug + 1) % 4;
  } else if (ctrl && key == 'f' && Options) {
    Options->Settings.TextureFormat = (Options->Settings.TextureFormat + 1) % 4;
  } else if (ctrl && key == 'm') {
    if (NoteMods)
      NoteMods->ModeNext();
  } else if (key == '+' || key == keys::KPPlus || charCode == U'+') {
    // '+' makes the board's ChessCountH smaller and '-' larger, within 1 to kMaxChessRows.
    Model().ChessCountH = std::max(1, Model().ChessCountH - 1);
  } else if (key == '-' || key == keys::KPMinus || charCode == U'-') {
    Model().ChessCountH = std::min(kMaxChessRows, Model().ChessCountH + 1);
  } else if (key == keys::F1) {
    // A tournament has no help page of its own.
    auto* help = Screens ? dynamic_cast<TScreenHelp*>(Screens->ScreenHelp.get()) : nullptr;
    if (help && Mode() != gmModeTournament)
      help->ShowPage(Mode() == gmModeParty ? 3 : 2);
  } else if (key == kF2) {
    if (Mode() == gmModeNormal) {
      // The current interaction is saved so LeaveProfileMode can return to it.
      LastInt = SelInteraction;
      ProfileMode = true;
      SelectSinger(0);
    }
  } else if (key == kF3) {
    ActionPlayFreestyle();
  } else if (key == kUpNextKey) {
    StartNextQueued();
  } else {
    // Any other key is left to the shared browser keys.
    return false;
  }
  result = true;
  return true;
}

int32_t TScreenSong::SingerCount() const {
  const int32_t singers = GameMode ? GameMode->Singers() : 0;
  // The singer count of the game mode, or the microphone count when none is set, kept within 1 to
  // 6, so the modulo in ParseProfileKey never divides by zero.
  return std::clamp(singers > 0 ? singers : Microphones(), 1, 6);
}

int32_t TScreenSong::SelectedSinger() const {
  if (SelInteraction < 0 || size_t(SelInteraction) >= Interactions.size())
    return -1;
  const int32_t button = Interactions[size_t(SelInteraction)].Num;
  for (int32_t i = 0; i < 6; ++i)
    if (FButtonAvatar[size_t(i)] == button)
      return i;
  return -1;
}

void TScreenSong::SelectSinger(int32_t singer) {
  // Out-of-range singers are clamped to 0 to 5, so a selection is always attempted.
  const int32_t button = FButtonAvatar[size_t(std::clamp(singer, 0, 5))];
  for (size_t i = 0; i < Interactions.size(); ++i)
    if (Interactions[i].Typ == itButton && Interactions[i].Num == button)
      SetInteraction(int32_t(i));
}

bool TScreenSong::ParseProfileKey(uint32_t key) {
  const int32_t n = SingerCount();
  // When the selection is on no avatar the keys act on singer 0.
  const int32_t singer = std::max(0, SelectedSinger());
  switch (key) {
  case keys::Up: StepProfile(singer, 1); break;
  case keys::Down: StepProfile(singer, -1); break;
  case keys::Right: SelectSinger((singer + 1) % n); break;
  // Moves wrap round: with four singers, Left from singer 0 gives (0 - 1 + 4) % 4 = 3.
  case keys::Left: SelectSinger((singer - 1 + n) % n); break;
  case keys::Return:
  case keys::Escape:
  case kF2:
    // Return, Escape and F2 leave profile mode only when every singer has a distinct profile;
    // otherwise the console shows a warning.
    if (SingersShareAProfile())
      SetText(TextConsole, T("SING_PROFILE_SELECT_DUPLICATED"));
    else
      LeaveProfileMode();
    break;
  // Left Alt with F4 is reported as unhandled; F4 alone is handled.
  case keys::F4: return (KeyModifiers() & kmLAlt) == 0;
  default: break;
  }
  return true;
}

void TScreenSong::StepProfile(int32_t singer, int32_t step) {
  const int32_t count = Profile ? Profile->GetProfilesCount() : 0;
  if (count <= 0 || !Options || singer < 0 || singer >= 6)
    return;
  const int32_t p = ProfileOf(singer);
  // The result stays in 0 to count - 1 even for a negative step: with five profiles, 4 + 1 gives 0
  // and 0 - 1 gives ((-1 % 5) + 5) % 5 = 4. A singer with no profile starts at the first on Up and
  // the last on Down.
  const int32_t next = p < 0 ? (step > 0 ? 0 : count - 1) : ((p + step) % count + count) % count;
  Options->Settings.ProfileNum[size_t(singer)] = next;
  const std::string name = ProfileName(next);
  if (GameMode)
    GameMode->SetPlayerNowPlayingData(singer, next, name);
  SetAvatarName(singer, name);
  RebuildAvatars();
}

// Only valid profiles count as shared; singers with no profile may repeat.
bool TScreenSong::SingersShareAProfile() const {
  const int32_t n = SingerCount();
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = i + 1; j < n; ++j)
      if (ProfileOf(i) >= 0 && ProfileOf(i) == ProfileOf(j))
        return true;
  return false;
}

void TScreenSong::LeaveProfileMode() {
  SetText(TextConsole, "");
  ProfileMode = false;
  // Returns to the interaction saved when profile mode was entered.
  SetInteraction(LastInt);
}

bool TScreenSong::OnEscape() {
  switch (Mode()) {
  // In a tournament Escape is handled but does nothing.
  case gmModeNormal: BackToMainMenu(); break;
  case gmModeParty:
    if (auto* popup = Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr)
      popup->ShowExitPartyMode();
    break;
  case gmModeTournament: break;
  }
  return true;
}

void TScreenSong::OnSongConfirmed() {
  if (TScreenSongMenu* menu = SongMenu())
    menu->Show(*this, TScreenSongMenu::kModeSong, CatSongs ? CatSongs->Entry(Selected()) : nullptr,
               SingerNames());
}

std::vector<std::string> TScreenSong::SingerNames() const {
  const bool party = Mode() == gmModeParty;
  std::vector<std::string> names;
  for (int32_t i = 0; i < SingerCount(); ++i) {
    std::string name =
        party && GameMode ? GameMode->GetPlayerNowPlayingName(i) : ProfileName(ProfileOf(i));
    // Singers without a name are listed by position, e.g. "P2" for the second.
    names.push_back(name.empty() ? "P" + std::to_string(i + 1) : name);
  }
  return names;
}

void TScreenSong::ParseMouseScroll(int32_t, bool up) {
  if (up)
    Model().SelectChessUp();
  else
    Model().SelectChessDown();
}

// --- actions ------------------------------------------------------------------

void TScreenSong::ActionPlayFreestyle() {
  // Needs normal mode, a non-empty library and at least one visible cover.
  if (Mode() != gmModeNormal || !Songs || Songs->GetCount() == 0 || !CatSongs ||
      CatSongs->GetVisibleCoversCount() <= 0)
    return;
  // Any song of the library, with its lyrics and notes and nobody scored; a
  // category header is no song.
  const TSong* entry = CatSongs->Entry(Selected());
  if (!entry || entry->Main)
    return;
  // Singers are set to zero for a freestyle play.
  ApplySingModes(TSingModes::Freestyle());
  if (GameMode)
    GameMode->SetSingers(0);
  CatSongs->Selected = Selected();
  if (Music)
    Music->Stop();
  if (Screens)
    FadeToIfBuilt(*this, &Screens->ScreenSing, "TScreenSong", "sing");
}

void TScreenSong::OnSongMenuChoice(int32_t n) {
  switch (n) {
  case 0: SingSelected(); break;
  case 1: ActionPlayFreestyle(); break;
  case 2: ShowTop5(); break;
  default: break;
  }
}

void TScreenSong::SingSelected() {
  if (!Screens)
    return;
  // Only normal mode resets the singer count to the microphones; party and tournament keep theirs.
  if (GameMode && GameMode->Mode() == gmModeNormal)
    GameMode->SetSingers(GameMode->Microphones());
  if (CatSongs)
    CatSongs->Selected = Selected();
  TSingModes modes = TSingModes::Normal();
  if (const TScreenSongMenu* menu = SongMenu())
    modes.SwapParts = menu->SwapParts();
  ApplySingModes(modes);
  if (Music)
    Music->Stop();
  // With the command line's Velkor8 setting on, the song loading screen is shown instead of the
  // sing screen.
  const bool loadingScreen = CommandLine && CommandLine->Settings.Velkor8;
  if (loadingScreen)
    FadeToIfBuilt(*this, &Screens->ScreenSongLoading, "TScreenSongMenu", "song loading");
  else
    FadeToIfBuilt(*this, &Screens->ScreenSing, "TScreenSongMenu", "sing");
}

void TScreenSong::ShowTop5() {
  if (!Screens || !CatSongs)
    return;
  CatSongs->Selected = Selected();
  // The top five screen reads the song from CurrentSong, so it is set before the fade.
  CurrentSong = CatSongs->Entry(Selected());
  ApplyScreenAfterQuit(0);
  FadeToIfBuilt(*this, &Screens->ScreenTop5, "TScreenSongMenu", "top five");
}

void TScreenSong::ActionExitPartyMode() { BackToMainMenu(); }

void TScreenSong::BackToMainMenu() {
  // Music is stopped first, then PlayBack is called, before fading to the main menu.
  if (Music) {
    Music->Stop();
    Music->PlayBack();
  }
  if (Screens)
    FadeTo(&Screens->ScreenMain);
}

} // namespace vx
