// Where the notes frames and the notes of a line go on the sing screen.
#include "screens/sing/sing_model.h"
#include "screens/sing/sing_notes_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace vx {
namespace {

// The fields are the monitor index, the monitor count and the singer count. Small frames expect
// spacing 15 and notes 9 * 0.95 high instead of 20 and 9.
struct TFrameCase {
  int32_t Screen, Screens, Singers;
  // x, y, player of every frame, in order
  std::vector<std::array<float, 3>> Frames;
  float Width;
  bool Small;
  int32_t DataPositionType;
};

class NotesFrameLayout : public testing::TestWithParam<TFrameCase> {};

// The frame count must match the listed frames. Each frame is then built at difficulty 1 on an 800
// canvas and checked.
TEST_P(NotesFrameLayout, PlacesEverySingersFrame) {
  const TFrameCase& c = GetParam();
  ASSERT_EQ(GetNotesFrameCount(c.Screen, c.Screens, c.Singers), int32_t(c.Frames.size()));
  for (size_t i = 0; i < c.Frames.size(); ++i) {
    SCOPED_TRACE(i);
    const TNotesFrame f = CreateNotesFrame(int32_t(i), c.Screen, c.Screens, c.Singers, 1, 800);
    EXPECT_FLOAT_EQ(f.X, c.Frames[i][0]);
    EXPECT_FLOAT_EQ(f.Y, c.Frames[i][1]);
    EXPECT_EQ(f.PlayerNum, int32_t(c.Frames[i][2]));
    EXPECT_FLOAT_EQ(f.Width, c.Width);
    EXPECT_FLOAT_EQ(f.Spacing, c.Small ? 15 : 20);
    EXPECT_FLOAT_EQ(f.NotesH, c.Small ? 9 * 0.95f : 9);
    EXPECT_EQ(f.DataPositionType, c.DataPositionType);
    EXPECT_EQ(f.Direction, 1);
    EXPECT_FLOAT_EQ(f.MarginX, 20);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Singers, NotesFrameLayout,
    testing::Values(
        TFrameCase{0, 1, 1, {{20, 450, 0}}, 760, false, 0},
        TFrameCase{0, 1, 2, {{20, 270, 0}, {20, 450, 1}}, 760, false, 0},
        TFrameCase{0, 1, 3, {{20, 200, 0}, {20, 330, 1}, {20, 460, 2}}, 760, true, 3},
        TFrameCase{
            0, 1, 4, {{20, 270, 0}, {20, 450, 1}, {410, 270, 2}, {410, 450, 3}}, 370, false, 1},
        TFrameCase{0,
                   1,
                   5,
                   {{20, 200, 0}, {20, 330, 1}, {20, 460, 2}, {410, 330, 3}, {410, 460, 4}},
                   370,
                   true,
                   2},
        TFrameCase{
            0,
            1,
            6,
            {{20, 200, 0}, {20, 330, 1}, {20, 460, 2}, {410, 200, 3}, {410, 330, 4}, {410, 460, 5}},
            370,
            true,
            2},
        // Two monitors: the first shows the first half of the singers.
        TFrameCase{0, 2, 1, {{20, 450, 0}}, 760, false, 0},
        TFrameCase{0, 2, 2, {{20, 450, 0}}, 760, false, 0},
        TFrameCase{0, 2, 3, {{20, 270, 0}, {20, 450, 1}}, 760, false, 0},
        TFrameCase{0, 2, 4, {{20, 270, 0}, {20, 450, 1}}, 760, false, 0},
        TFrameCase{0, 2, 5, {{20, 200, 0}, {20, 330, 1}, {20, 460, 2}}, 760, true, 3},
        TFrameCase{0, 2, 6, {{20, 200, 0}, {20, 330, 1}, {20, 460, 2}}, 760, true, 3},
        // ... and the second the rest; one singer shows on both.
        TFrameCase{1, 2, 1, {{20, 450, 0}}, 760, false, 0},
        TFrameCase{1, 2, 2, {{20, 450, 1}}, 760, false, 0},
        TFrameCase{1, 2, 3, {{20, 450, 2}}, 760, false, 0},
        TFrameCase{1, 2, 4, {{20, 270, 2}, {20, 450, 3}}, 760, false, 0},
        TFrameCase{1, 2, 5, {{20, 270, 3}, {20, 450, 4}}, 760, false, 0},
        TFrameCase{1, 2, 6, {{20, 200, 3}, {20, 330, 4}, {20, 460, 5}}, 760, true, 3},
        // No singers, too many, or a third monitor: no frames.
        TFrameCase{0, 1, 0, {}, 760, false, 0}, TFrameCase{0, 1, 7, {}, 760, false, 0},
        TFrameCase{0, 3, 2, {}, 760, false, 0}, TFrameCase{2, 2, 2, {}, 760, false, 0}));

// At difficulty 2 (Hard), NotesH is 6, so the notes are 12 high.
TEST(NotesFrame, OneSingerAtHardHasTwelveUnitHighNotes) {
  const TNotesFrame f = CreateNotesFrame(0, 0, 1, 1, 2, 800);
  EXPECT_FLOAT_EQ(f.X, 20);
  EXPECT_FLOAT_EQ(f.Y, 450);
  EXPECT_FLOAT_EQ(f.Width, 760);
  EXPECT_FLOAT_EQ(2 * f.NotesH, 12);
}

// Difficulties 0, 1, 2 and 3 give heights 11, 9, 6 and 9, and the width always equals the height,
// even on a 1067 canvas.
TEST(NotesFrame, NoteSizeFollowsDifficulty) {
  for (auto [difficulty, h] : {std::pair{0, 11.0f}, {1, 9.0f}, {2, 6.0f}, {3, 9.0f}}) {
    const TNotesFrame f = CreateNotesFrame(0, 0, 1, 1, difficulty, 1067);
    EXPECT_FLOAT_EQ(f.NotesH, h);
    EXPECT_FLOAT_EQ(f.NotesW, h) << "notes keep their shape on every canvas";
  }
}

// The frames span the canvas of each window shape: 20 units from its sides,
// 20 between two columns, the right column starting past the middle.
TEST(NotesFrame, FramesSpanTheCanvasOfEachShape) {
  // The wide width is the canvas minus 40. The narrow width is (canvas - 60) / 2, for example
  // (1067 - 60) / 2 = 503.5, and the right column starts at 20 + narrow + 20 = 543.5.
  struct TCase {
    const char* Shape;
    float CanvasW, Wide, Narrow, RightX;
  };
  for (const TCase& c :
       {TCase{"4:3", 800, 760, 370, 410}, TCase{"16:10", 960, 920, 450, 490},
        TCase{"16:9", 1067, 1027, 503.5f, 543.5f}, TCase{"21:9", 1400, 1360, 670, 710}}) {
    SCOPED_TRACE(c.Shape);
    const TNotesFrame one = CreateNotesFrame(0, 0, 1, 1, 1, c.CanvasW);
    EXPECT_FLOAT_EQ(one.X, 20);
    EXPECT_FLOAT_EQ(one.Width, c.Wide);
    EXPECT_FLOAT_EQ(one.X + one.Width, c.CanvasW - 20);
    for (int32_t singers : {4, 6}) {
      const TNotesFrame left = CreateNotesFrame(0, 0, 1, singers, 1, c.CanvasW);
      const TNotesFrame right = CreateNotesFrame(singers - 1, 0, 1, singers, 1, c.CanvasW);
      EXPECT_FLOAT_EQ(left.X, 20);
      EXPECT_FLOAT_EQ(left.Width, c.Narrow);
      EXPECT_FLOAT_EQ(right.X, c.RightX);
      EXPECT_FLOAT_EQ(right.X + right.Width, c.CanvasW - 20);
    }
    // The second monitor has the same canvas.
    const TNotesFrame second = CreateNotesFrame(0, 1, 2, 2, 1, c.CanvasW);
    EXPECT_FLOAT_EQ(second.Width, c.Wide);
  }
}

// A resolution of 0 or less starts at 4, then doubles while BPM / resolution is above 80. So 320 /
// 4 = 80 stays at 4, while 324 / 4 = 81 becomes 8.
TEST(NotesResolution, DoublesUntilEightyBeatsOrFewer) {
  struct TCase {
    double Bpm;
    int32_t Resolution, Expected;
  };
  for (const TCase& c : {TCase{1200, 4, 16}, TCase{300, 4, 4}, TCase{320, 4, 4}, TCase{324, 4, 8},
                         TCase{1200, 0, 16}, TCase{1200, -3, 16}, TCase{60, 0, 4}}) {
    SCOPED_TRACE(c.Bpm);
    TSongHeader h;
    h.BPM.push_back({c.Bpm, 0});
    h.Resolution = c.Resolution;
    AdjustResolution(h);
    EXPECT_EQ(h.Resolution, c.Expected);
  }
}

// A tempo of 1e30 stops at kMaxResolution. An infinite tempo with resolution 0 ends at 4.
TEST(NotesResolution, AHugeTempoStopsAtTheCap) {
  TSongHeader h;
  h.BPM.push_back({1e30, 0});
  h.Resolution = 4;
  AdjustResolution(h);
  EXPECT_EQ(h.Resolution, kMaxResolution);
  h.BPM.front().BPM = std::numeric_limits<double>::infinity();
  h.Resolution = 0;
  AdjustResolution(h);
  EXPECT_EQ(h.Resolution, 4);
}

// Only the ExtData fields that placement reads are set: first beat, last beat and lowest pitch.
TSentence Line(int32_t first, int32_t last, float lowest) {
  TSentence line;
  line.ExtData.FirstBeat = first;
  line.ExtData.LastBeat = last;
  line.ExtData.LowestPitch = lowest;
  return line;
}

TNote Note(int32_t start, int32_t length, float tone) {
  TNote n;
  n.BeatStart = start;
  n.BeatLength = length;
  n.Tone = tone;
  return n;
}

// The notes run from x 40 across 720, and a 40-beat line makes each beat 720 / 40 = 18 wide. Beat
// 110 is 10 beats in, so x is 180, and the tone equals the lowest, so y is 0. The full clamp
// widens the note to the 22 height passed in. The glow, given 44, is widened to half of that.
TEST(NotePlacement, OneBeatOfFortyIsEighteenWideAndWidenedToItsHeight) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 0, 800); // easy: notes 22 high
  const TSentence line = Line(100, 139, 3);
  TNote n = Note(110, 1, 3);
  PlaceNote(frame, line, 2 * frame.NotesH, 0, n);
  EXPECT_FLOAT_EQ(n.Width, 18);
  EXPECT_FLOAT_EQ(n.X, 180);
  EXPECT_FLOAT_EQ(n.Y, 0);
  ClampNoteWidthFull(n);
  EXPECT_FLOAT_EQ(n.Width, 22);
  TNote bg = Note(110, 1, 3);
  PlaceNote(frame, line, 4 * frame.NotesH, 0, bg);
  ClampNoteWidthHalf(bg);
  EXPECT_FLOAT_EQ(bg.Width, 22);
}

// Each semitone rises half of the 20 spacing, so two semitones give y -20. Height is taken as
// passed, and alpha is full.
TEST(NotePlacement, PitchRisesHalfASpacingPerSemitoneAboveTheRoundedLowest) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  // 4.5 rounds to 4 (ties to even), so tone 6 sits two semitones up.
  const TSentence line = Line(0, 9, 4.5f);
  TNote n = Note(0, 2, 6);
  PlaceNote(frame, line, 18, 0, n);
  EXPECT_FLOAT_EQ(n.Y, -20);
  EXPECT_FLOAT_EQ(n.Height, 18);
  EXPECT_FLOAT_EQ(n.Alpha, 1);
}

// At 18 units a beat, the note's start lies 180 from the line's start and is counted back from the
// right edge 720. X3 is 36, the note's two beats, short of its x.
TEST(NotePlacement, MirroredFrameRunsFromTheRight) {
  TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  frame.Direction = -1;
  const TSentence line = Line(0, 39, 0);
  TNote n = Note(10, 2, 0);
  PlaceNote(frame, line, 18, 1, n);
  EXPECT_FLOAT_EQ(n.X, 720 - 180 + 10);
  EXPECT_EQ(n.Direction, -1);
  const TNoteStrip s = NoteStrip(frame, n);
  EXPECT_FLOAT_EQ(s.X3, 40 + n.X - 36);
  EXPECT_TRUE(s.HasMiddle(-1));
}

// A line whose last beat comes before its first gets the frame's whole 720 as its beat width.
TEST(NotePlacement, ABackwardsLineDoesNotDivideByZero) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 1, 800);
  const TSentence line = Line(10, 8, 0);
  EXPECT_FLOAT_EQ(BeatWidth(frame, line), 720);
}

// Hard notes are 12 high, so the ends are 6 wide. X0 is 40 + 100, and X2 is 140 + 72 - 6. The y
// span is 450 - 10, minus 6 and plus 6. A glow 24 high gets ends 12 wide around the same middle.
TEST(NoteStrips, ThreePartsOfANoteAndItsGlow) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 2, 800); // hard, at y 450
  TNote n = Note(4, 4, 0);
  n.X = 100, n.Y = -10, n.Width = 72, n.Height = 12, n.Direction = 1;
  const TNoteStrip s = NoteStrip(frame, n);
  EXPECT_FLOAT_EQ(s.X0, 140);
  EXPECT_FLOAT_EQ(s.X1, 146);
  EXPECT_FLOAT_EQ(s.X2, 206);
  EXPECT_FLOAT_EQ(s.X3, 212);
  EXPECT_FLOAT_EQ(s.Y0, 434);
  EXPECT_FLOAT_EQ(s.Y1, 446);
  n.Height = 24;
  const TNoteStrip g = BackgroundStrip(frame, n);
  EXPECT_FLOAT_EQ(g.X0, 134);
  EXPECT_FLOAT_EQ(g.X1, 146);
  EXPECT_FLOAT_EQ(g.X2, 206);
  EXPECT_FLOAT_EQ(g.X3, 218);
  // A note no longer than its height has no middle.
  n.Width = 24;
  EXPECT_FALSE(NoteStrip(frame, n).HasMiddle(1));
}

// A 20-beat line makes each beat 720 / 20 = 36 wide. X3 stays one end width (6) past the moved X2.
TEST(SungNotes, TheNoteBeingSungGrowsWithTheBeat) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 2, 800);
  const TSentence line = Line(0, 19, 0); // 36 per beat
  TSingClock clock;
  struct TCase {
    int32_t Length;
    float Frac, Shift; // x2 moves back by Shift
  };
  // one beat: (36 - 13) * (1 - frac); longer: a whole beat * (1 - frac)
  for (const TCase& c : {TCase{1, 0.25f, 23 * 0.75f}, TCase{3, 0.5f, 18}, TCase{3, 0.0f, 36}}) {
    SCOPED_TRACE(c.Length);
    TNote n = Note(5, c.Length, 0);
    PlaceNote(frame, line, 12, 0, n);
    ClampNoteWidthFull(n);
    clock.CurrentBeatD = 5 + c.Length - 1;
    clock.MidBeatD = float(clock.CurrentBeatD) + c.Frac;
    const TNoteStrip before = NoteStrip(frame, n);
    TNoteStrip s = before;
    GrowSungNote(n, BeatWidth(frame, line), clock, true, 1, s);
    EXPECT_NEAR(before.X2 - s.X2, c.Shift, 1e-4);
    EXPECT_FLOAT_EQ(s.X3, s.X2 + 6);
    // Before the pause point, or once the beat has passed, it stands still.
    TNoteStrip still = before;
    GrowSungNote(n, BeatWidth(frame, line), clock, false, 1, still);
    EXPECT_FLOAT_EQ(still.X2, before.X2);
    clock.CurrentBeatD += 1;
    GrowSungNote(n, BeatWidth(frame, line), clock, true, 1, still);
    EXPECT_FLOAT_EQ(still.X2, before.X2);
  }
}

// The alpha falls 1.7 per second after the note's end, so after 0.2 s it is 0.66, and it is
// clamped to 0..1. A NaN third argument gives 0. The star frame is alpha * 15, rounded.
TEST(SungNotes, StarFadesWithinAFractionOfASecondAndStaysInRange) {
  EXPECT_FLOAT_EQ(StarAlpha(10, 10, 1, 1), 1);
  EXPECT_NEAR(StarAlpha(10.2f, 10, 1, 1), 0.66f, 1e-5);
  EXPECT_FLOAT_EQ(StarAlpha(10.6f, 10, 1, 1), 0);
  EXPECT_FLOAT_EQ(StarAlpha(30, 10, 1, 1), 0);
  // A note whose end lies ahead (a rewind) never shows brighter than full.
  EXPECT_FLOAT_EQ(StarAlpha(5, 10, 1, 1), 1);
  EXPECT_FLOAT_EQ(StarAlpha(5, 10, std::numeric_limits<float>::quiet_NaN(), 1), 0);
  EXPECT_EQ(StarFrameFor(1), 15);
  EXPECT_EQ(StarFrameFor(0.5f), 8); // 7.5 rounds to even
  EXPECT_EQ(StarFrameFor(0), 0);
}

// Both expected sums start at 40 plus the fourth argument times a beat: the end beat 5 with last
// argument 0, and the start beat 2 with 1.
TEST(SungNotes, StarSitsAtTheEndOfALongNoteAndTheStartOfAShortOne) {
  const TNotesFrame frame = CreateNotesFrame(0, 0, 1, 1, 2, 800); // NotesW 6
  const TSentence line = Line(0, 19, 0);
  EXPECT_FLOAT_EQ(StarX(frame, line, Note(2, 3, 0), 36, 0), 40 + 36 * 5 - 0.5f - 6 + 2);
  EXPECT_FLOAT_EQ(StarX(frame, line, Note(2, 3, 0), 4, 1), 40 + 4 * 2 + 0.5f + 6 + 2 + 10);
}

// These are two sample points of the glow pulse for given angles and line alphas.
TEST(NoteGlow, PulsesBetweenDarkAndTheLineAlpha) {
  EXPECT_NEAR(BackgroundPulse(float(std::numbers::pi / 6), 0.5f), 0.5f, 1e-5);
  EXPECT_NEAR(BackgroundPulse(float(std::numbers::pi / 2), 1), 0, 1e-3);
}

} // namespace
} // namespace vx
