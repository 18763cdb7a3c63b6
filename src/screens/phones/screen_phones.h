#pragma once
// The phones screen: the QR code and address guests open on their phones,
// the six-digit code, the paired phones (Delete revokes one, after asking)
// and the queue (Shift+Up/Down moves an entry, Delete removes it, Return
// plays it). With Phones Off it says how to turn them on. The state is in
// phones_model.h, the drawing in phones_view.h.

#include "screens/phones/phones_model.h"
#include "ui/screen.h"

namespace vx {

class TScreenPhones : public TScreen {
public:
  TScreenPhones();

  void OnShow(bool fast) override;
  void Step(float seconds) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  TPhonesModel& Model() { return FModel; }

private:
  void AskRevoke();
  void Leave();

  TPhonesModel FModel;
  PScreen FBack = nullptr;
};

} // namespace vx
