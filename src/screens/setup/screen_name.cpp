#include "screens/setup/screen_name.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/helper.h"
#include "core/log.h"
#include "core/text.h"
#include "game/game_mode.h"
#include "game/profile.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <algorithm>
#include <exception>
#include <string_view>

namespace vx {

namespace {

// Characters a profile's folder name cannot hold.
constexpr std::string_view kRefusedCharacters = "\"*/:<>?\\|";

// The keys that type into a name; other keys may still bring a typed
// character from the text input (letters beyond ASCII).
bool IsTypingKey(uint32_t key) {
  return (key >= 32 && key <= 34) || key == 39 || key == 42 || key == 44 || key == 45 ||
         (key >= 47 && key <= 57) || key == 59 || key == 63 || (key >= 97 && key <= 122);
}

// A character the keyboard's text input brought on its own (an input
// method, a dead key) or with one of the Latin-1 "world" keys.
bool IsLayoutCharacter(uint32_t key, char32_t character) {
  return character != 0 && (key == 0 || (character >= 0x80 && key >= 160 && key <= 255));
}

int32_t Wrap(int32_t value, int32_t count) { return ((value % count) + count) % count; }

void PlayStart() {
  if (Music)
    Music->PlayStart();
}

void PlayBack() {
  if (Music)
    Music->PlayBack();
}

// The layout code of the player buttons for `players` players.
std::string PlayerLayout(int32_t players) {
  static const char* const kLayouts[] = {"1", "1To2", "1To3", "1To4", "1To5", "1To6"};
  return kLayouts[std::clamp(players, 1, 6) - 1];
}

void FadeToSlot(PScreen slot) {
  if (Display && slot)
    Display->RequestFade(slot);
}

} // namespace

TScreenName::TScreenName() : TScreen("ScreenName") {
  Log().Info("TScreenName.Create");
  if (!Theme)
    return;
  try {
    LoadBasic(Theme->Name);
    FTextConsole = AddText(Theme->Name.TextConsole);
    SetInteraction(0);
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenName.Create ") + e.what());
    throw;
  }
}

// --- players and their profiles ----------------------------------------------

int32_t TScreenName::PlayerCount() const {
  return GameMode ? std::clamp(GameMode->Players(), 1, TGameMode::kMaxPlayers) : 1;
}

int32_t TScreenName::SingerCount() const {
  return GameMode ? std::clamp(GameMode->Singers(), 0, PlayerCount()) : PlayerCount();
}

int32_t& TScreenName::SlotOf(int32_t player) const {
  return Options->Settings.ProfileNum[size_t(std::clamp(player, 0, TGameMode::kMaxPlayers - 1))];
}

int32_t TScreenName::FocusedPlayer() const {
  if (SelInteraction < 0 || size_t(SelInteraction) >= Interactions.size())
    return -1;
  const TInteract& focused = Interactions[size_t(SelInteraction)];
  if (focused.Typ != itButton || focused.Num < 0 || focused.Num >= int32_t(FCaptions.size()))
    return -1;
  return focused.Num;
}

bool TScreenName::FocusedUnlocked() const {
  const int32_t player = FocusedPlayer();
  if (player < 0 || !Profile || !Options)
    return false;
  const int32_t p = SlotOf(player);
  return Profile->IsValidPosition(p) && !Profile->Profile[size_t(p)].Locked;
}

// Stepping and deleting need a profile for every player; a fresh game
// folder has none, so they are made here.
void TScreenName::EnsureEnoughProfiles() {
  if (!Profile)
    return;
  while (Profile->GetProfilesCount() < PlayerCount()) {
    if (!Profile->CreateProfileRandom()) {
      Log().Error("TScreenName: no new profile could be made for every player");
      break;
    }
  }
}

// A slot that was never set (-1) takes the player's own position; a slot
// left past the list by a smaller profiles folder comes back inside it.
void TScreenName::ClampSlots() {
  if (!Options || !Profile)
    return;
  const int32_t count = Profile->GetProfilesCount();
  for (int32_t i = 0; i < TGameMode::kMaxPlayers; ++i) {
    int32_t& slot = SlotOf(i);
    if (count == 0) {
      slot = -1;
      continue;
    }
    if (slot < 0)
      slot = i;
    slot = std::clamp(slot, 0, count - 1);
  }
}

TThemeButton TScreenName::ButtonFromLayout(int32_t buttonNumber, const std::string& layout) const {
  TThemeButton button = Theme->Name.ButtonPlayer[0];
  TButtonData2Lines data;
  if (THelper::GetButtonData2Lines(layout, buttonNumber, data)) {
    button.XS = button.SXS = button.DXS = data.XS;
    button.Y = button.SY = button.DY = data.Y;
    if (!button.Text.empty())
      button.Text[0].Text = data.Text;
  }
  return button;
}

void TScreenName::BuildPlayerButtons() {
  RemoveButtons();
  FCaptions.clear();
  if (!Theme)
    return;
  const std::string layout = PlayerLayout(PlayerCount());
  const int32_t count = THelper::GetButtonCount(layout);
  for (int32_t n = 0; n < count; ++n) {
    AddButton(ButtonFromLayout(n, layout));
    FCaptions.emplace_back();
  }
  SetInteraction(0);
}

const std::string& TScreenName::Caption(int32_t player) const {
  static const std::string kNone;
  return player >= 0 && player < int32_t(FCaptions.size()) ? FCaptions[size_t(player)] : kNone;
}

void TScreenName::SetCaption(int32_t player, const std::string& caption) {
  if (player < 0 || player >= int32_t(FCaptions.size()))
    return;
  FCaptions[size_t(player)] = caption;
  TMenuButton* button = size_t(player) < Button.size() ? Button[size_t(player)].get() : nullptr;
  if (button && !button->Text.empty())
    button->Text[0]->SetText(caption);
}

// The name a player's button shows: a rename typed but not yet confirmed
// stays visible, so stepping away and back does not hide it.
void TScreenName::ShowProfileOf(int32_t player) {
  if (!Profile || !Options)
    return;
  const int32_t p = SlotOf(player);
  if (!Profile->IsValidPosition(p)) {
    SetCaption(player, "");
    return;
  }
  const TProfileEntry& entry = Profile->Profile[size_t(p)];
  SetCaption(player, entry.NewName.empty() ? entry.Name : entry.NewName);
}

void TScreenName::OnShow(bool fast) {
  TScreen::OnShow(fast);
  FDeletingProfile = false;
  EnsureEnoughProfiles();
  ClampSlots();
  BuildPlayerButtons();
  for (int32_t i = 0; i < int32_t(FCaptions.size()); ++i)
    ShowProfileOf(i);
  SetText(FTextConsole, "");
}

void TScreenName::SetAnimationProgress(float progress) {
  const size_t singers = std::min(size_t(SingerCount()), Button.size());
  for (size_t i = 0; i < singers; ++i)
    Button[i]->DrawObject.ScaleW = progress;
}

// --- keys and the wheel --------------------------------------------------------

void TScreenName::InteractKey(int32_t key) {
  switch (key) {
  case kKeyPreviousPlayer: InteractPrev(); break;
  case kKeyNextPlayer: InteractNext(); break;
  // The theme's key words carry the codes of old themes: "PREVIOUS_PROFILE"
  // (102) moves on to the next profile of the list and "NEXT_PROFILE" (103)
  // back to the one before.
  case kKeyPreviousProfile: StepProfile(1); break;
  case kKeyNextProfile: StepProfile(-1); break;
  default: break;
  }
}

void TScreenName::ParseMouseScroll(int32_t, bool up) {
  InteractKey(up ? kKeyNextProfile : kKeyPreviousProfile);
}

bool TScreenName::ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) {
  if (!pressedDown)
    return true;
  if (pressedKey == keys::F4 && (KeyModifiers() & kmLAlt) != 0)
    return false;
  const bool wasDeleting = FDeletingProfile;
  FDeletingProfile = false;
  const int32_t focused = FocusedPlayer();
  const TInteract* interact = focused >= 0 ? &Interactions[size_t(SelInteraction)] : nullptr;
  switch (pressedKey) {
  case keys::Backspace: DropLastCharacter(); return true;
  case keys::Return: wasDeleting ? DeleteFocusedProfile() : Confirm(); return true;
  case keys::Escape: GoBack(); return true;
  case keys::Left: InteractKey(interact ? interact->KeyLeft : kKeyPreviousPlayer); return true;
  case keys::Right: InteractKey(interact ? interact->KeyRight : kKeyNextPlayer); return true;
  case keys::Up: InteractKey(interact ? interact->KeyUp : -1); return true;
  case keys::Down: InteractKey(interact ? interact->KeyDown : -1); return true;
  case keys::F1 + 4: CreateRandomProfile(); return true;
  case keys::F1 + 7: AskToDelete(); return true;
  default: break;
  }
  if (IsTypingKey(pressedKey) || IsLayoutCharacter(pressedKey, charCode)) {
    if (!CtrlHeld())
      TypeCharacter(pressedKey, charCode);
  }
  return true;
}

// --- renaming ------------------------------------------------------------------

bool TScreenName::IsNameCharacter(char32_t character) {
  if (character < 0x20 || (character >= 0x7F && character < 0xA0))
    return false;
  if (character >= 0xD800 && character <= 0xDFFF)
    return false;
  return character >= 0x80 || kRefusedCharacters.find(char(character)) == std::string_view::npos;
}

void TScreenName::TypeCharacter(uint32_t key, char32_t character) {
  if (!FocusedUnlocked())
    return;
  if (character == 0)
    character = key; // a key the script or the layout sent without its text
  if (!IsNameCharacter(character)) {
    Say("SING_PROFILE_NAME_CHARACTER_REFUSED");
    return;
  }
  std::string caption = Caption(FocusedPlayer());
  AppendUtf8(caption, character);
  if (caption.size() > TProfile::kMaxNameBytes) {
    Say("SING_PROFILE_NAME_TOO_LONG");
    return;
  }
  SetText(FTextConsole, "");
  RenameFocused(caption);
}

// One whole character goes, however many bytes it takes.
void TScreenName::DropLastCharacter() {
  if (!FocusedUnlocked())
    return;
  std::u32string characters = DecodeUtf8(Caption(FocusedPlayer()));
  if (characters.empty())
    return;
  characters.pop_back();
  RenameFocused(EncodeUtf8(characters));
}

void TScreenName::RenameFocused(const std::string& caption) {
  const int32_t player = FocusedPlayer();
  SetCaption(player, caption);
  Profile->ChangeProfileName(SlotOf(player), caption);
}

// --- profiles made and removed -------------------------------------------------

void TScreenName::StepProfile(int32_t step) {
  const int32_t player = FocusedPlayer();
  if (player < 0 || !Profile || !Options)
    return;
  const int32_t count = Profile->GetProfilesCount();
  if (count == 0)
    return;
  int32_t& slot = SlotOf(player);
  slot = Wrap(std::clamp(slot, 0, count - 1) + step, count);
  ShowProfileOf(player);
}

void TScreenName::CreateRandomProfile() {
  const int32_t player = FocusedPlayer();
  if (player < 0 || !Profile || !Options)
    return;
  if (!Profile->CreateProfileRandom()) {
    Say("SING_PROFILE_CREATE_FAILED");
    return;
  }
  SlotOf(player) = Profile->GetProfilesCount() - 1;
  ShowProfileOf(player);
}

void TScreenName::AskToDelete() {
  if (!FocusedUnlocked())
    return;
  Say("SING_PROFILE_REMOVE_CONFIRM");
  FDeletingProfile = true;
}

// The player moves on to the profile before the deleted one (the last one
// when the first went); deleting the last profile of all makes a fresh one,
// so every player always has a profile to show.
void TScreenName::DeleteFocusedProfile() {
  const int32_t player = FocusedPlayer();
  if (!FocusedUnlocked())
    return;
  const int32_t deleted = SlotOf(player);
  if (!Profile->DeleteProfile(deleted)) {
    Say("SING_PROFILE_REMOVE_FAILED");
    return;
  }
  int32_t count = Profile->GetProfilesCount();
  if (count == 0) {
    Profile->CreateProfileRandom();
    count = Profile->GetProfilesCount();
  }
  SlotOf(player) = count > 0 ? Wrap(deleted - 1, count) : -1;
  ClampSlots();
  for (int32_t i = 0; i < int32_t(FCaptions.size()); ++i)
    ShowProfileOf(i);
  SetText(FTextConsole, "");
}

// --- confirming and leaving ----------------------------------------------------

bool TScreenName::CaptionsAreValid() {
  for (size_t i = 0; i < FCaptions.size(); ++i) {
    for (size_t j = i + 1; j < FCaptions.size(); ++j) {
      if (FCaptions[i] == FCaptions[j]) {
        PlayBack(); // the refusal's beep
        Say("SING_PROFILE_SELECT_DUPLICATED");
        return false;
      }
    }
    if (!TProfile::IsValidProfileName(FCaptions[i])) {
      PlayBack();
      Say(FCaptions[i].empty() ? "SING_PROFILE_NAME_EMPTY" : "SING_PROFILE_NAME_CHARACTER_REFUSED");
      return false;
    }
  }
  return true;
}

void TScreenName::Confirm() {
  if (!Options || !Profile || FCaptions.empty() || !CaptionsAreValid())
    return;
  const size_t singers = std::min(size_t(SingerCount()), FCaptions.size());
  for (size_t i = 0; i < singers; ++i)
    Options->Settings.Name[i] = FCaptions[i];
  if (!Options->SaveNames())
    Log().Error("TScreenName: the players' names could not be saved in config.ini");
  if (!Profile->SaveProfiles()) {
    // A name another profile has, or a folder that cannot be renamed: the
    // player sees the names as they are on disk again and stays here.
    Profile->UndoAllChanges();
    for (int32_t i = 0; i < int32_t(FCaptions.size()); ++i)
      ShowProfileOf(i);
    PlayBack();
    Say("SING_PROFILE_RENAME_FAILED");
    return;
  }
  for (int32_t i = 0; i < int32_t(FCaptions.size()); ++i) {
    Log().Info("TScreenName: player " + std::to_string(i + 1) + " is \"" + FCaptions[size_t(i)] +
               "\" (profile " + std::to_string(SlotOf(i)) + ")");
    if (GameMode)
      GameMode->SetPlayerData(i, SlotOf(i), FCaptions[size_t(i)]);
  }
  PlayStart();
  FadeToSlot(Screens ? &Screens->ScreenLevel : nullptr);
}

void TScreenName::GoBack() {
  if (Options)
    Options->SaveNames();
  if (Profile && !Profile->SaveProfiles())
    Profile->UndoAllChanges();
  PlayBack();
  const bool party = GameMode && GameMode->Mode() == gmModeParty;
  if (!Screens)
    return;
  if (party)
    FadeToSlot(&Screens->ScreenPlayerCount);
  else
    FadeToSlot(&Screens->ScreenMicrophoneCount);
}

void TScreenName::Say(const std::string& translationKey) {
  SetText(FTextConsole, Language ? Language->Translate(translationKey) : translationKey);
}

} // namespace vx
