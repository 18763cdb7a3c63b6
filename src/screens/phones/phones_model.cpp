/*
 * Keeps the phones screen's state between frames. Refresh rereads the panel and keeps both choices
 * inside their lists; Key turns a key into a change of focus, choice, queue order or removal, and
 * returns what the screen itself must carry out. Key and RevokeChosen refresh first, so indices
 * always refer to the current lists. The QR matrix is rebuilt only when the pairing address
 * changes.
 */
#include "screens/phones/phones_model.h"

#include "net/companion/companion_service.h"
#include "screens/phones/companion_panel.h"
#include "ui/input.h"

#include <algorithm>

namespace vx {

int32_t TPhonesModel::Clamped(int32_t index, size_t count) {
  // An empty list gives 0, not -1, so callers check emptiness before indexing; with 3 entries, 5
  // becomes 2 and -1 becomes 0.
  return count == 0 ? 0 : std::clamp(index, 0, int32_t(count) - 1);
}

void TPhonesModel::Refresh(TCompanionPanel* panel) {
  FEnabled = panel && panel->Service && panel->Queue;
  if (!FEnabled) {
    // Only the phones are cleared; address, QR code and choices stay.
    FPhones.clear();
    return;
  }
  const std::string address = panel->PairingAddress();
  // Comparing the string means the QR code is redone only when the token changed, counted in
  // FQrBuilds.
  if (address != FPairingAddress) {
    FPairingAddress = address;
    FQr = companion::QrMatrix(address);
    ++FQrBuilds;
  }
  FPhones = panel->Service->Pairing().Phones();
  FChosenPhone = Clamped(FChosenPhone, FPhones.size());
  FChosenEntry = Clamped(FChosenEntry, panel->Queue->Entries().size());
}

std::optional<companion::TPhoneId> TPhonesModel::ChosenPhoneId() const {
  if (FChosenPhone < 0 || size_t(FChosenPhone) >= FPhones.size())
    return std::nullopt;
  return FPhones[size_t(FChosenPhone)].Phone;
}

TPhonesModel::TAction TPhonesModel::Key(uint32_t key, bool shift, TCompanionPanel* panel) {
  Refresh(panel);
  // Escape and Backspace leave even while disabled; Return leaves too then.
  if (key == keys::Escape || key == keys::Backspace)
    return TAction::Back;
  if (!FEnabled)
    return key == keys::Return ? TAction::Back : TAction::None;
  switch (key) {
  case keys::Left:
  case keys::Right:
  // With two lists, Left, Right and Tab all toggle the focus.
  case keys::Tab: FFocus = FFocus == TFocus::Phones ? TFocus::Queue : TFocus::Phones; break;
  case keys::Up:
  case keys::Down: {
    const int32_t step = key == keys::Up ? -1 : 1;
    // Shift moves the chosen entry only in the queue; with the phones focused it is ignored and
    // the choice moves.
    if (shift && FFocus == TFocus::Queue)
      MoveEntry(step, *panel);
    else
      StepChoice(step, *panel);
    break;
  }
  case keys::Delete: return RemoveOrAsk(*panel);
  // Return on the phones list does nothing.
  case keys::Return: return FFocus == TFocus::Queue ? Play(*panel) : TAction::None;
  default: break;
  }
  return TAction::None;
}

void TPhonesModel::StepChoice(int32_t step, TCompanionPanel& panel) {
  if (FFocus == TFocus::Phones)
    FChosenPhone = Clamped(FChosenPhone + step, FPhones.size());
  else
    FChosenEntry = Clamped(FChosenEntry + step, panel.Queue->Entries().size());
}

void TPhonesModel::MoveEntry(int32_t step, TCompanionPanel& panel) {
  const auto& entries = panel.Queue->Entries();
  const int32_t target = FChosenEntry + step;
  // Moving past either end does nothing: Up on the first entry gives target -1.
  if (entries.empty() || target < 0 || target >= int32_t(entries.size()))
    return;
  // The choice follows the entry; the service saves the queue at its next pump.
  if (panel.Queue->Move(entries[size_t(FChosenEntry)].Entry, size_t(target)))
    FChosenEntry = target;
}

TPhonesModel::TAction TPhonesModel::RemoveOrAsk(TCompanionPanel& panel) {
  if (FFocus == TFocus::Phones)
    return ChosenPhoneId() ? TAction::AskRevoke : TAction::None;
  const auto& entries = panel.Queue->Entries();
  if (entries.empty())
    return TAction::None;
  panel.Queue->Remove(entries[size_t(FChosenEntry)].Entry, TSongQueue::kHost);
  // Queue entries go at once; removing the last of 3 at index 2 moves the choice to 1.
  FChosenEntry = Clamped(FChosenEntry, panel.Queue->Entries().size());
  return TAction::None;
}

TPhonesModel::TAction TPhonesModel::Play(TCompanionPanel& panel) {
  const auto& entries = panel.Queue->Entries();
  if (entries.empty())
    return TAction::None;
  panel.Queue->Move(entries[size_t(FChosenEntry)].Entry, 0);
  // The choice follows the entry to the front, and the song selection starts it when shown.
  FChosenEntry = 0;
  panel.StartFrontWhenShown = true;
  return TAction::PlayChosen;
}

void TPhonesModel::RevokeChosen(TCompanionPanel* panel) {
  // Refreshed before reading the choice and again after, so the list shows the revocation.
  Refresh(panel);
  const std::optional<companion::TPhoneId> phone = ChosenPhoneId();
  if (!FEnabled || !phone)
    return;
  panel->Service->Revoke(*phone);
  Refresh(panel);
}

} // namespace vx
