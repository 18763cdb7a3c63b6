#pragma once
// The one modal dialog of the game: a themed box with an icon, a title, a
// message and one to three buttons, drawn over whatever screen is current.
// It is an element tree (theme section "1"), not a screen: the display models
// and draws it every frame after the current screen, and while it is visible
// the input routing hands it every key and mouse action.
//
// Each kind of question has its own Show... operation. The chosen button
// either acts at once (leaving a party, reverting options) or is remembered
// and carried out when the hide animation has finished (quitting, restarting,
// the sing screen's pause menu).

#include "ui/element.h"

#include <cstdint>
#include <functional>
#include <string>

namespace vx {

enum TPopupMode : uint8_t {
  pmQuit = 0,
  pmRestart = 1,
  pmOptionNotAvailable = 2,
  pmExitPartyMode = 3,
  pmSingMenu = 4,
  pmNotLoggedIn = 5, // no pop-up uses it
  pmNoPixelShaderAvailable = 6,
  pmQualityReduced = 7,
  pmSongNotPlayable = 8,
  pmConfirm = 9,
};

// What the pause menu asks of the sing screen; the sing screen implements it.
class TPopupSingActions {
public:
  virtual ~TPopupSingActions() = default;
  virtual void HandleUnpause() = 0;
  virtual void HandleRestart() = 0;
  virtual void HandleQuit() = 0;
};

// Implemented by the song selection screen: leave the party game.
class TPopupPartyActions {
public:
  virtual ~TPopupPartyActions() = default;
  virtual void ActionExitPartyMode() = 0;
};

// Implemented by the game, graphics and themes options screens: put back the
// settings changed since the screen was opened.
class TPopupRevertActions {
public:
  virtual ~TPopupRevertActions() = default;
  virtual void ActionRevertChanges() = 0;
};

// The icons of SetIcon.
enum TPopupIcon : int32_t { piQuestion = 0, piError = 1, piInfo = 2 };

class TScreenPopup : public TElement {
public:
  TScreenPopup();

  // --- hooks the application installs -------------------------------------
  // Saves the settings and starts the game anew (the application's restart,
  // which runs the game's own executable again). Unset: nothing happens.
  std::function<void()> RestartGame;
  // "Quit game" goes to the input routing's quit hook (vx::Events), the same
  // one that ends the game when a screen asks to or the window is closed.

  // --- the questions --------------------------------------------------------
  void ShowQuitPopup();
  void ShowRestartPopup();
  void ShowOptionNotAvailable();
  void ShowExitPartyMode();
  void ShowSingMenu();
  void ShowNoPixelShaderAvailable();
  // The song's audio file `file` could not be played.
  void ShowSongNotPlayable(const std::string& file);
  // 0 very low, 1 low, 2 medium, 3 high; other values name no quality.
  void ShowQualityReduced(int32_t quality);
  // A yes-or-no question (`message` already translated); "No" is chosen at
  // first, `onYes` runs when the player picks "Yes".
  void ShowConfirm(const std::string& message, std::function<void()> onYes);

  void ActionNext();
  void ActionPrev();
  bool ActionEnter();

  // --- element overrides ----------------------------------------------------
  void OnShow(bool fast) override;
  void OnShowFinish() override;
  void OnHideFinish() override;
  // The pop-up itself is only the frame of its children: nothing of its own.
  void ViewSelf(float, float) override {}
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;

  // --- state, for the screens and tests ---------------------------------------
  TPopupMode Mode() const { return FMode; }
  int32_t ButtonCount() const { return FButtonCount; }
  // What runs when the hide animation ends: empty, "quit game",
  // "restart game", "unpause sing", "restart sing" or "quit sing".
  const std::string& Action() const { return FAction; }
  // 0, 1 or 2: the selected button (0 when none is).
  int32_t CurrentButton() const;
  bool Enabled() const { return ElementData.Enabled; }

  // --- building blocks --------------------------------------------------------
  void SetIcon(TPopupIcon icon);
  void SetTitle(const std::string& text);
  void SetMessage(const std::string& text);
  // Clamped to 1..3; the old buttons go, the new ones start hidden.
  void SetButtonCount(int32_t count);
  void SetButtonText(int32_t index, const std::string& text);

private:
  void Open(TPopupMode mode, TPopupIcon icon, const std::string& titleKey,
            const std::string& message);
  void SetOkButton();
  void SetYesNoButtons();
  void SelectDefaultButton();
  void Unpause();
  bool SingIsCurrent() const;
  bool OptionsWithRevertIsCurrent() const;
  void RunAction(const std::string& action);
  bool CtrlHeld() const;

  TPopupMode FMode = pmQuit;
  int32_t FButtonCount = 0;
  std::string FAction;
  std::function<void()> FOnYes;
};

// The name of button `index` ("Button0" ...).
std::string PopupButtonName(int32_t index);

} // namespace vx
