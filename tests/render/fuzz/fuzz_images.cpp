// libFuzzer target: the picture decoders (our BMP reader, JPEG and PNG) and
// the thumbnail scaler behind them. The first byte picks the decoder and
// whether a reduced-size JPEG decode is asked for; the rest is the file.
#include "render/image.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1)
    return 0;
  static const char* const kExtensions[] = {"bmp", "jpg", "png"};
  const std::string_view extension = kExtensions[data[0] % 3];
  const int32_t minSide = (data[0] & 0x80) ? 128 : 0;
  const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  std::string error;
  auto image = vx::DecodeImage(bytes, extension, (data[0] & 0x40) != 0, &error, minSide, minSide);
  if (!image) {
    if (error.empty())
      std::abort(); // every failure carries its reason
    return 0;
  }
  if (image->Empty() ||
      image->Pixels.size() != image->Stride() * static_cast<size_t>(image->Height))
    std::abort();
  vx::TImage thumbnail = vx::MakeThumbnail(*image, 16, 16);
  if (thumbnail.Width != 16 || thumbnail.Height != 16)
    std::abort();
  return 0;
}
