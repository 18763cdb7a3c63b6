/*
 * Builds and draws the debug rows. DebugOverlayRows turns a snapshot of figures into positioned
 * label and value rows, adding more rows as the level rises. DrawDebugOverlay fetches the snapshot
 * from the installed source and prints each row.
 */
#include "ui/debug_overlay.h"

#include "render/text.h"

#include <cmath>
#include <cstdio>

namespace vx {

std::function<TDebugFigures()> DebugFiguresSource;

namespace {

// std::lrint rounds in the current rounding mode, which is to-nearest by default, so 59.6 prints
// as 60.
std::string Rounded(double value) { return std::to_string(std::lrint(value)); }

std::string TwoDecimals(double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.2f", value);
  return buffer;
}

} // namespace

std::vector<TDebugRow> DebugOverlayRows(int32_t level, const TDebugFigures& f, float aspectW) {
  std::vector<TDebugRow> rows;
  if (level < 1)
    return rows;
  // A non-positive aspect factor is treated as 1; every other value divides each x, so 70 / 1.25
  // gives 56.
  const float aw = aspectW > 0 ? aspectW : 1;
  TDebugRow fps{0, "FPS:", Rounded(f.FPSAvg), 70 / aw, true};
  fps.Suffix = "(min: " + Rounded(f.FPSMin) + " max: " + Rounded(f.FPSMax) + ")";
  fps.SuffixX = 80 / aw;
  rows.push_back(fps);
  if (level < 2)
    return rows;
  rows.push_back({20, "Sing mod:", f.SingModName, 80 / aw, false});
  rows.push_back({40, "Video texture format:", f.TextureFormatName, 160 / aw, false});
  // The division is integer division, so 1536 bytes shows as 1 KB.
  rows.push_back(
      {60, "System memory usage:", std::to_string(f.MemoryBytes / 1024) + " KB", 250 / aw, true});
  if (level < 3)
    return rows;
  rows.push_back({80, "Current time:", TwoDecimals(f.SongTime), 100 / aw, false});
  rows.push_back({100, "Current beat:", std::to_string(f.CurrentBeat), 130 / aw, true});
  rows.push_back({120, "Current sentence:",
                  f.CurrentSentence ? std::to_string(*f.CurrentSentence) : std::string(), 160 / aw,
                  true});
  // The count is printed minus one, so 3 line entries show as 2.
  if (f.PlayerSentences)
    rows.push_back(
        {140, "Highest player sentence:", std::to_string(*f.PlayerSentences - 1), 220 / aw, true});
  else
    rows.push_back({140, "Highest player sentence:", "no players", 185 / aw, false});
  rows.push_back({160, "VideoFFmpeg frame number:", "unasigned", 240 / aw, true});
  return rows;
}

void DrawDebugOverlay(int32_t level, float aspectW) {
  if (!Text)
    return;
  const TDebugFigures figures = DebugFiguresSource ? DebugFiguresSource() : TDebugFigures{};
  Text->SetFont(2);
  Text->SetItalic(false);
  Text->SetSize(6);
  Text->SetColor({0.9f, 0.9f, 0.9f, 1});
  for (const TDebugRow& row : DebugOverlayRows(level, figures, aspectW)) {
    // The alignment goes back to 0 after each value, so the label and suffix of every row print
    // left-aligned.
    Text->SetAlign(0);
    Text->SetPosition(0, row.Y);
    Text->Print(row.Label);
    Text->SetAlign(row.Right ? 2 : 0);
    Text->SetPosition(row.ValueX, row.Y);
    Text->Print(row.Value);
    Text->SetAlign(0);
    if (!row.Suffix.empty()) {
      Text->SetPosition(row.SuffixX, row.Y);
      Text->Print(row.Suffix);
    }
  }
}

} // namespace vx
