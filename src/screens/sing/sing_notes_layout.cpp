/*
 * Lays out note frames and notes. Fixed tables give, for one to six singers on one or two
 * monitors, how many frames a monitor shows, whether they are small and in one or two columns, and
 * each frame's column, Y and player. CreateNotesFrame turns a table row into a frame in canvas
 * units, and GetNotesFrameCount reads a row's count. The remaining functions are pure geometry the
 * note drawer uses: beat widths, note placement, the edge strips of a note, its background and a
 * growing sung note, and star and pulse values over time.
 */
#include "screens/sing/sing_notes_layout.h"

#include "screens/sing/sing_model.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace vx {

namespace {

struct TFramePlace {
  int32_t Column; // 0 the left (or only) column, 1 the right one
  float Y;
  // Player index of the singer, which also picks the frame's notes collection.
  int32_t Player;
};

// One row of the layout table: the frames of one monitor for a number of
// singers.
struct TFrameLayout {
  int32_t Count;
  bool Small;
  bool TwoColumns;
  // Copied into the frame unchanged.
  int32_t DataPositionType;
  std::array<TFramePlace, 6> Frames;
};

// TwoColumns set to kNarrow gives each frame half the width less the gap.
constexpr bool kWide = false, kNarrow = true;
constexpr int32_t kLeft = 0, kRight = 1;
// The frames keep 20 units from the canvas's sides and 20 between columns.
constexpr float kSideMargin = 20, kColumnGap = 20;

// One monitor: a frame per singer.
constexpr std::array<TFrameLayout, 6> kOneScreen = {{
    {1, false, kWide, 0, {{{kLeft, 450, 0}}}},
    {2, false, kWide, 0, {{{kLeft, 270, 0}, {kLeft, 450, 1}}}},
    {3, true, kWide, 3, {{{kLeft, 200, 0}, {kLeft, 330, 1}, {kLeft, 460, 2}}}},
    {4,
     false,
     kNarrow,
     1,
     {{{kLeft, 270, 0}, {kLeft, 450, 1}, {kRight, 270, 2}, {kRight, 450, 3}}}},
    {5,
     true,
     kNarrow,
     2,
     {{{kLeft, 200, 0}, {kLeft, 330, 1}, {kLeft, 460, 2}, {kRight, 330, 3}, {kRight, 460, 4}}}},
    {6,
     true,
     kNarrow,
     2,
     {{{kLeft, 200, 0},
       {kLeft, 330, 1},
       {kLeft, 460, 2},
       {kRight, 200, 3},
       {kRight, 330, 4},
       {kRight, 460, 5}}}},
}};

// Two monitors share the singers: the first shows the first half.
constexpr TFrameLayout kFirstOne = {1, false, kWide, 0, {{{kLeft, 450, 0}}}};
constexpr TFrameLayout kFirstTwo = {2, false, kWide, 0, {{{kLeft, 270, 0}, {kLeft, 450, 1}}}};
constexpr TFrameLayout kFirstThree = {
    3, true, kWide, 3, {{{kLeft, 200, 0}, {kLeft, 330, 1}, {kLeft, 460, 2}}}};
// Indexed by singers - 1. The first monitor shows one frame for 1 or 2 singers, two for 3 or 4,
// and three for 5 or 6, and the second shows the rest; with one singer, both show player 0.
constexpr std::array<TFrameLayout, 6> kSecondScreen = {{
    {1, false, kWide, 0, {{{kLeft, 450, 0}}}},
    {1, false, kWide, 0, {{{kLeft, 450, 1}}}},
    {1, false, kWide, 0, {{{kLeft, 450, 2}}}},
    {2, false, kWide, 0, {{{kLeft, 270, 2}, {kLeft, 450, 3}}}},
    {2, false, kWide, 0, {{{kLeft, 270, 3}, {kLeft, 450, 4}}}},
    {3, true, kWide, 3, {{{kLeft, 200, 3}, {kLeft, 330, 4}, {kLeft, 460, 5}}}},
}};

const TFrameLayout* LayoutFor(int32_t currentScreen, int32_t totalScreens, int32_t singers) {
  // Fewer than one or more than six singers, or more than two monitors, give no layout: no frames
  // and a default frame.
  if (singers < 1 || singers > 6)
    return nullptr;
  if (totalScreens == 1)
    return &kOneScreen[size_t(singers - 1)];
  if (totalScreens != 2)
    return nullptr;
  if (currentScreen == 0)
    return singers <= 2 ? &kFirstOne : singers <= 4 ? &kFirstTwo : &kFirstThree;
  if (currentScreen == 1)
    return &kSecondScreen[size_t(singers - 1)];
  return nullptr;
}

// Difficulty 0 gives 11, difficulty 2 gives 6, and any other value gives 9.
float NotesHeightFor(int32_t difficulty) {
  switch (difficulty) {
  case 0: return 11;
  case 2: return 6;
  default: return 9;
  }
}

} // namespace

TNotesFrame CreateNotesFrame(int32_t frameNum, int32_t currentScreen, int32_t totalScreens,
                             int32_t singers, int32_t difficulty, float canvasW) {
  // For example, a canvas 800 wide gives wide 760 and narrow 370, and a right-column frame starts
  // at 20 + 390 = 410.
  const float wide = canvasW - 2 * kSideMargin;
  const float narrow = (wide - kColumnGap) / 2;
  TNotesFrame f;
  f.X = kSideMargin;
  f.Y = 0;
  f.Width = wide;
  f.Height = 20;
  f.MarginX = 20;
  f.Alpha = 1;
  f.Spacing = 20;
  f.Direction = 1;
  f.PlayerNum = 0;
  f.DataPositionType = 0;
  f.NotesH = NotesHeightFor(difficulty);
  f.NotesW = f.NotesH;
  const TFrameLayout* layout = LayoutFor(currentScreen, totalScreens, singers);
  // Without a layout the frame keeps the full width, X 20, Y 0 and player 0.
  if (!layout)
    return f;
  f.Width = layout->TwoColumns ? narrow : wide;
  f.DataPositionType = layout->DataPositionType;
  if (layout->Small) {
    f.NotesW *= 0.95f;
    f.NotesH *= 0.95f;
    f.Spacing = 15;
  }
  // A frame number outside the row keeps X 20, Y 0 and player 0, but takes the row's width and
  // size.
  if (frameNum >= 0 && frameNum < layout->Count) {
    const TFramePlace& place = layout->Frames[size_t(frameNum)];
    f.X = kSideMargin + float(place.Column) * (narrow + kColumnGap);
    f.Y = place.Y;
    f.PlayerNum = place.Player;
  }
  return f;
}

int32_t GetNotesFrameCount(int32_t currentScreen, int32_t totalScreens, int32_t singers) {
  const TFrameLayout* layout = LayoutFor(currentScreen, totalScreens, singers);
  return layout ? layout->Count : 0;
}

void AdjustResolution(TSongHeader& header) {
  // Resolution doubles while BPM divided by it exceeds 80, never past kMaxResolution. For example,
  // BPM 400 from resolution 4 gives 8, since 400 / 8 = 50.
  if (header.Resolution <= 0)
    header.Resolution = 4;
  if (header.BPM.empty())
    return;
  const double bpm = header.BPM.front().BPM;
  if (!std::isfinite(bpm))
    return;
  while (bpm / header.Resolution > 80 && header.Resolution < kMaxResolution)
    header.Resolution = std::min(header.Resolution * 2, kMaxResolution);
}

float BeatWidth(const TNotesFrame& frame, const TSentence& line) {
  // Computed in 64 bits so the subtraction cannot overflow. For example, width 760, margin 20 and
  // beats 10 to 29 give 20 beats of 36 units.
  const int64_t beats = int64_t(line.ExtData.LastBeat) - line.ExtData.FirstBeat + 1;
  // A line whose beats run backwards (a broken file) is drawn one beat wide
  // rather than dividing by zero or flipping.
  return (frame.Width - 2 * frame.MarginX) / float(std::max<int64_t>(beats, 1));
}

void PlaceNote(const TNotesFrame& frame, const TSentence& line, float height, float screenX,
               TNote& note) {
  const float bw = BeatWidth(frame, line);
  // Tones are measured from the rounded lowest pitch; each tone above it is half a spacing higher,
  // e.g. tone 2 above it with spacing 20 gives Y -20.
  const float base = std::nearbyint(line.ExtData.LowestPitch);
  const float d = frame.Direction;
  // Direction -1 starts at the right end and runs leftwards.
  note.X = (frame.Direction == 1 ? 0 : frame.Width - 2 * frame.MarginX) +
           d * bw * float(note.BeatStart - line.ExtData.FirstBeat) + 10 * screenX;
  note.Y = (base - note.Tone) * frame.Spacing / 2;
  note.Width = bw * float(note.BeatLength);
  note.Height = height;
  note.Alpha = 1;
  note.Direction = frame.Direction;
}

void ClampNoteWidthHalf(TNote& note) { note.Width = std::max(note.Width, note.Height / 2); }
void ClampNoteWidthFull(TNote& note) { note.Width = std::max(note.Width, note.Height); }

TNoteStrip NoteStrip(const TNotesFrame& frame, const TNote& note) {
  const float sx = frame.X + frame.MarginX;
  const float d = note.Direction;
  TNoteStrip s;
  s.Y0 = frame.Y + note.Y - note.Height / 2;
  s.Y1 = s.Y0 + note.Height;
  s.X0 = sx + note.X;
  // X0 to X1 and X2 to X3 are the end caps, each half a height wide, and X1 to X2 is the middle;
  // direction -1 flips the strip leftwards.
  s.X1 = s.X0 + d * note.Height / 2;
  s.X2 = sx + note.X + d * (note.Width - note.Height / 2);
  s.X3 = sx + note.X + d * note.Width;
  return s;
}

TNoteStrip BackgroundStrip(const TNotesFrame& frame, const TNote& note) {
  const float sx = frame.X + frame.MarginX;
  const float d = note.Direction;
  TNoteStrip s;
  s.Y0 = frame.Y + note.Y - note.Height / 2;
  s.Y1 = s.Y0 + note.Height;
  // With direction 1 the background reaches a quarter height beyond each end of the note.
  s.X0 = sx + note.X - d * note.Height / 4;
  s.X1 = sx + note.X + d * note.Height / 4;
  s.X2 = sx + note.X + note.Width - d * note.Height / 4;
  s.X3 = sx + note.X + note.Width + d * note.Height / 4;
  return s;
}

bool NoteIsGrowing(const TNote& note, const TSingClock& clock) {
  // A note grows while its last beat is the current detection beat.
  return int64_t(note.BeatStart) + note.BeatLength - 1 == clock.CurrentBeatD;
}

void GrowSungNote(const TNote& note, float beatWidth, const TSingClock& clock, bool pastPause,
                  int16_t direction, TNoteStrip& strip) {
  const float h = note.Height;
  // Nothing changes when the note is not growing, is not past the pause, or is no wider than its
  // height plus one.
  if (!NoteIsGrowing(note, clock) || !pastPause || note.BeatLength * beatWidth <= h + 1)
    return;
  const float d = direction;
  float s = 0;
  // For example, beatWidth 30, height 9 and one beat give s = 30 - 10 = 20; at frac 0.25, X2 is
  // pulled back by 15. Longer notes pull back up to one beat.
  if (note.BeatLength == 1)
    s = d * (beatWidth - (h + 1));
  else if ((note.BeatLength - 1) * beatWidth > h + 1)
    s = d * beatWidth;
  else
    s = d * (note.BeatLength * beatWidth - (h + 1));
  const float frac = clock.MidBeatD - std::floor(clock.MidBeatD);
  strip.X2 -= (1 - frac) * s;
  strip.X3 = strip.X2 + d * h / 2;
}

float StarAlpha(float currentTime, float noteEndTime, float lineAlpha, float noteAlpha) {
  // Starts at 1 when the note ends and reaches 0 about 0.59 s later; 0.3 s after the end q is
  // 0.49.
  const float q = 1 - (currentTime - noteEndTime) * 1.7f;
  const float a = q * lineAlpha * noteAlpha;
  return std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 0.0f;
}

// For example, alpha 0.5 gives 7.5, which rounds to frame 8; out-of-range alphas stay within
// frames 0 to 15.
int32_t StarFrameFor(float alpha) { return std::clamp(int32_t(std::lrint(alpha * 15)), 0, 15); }

float StarX(const TNotesFrame& frame, const TSentence& line, const TNote& note, float beatWidth,
            float screenX) {
  const float sx = frame.X + frame.MarginX;
  const int32_t first = line.ExtData.FirstBeat;
  // On notes wider than two note widths the star sits at the note's end; on shorter notes it sits
  // at the start.
  if (note.BeatLength * beatWidth > 2 * frame.NotesW + 1)
    return sx + beatWidth * float(note.BeatStart + note.BeatLength - first) - 0.5f - frame.NotesW +
           2 + 10 * screenX;
  return sx + beatWidth * float(note.BeatStart - first) + 0.5f + frame.NotesW + 2 + 10 * screenX;
}

float BackgroundPulse(float seconds, float lineAlpha) {
  // Swings between 0 and lineAlpha about every 2.09 s; the square root keeps it longer near the
  // top.
  return std::sqrt((std::sin(3 * seconds) + 1) / 2) * lineAlpha;
}

} // namespace vx
