#pragma once
// Starting the sing screen from the song menu, the song selection screen and
// the jukebox: how it is to play the song (normal, free singing, jukebox) and
// where it goes when the song is over. The sing screen takes them through
// TSingModeTarget, so the screens that start it need not know it.

#include "ui/screen.h"

#include <cstdint>
#include <string>

namespace vx {

class TPlaylist;

struct TSingModes {
  bool Freeplay = false;
  bool Translate = true;
  bool Lyrics = true;
  bool Jukebox = false;
  // The registry's screen number to return to: 0 song selection, 1 jukebox.
  int32_t ScreenAfterQuit = 0;
  // The songs jukebox playback goes through; none: the categorised list's
  // visible songs.
  TPlaylist* Playlist = nullptr;
  // A duet's parts change singers: the first singer sings part 2.
  bool SwapParts = false;

  static TSingModes Normal() { return {}; }
  static TSingModes Freestyle() { return {true, true, true, false, 0}; }
  static TSingModes JukeboxPlay(TPlaylist* playlist = nullptr) {
    return {false, false, false, true, 1, playlist};
  }
  bool operator==(const TSingModes&) const = default;
};

// Implemented by the sing screen (and a test's stand-in for it).
class TSingModeTarget {
public:
  virtual ~TSingModeTarget() = default;
  virtual void SetSingModes(const TSingModes& modes) = 0;
  virtual void SetScreenAfterQuit(int32_t screenNum) = 0;
};

// Fades from `from` to `screen`. `owner` and `what` are no longer used:
// every screen is registered, so the fade always starts (true).
bool FadeToIfBuilt(TScreen& from, PScreen screen, const std::string& owner,
                   const std::string& what);

// Hands `modes` to the registry's sing screen (when it takes them).
void ApplySingModes(const TSingModes& modes);
void ApplyScreenAfterQuit(int32_t screenNum);

// Shows the legend of the display in use: the screen's own legend with the
// roulette, `chessLegend` (a collection index) with the chessboard.
void ShowLegendOfDisplay(TScreen& screen, int32_t chessLegend);

} // namespace vx
