#pragma once
// The pairing address drawn as a QR code (libqrencode, error correction M).

#include <string_view>
#include <vector>

namespace vx::companion {

struct TQrMatrix {
  int Size = 0;           // modules on a side; 0 when there is no code
  std::vector<bool> Dark; // Size * Size modules, row after row
  bool At(int x, int y) const { return Dark[static_cast<size_t>(y * Size + x)]; }
};

// Texts longer than this are refused (an address is far shorter).
constexpr size_t kMaxQrText = 1024;

// The code of `text` (bytes as given); empty for text that is empty, longer
// than kMaxQrText or holds a zero byte, or that libqrencode refuses.
TQrMatrix QrMatrix(std::string_view text);

} // namespace vx::companion
