#pragma once
// Visual handicaps for the notes view: the notes frame can sway, jump or be
// mirrored, single notes can sway, fade, flash, drop or zoom as their time
// approaches or passes. They change only how notes are drawn, never how they
// are scored. One mode at a time for all singers; not stored.

#include "game/notes_frame.h"

#include <cstdint>
#include <string>

namespace vx {

class TNote;

class TNoteMods {
public:
  TNoteMods() = default;
  virtual ~TNoteMods() = default;

  int32_t Mode() const { return FMode; }
  // Values outside 0..4000 switch the modifiers off.
  void SetMode(int32_t value);
  // The next mode of the cycle the keys step through; modes outside the
  // cycle stay as they are.
  void ModeNext();
  std::string GetModeName() const;

  // `currentBeat` is the detection beat; `resolution` the song's beats per
  // sway period. Both change only the values computed for this frame.
  void ModifyNoteFrame(TNotesFrame& frame, float currentBeat, int32_t resolution) const;
  void ModifyNote(TNote& note, float currentBeat, int32_t resolution) const;

  static std::string ModeName(int32_t mode);

private:
  int32_t FMode = 0;
};

// The note modifiers: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TNoteMods* NoteMods;

} // namespace vx
