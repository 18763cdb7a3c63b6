#pragma once
// Decoded pictures and the codecs that read and write them: our own BMP
// reader and writer, JPEG through libjpeg-turbo (with scaled decoding for
// cover thumbnails), PNG through libpng, and a scaler that needs no GL.
// Every decoder treats its input as hostile: a damaged file gives an error
// text, never a crash or an exit of the process.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Rows top to bottom, tightly packed, channels red, green, blue (and alpha
// when `Channels` is 4).
struct TImage {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Channels = 3;
  std::vector<uint8_t> Pixels;

  TImage() = default;
  TImage(int32_t width, int32_t height, int32_t channels);
  bool Empty() const { return Width <= 0 || Height <= 0; }
  bool HasAlpha() const { return Channels == 4; }
  size_t Stride() const { return static_cast<size_t>(Width) * static_cast<size_t>(Channels); }
  uint8_t* Pixel(int32_t x, int32_t y) {
    return Pixels.data() + static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * Channels;
  }
  const uint8_t* Pixel(int32_t x, int32_t y) const {
    return Pixels.data() + static_cast<size_t>(y) * Stride() + static_cast<size_t>(x) * Channels;
  }
};

// Larger pictures are refused before any pixel memory is taken.
constexpr int32_t kMaxImageSide = 16384;
constexpr int64_t kMaxImagePixels = 40ll * 1000 * 1000; // above an 8K photo
bool ImageSizeAllowed(int64_t width, int64_t height);

std::optional<TImage> DecodeBmp(std::string_view bytes, std::string* error = nullptr);
// With `minWidth`/`minHeight` above 0 the picture is decoded at the smallest
// of the sizes 1/8, 1/4, 1/2 and 1/1 that is not below them (much faster for
// thumbnails); otherwise at full size.
std::optional<TImage> DecodeJpeg(std::string_view bytes, std::string* error = nullptr,
                                 int32_t minWidth = 0, int32_t minHeight = 0);
// RGBA when the file has an alpha channel (or a transparent colour) and
// `keepAlpha` is set, otherwise RGB with the colour as stored.
std::optional<TImage> DecodePng(std::string_view bytes, bool keepAlpha,
                                std::string* error = nullptr);

// Decodes by extension ("bmp", "jpg"/"jpeg", "png", lower case, no dot).
std::optional<TImage> DecodeImage(std::string_view bytes, std::string_view extension,
                                  bool keepAlpha, std::string* error = nullptr,
                                  int32_t minWidth = 0, int32_t minHeight = 0);

// 24-bit bottom-up Windows bitmap of an RGB or RGBA picture (alpha dropped).
std::string EncodeBmp(const TImage& image);
// Baseline JPEG of an RGB or RGBA picture (alpha dropped); empty on failure.
std::string EncodeJpeg(const TImage& image, int32_t quality, std::string* error = nullptr);

// Area-averaging resize to exactly width x height (any channel count).
TImage ScaleImage(const TImage& source, int32_t width, int32_t height);
// Keeps the centred columns of a width rounded down to a multiple of 4.
TImage CropWidthToMultipleOf4(const TImage& source);
// A cover thumbnail: pictures that are not a power of two on both sides are
// first cropped as CropWidthToMultipleOf4, then scaled; RGB result.
TImage MakeThumbnail(const TImage& source, int32_t width, int32_t height);
// Reads, decodes (JPEG at a reduced size when that is enough) and scales one
// cover picture to a thumbnail; works without any window or GL context.
std::optional<TImage> LoadCoverThumbnail(const std::filesystem::path& file, int32_t width,
                                         int32_t height, std::string* error = nullptr);

// Smallest power of two not below `value` (1 for 0 or less).
int32_t NextPowerOfTwo(int32_t value);
bool IsPowerOfTwo(int32_t value);

} // namespace vx
