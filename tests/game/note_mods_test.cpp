/*
 * Checks TNoteMods, which shifts, scales and fades notes and the notes frame according to a
 * numeric mode, by applying a mode to one fixed note and comparing the result. PlacedNote puts
 * that note at X 100, Y 50, 40 by 10, fully opaque, and Modified runs it through ModifyNote at a
 * given current beat. The resolution defaults to 4 beats, which is the period the expected values
 * are measured against. The tests also pin which modes SetMode accepts, the order ModeNext cycles
 * through, and the names ModeName returns.
 */
#include "game/note_mods.h"

#include "songs/song.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace vx {
namespace {

TNote PlacedNote(int32_t beatStart) {
  TNote note;
  note.BeatStart = beatStart;
  note.BeatLength = 2;
  note.X = 100;
  note.Y = 50;
  note.Width = 40;
  note.Height = 10;
  note.Alpha = 1;
  return note;
}

TNote Modified(int32_t mode, int32_t beatStart, float currentBeat, int32_t resolution = 4) {
  TNoteMods mods;
  mods.SetMode(mode);
  TNote note = PlacedNote(beatStart);
  mods.ModifyNote(note, currentBeat, resolution);
  return note;
}

TEST(NoteModsTest, SetModeAcceptsOnlyTheKnownRange) {
  TNoteMods mods;
  EXPECT_EQ(mods.Mode(), 0);
  mods.SetMode(4001);
  EXPECT_EQ(mods.Mode(), 0);
  mods.SetMode(3500);
  mods.SetMode(-1);
  EXPECT_EQ(mods.Mode(), 0);
  mods.SetMode(5);
  // 5 has no name yet is accepted, so acceptance follows the range and not the list of names.
  EXPECT_EQ(mods.Mode(), 5);
  EXPECT_EQ(mods.GetModeName(), "unknown");
}

TEST(NoteModsTest, ModeNextWalksTheCycleAndLeavesOthersAlone) {
  TNoteMods mods;
  const int32_t cycle[] = {1,   2,    4,    6,    7,    8,    32,   64,   256,
                           512, 1024, 1500, 2000, 2500, 3000, 3500, 4000, 0};
  // Starting from 0, ModeNext visits these 17 modes and then returns to 0.
  for (int32_t expected : cycle) {
    mods.ModeNext();
    EXPECT_EQ(mods.Mode(), expected);
  }
  for (int32_t outside : {16, 128}) {
    mods.SetMode(outside);
    mods.ModeNext();
    EXPECT_EQ(mods.Mode(), outside);
  }
}

TEST(NoteModsTest, Names) {
  EXPECT_EQ(TNoteMods::ModeName(0), "none");
  EXPECT_EQ(TNoteMods::ModeName(16), "Flip Vertical");
  EXPECT_EQ(TNoteMods::ModeName(1024), "Drunk");
  EXPECT_EQ(TNoteMods::ModeName(4000), "Jump");
  EXPECT_EQ(TNoteMods::ModeName(3), "unknown");
}

TEST(NoteModsTest, SuddenAndHiddenFadeOverOnePeriod) {
  struct {
    float Ahead;
    float Sudden;
  } cases[] = {{8, 0}, {4, 0}, {2, 0.5f}, {1, 0.75f}, {0, 1}, {-3, 1}};
  for (const auto& c : cases) {
    // Note at beat 10, current beat 10 - ahead.
    EXPECT_FLOAT_EQ(Modified(4, 10, 10 - c.Ahead).Alpha, c.Sudden) << c.Ahead;
    EXPECT_FLOAT_EQ(Modified(6, 10, 10 - c.Ahead).Alpha, 1 - c.Sudden) << c.Ahead;
  }
  EXPECT_EQ(Modified(7, 10, 0).Alpha, 0);
}

TEST(NoteModsTest, ZoomsAtTheStartOfTheirPeriod) {
  TNote in = Modified(1500, 10, 6); // R = 4 beats ahead
  EXPECT_FLOAT_EQ(in.Width, 0);
  EXPECT_FLOAT_EQ(in.Height, 0);
  EXPECT_FLOAT_EQ(in.Alpha, 0);
  // A zoom in starts from zero size at the note's centre, 100 + 40 / 2 = 120.
  EXPECT_FLOAT_EQ(in.X, 120);
  TNote out = Modified(2000, 10, 6);
  // A zoom out starts at three times the size, 120 by 30, centred on the same point, so X is 120 -
  // 60.
  EXPECT_FLOAT_EQ(out.Width, 120);
  EXPECT_FLOAT_EQ(out.Height, 30);
  EXPECT_FLOAT_EQ(out.X, 60);
  EXPECT_FLOAT_EQ(out.Alpha, 0);
  // Post zooms mirror them in time: untouched until the note starts.
  TNote before = Modified(2500, 10, 6);
  EXPECT_FLOAT_EQ(before.Width, 40);
  EXPECT_FLOAT_EQ(before.Alpha, 1);
  TNote after = Modified(3000, 10, 12); // 2 beats past its start
  // Halfway through the 4-beat period the note is twice its size, 80 wide, still centred on 120 so
  // X is 80, with alpha at one half.
  EXPECT_FLOAT_EQ(after.Width, 80);
  EXPECT_FLOAT_EQ(after.X, 80);
  EXPECT_FLOAT_EQ(after.Alpha, 0.5f);
}

TEST(NoteModsTest, SwayAndDrop) {
  // A quarter period ahead: sin = 1, cos = 0.
  TNote drunk = Modified(1024, 11, 10);
  // The horizontal sway amplitude is 30 and the vertical one 20, as the single-axis modes 32 and
  // 64 show below.
  EXPECT_NEAR(drunk.X, 130, 1e-4);
  EXPECT_NEAR(drunk.Y, 50, 1e-4);
  EXPECT_NEAR(Modified(32, 11, 10).X, 130, 1e-4);
  EXPECT_NEAR(Modified(64, 11, 10).Y, 70, 1e-4);
  EXPECT_NEAR(Modified(256, 11, 10).Alpha, (std::sin(std::numbers::pi / 4) + 1) / 2, 1e-6);
  // Far-off notes hang 40 higher and drop into place as they start.
  EXPECT_FLOAT_EQ(Modified(512, 20, 10).Y, 10);
  // Two beats ahead, half the period, the note is half way down: 50 - 40 / 2 = 30.
  EXPECT_FLOAT_EQ(Modified(512, 12, 10).Y, 30);
  EXPECT_FLOAT_EQ(Modified(512, 10, 10).Y, 50);
}

TEST(NoteModsTest, JumpsRoundTheirStepHalvesToEven) {
  // k = round(15 / 10) = 2 and round(25 / 10) = 2: the same position.
  TNote at15 = Modified(3500, 0, 15);
  TNote at25 = Modified(3500, 0, 25);
  float expectedX = 100 + 30 * std::sin(2 * std::numbers::pi_v<float> * 6 / 4);
  float expectedY = 50 + 20 * std::cos(2 * std::numbers::pi_v<float> * 20 / 4);
  EXPECT_NEAR(at15.X, expectedX, 1e-3);
  EXPECT_NEAR(at15.Y, expectedY, 1e-3);
  EXPECT_FLOAT_EQ(at25.X, at15.X);
  EXPECT_FLOAT_EQ(at25.Y, at15.Y);
}

TEST(NoteModsTest, FrameModes) {
  TNoteMods mods;
  TNotesFrame frame;
  frame.X = 20;
  frame.Y = 300;
  mods.SetMode(1);
  mods.ModifyNoteFrame(frame, 0, 4);
  EXPECT_NEAR(frame.X, -30, 1e-4);
  mods.SetMode(2);
  mods.ModifyNoteFrame(frame, 4, 4);
  EXPECT_NEAR(frame.Y, 250, 1e-4);
  mods.SetMode(8);
  mods.ModifyNoteFrame(frame, 0, 4);
  EXPECT_EQ(frame.Direction, -1);
  // Note modes leave the frame alone, frame modes the notes.
  TNotesFrame untouched;
  mods.SetMode(1500);
  mods.ModifyNoteFrame(untouched, 3, 4);
  EXPECT_EQ(untouched.X, 0);
  EXPECT_EQ(Modified(8, 10, 0).X, 100);
}

TEST(NoteModsTest, ZeroResolutionChangesNothing) {
  // With a resolution of 0 there is no period, and the note keeps its position and full alpha.
  TNote note = Modified(1024, 10, 3, 0);
  EXPECT_EQ(note.X, 100);
  EXPECT_EQ(note.Y, 50);
  EXPECT_EQ(Modified(4, 10, 3, 0).Alpha, 1);
}

} // namespace
} // namespace vx
