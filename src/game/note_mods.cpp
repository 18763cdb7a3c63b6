/*
 * Applies one modifier, chosen by its number in FMode, to a notes frame and to single notes each
 * time they are drawn. ModeNext walks kModeCycle and ModeName looks the number up in kModeNames.
 * The two modify methods derive wave values from the beat and the song's resolution and write only
 * into the frame or note they are given. The frame method handles modes 1, 2, 8 and 4000, and the
 * note method handles the others.
 */
#include "game/note_mods.h"

#include "songs/song.h"

#include <cmath>
#include <numbers>

namespace vx {

TNoteMods* NoteMods = nullptr;

namespace {

// Modes 16 and 128 are named but not in the cycle, so ModeNext leaves them as they are. So does
// any unnamed value SetMode accepted. After 4000 the cycle wraps to 0.
constexpr int32_t kModeCycle[] = {0,   1,   2,    4,    6,    7,    8,    32,   64,
                                  256, 512, 1024, 1500, 2000, 2500, 3000, 3500, 4000};

struct TModeName {
  int32_t Mode;
  const char* Name;
};

constexpr TModeName kModeNames[] = {
    {0, "none"},
    {1, "Drunk Horizontal"},
    {2, "Drunk Vertical"},
    {4, "Sudden"},
    {6, "Hidden"},
    {7, "Invisible"},
    {8, "Flip Horizontal"},
    {16, "Flip Vertical"},
    {32, "Drunk Horizontal Notes"},
    {64, "Drunk Vertical Notes"},
    {128, "Flip Horizontal Notes"},
    {256, "Flash"},
    {512, "Drop"},
    {1024, "Drunk"},
    {1500, "Pre Zoom In"},
    {2000, "Pre Zoom Out"},
    {2500, "Post Zoom In"},
    {3000, "Post Zoom Out"},
    {3500, "Note Jump"},
    {4000, "Jump"},
};

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// One sway period lasts `resolution` beats.
struct TWave {
  float R;
  // S and C repeat every R beats of x. With resolution 4, S(1) = sin(pi/2) = 1.
  float S(float x) const { return std::sin(kTwoPi * x / R); }
  float C(float x) const { return std::cos(kTwoPi * x / R); }
  // 1 until x reaches 0, falling to 0 at x = R.
  float F(float x) const {
    float f = 1.0f - x / R;
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
  }
};

void Jump(float& x, float& y, const TWave& wave, float beats) {
  // k changes only once every ten beats (rounded), so the offset holds still between steps, within
  // 30 sideways and 20 vertically.
  float k = std::nearbyint(beats / 10.0f);
  x += 30.0f * wave.S(3.0f * k);
  y += 20.0f * wave.C(10.0f * k);
}

void ZoomIn(TNote& note, float f) {
  // X moves by half the lost width, so the note shrinks about its centre. Example: f = 0.5 and
  // width 40 give X + 10 and width 20.
  note.X += note.Width / 2.0f * (1.0f - f);
  note.Width = f * note.Width;
  note.Height = f * note.Height;
  note.Alpha = f;
}

void ZoomOut(TNote& note, float f) {
  note.X -= (1.0f - f) * note.Width;
  // g grows from 1 at f = 1 to 3 at f = 0. Example: width 40 and f = 0.5 give X - 20, width 80 and
  // alpha 0.5.
  float g = 3.0f - 2.0f * f;
  note.Width = g * note.Width;
  note.Height = g * note.Height;
  note.Alpha = f;
}

} // namespace

// Any value outside the range becomes 0, the mode named "none".
void TNoteMods::SetMode(int32_t value) { FMode = value >= 0 && value <= 4000 ? value : 0; }

void TNoteMods::ModeNext() {
  constexpr size_t count = sizeof kModeCycle / sizeof kModeCycle[0];
  for (size_t i = 0; i < count; ++i) {
    if (kModeCycle[i] == FMode) {
      FMode = kModeCycle[(i + 1) % count];
      return;
    }
  }
}

std::string TNoteMods::ModeName(int32_t mode) {
  for (const TModeName& entry : kModeNames)
    if (entry.Mode == mode)
      return entry.Name;
  return "unknown";
}

std::string TNoteMods::GetModeName() const { return ModeName(FMode); }

void TNoteMods::ModifyNoteFrame(TNotesFrame& frame, float currentBeat, int32_t resolution) const {
  if (resolution <= 0) // a song without a usable resolution cannot sway
    return;
  const TWave wave{static_cast<float>(resolution)};
  const float b = currentBeat;
  // The sway lasts 2R beats, and the quarter-phase shift starts it at -1. With resolution 4, beat
  // 0 gives -1 and beat 4 gives 1.
  const float sway = std::sin(kTwoPi * (b / (2.0f * wave.R) - 0.25f));
  switch (FMode) {
  case 1: frame.X += 50.0f * sway; break;
  case 2: frame.Y -= 50.0f * sway; break;
  case 8: frame.Direction = -1; break;
  case 4000: Jump(frame.X, frame.Y, wave, b); break;
  default: break;
  }
}

void TNoteMods::ModifyNote(TNote& note, float currentBeat, int32_t resolution) const {
  if (resolution <= 0)
    return;
  const TWave wave{static_cast<float>(resolution)};
  // Beats until the note starts; negative once it has started.
  const float d = static_cast<float>(note.BeatStart) - currentBeat;
  switch (FMode) {
  case 4: note.Alpha = wave.F(d); break;
  case 6: note.Alpha = 1.0f - wave.F(d); break;
  case 7: note.Alpha = 0.0f; break;
  case 32: note.X += 30.0f * wave.S(d); break;
  case 64: note.Y += 20.0f * wave.S(d); break;
  case 256: note.Alpha = (wave.S(d / 2.0f) + 1.0f) / 2.0f; break;
  case 512: note.Y -= (1.0f - wave.F(d)) * 40.0f; break;
  case 1024:
    note.X += 30.0f * wave.S(d);
    note.Y += 20.0f * wave.C(d);
    break;
  case 1500: ZoomIn(note, wave.F(d)); break;
  case 2000: ZoomOut(note, wave.F(d)); break;
  // The post variants use -d. They keep a note at full size until it starts, then change it over
  // the next R beats.
  case 2500: ZoomIn(note, wave.F(-d)); break;
  case 3000: ZoomOut(note, wave.F(-d)); break;
  case 3500: Jump(note.X, note.Y, wave, -d); break;
  default: break;
  }
}

} // namespace vx
