#pragma once
// Where the notes of the sing screen go: the singers' notes frames for one
// or two monitors, each note of the current line placed by time and pitch,
// and the three-part strips the notes and their glows are drawn as. Pure
// geometry, so the layout can be checked without a window.

#include "game/notes_frame.h"
#include "songs/song.h"

#include <cstdint>

namespace vx {

struct TSingClock;

// Frame `frameNum` of monitor `currentScreen` of `totalScreens`, for that
// many singers at `difficulty` (0 easy, 1 medium, 2 hard, 3 dynamic), on a
// canvas `canvasW` units wide: the frames span it, in one or two columns.
TNotesFrame CreateNotesFrame(int32_t frameNum, int32_t currentScreen, int32_t totalScreens,
                             int32_t singers, int32_t difficulty, float canvasW);
int32_t GetNotesFrameCount(int32_t currentScreen, int32_t totalScreens, int32_t singers);

// Doubles the song's resolution until its first tempo gives at most 80 beats
// per sway period. A resolution of 0 or less reads as 4, and the doubling
// stops at kMaxResolution, so a broken header neither divides by zero nor
// loops.
constexpr int32_t kMaxResolution = 1 << 16;
void AdjustResolution(TSongHeader& header);

// One beat of line `line` in frame `frame`, in design units.
float BeatWidth(const TNotesFrame& frame, const TSentence& line);

// `note` placed in `frame` for the line it belongs to (before any note
// modifier): X relative to the frame's inner start, Y to its base line.
void PlaceNote(const TNotesFrame& frame, const TSentence& line, float height, float screenX,
               TNote& note);
// Never narrower than half (background) or all (note) of its height, so a
// short note keeps its rounded ends.
void ClampNoteWidthHalf(TNote& note);
void ClampNoteWidthFull(TNote& note);

// A note as three quads side by side: left end x0..x1, middle x1..x2, right
// end x2..x3, all from y0 to y1.
struct TNoteStrip {
  float X0 = 0, X1 = 0, X2 = 0, X3 = 0;
  float Y0 = 0, Y1 = 0;
  // Mirrored frames run right to left; the middle is drawn only when it
  // has a length in the frame's direction.
  bool HasMiddle(int16_t direction) const { return direction * X2 > direction * X1; }
};
TNoteStrip NoteStrip(const TNotesFrame& frame, const TNote& note);
// The glow behind a song note reaches a quarter of its height past both ends.
TNoteStrip BackgroundStrip(const TNotesFrame& frame, const TNote& note);

// The note being sung grows with the detection beat rather than jumping a
// whole beat at a time. `pastPause`: the music is past the point a pause
// rewound to.
void GrowSungNote(const TNote& note, float beatWidth, const TSingClock& clock, bool pastPause,
                  int16_t direction, TNoteStrip& strip);
bool NoteIsGrowing(const TNote& note, const TSingClock& clock);

// The star over a perfectly sung note fades within 0.59 s after the note's
// end; always within 0..1.
float StarAlpha(float currentTime, float noteEndTime, float lineAlpha, float noteAlpha);
// Frame 0..15 of the star strip for that alpha.
int32_t StarFrameFor(float alpha);
float StarX(const TNotesFrame& frame, const TSentence& line, const TNote& note, float beatWidth,
            float screenX);

// The pulse of the note glows, 0..1, at music position `seconds`.
float BackgroundPulse(float seconds, float lineAlpha);

} // namespace vx
