#pragma once
// The small menu drawn over the song selection screen or the jukebox when a
// song is confirmed: sing, free singing and the top five, or, on the
// jukebox, play. On a duet a box below it shows who sings which part; Left
// and Right swap the parts (a single singer thus chooses the part to sing). It is never the
// display's current screen: the owning screen draws it on top and hands it the keys and the mouse
// while it is visible.

#include "ui/screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TSong;
struct TThemeSongMenu;

// The screen the menu opens over: does what is chosen there.
class TSongMenuOwner {
public:
  virtual ~TSongMenuOwner() = default;
  // Menu button `n` was chosen: 0 sing (play on the jukebox), 1 free
  // singing, 2 the top five.
  virtual void OnSongMenuChoice(int32_t n) = 0;
};

class TScreenSongMenu : public TScreen {
public:
  static constexpr int32_t kModeSong = 1;
  static constexpr int32_t kModeJukebox = 11;

  TScreenSongMenu();

  int32_t Mode = kModeSong;
  int32_t TextDownload = -1, StaticDownload = -1, StaticDownloadProgress = -1;
  bool Visible = false;
  std::vector<int32_t> MenuButtons;

  // Opens the menu over `owner` in `mode` (kModeSong or kModeJukebox). On a
  // duet `song` sung by `singers` (their names), the parts start unswapped.
  void Show(TSongMenuOwner& owner, int32_t mode, const TSong* song = nullptr,
            std::vector<std::string> singers = {});
  void OnShow(bool fast) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) override;

  // The caption of menu button `n` (0 to 2), for the tests and the log.
  const std::string& Caption(int32_t n) const;
  // Whether menu button `n` is offered in the current mode.
  bool Offered(int32_t n) const;

  // Whether the menu shows a duet's parts to choose, and whether the singers
  // chose to swap them (what the sing screen is to be told).
  bool OffersPartChoice() const { return FDuet != nullptr; }
  bool SwapParts() const { return FDuet != nullptr && FSwapParts; }
  // Left or Right on a duet.
  void ToggleParts();
  // The lines of the duet box (who sings which part) and its hint.
  std::vector<std::string> PartLines() const;
  int32_t TextPartLine[2] = {-1, -1};
  int32_t TextPartHint = -1, StaticPartPanel = -1;

private:
  void Offer(int32_t n, bool offered, const std::string& caption);
  bool Act();
  void AddPartBox(const TThemeSongMenu& theme);
  void ShowParts();

  TSongMenuOwner* FOwner = nullptr;
  const TSong* FDuet = nullptr; // the duet the menu was opened on, or null
  std::vector<std::string> FSingers;
  bool FSwapParts = false;
};

} // namespace vx
