/*
 * Draws the phones screen from the model and the panel in canvas coordinates: the QR code on a
 * white square with address and pairing code beneath it, and beside it an optional server error,
 * the paired phones, the queue and the key help. When the model is disabled or there is no panel,
 * only the off message is drawn. PhonesLayout and QrRects only compute geometry; the drawing
 * functions issue the text and rectangle calls.
 */
#include "screens/phones/phones_view.h"

#include "config/language.h"
#include "game/song_queue.h"
#include "net/companion/companion_service.h"
#include "render/colors.h"
#include "render/draw.h"
#include "render/text.h"
#include "screens/phones/companion_panel.h"
#include "screens/phones/phones_model.h"

#include <algorithm>

namespace vx {

namespace {

constexpr int32_t kQuietModules = 4; // what a reader needs around the code
// The vertical step per list line and the height of the marked bar.
constexpr float kLineStep = 22;
// The queue list shows at most this many entries.
constexpr size_t kQueueLines = 8;

// Falls back to the key itself when there is no Language.
std::string Tr(const char* key) { return Language ? Language->Translate(key) : key; }

TRGBA Named(const char* name, float alpha = 1) {
  // White when there are no Colors.
  const TRGB c = Colors ? Colors->GetColor(name) : TRGB{1, 1, 1};
  return {c.R, c.G, c.B, alpha};
}

void PrintAt(float x, float y, float size, const TRGBA& color, const std::string& line,
             int32_t font = 0) {
  if (!Text)
    return;
  // Every text state is set on each call, so nothing carries over from an earlier print.
  Text->SetFont(font);
  Text->SetAlign(0);
  Text->SetItalic(false);
  Text->SetSize(size);
  Text->SetColor(color);
  Text->SetPosition(x, y);
  Text->Print(line);
}

// A heading, then one line per entry; the chosen one marked while its list
// has the focus.
float PrintList(float x, float y, float w, const std::string& heading,
                const std::vector<std::string>& lines, int32_t chosen, bool focused,
                const std::string& empty) {
  PrintAt(x, y, 8, Named("TextLight"), heading, 1);
  y += 30;
  if (lines.empty()) {
    PrintAt(x + 10, y, 6.5f, Named("TextDim"), empty);
    // Returns the y below the list, so the next one stacks under it.
    return y + kLineStep;
  }
  for (size_t i = 0; i < lines.size(); ++i) {
    // The choice is marked only while its list has the focus.
    const bool mark = focused && int32_t(i) == chosen;
    if (mark)
      DrawColorRect(x, y - 2, w, kLineStep, 0.25, 0.35, 0.6);
    PrintAt(x + 10, y, 6.5f, mark ? Named("White") : Named("TextLight"), lines[i]);
    y += kLineStep;
  }
  return y;
}

std::vector<std::string> QueueLines(const TSongQueue& queue) {
  std::vector<std::string> lines = UpNextLines(
      queue, kQueueLines, [](const std::string& file) { return SongOfQueueFile(file); });
  for (size_t i = 0; i < lines.size(); ++i)
    lines[i] = std::to_string(i + 1) + ". " + lines[i];
  return lines;
}

void DrawOff(float canvasW) {
  // Centres a 600-wide block: canvas 800 gives x = 100, canvas 600 gives 40.
  const float x = std::max(40.0f, canvasW / 2 - 300);
  PrintAt(x, 200, 10, Named("TextLight"), Tr("SING_PHONES_OFF"), 1);
  PrintAt(x, 250, 7, Named("TextDim"), Tr("SING_PHONES_HOW_TO_TURN_ON"));
}

} // namespace

TPhonesLayout PhonesLayout(float canvasW, float canvasH) {
  constexpr float kMargin = 40, kGap = 30, kTop = 100;
  // For a 1600 x 1000 canvas the side is 560, the list width clamp(930, 380, 520) = 520, left
  // (1600 - 1110) / 2 = 245 and the list starts at 835.
  const float side = std::max(320.0f, canvasH * 0.56f);
  const float listW = std::clamp(canvasW - side - kGap - 2 * kMargin, 380.0f, 520.0f);
  const float left = std::max(kMargin, (canvasW - (side + kGap + listW)) / 2);
  return {{left, kTop, side}, left + side + kGap, listW};
}

std::vector<std::array<float, 4>> QrRects(const companion::TQrMatrix& matrix,
                                          const TQrPlacement& where) {
  std::vector<std::array<float, 4>> rects;
  // An empty matrix gives no rectangles, not even the background.
  if (matrix.Size <= 0)
    return rects;
  // The first rectangle is the whole square including the quiet border; it is drawn white.
  rects.push_back({where.X, where.Y, where.Side, where.Side});
  // The side is split into the matrix size plus the quiet modules on each side: size 25 on side
  // 560 gives 560 / 33, about 16.97.
  const float module = where.Side / float(matrix.Size + 2 * kQuietModules);
  const float left = where.X + kQuietModules * module, top = where.Y + kQuietModules * module;
  // A row's run of dark modules is one quad: fewer quads, no seams between them.
  for (int32_t y = 0; y < matrix.Size; ++y)
    for (int32_t x = 0; x < matrix.Size;) {
      if (!matrix.At(x, y)) {
        ++x;
        continue;
      }
      int32_t end = x;
      while (end < matrix.Size && matrix.At(end, y))
        ++end;
      rects.push_back(
          {left + float(x) * module, top + float(y) * module, float(end - x) * module, module});
      // Continues after the run, where the module is light or past the row.
      x = end;
    }
  return rects;
}

void DrawPhonesView(const TPhonesModel& model, const TCompanionPanel* panel, float canvasW,
                    float canvasH) {
  if (!model.Enabled() || !panel) {
    DrawOff(canvasW);
    return;
  }
  const TPhonesLayout layout = PhonesLayout(canvasW, canvasH);
  const TQrPlacement& qr = layout.Qr;
  const auto rects = QrRects(model.Qr(), qr);
  for (size_t i = 0; i < rects.size(); ++i) {
    // Only the first rectangle is white; all others are black.
    const double shade = i == 0 ? 1.0 : 0.0;
    DrawColorRect(rects[i][0], rects[i][1], rects[i][2], rects[i][3], shade, shade, shade);
  }
  const float textY = qr.Y + qr.Side + 10;
  PrintAt(qr.X, textY, 7, Named("TextLight"), panel->Address(), 1);
  // Without a service the code is empty.
  const std::string code = panel->Service ? panel->Service->Pairing().CurrentCode() : "";
  PrintAt(qr.X, textY + 24, 7, Named("Gold"), Tr("SING_PHONES_CODE") + " " + code, 1);

  const float x = layout.ListX;
  float y = qr.Y;
  // A server error adds two lines and 48 units before the lists.
  if (!panel->Error.empty()) {
    PrintAt(x, y, 6.5f, Named("Warning"), Tr("SING_PHONES_SERVER_FAILED"));
    PrintAt(x, y + 18, 6.5f, Named("Warning"), panel->Error);
    y += 48;
  }
  std::vector<std::string> phones;
  for (const auto& phone : model.Phones())
    phones.push_back(phone.Name);
  const bool phonesFocused = model.Focus() == TPhonesModel::TFocus::Phones;
  y = PrintList(x, y, layout.ListW, Tr("SING_PHONES_PAIRED"), phones, model.ChosenPhone(),
                phonesFocused, Tr("SING_PHONES_NONE"));
  y += 16;
  PrintList(x, y, layout.ListW, Tr("SING_PHONES_QUEUE"),
            panel->Queue ? QueueLines(*panel->Queue) : std::vector<std::string>{},
            model.ChosenEntry(), !phonesFocused, Tr("SING_PHONES_QUEUE_EMPTY"));
  // The key help is placed from the bottom of the canvas.
  PrintAt(x, canvasH - 84, 5.5f, Named("TextDim"), Tr("SING_PHONES_KEYS"));
  PrintAt(x, canvasH - 66, 5.5f, Named("TextDim"), Tr("SING_PHONES_KEYS_QUEUE"));
}

} // namespace vx
