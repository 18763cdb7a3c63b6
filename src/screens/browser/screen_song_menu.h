#pragma once
// The small menu drawn over the song selection screen or the jukebox when a
// song is confirmed: sing, free singing and the top five, or, on the
// jukebox, play. It is never the display's current screen: the owning
// screen draws it on top and hands it the keys and the mouse while it is
// visible.

#include "ui/screen.h"

#include <cstdint>

namespace vx {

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

  // Opens the menu over `owner` in `mode` (kModeSong or kModeJukebox).
  void Show(TSongMenuOwner& owner, int32_t mode);
  void OnShow(bool fast) override;
  bool Draw() override;
  bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown) override;
  bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) override;

  // The caption of menu button `n` (0 to 2), for the tests and the log.
  const std::string& Caption(int32_t n) const;
  // Whether menu button `n` is offered in the current mode.
  bool Offered(int32_t n) const;

private:
  void Offer(int32_t n, bool offered, const std::string& caption);
  bool Act();

  TSongMenuOwner* FOwner = nullptr;
};

} // namespace vx
