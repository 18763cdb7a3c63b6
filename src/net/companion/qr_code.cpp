#include "net/companion/qr_code.h"

#include "core/log.h"

#include <qrencode.h>

#include <memory>
#include <string>

namespace vx::companion {

TQrMatrix QrMatrix(std::string_view text) {
  if (text.empty() || text.size() > kMaxQrText || text.find('\0') != std::string_view::npos)
    return {};
  const std::string terminated(text);
  std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
      QRcode_encodeString8bit(terminated.c_str(), 0, QR_ECLEVEL_M), &QRcode_free);
  if (!code || code->width <= 0) {
    Log().Error("QrMatrix libqrencode made no code");
    return {};
  }
  TQrMatrix matrix;
  matrix.Size = code->width;
  const size_t modules = static_cast<size_t>(code->width) * static_cast<size_t>(code->width);
  matrix.Dark.resize(modules);
  // Bit 0 of each byte is the module's colour; the others say what it is part of.
  for (size_t i = 0; i < modules; ++i)
    matrix.Dark[i] = (code->data[i] & 1) != 0;
  return matrix;
}

} // namespace vx::companion
