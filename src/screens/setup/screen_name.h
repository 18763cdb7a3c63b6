#pragma once
// Who sings: one button per player showing the profile that player uses.
// Arrows step through the profiles, typing renames the focused one (kept
// pending until the choice is confirmed), F5 makes a new profile and F8 then
// Return deletes one. Return with every player on a profile of their own
// goes on to the difficulty.

#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TScreenName : public TScreen {
public:
  TScreenName();

  void OnShow(bool fast) override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  void ParseMouseScroll(int32_t i, bool up) override;
  void InteractKey(int32_t key) override;
  void SetAnimationProgress(float progress) override;

  int32_t FTextConsole = -1;
  // F8 was pressed: the next key decides, and only Return deletes.
  bool FDeletingProfile = false;

  // The name shown on player `player`'s button (empty out of range).
  const std::string& Caption(int32_t player) const;
  const std::string& ConsoleText() const { return TextOf(FTextConsole); }
  // The player whose button has the focus, or -1.
  int32_t FocusedPlayer() const;

  // Whether `character` may be part of a profile name as typed on this
  // screen: no control characters and none of the characters a folder name
  // cannot hold.
  static bool IsNameCharacter(char32_t character);

private:
  TThemeButton ButtonFromLayout(int32_t buttonNumber, const std::string& layout) const;
  void BuildPlayerButtons();
  void EnsureEnoughProfiles();
  void ClampSlots();
  int32_t PlayerCount() const;
  int32_t SingerCount() const;
  int32_t& SlotOf(int32_t player) const;
  bool FocusedUnlocked() const;

  void SetCaption(int32_t player, const std::string& caption);
  void ShowProfileOf(int32_t player);
  void StepProfile(int32_t step);
  void TypeCharacter(uint32_t key, char32_t character);
  void DropLastCharacter();
  void RenameFocused(const std::string& caption);
  void CreateRandomProfile();
  void AskToDelete();
  void DeleteFocusedProfile();
  void Confirm();
  bool CaptionsAreValid();
  void GoBack();
  void Say(const std::string& translationKey);

  std::vector<std::string> FCaptions;
};

} // namespace vx
