#include "screens/shell/screen_main.h"

#include "audio/music.h"
#include "config/language.h"
#include "config/options.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "net/netvocalumen.h"
#include "screens/browser/screen_jukebox.h"
#include "screens/browser/screen_song.h"
#include "screens/shell/screen_help.h"
#include "screens/shell/screen_popup.h"
#include "songs/songs.h"
#include "theme/theme.h"
#include "ui/display.h"
#include "ui/input.h"

#include <exception>

namespace vx {

namespace {

constexpr uint32_t kPhonesKey = keys::F1 + 6; // F7

std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

std::string CardName(int32_t card, const std::vector<std::string>& names) {
  return card >= 0 && size_t(card) < names.size() ? names[size_t(card)] : std::string("?");
}

} // namespace

std::string RecordConfigurationWarning(int32_t result, int32_t card1, int32_t card2, int32_t player,
                                       const std::vector<std::string>& names) {
  const std::string head = T("SING_DEBUG_RECORD_CONFIGURATION_ERROR") + ": ";
  const std::string n = std::to_string(player);
  if (result == 1)
    return head + T("SING_DEBUG_RECORD_CONFIGURATION_ERROR_SAME_CHANNELS_1") + " \"" +
           CardName(card1, names) + "\" " +
           T("SING_DEBUG_RECORD_CONFIGURATION_ERROR_SAME_CHANNELS_2") + " " + n;
  if (result == 2)
    return head + T("SING_DEBUG_RECORD_CONFIGURATION_ERROR_MULTI_SAME_CHANNELS_1") + " \"" +
           CardName(card1, names) + "\" " +
           T("SING_DEBUG_RECORD_CONFIGURATION_ERROR_MULTI_SAME_CHANNELS_2") + " \"" +
           CardName(card2, names) + "\" " +
           T("SING_DEBUG_RECORD_CONFIGURATION_ERROR_MULTI_SAME_CHANNELS_3") + " " + n;
  return {};
}

TScreenMain::TScreenMain() : TScreen("ScreenMain") {
  Log().Info("TScreenMain.Create");
  if (!Theme)
    return;
  try {
    const TThemeMain& theme = Theme->Main;
    // The animated decoration of the menu lives in the theme's element tree.
    CreateFromTheme("2", "");
    LoadBasic(theme);
    ButtonSolo = AddButton(theme.ButtonSolo);
    ButtonJukebox = AddButton(theme.ButtonJukebox);
    ButtonOptions = AddButton(theme.ButtonOptions);
    ButtonExit = AddButton(theme.ButtonExit);
    FTextDescription = AddText(theme.TextDescription);
    FTextDescriptionLong = AddText(theme.TextDescriptionLong);
    FTextNet = AddText(theme.TextNet);
    SetText(FTextNet, "");
    ElementData.Visible = false;
    CheckRecordConfiguration();
    SetInteraction(0);
    UpdateDescription();
  } catch (const std::exception& e) {
    Log().Error(std::string("TScreenMain.Create ") + e.what());
    throw;
  }
}

// --- texts -------------------------------------------------------------------

const std::string& TScreenMain::StatusText() const { return TextOf(FTextNet); }

const std::string& TScreenMain::DescriptionText() const { return TextOf(FTextDescription); }

void TScreenMain::UpdateDescription() {
  if (!Theme)
    return;
  const auto& shortText = Theme->Main.Description;
  const auto& longText = Theme->Main.DescriptionLong;
  const size_t i = size_t(SelInteraction);
  SetText(FTextDescription, i < shortText.size() ? shortText[i] : "");
  SetText(FTextDescriptionLong, i < longText.size() ? longText[i] : "");
}

// A missing sound output comes first (the player hears nothing and must know
// why), then a newer version; otherwise a microphone set-up that cannot work
// is reported there, so the warning is seen instead of being wiped.
void TScreenMain::UpdateStatusText() {
  std::string status = FRecordWarning;
  if (!FNewVersion.empty())
    status = T("SING_MAIN_UPDATE_1") + " " + FNewVersion + " " + T("SING_MAIN_UPDATE_2");
  if (!FSoundNotice.empty())
    status = FSoundNotice;
  if (status != StatusText())
    SetText(FTextNet, status);
}

void TScreenMain::CheckRecordConfiguration() {
  FRecordWarning.clear();
  if (!Music || !Options)
    return;
  int32_t card1 = -1, card2 = -1, player = 0;
  const int32_t result = Music->TestForProperConfiguration(card1, card2, player);
  std::vector<std::string> names;
  for (const TSoundCard& card : Options->Settings.CardList)
    names.push_back(card.Name);
  FRecordWarning = RecordConfigurationWarning(result, card1, card2, player, names);
  UpdateStatusText();
}

// Said once, on the first showing: the menus and songs go on without sound.
void TScreenMain::TakeSoundNotice() {
  FSoundNotice.clear();
  if (FSoundNoticeGiven || !Music)
    return;
  const std::string problem = Music->OutputProblem();
  if (problem.empty())
    return;
  FSoundNoticeGiven = true;
  FSoundNotice = SoundNotice(T("SING_MAIN_NO_SOUND"), problem);
  Log().Info("TScreenMain: the player is told: " + FSoundNotice);
}

std::string SoundNotice(const std::string& lead, const std::string& problem) {
  // A device's error can be long and carry line breaks: one short line.
  constexpr size_t kMaxProblem = 48; // the line then fits the 800-unit canvas
  std::string reason;
  for (char c : problem)
    reason += (c == '\n' || c == '\r' || c == '\t') ? ' ' : c;
  if (reason.size() > kMaxProblem) {
    size_t cut = kMaxProblem;
    while (cut > 0 && (static_cast<unsigned char>(reason[cut]) & 0xC0) == 0x80)
      --cut; // not inside a UTF-8 character
    reason = reason.substr(0, cut) + "...";
  }
  return lead + " " + reason;
}

// --- showing and drawing -----------------------------------------------------

void TScreenMain::OnShow(bool fast) {
  TScreen::OnShow(fast);
  // Back in the menu after a song or the jukebox: its music again.
  if (MusicVocalumen)
    MusicVocalumen->PlayMenuMusic();
  CheckRecordConfiguration();
  TakeSoundNotice();
  FVersionAsked = false;
  PollVersionCheck();
  UpdateStatusText();
}

void TScreenMain::Step(float seconds) {
  TScreen::Step(seconds);
  PollVersionCheck();
  UpdateStatusText();
  Model(seconds);
}

bool TScreenMain::Draw() {
  TScreen::Draw();
  View(0, 0);
  return true;
}

// --- focus -------------------------------------------------------------------

void TScreenMain::InteractNext() {
  TScreen::InteractNext();
  UpdateDescription();
}

void TScreenMain::InteractPrev() {
  TScreen::InteractPrev();
  UpdateDescription();
}

void TScreenMain::ParseMouseOver(int32_t i, float x, float y) {
  TScreen::ParseMouseOver(i, x, y);
  if (i >= 0)
    UpdateDescription();
}

// --- keys --------------------------------------------------------------------

bool TScreenMain::ParseKeyboard(uint32_t pressedKey, char32_t, bool pressedDown) {
  if (!pressedDown)
    return true;
  const bool ctrl = CtrlHeld();
  switch (pressedKey) {
  case keys::Backspace:
  case keys::Escape: return RequestQuit();
  case keys::Return: return ActivateSelection();
  case keys::Up:
  case keys::Left: InteractPrev(); return true;
  case keys::Down:
  case keys::Right: InteractNext(); return true;
  case keys::F4:
    // Left Alt+F4 ends the game; the right Alt does not count.
    return (KeyModifiers() & kmLAlt) == 0;
  default: break;
  }
  if (pressedKey == keys::F1) {
    ShowHelp();
  } else if (ctrl && pressedKey == 'd' && Options) {
    Options->Settings.Debug = (Options->Settings.Debug + 1) % 4;
  } else if (ctrl && pressedKey == 'i') {
    DebugElements();
  } else if (ctrl && pressedKey == 'r') {
    ShowRestartQuestion();
  } else if (pressedKey == kPhonesKey && Screens) {
    // The phones screen: its QR code, or how to turn the phones on.
    StartFade(&Screens->ScreenPhones);
  }
  return true;
}

bool TScreenMain::ActivateSelection() {
  switch (SelInteraction) {
  case 0: return StartSolo();
  case 1: return StartJukebox();
  case 2: return OpenOptions();
  case 3: return RequestQuit();
  default: return true;
  }
}

bool TScreenMain::StartFade(PScreen screen) {
  if (Music)
    Music->PlayStart();
  FadeTo(screen);
  return true;
}

bool TScreenMain::StartSolo() {
  if (!Songs || Songs->GetCount() == 0 || !Screens)
    return true;
  return StartFade(&Screens->ScreenMode);
}

bool TScreenMain::StartJukebox() {
  if (!Songs || Songs->GetCount() == 0 || !Screens)
    return true;
  if (auto* jukebox = dynamic_cast<TScreenJukebox*>(Screens->ScreenJukebox.get()))
    jukebox->RecreateSongs();
  return StartFade(&Screens->ScreenJukebox);
}

bool TScreenMain::OpenOptions() {
  if (!Screens)
    return true;
  return StartFade(&Screens->ScreenOptions);
}

// --- overlays and the version service ----------------------------------------

TScreenPopup* TScreenMain::Popup() const {
  return Screens ? dynamic_cast<TScreenPopup*>(Screens->ScreenPopup.get()) : nullptr;
}

void TScreenMain::ShowQuitQuestion() {
  if (TScreenPopup* popup = Popup())
    popup->ShowQuitPopup();
}

void TScreenMain::ShowRestartQuestion() {
  if (TScreenPopup* popup = Popup())
    popup->ShowRestartPopup();
}

void TScreenMain::ShowHelp() {
  if (auto* help = Screens ? dynamic_cast<TScreenHelp*>(Screens->ScreenHelp.get()) : nullptr)
    help->ShowPage(1);
}

void TScreenMain::PollVersionCheck() {
  if (!NetVocalumen)
    return;
  if (!FVersionAsked) {
    // Off the frame: the answer is taken up in a later frame when it comes.
    FVersionAsked = true;
    NetVocalumen->StartVersionCheck(Options && Options->Settings.VersionCheck != 0);
    return;
  }
  std::optional<std::string> answer = NetVocalumen->TakeVersionAnswer();
  if (!answer)
    return;
  // An answer that comes after the player switched the check off is dropped.
  const bool wanted = Options && Options->Settings.VersionCheck != 0;
  FNewVersion = wanted && IsNewerVersion(*answer, GameVersion()) ? *answer : std::string();
}

bool TScreenMain::RequestQuit() {
  // Without a pop-up to ask in, the answer is yes.
  if (Options && Options->Settings.QuitConfirmation == 1 && Popup()) {
    ShowQuitQuestion();
    return true;
  }
  return false;
}

} // namespace vx
