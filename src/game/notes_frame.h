#pragma once
// The geometry of one singer's notes strip on the sing screen. The notes
// view builds it, note modifiers may move or mirror it, and the overlays and
// score widgets place themselves by it.

#include <cstdint>

namespace vx {

struct TNotesFrame {
  float X = 0, Y = 0; // left edge and base line
  float Width = 0;    // frame width
  float Height = 20;  // not used for placement
  float MarginX = 20; // inner margin left and right
  float Alpha = 1;
  float Spacing = 0;            // vertical distance of two pitch lines (one whole tone)
  int16_t Direction = 1;        // 1: time runs left to right; -1: mirrored
  int32_t PlayerNum = 0;        // 0-based singer shown in the frame
  float NotesW = 0, NotesH = 0; // note size unit
  int32_t DataPositionType = 0; // layout of the score boxes: 0..3
};

} // namespace vx
