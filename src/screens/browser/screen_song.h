#pragma once
// The song selection screen: the library as a roulette or a chessboard, the
// selected song's details, a preview of it, one avatar per microphone with
// the singers' profiles, and the song menu from which a song is sung.

#include "game/song_queue.h"
#include "screens/browser/screen_song_browser.h"
#include "screens/shell/screen_popup.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TScreenSong : public TScreenSongBrowser, public TPopupPartyActions {
public:
  explicit TScreenSong(std::shared_ptr<TCoverTextures> coverTextures = nullptr);

  std::array<int32_t, 6> FButtonAvatar{-1, -1, -1, -1, -1, -1};
  // Each avatar button's theme picture (and look), put back when its singer
  // has no avatar of their own; empty name when the theme gave none.
  std::array<TDrawObject, 6> FTextureAvatar{};
  std::vector<int32_t> FStaticNonParty, FTextNonParty;
  bool FInitialized = false;
  int32_t StaticMenu = -1;
  bool ProfileMode = false;
  int32_t LastInt = 0;
  int32_t NetSongID = -1;

  const TThemeCover& CoverTheme() const override;

  // Builds the library view on first use.
  void Reset();
  void RecreateSongs();
  void RebuildAvatars();
  void ActionPlayFreestyle();
  void ActionExitPartyMode() override;

  void OnShow(bool fast) override;
  void OnShowFinish() override;
  void Step(float seconds) override;
  bool Draw() override;

  // Sings the first song of the phones' queue with the usual set-up: the
  // queued singer's profile (found or made) for the first singer, the song
  // selected, the entry taken from the queue. False when nothing is queued.
  bool StartNextQueued();
  // The "Up next" lines on show (empty when the queue is).
  const std::vector<std::string>& UpNext() const { return FUpNext; }
  void ParseMouseScroll(int32_t i, bool up) override;

  // The singer whose avatar is selected in profile mode, or -1.
  int32_t SelectedSinger() const;

protected:
  bool ParseOwnKey(uint32_t key, char32_t charCode, bool& result) override;
  bool OnEscape() override;
  void OnSongConfirmed() override;
  void OnSongMenuChoice(int32_t n) override;

private:
  void SingSelected();
  void ShowTop5();
  bool ParseProfileKey(uint32_t key);
  void StepProfile(int32_t singer, int32_t step);
  void SelectSinger(int32_t singer);
  bool SingersShareAProfile() const;
  void LeaveProfileMode();
  int32_t SingerCount() const;
  // The names of this round's singers, as the song menu shows them.
  std::vector<std::string> SingerNames() const;
  void ShowAvatars();
  void SetAvatarName(int32_t singer, const std::string& name);
  void BackToMainMenu();
  void UpdateUpNext();
  void DrawUpNext() const;
  std::array<TThemeButton, 6> FThemeAvatar{};
  std::vector<std::string> FUpNext;
  const TSongQueue* FUpNextQueue = nullptr;
  uint64_t FUpNextRevision = 0;
};

} // namespace vx
