#pragma once
// Draws the phones screen's model: the QR code as plain quads (a white quiet
// zone of four modules, black modules), the address and code beside it, the
// phones and the queue. Reads the model and the panel, changes neither.

#include "net/companion/qr_code.h"

#include <array>
#include <string>
#include <vector>

namespace vx {

class TPhonesModel;
struct TCompanionPanel;

// Where the QR code goes: a square of `Side` units with its quiet zone.
struct TQrPlacement {
  float X = 0, Y = 0, Side = 0;
};
// Where everything goes on a canvas of canvasW x canvasH units: the code's
// square (at least 320 units a side) and, right of it, the lists. The pair
// stands in the middle of a wide canvas, the lists growing to 520 units.
struct TPhonesLayout {
  TQrPlacement Qr;
  float ListX = 0, ListW = 0;
};
TPhonesLayout PhonesLayout(float canvasW, float canvasH);

// The quads of the dark modules in canvas units (x, y, w, h each), for
// `matrix` placed at `where`; the first rectangle is the white square.
std::vector<std::array<float, 4>> QrRects(const companion::TQrMatrix& matrix,
                                          const TQrPlacement& where);

void DrawPhonesView(const TPhonesModel& model, const TCompanionPanel* panel, float canvasW,
                    float canvasH);

} // namespace vx
