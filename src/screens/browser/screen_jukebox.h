#pragma once
// The jukebox: the song selection screen's browser without singers. A song
// confirmed here opens the song menu's play button, which plays the songs on
// the sing screen one after another with no singing.

#include "screens/browser/screen_song_browser.h"
#include "screens/sing/playlist.h"

namespace vx {

class TScreenJukebox : public TScreenSongBrowser, public TPlaylist {
public:
  TScreenJukebox();

  const TThemeCover& CoverTheme() const override;

  void RecreateSongs();
  void PlayJukebox();

  void OnShow(bool fast) override;
  void OnShowFinish() override;

  // TPlaylist: playback goes through the visible songs.
  int32_t SongCount() const override;
  void Advance(bool forward) override;
  void Return() override;

protected:
  bool ParseOwnKey(uint32_t, char32_t, bool&) override { return false; }
  bool OnEscape() override;
  void OnSongConfirmed() override;
};

} // namespace vx
