#pragma once
// The phones screen's state: the pairing address and its QR code, the
// paired phones and the queue, which list has the focus and which entry of
// each is chosen. Keys come in as plain codes; what needs the rest of the
// game (the pop-up, a fade) is handed back as an action. No GL.

#include "net/companion/pairing.h"
#include "net/companion/qr_code.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct TCompanionPanel;

class TPhonesModel {
public:
  enum class TFocus { Phones, Queue };
  enum class TAction {
    None,
    Back,       // leave the screen
    AskRevoke,  // ask whether to revoke ChosenPhoneId()
    PlayChosen, // the chosen entry went to the front: start it
  };

  // Reads the panel afresh (null: Phones is Off): the address and its QR
  // code (rebuilt only when the one-time token changed), the phones, and the
  // choices kept inside the lists.
  void Refresh(TCompanionPanel* panel);
  TAction Key(uint32_t key, bool shift, TCompanionPanel* panel);
  // After the player agreed: ends the chosen phone's session.
  void RevokeChosen(TCompanionPanel* panel);

  bool Enabled() const { return FEnabled; }
  TFocus Focus() const { return FFocus; }
  int32_t ChosenPhone() const { return FChosenPhone; }
  int32_t ChosenEntry() const { return FChosenEntry; }
  std::optional<companion::TPhoneId> ChosenPhoneId() const;
  const std::vector<companion::TPairedPhone>& Phones() const { return FPhones; }
  const std::string& PairingAddress() const { return FPairingAddress; }
  const companion::TQrMatrix& Qr() const { return FQr; }
  // How many QR codes were made (the token changed that often).
  int32_t QrBuilds() const { return FQrBuilds; }

private:
  void StepChoice(int32_t step, TCompanionPanel& panel);
  void MoveEntry(int32_t step, TCompanionPanel& panel);
  TAction RemoveOrAsk(TCompanionPanel& panel);
  TAction Play(TCompanionPanel& panel);
  static int32_t Clamped(int32_t index, size_t count);

  bool FEnabled = false;
  TFocus FFocus = TFocus::Phones;
  int32_t FChosenPhone = 0, FChosenEntry = 0;
  std::vector<companion::TPairedPhone> FPhones;
  std::string FPairingAddress;
  companion::TQrMatrix FQr;
  int32_t FQrBuilds = 0;
};

} // namespace vx
