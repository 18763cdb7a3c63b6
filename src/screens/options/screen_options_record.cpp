#include "screens/options/screen_options_record.h"

#include "audio/mic_delay.h"
#include "audio/music.h"
#include "audio/phone_mics.h"
#include "config/language.h"
#include "config/options.h"
#include "core/log.h"
#include "screens/shell/screen_main.h"
#include "theme/theme.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

std::string T(const std::string& key) { return Language ? Language->Translate(key) : key; }

int32_t CaptureDeviceCount() { return Music ? Music->GetSoundCardCount() : 0; }

// A select on one field of entry `card` of the card list. The entry is
// looked up on every use, as the list may grow; a card number outside it
// binds to the spare field, so the select steps nothing that matters.
TSelectBinding CardEntryBinding(int32_t card, int32_t TSoundCard::*field) {
  auto& cards = Options->Settings.CardList;
  if (card < 0 || size_t(card) >= cards.size())
    return TSelectBinding::Of(Options->Settings.Null);
  return {[card, field] {
            const auto& list = Options->Settings.CardList;
            return size_t(card) < list.size() ? list[size_t(card)].*field : 0;
          },
          [card, field](int32_t value) {
            auto& list = Options->Settings.CardList;
            if (size_t(card) < list.size())
              list[size_t(card)].*field = value;
          }};
}

// Whether device `card` has a delay of its own: a phone always (each hears
// late by its own network), a sound card only when its file gave it one;
// the others share the common MicDelay.
bool HasOwnDelay(int32_t card) {
  const auto& cards = Options->Settings.CardList;
  if (card < 0 || size_t(card) >= cards.size())
    return false;
  return IsPhoneDevice(cards[size_t(card)].Name) || cards[size_t(card)].Delay >= 0;
}

// The delay select, in steps of kMicDelayStep, of the device chosen when it
// is used (the chosen device changes under it).
TSelectBinding MicDelayBinding() {
  constexpr int32_t step = TScreenOptionsRecord::kMicDelayStep;
  auto toIndex = [](int32_t ms) {
    return std::clamp(int32_t(std::lrint(ms / double(step))), 0, TOptions::kMaxMicDelay / step);
  };
  return {[toIndex] {
            const int32_t card = Options->Settings.Card;
            if (!HasOwnDelay(card))
              return toIndex(Options->Settings.MicDelay);
            return toIndex(CardDelayMs(Options->Settings.CardList[size_t(card)]));
          },
          [toIndex](int32_t index) {
            const int32_t card = Options->Settings.Card;
            if (!HasOwnDelay(card)) {
              Options->Settings.MicDelay = index * step;
              return;
            }
            // Showing a phone's usual delay stores nothing; choosing one does.
            TSoundCard& chosen = Options->Settings.CardList[size_t(card)];
            if (index != toIndex(CardDelayMs(chosen)))
              chosen.Delay = index * step;
          }};
}

} // namespace

TScreenOptionsRecord::TScreenOptionsRecord() : TOptionsColumnScreen("ScreenOptionsRecord") {
  if (!Theme || !Options)
    return;
  const TThemeOptionsRecord& theme = Theme->OptionsRecord;
  LoadBasic(theme);
  FTextConsole = AddText(theme.TextConsole);
  Log().Debug("Create -> Adding soundcards");
  FillSoundCards();
  Log().Debug("Create -> Adding inputs");
  FillInputs();
  Options->TranslateAll();
  auto& s = Options->Settings;
  FSelectCard = AddOptionSelect(theme.SelectCard, s.Card, "Record", "SoundCard");
  // Bound to the first card until the screen is shown and follows the
  // chosen one.
  FSelectInput =
      AddSelect(theme.SelectInput, CardEntryBinding(0, &TSoundCard::Input), "Record", "Input");
  FSelectChannelL = AddSelect(theme.SelectChannelL, CardEntryBinding(0, &TSoundCard::ChannelL),
                              "Record", "ChannelL");
  FSelectChannelR = AddSelect(theme.SelectChannelR, CardEntryBinding(0, &TSoundCard::ChannelR),
                              "Record", "ChannelR");
  AddMicDelaySelect();
  AddButton(theme.ButtonCalibrate);
  FCalibrateInteraction = int32_t(Interactions.size()) - 1;
  AddExitButton(theme.ButtonExit);
  SetInteraction(0);
}

TScreenOptionsRecord::~TScreenOptionsRecord() = default;

void TScreenOptionsRecord::AddMicDelaySelect() {
  std::vector<std::string> names;
  for (int32_t ms = 0; ms <= TOptions::kMaxMicDelay; ms += kMicDelayStep)
    names.push_back(std::to_string(ms) + " ms");
  FSelectMicDelay = AddBoundSelect(Theme->OptionsRecord.SelectMicDelay, MicDelayBinding(), names);
}

// --- devices -------------------------------------------------------------------

void TScreenOptionsRecord::FillSoundCards() {
  Options->ClearSettings("Record", "SoundCard");
  for (int32_t n = 0; n < CaptureDeviceCount(); ++n) {
    const std::string name = Music->GetSoundCardDescription(n);
    Options->AddSetting("Record", "SoundCard", name, name);
  }
}

void TScreenOptionsRecord::FillInputs() {
  const int32_t count = CaptureDeviceCount();
  if (count == 0)
    return;
  Options->ClearSettings("Record", "Input");
  const int32_t card = Options->Settings.Card;
  if (card < 0 || card >= count)
    return;
  for (int32_t i = 0; i < Music->GetSoundCardInputCount(card); ++i) {
    const std::string name = Music->GetSoundCardInputName(card, i);
    Options->AddSetting("Record", "Input", name, name);
  }
}

void TScreenOptionsRecord::UpdateSoundCard() {
  Log().Debug("Update SoundCard");
  if (!Options || CaptureDeviceCount() == 0 || FSelectChannelR < 0)
    return;
  const int32_t card = Options->Settings.Card;
  FillInputs();
  Options->TranslateAll();
  struct TBound {
    int32_t Select;
    int32_t TSoundCard::*Field;
    const char* Option;
  };
  const TBound bound[] = {{FSelectInput, &TSoundCard::Input, "Input"},
                          {FSelectChannelL, &TSoundCard::ChannelL, "ChannelL"},
                          {FSelectChannelR, &TSoundCard::ChannelR, "ChannelR"}};
  for (const TBound& b : bound) {
    TSelect& select = *Selects[size_t(b.Select)];
    select.SetSelectedData(CardEntryBinding(card, b.Field));
    select.UpdateSelectedOptions(OptionNames("Record", b.Option));
  }
  if (FSelectMicDelay >= 0)
    Selects[size_t(FSelectMicDelay)]->SetSelectedData(MicDelayBinding());
}

// --- showing -------------------------------------------------------------------

void TScreenOptionsRecord::OnShow(bool fast) {
  SetText(FTextConsole, "");
  // Phones that started singing since are devices too.
  if (Options && FSelectCard >= 0) {
    FillSoundCards();
    Options->TranslateAll();
    Selects[size_t(FSelectCard)]->UpdateSelectedOptions(OptionNames("Record", "SoundCard"));
  }
  UpdateSoundCard();
  TOptionsColumnScreen::OnShow(fast);
}

void TScreenOptionsRecord::OnHide(bool fast) {
  if (FCalibration)
    FCalibration->Cancel();
  TOptionsColumnScreen::OnHide(fast);
}

void TScreenOptionsRecord::Step(float seconds) {
  TOptionsColumnScreen::Step(seconds);
  PollCalibration();
}

void TScreenOptionsRecord::ShowConsole(const std::string& text) {
  Log().Info("TScreenOptionsRecord: " + text);
  SetText(FTextConsole, text);
}

// --- keys and mouse --------------------------------------------------------------

void TScreenOptionsRecord::OnSelectStepped(int32_t i) {
  if (SelectOf(i) == FSelectCard && FSelectCard >= 0)
    UpdateSoundCard();
}

bool TScreenOptionsRecord::OnButton(int32_t i) {
  if (i == FCalibrateInteraction)
    StartCalibration();
  return true;
}

bool TScreenOptionsRecord::HandleBack() {
  if (FCalibration)
    FCalibration->Cancel();
  int32_t card1 = -1, card2 = -1, player = 0;
  const int32_t verdict = Music ? Music->TestForProperConfiguration(card1, card2, player) : 0;
  if (verdict == 0) {
    Leave();
    return true;
  }
  std::vector<std::string> names;
  if (Options)
    for (const TSoundCard& card : Options->Settings.CardList)
      names.push_back(card.Name);
  std::string text = RecordConfigurationWarning(verdict, card1, card2, player, names);
  // A verdict this screen does not know still keeps the player here, and
  // says so rather than doing nothing visible.
  if (text.empty())
    text = T("SING_DEBUG_RECORD_CONFIGURATION_ERROR");
  ShowConsole(text);
  return true;
}

// --- microphone delay ------------------------------------------------------------

bool TScreenOptionsRecord::Calibrating() const {
  return FCalibration && FCalibration->State() == TMicDelayCalibration::TState::Running;
}

void TScreenOptionsRecord::StartCalibration() {
  if (Calibrating() || !Options)
    return;
  const int32_t card = Options->Settings.Card;
  TMusicBass* bass = MusicBass();
  if (!bass || card < 0 || card >= CaptureDeviceCount()) {
    ShowConsole(T("SING_OPTIONS_RECORD_NO_CAPTURE"));
    return;
  }
  FCalibration = std::make_unique<TMicDelayCalibration>(bass->Engine());
  if (FCalibration->Start(card))
    ShowConsole(T("SING_OPTIONS_RECORD_CALIBRATING"));
  else
    ShowConsole(T("SING_OPTIONS_RECORD_CALIBRATION_FAILED"));
}

void TScreenOptionsRecord::PollCalibration() {
  if (!Calibrating())
    return;
  const auto state = FCalibration->Poll();
  if (state == TMicDelayCalibration::TState::Failed) {
    ShowConsole(T("SING_OPTIONS_RECORD_CALIBRATION_FAILED"));
  } else if (state == TMicDelayCalibration::TState::Done && Options) {
    // Proposed on the select, in its steps; leaving keeps it, the arrows
    // change it.
    const double ms = FCalibration->Result().DelayMs;
    const int32_t steps = int32_t(std::lrint(ms / kMicDelayStep));
    const int32_t delay = std::clamp(steps * kMicDelayStep, 0, TOptions::kMaxMicDelay);
    const int32_t card = Options->Settings.Card;
    auto& cards = Options->Settings.CardList;
    if (HasOwnDelay(card))
      cards[size_t(card)].Delay = delay;
    else
      Options->Settings.MicDelay = delay;
    Selects[size_t(FSelectMicDelay)]->SetSelectedData(MicDelayBinding());
    ShowConsole(T("SING_OPTIONS_RECORD_CALIBRATION_DONE") + " " + std::to_string(delay) + " ms");
  }
}

} // namespace vx
