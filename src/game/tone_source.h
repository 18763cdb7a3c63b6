#pragma once
// Where scoring hears the singers: the capture buffers in the game
// (record_tone_source.h), a fake in tests.

#include <cstdint>

namespace vx {

// What a singer's capture buffer heard in its newest samples.
struct TDetectedTone {
  bool Found = false; // something loud enough was sung
  float Tone = 0;     // semitones above C within the octave (0 <= Tone < 12, or -1)
  // The voice was above the threshold, a tone found in it or not (speech,
  // rap): what a rap note asks for.
  bool Voiced = false;
};

// Where scoring gets the tones from: the capture buffers in the game, a
// fake in tests. Called on the main thread with the buffers locked.
class TToneSource {
public:
  virtual ~TToneSource() = default;
  // Analyses the newest samples of singer `playerNum` (0-based) now.
  virtual TDetectedTone DetectTone(int32_t playerNum) = 0;
};

} // namespace vx
