#pragma once
// The figures a screen prints in its corner when the Debug setting is on.
// The layers above the UI know them; they install a source.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vx {

struct TDebugFigures {
  double FPSAvg = 0, FPSMin = 0, FPSMax = 0;
  std::string SingModName;
  std::string TextureFormatName;
  int64_t MemoryBytes = 0;
  double SongTime = 0;
  int32_t CurrentBeat = 0;
  std::optional<int32_t> CurrentSentence; // when a song is loaded
  std::optional<int32_t>
      PlayerSentences; // line entries of the first player, when there are players
};

// Installed by the application; unset, the overlay prints zeros.
extern std::function<TDebugFigures()> DebugFiguresSource;

// One row of the overlay: a label at x 0 and a value at `ValueX` (already
// divided by the screen's aspect correction), right-aligned when `Right`.
struct TDebugRow {
  float Y = 0;
  std::string Label;
  std::string Value;
  float ValueX = 0;
  bool Right = false;
  std::string Suffix; // printed left-aligned at `SuffixX` after the value
  float SuffixX = 0;
};
std::vector<TDebugRow> DebugOverlayRows(int32_t level, const TDebugFigures& figures, float aspectW);

// Prints the rows of `level` with the text renderer.
void DrawDebugOverlay(int32_t level, float aspectW);

} // namespace vx
