#pragma once
// The jukebox: the song selection screen's browser without singers. A song
// confirmed here opens the song menu's play button, which plays the songs on
// the sing screen one after another with no singing.

#include "screens/browser/screen_song_browser.h"

namespace vx {

class TScreenJukebox : public TScreenSongBrowser {
public:
  explicit TScreenJukebox(std::shared_ptr<TCoverTextures> coverTextures = nullptr);

  const TThemeCover& CoverTheme() const override;

  void RecreateSongs();
  void PlayJukebox();

  void OnShow(bool fast) override;
  void OnShowFinish() override;

protected:
  bool ParseOwnKey(uint32_t, char32_t, bool&) override { return false; }
  bool OnEscape() override;
  void OnSongConfirmed() override;
  void OnSongMenuChoice(int32_t n) override;
};

} // namespace vx
