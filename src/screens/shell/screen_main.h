#pragma once
// The main menu, the hub the game returns to: sing, jukebox, options and
// quit, the description of the focused button, a status line (no sound
// output, a newer version, or a microphone set-up that cannot work), the theme's animated
// element tree (section "2") and the global shortcuts.

#include "ui/screen.h"

#include <string>

namespace vx {

class TScreenMain : public TScreen {
public:
  TScreenMain();

  void OnShow(bool fast) override;
  // The version service's answer and the status line; the theme's
  // element tree animates.
  void Step(float seconds) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void ParseMouseOver(int32_t i, float x, float y) override;
  void InteractNext() override;
  void InteractPrev() override;

  int32_t ButtonSolo = -1, ButtonJukebox = -1, ButtonOptions = -1, ButtonExit = -1;
  int32_t FTextDescription = -1, FTextDescriptionLong = -1, FTextNet = -1;
  // The newer version the version service reported, or empty.
  std::string FNewVersion;
  // The microphone warning, or empty when the set-up is fine.
  std::string FRecordWarning;
  // That no sound output was found and why, on the first showing only.
  std::string FSoundNotice;
  bool FSoundNoticeGiven = false;

  const std::string& StatusText() const;
  const std::string& DescriptionText() const;

private:
  void CheckRecordConfiguration();
  void UpdateDescription();
  void UpdateStatusText();
  void PollVersionCheck();
  void TakeSoundNotice();
  bool StartSolo();
  bool StartJukebox();
  bool OpenOptions();
  bool RequestQuit();
  void ShowQuitQuestion();
  void ShowRestartQuestion();
  void ShowHelp();
  class TScreenPopup* Popup() const;
  bool ActivateSelection();
  // The start sound, and off to `screen`.
  bool StartFade(PScreen screen);

  bool FVersionAsked = false;
};

// The verdict of the microphone check as the status line says it; empty for
// a set-up that works. Card numbers outside `cardNames` name no card.
std::string RecordConfigurationWarning(int32_t result, int32_t card1, int32_t card2, int32_t player,
                                       const std::vector<std::string>& cardNames);

// The status line's notice that no sound output was found: `lead` (the
// translated text) and the device's own error, cut to 48 bytes, on one line.
std::string SoundNotice(const std::string& lead, const std::string& problem);

} // namespace vx
