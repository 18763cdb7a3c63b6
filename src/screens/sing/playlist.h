#pragma once
// The songs the sing screen plays one after another without singers (the
// jukebox). The sing screen only steps through them and hands the song it
// ends on back; whoever owns the list (the jukebox browser) decides what the
// next song is and shows the last one again when playback is left.

#include <cstdint>

namespace vx {

class TPlaylist {
public:
  virtual ~TPlaylist() = default;
  // How many songs the list goes round; 0 when nothing can be played.
  virtual int32_t SongCount() const = 0;
  // Makes the next (or previous) song the categorised list's selected one,
  // the song the sing screen loads next.
  virtual void Advance(bool forward) = 0;
  // Playback is left on the selected song: the list shows it.
  virtual void Return() = 0;
};

} // namespace vx
