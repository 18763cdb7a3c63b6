/*
 * Turns BMP, JPEG and PNG bytes into TImage pixel buffers, encodes pictures back to BMP or JPEG,
 * and scales them with fixed-point area weights. Every decoder checks the picture's size with
 * ImageSizeAllowed before allocating, and returns nullopt with a reason in error on failure. The
 * JPEG paths route libjpeg's fatal errors through setjmp into a helper that owns no objects with
 * destructors, so the caller can always destroy the codec state. A cover thumbnail takes the path
 * LoadCoverThumbnail, DecodeImage, MakeThumbnail and ScaleImage, which scales columns into a
 * 16-bit intermediate and then narrows rows.
 */
#include "render/image.h"

#include "core/files.h"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
// jpeglib.h must come first: jerror.h relies on its types.
#include <jerror.h>
#include <png.h>

namespace vx {

// A negative side gives an empty buffer, although Width and Height keep the values passed in.
TImage::TImage(int32_t width, int32_t height, int32_t channels)
    : Width(width), Height(height), Channels(channels),
      Pixels(static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0)) *
             static_cast<size_t>(channels)) {}

bool ImageSizeAllowed(int64_t width, int64_t height) {
  // The arguments are 64-bit, so the product cannot overflow for any side within the limit.
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

int32_t NextPowerOfTwo(int32_t value) {
  int32_t result = 1;
  // Examples: 600 gives 1024, and 0 or a negative value gives 1; the loop stops at 1 << 30.
  while (result < value && result < (1 << 30))
    result <<= 1;
  return result;
}

// Clearing the lowest set bit leaves 0 only for a single bit; 0 and negative values are rejected.
bool IsPowerOfTwo(int32_t value) { return value > 0 && (value & (value - 1)) == 0; }

namespace {

void SetError(std::string* error, const std::string& text) {
  if (error)
    *error = text;
}

// ---- BMP -------------------------------------------------------------------

uint32_t ReadU32(const uint8_t* p) {
  // The top byte is widened to 32 bits before the shift, so it never lands in the sign bit of an
  // int.
  return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// One colour channel packed under a bit mask, widened to 8 bits.
struct TMaskChannel {
  uint32_t Mask = 0;
  int Shift = 0;
  uint32_t Max = 0;

  // Shift is the mask's lowest set bit and Max its value shifted down; the loop ends because the
  // mask is non-zero here.
  explicit TMaskChannel(uint32_t mask = 0) : Mask(mask) {
    if (!mask)
      return;
    while (!((mask >> Shift) & 1u))
      ++Shift;
    Max = mask >> Shift;
  }
  uint8_t Read(uint32_t pixel) const {
    if (!Max)
      return 0;
    // Scales the field to 0..255, e.g. a 5-bit field (Max 31) with value 16 reads 16 * 255 / 31 =
    // 131, and 31 reads 255.
    return static_cast<uint8_t>(((pixel & Mask) >> Shift) * 255u / Max);
  }
};

struct TBmpHeader {
  int64_t Width = 0, Height = 0;
  bool TopDown = false;
  uint32_t Bits = 0, Compression = 0, ColorsUsed = 0;
  uint32_t HeaderSize = 0;
  uint32_t Masks[3] = {0, 0, 0};
};

bool ReadBmpHeader(const uint8_t* data, size_t size, TBmpHeader& h, std::string* error) {
  // Needs the 14-byte file header and at least 12 bytes of the info header.
  if (size < 14 + 12 || data[0] != 'B' || data[1] != 'M') {
    SetError(error, "not a Windows bitmap");
    return false;
  }
  h.HeaderSize = ReadU32(data + 14);
  const uint8_t* info = data + 14;
  // A 12-byte core header holds 16-bit sizes, no compression and no masks.
  if (h.HeaderSize == 12) {
    h.Width = ReadU16(info + 4);
    h.Height = ReadU16(info + 6);
    h.Bits = ReadU16(info + 10);
    return true;
  }
  // Any longer header must be at least 40 bytes and must fit in the data.
  if (h.HeaderSize < 40 || 14 + static_cast<uint64_t>(h.HeaderSize) > size) {
    SetError(error, "damaged bitmap header");
    return false;
  }
  h.Width = static_cast<int32_t>(ReadU32(info + 4));
  int32_t height = static_cast<int32_t>(ReadU32(info + 8));
  h.TopDown = height < 0;
  // Negative heights mark top-down rows; the negation is done in 64 bits so the smallest int32
  // does not overflow.
  h.Height = h.TopDown ? -static_cast<int64_t>(height) : height;
  h.Bits = ReadU16(info + 14);
  h.Compression = ReadU32(info + 16);
  h.ColorsUsed = ReadU32(info + 32);
  // The two masked compression types keep their masks in the 12 bytes after the 40-byte header.
  if (h.Compression == 3 || h.Compression == 6) {
    const uint8_t* masks = info + 40;
    if (14 + 40 + 12 > size) {
      SetError(error, "damaged bitmap header");
      return false;
    }
    for (int i = 0; i < 3; ++i)
      h.Masks[i] = ReadU32(masks + 4 * i);
  } else if (h.Bits == 16) {
    // Without masks, 16-bit pixels use five bits per channel and 32-bit pixels one byte per
    // channel.
    h.Masks[0] = 0x7C00, h.Masks[1] = 0x03E0, h.Masks[2] = 0x001F;
  } else if (h.Bits == 32) {
    h.Masks[0] = 0x00FF0000, h.Masks[1] = 0x0000FF00, h.Masks[2] = 0x000000FF;
  }
  return true;
}

} // namespace

std::optional<TImage> DecodeBmp(std::string_view bytes, std::string* error) {
  const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
  const size_t size = bytes.size();
  TBmpHeader h;
  if (!ReadBmpHeader(data, size, h, error))
    return std::nullopt;
  if (!ImageSizeAllowed(h.Width, h.Height)) {
    SetError(error, "bitmap size " + std::to_string(h.Width) + "x" + std::to_string(h.Height) +
                        " is empty or too large");
    return std::nullopt;
  }
  const uint32_t bits = h.Bits;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
    SetError(error, "unsupported bitmap depth " + std::to_string(bits));
    return std::nullopt;
  }
  bool masked = h.Compression == 3 || h.Compression == 6;
  // Only uncompressed data, or masked data at 16 or 32 bits, is decoded.
  if (!(h.Compression == 0 || (masked && (bits == 16 || bits == 32)))) {
    SetError(error, "compressed bitmaps are not supported");
    return std::nullopt;
  }

  // Palette for the indexed depths; entries the file leaves out read black.
  std::vector<uint8_t> palette; // RGB triples
  if (bits <= 8) {
    const bool core = h.HeaderSize == 12;
    const size_t entrySize = core ? 3 : 4;
    // Core headers use 3-byte entries and default to 2^bits colours; other headers use 4-byte
    // entries and honour a non-zero ColorsUsed, capped at 256.
    size_t count = (!core && h.ColorsUsed) ? h.ColorsUsed : (size_t{1} << bits);
    count = std::min(count, size_t{256});
    size_t start = 14 + h.HeaderSize;
    // The table always has 256 entries, so any index a pixel can carry stays in range.
    palette.assign(256 * 3, 0);
    for (size_t i = 0; i < count && start + (i + 1) * entrySize <= size; ++i) {
      const uint8_t* e = data + start + i * entrySize;
      // Entries are stored blue, green, red and are reordered to RGB.
      palette[i * 3] = e[2], palette[i * 3 + 1] = e[1], palette[i * 3 + 2] = e[0];
    }
  }

  const uint64_t offset = ReadU32(data + 10);
  // Rows are padded to whole 32-bit words, e.g. 3 pixels at 24 bits take (72 + 31) / 32 * 4 = 12
  // bytes.
  const uint64_t stride = ((static_cast<uint64_t>(h.Width) * bits + 31) / 32) * 4;
  // Comparing against size - offset keeps the test free of addition overflow; every row read below
  // then lies inside the data.
  if (offset > size || stride * static_cast<uint64_t>(h.Height) > size - offset) {
    SetError(error, "bitmap pixel data is cut short");
    return std::nullopt;
  }

  TMaskChannel red(h.Masks[0]), green(h.Masks[1]), blue(h.Masks[2]);
  TImage image(static_cast<int32_t>(h.Width), static_cast<int32_t>(h.Height), 3);
  for (int32_t y = 0; y < image.Height; ++y) {
    // Bottom-up files keep the last picture row first in the file.
    int32_t fileRow = h.TopDown ? y : image.Height - 1 - y;
    const uint8_t* row = data + offset + static_cast<uint64_t>(fileRow) * stride;
    uint8_t* out = image.Pixel(0, y);
    for (int32_t x = 0; x < image.Width; ++x, out += 3) {
      if (bits <= 8) {
        uint32_t bitPos = static_cast<uint32_t>(x) * bits;
        uint32_t byte = row[bitPos / 8];
        // Indexed pixels are packed high bits first, e.g. at 4 bits pixel 0 is the upper nibble
        // (shift 4) and pixel 1 the lower (shift 0).
        uint32_t index = (byte >> (8 - bits - bitPos % 8)) & ((1u << bits) - 1);
        std::memcpy(out, &palette[index * 3], 3);
      } else if (bits == 24) {
        const uint8_t* p = row + x * 3;
        // 24-bit pixels are stored blue, green, red.
        out[0] = p[2], out[1] = p[1], out[2] = p[0];
      } else {
        uint32_t pixel = bits == 16 ? ReadU16(row + x * 2) : ReadU32(row + x * 4);
        out[0] = red.Read(pixel), out[1] = green.Read(pixel), out[2] = blue.Read(pixel);
      }
    }
  }
  return image;
}

std::string EncodeBmp(const TImage& image) {
  // Writes a 24-bit bottom-up bitmap; rows are padded to 4 bytes, e.g. 3 pixels take 12.
  const uint32_t stride = ((static_cast<uint32_t>(image.Width) * 3 + 3) / 4) * 4;
  const uint32_t dataSize = stride * static_cast<uint32_t>(image.Height);
  // The zero fill leaves row padding and every header field not set below at 0.
  std::string out(54 + dataSize, '\0');
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
      out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto put16 = [&](size_t at, uint16_t v) {
    out[at] = static_cast<char>(v & 0xFF);
    out[at + 1] = static_cast<char>(v >> 8);
  };
  out[0] = 'B', out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  // Pixel data starts right after the 14-byte file header and the 40-byte info header.
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(image.Width));
  put32(22, static_cast<uint32_t>(image.Height));
  put16(26, 1);
  put16(28, 24);
  put32(34, dataSize);
  put32(38, 2835);
  put32(42, 2835);
  for (int32_t y = 0; y < image.Height; ++y) {
    const uint8_t* src = image.Pixel(0, image.Height - 1 - y);
    size_t at = 54 + static_cast<size_t>(y) * stride;
    // Steps by the source's channel count, so a four-channel picture loses its alpha.
    for (int32_t x = 0; x < image.Width; ++x, src += image.Channels, at += 3) {
      out[at] = static_cast<char>(src[2]);
      out[at + 1] = static_cast<char>(src[1]);
      out[at + 2] = static_cast<char>(src[0]);
    }
  }
  return out;
}

// ---- JPEG ------------------------------------------------------------------

namespace {

// libjpeg's own handler ends the process on a damaged file; this one jumps
// back to the decoder, which then reports the failure.
struct TJpegError {
  // Manager must stay the first member: the handlers cast libjpeg's error pointer back to the
  // whole struct.
  jpeg_error_mgr Manager;
  std::jmp_buf Jump;
  char Message[JMSG_LENGTH_MAX];
  bool Truncated;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  (*info->err->format_message)(info, error->Message);
  std::longjmp(error->Jump, 1);
}

void JpegEmitMessage(j_common_ptr info, int level) {
  auto* error = reinterpret_cast<TJpegError*>(info->err);
  if (level < 0) {
    // Only the warnings for data ending early or a marker in the middle of the data mark a
    // truncated file; the first such message is kept.
    if (info->err->msg_code == JWRN_JPEG_EOF || info->err->msg_code == JWRN_HIT_MARKER) {
      if (!error->Truncated)
        (*info->err->format_message)(info, error->Message);
      error->Truncated = true;
    }
    info->err->num_warnings++;
  }
}

// Silences libjpeg's default message output.
void JpegOutputMessage(j_common_ptr) {}

void InitJpegError(TJpegError& error) {
  // Standard handlers first, then the three overrides.
  jpeg_std_error(&error.Manager);
  error.Manager.error_exit = JpegErrorExit;
  error.Manager.emit_message = JpegEmitMessage;
  error.Manager.output_message = JpegOutputMessage;
  error.Message[0] = '\0';
  error.Truncated = false;
}

unsigned ChooseScaleDenominator(unsigned width, unsigned height, int32_t minW, int32_t minH) {
  // Without a minimum size the picture is decoded at full size.
  if (minW <= 0 || minH <= 0)
    return 1;
  // Picks the strongest reduction whose rounded-up size still reaches the minimum, e.g. 1600 x
  // 1200 with a 200 x 200 minimum: 8 gives 200 x 150 and fails, 4 gives 400 x 300 and is chosen.
  for (unsigned denom : {8u, 4u, 2u}) {
    unsigned w = (width + denom - 1) / denom;
    unsigned h = (height + denom - 1) / denom;
    if (w >= static_cast<unsigned>(minW) && h >= static_cast<unsigned>(minH))
      return denom;
  }
  return 1;
}

void CmykToRgb(const uint8_t* cmyk, uint8_t* rgb, int32_t width, bool inverted) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
    // Files with the Adobe marker store inverted ink, so their bytes are used directly; otherwise
    // each value is subtracted from 255 first.
    unsigned k = inverted ? cmyk[3] : 255u - cmyk[3];
    for (int c = 0; c < 3; ++c) {
      unsigned v = inverted ? cmyk[c] : 255u - cmyk[c];
      // Rounded product of colour and black, e.g. 200 and 128 give (25600 + 127) / 255 = 100.
      rgb[c] = static_cast<uint8_t>((v * k + 127) / 255);
    }
  }
}

// Everything libjpeg may jump out of lives here; the picture and the row
// buffer are owned by the caller so nothing with a destructor is skipped.
bool DecodeJpegInto(jpeg_decompress_struct& cinfo, TJpegError& jerr, std::string_view bytes,
                    int32_t minW, int32_t minH, TImage& image, std::vector<uint8_t>& rowBuffer,
                    std::string* error) {
  // setjmp must live in a frame that is still active when libjpeg jumps, so every call that can
  // fail sits below it in this function.
  if (setjmp(jerr.Jump)) {
    SetError(error, std::string("damaged JPEG: ") + jerr.Message);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&cinfo, TRUE);
  // The size is checked from the header, before any pixels are allocated.
  if (!ImageSizeAllowed(cinfo.image_width, cinfo.image_height)) {
    SetError(error, "JPEG size " + std::to_string(cinfo.image_width) + "x" +
                        std::to_string(cinfo.image_height) + " is empty or too large");
    return false;
  }
  const bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
  cinfo.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
  cinfo.scale_num = 1;
  cinfo.scale_denom = ChooseScaleDenominator(cinfo.image_width, cinfo.image_height, minW, minH);
  if (minW > 0 && minH > 0) {
    // A thumbnail is scaled down further anyway: the faster transform and
    // plain chroma upsampling are invisible at that size.
    cinfo.dct_method = JDCT_IFAST;
    cinfo.do_fancy_upsampling = FALSE;
  }
  jpeg_start_decompress(&cinfo);
  // After jpeg_start_decompress the output sizes already include the chosen reduction.
  image.Width = static_cast<int32_t>(cinfo.output_width);
  image.Height = static_cast<int32_t>(cinfo.output_height);
  image.Channels = 3;
  image.Pixels.resize(image.Stride() * static_cast<size_t>(image.Height));
  if (cmyk)
    rowBuffer.resize(static_cast<size_t>(image.Width) * 4);
  while (cinfo.output_scanline < cinfo.output_height) {
    uint8_t* out = image.Pixel(0, static_cast<int32_t>(cinfo.output_scanline));
    // RGB rows decode straight into the picture; CMYK rows go through the buffer and are
    // converted.
    JSAMPROW row = cmyk ? rowBuffer.data() : out;
    if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
      break;
    if (cmyk)
      CmykToRgb(rowBuffer.data(), out, image.Width, cinfo.saw_Adobe_marker);
  }
  // Truncation only raises warnings, so it is checked here and the otherwise decoded picture is
  // discarded.
  if (jerr.Truncated) {
    SetError(error, std::string("damaged JPEG: ") + jerr.Message);
    return false;
  }
  jpeg_finish_decompress(&cinfo);
  return true;
}

bool EncodeJpegInto(jpeg_compress_struct& cinfo, TJpegError& jerr, const TImage& image,
                    int32_t quality, unsigned char** buffer, unsigned long* size,
                    std::vector<uint8_t>& row, std::string* error) {
  if (setjmp(jerr.Jump)) {
    SetError(error, std::string("JPEG encoding failed: ") + jerr.Message);
    return false;
  }
  jpeg_create_compress(&cinfo);
  // jpeg_mem_dest allocates the output buffer, which the caller frees.
  jpeg_mem_dest(&cinfo, buffer, size);
  cinfo.image_width = static_cast<JDIMENSION>(image.Width);
  cinfo.image_height = static_cast<JDIMENSION>(image.Height);
  cinfo.input_components = 3;
  cinfo.in_color_space = JCS_RGB;
  // Defaults must be set after the input colour space, which they depend on; quality then
  // overrides them with baseline tables forced.
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  row.resize(static_cast<size_t>(image.Width) * 3);
  while (cinfo.next_scanline < cinfo.image_height) {
    const uint8_t* src = image.Pixel(0, static_cast<int32_t>(cinfo.next_scanline));
    // Steps by the picture's channel count, so only the first three bytes of each pixel are
    // encoded.
    for (int32_t x = 0; x < image.Width; ++x, src += image.Channels)
      std::memcpy(&row[static_cast<size_t>(x) * 3], src, 3);
    JSAMPROW rowPointer = row.data();
    jpeg_write_scanlines(&cinfo, &rowPointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  return true;
}

} // namespace

std::optional<TImage> DecodeJpeg(std::string_view bytes, std::string* error, int32_t minWidth,
                                 int32_t minHeight) {
  jpeg_decompress_struct cinfo;
  TJpegError jerr;
  InitJpegError(jerr);
  cinfo.err = &jerr.Manager;
  TImage image;
  std::vector<uint8_t> rowBuffer;
  bool ok = DecodeJpegInto(cinfo, jerr, bytes, minWidth, minHeight, image, rowBuffer, error);
  // Destroyed on both outcomes, including after a jump out of the helper.
  jpeg_destroy_decompress(&cinfo);
  if (!ok)
    return std::nullopt;
  return image;
}

std::string EncodeJpeg(const TImage& image, int32_t quality, std::string* error) {
  // Fewer than three channels cannot fill an RGB row.
  if (image.Empty() || image.Channels < 3) {
    SetError(error, "nothing to encode");
    return {};
  }
  jpeg_compress_struct cinfo;
  TJpegError jerr;
  InitJpegError(jerr);
  cinfo.err = &jerr.Manager;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  std::vector<uint8_t> row;
  bool ok = EncodeJpegInto(cinfo, jerr, image, quality, &buffer, &size, row, error);
  jpeg_destroy_compress(&cinfo);
  std::string result;
  if (ok && buffer)
    result.assign(reinterpret_cast<const char*>(buffer), size);
  // Freed in every outcome, also when the helper failed after allocating.
  std::free(buffer);
  return result;
}

// ---- PNG -------------------------------------------------------------------

std::optional<TImage> DecodePng(std::string_view bytes, bool keepAlpha, std::string* error) {
  png_image png;
  // The simplified libpng interface needs a zeroed struct and the version set before the first
  // call.
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    SetError(error, std::string("damaged PNG: ") + png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  // The size is checked before the buffer is allocated.
  if (!ImageSizeAllowed(png.width, png.height)) {
    SetError(error, "PNG size " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                        " is empty or too large");
    png_image_free(&png);
    return std::nullopt;
  }
  const bool fileHasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  // Always read with alpha when there is one and drop it ourselves, so the
  // colour stays as stored instead of being blended onto a background.
  png.format = fileHasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;
  TImage image(static_cast<int32_t>(png.width), static_cast<int32_t>(png.height),
               fileHasAlpha ? 4 : 3);
  // A row stride of 0 lets libpng use tightly packed rows, which matches the buffer's layout.
  if (!png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr)) {
    SetError(error, std::string("damaged PNG: ") + png.message);
    png_image_free(&png);
    return std::nullopt;
  }
  // Dropping alpha copies the first three bytes of each four-byte pixel into a new RGB picture.
  if (fileHasAlpha && !keepAlpha) {
    TImage rgb(image.Width, image.Height, 3);
    const size_t count = static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height);
    for (size_t i = 0; i < count; ++i)
      std::memcpy(&rgb.Pixels[i * 3], &image.Pixels[i * 4], 3);
    return rgb;
  }
  return image;
}

std::optional<TImage> DecodeImage(std::string_view bytes, std::string_view extension,
                                  bool keepAlpha, std::string* error, int32_t minWidth,
                                  int32_t minHeight) {
  // Extensions must already be lower case and without the dot; the minimum size is used only by
  // JPEG.
  if (extension == "bmp")
    return DecodeBmp(bytes, error);
  if (extension == "jpg" || extension == "jpeg")
    return DecodeJpeg(bytes, error, minWidth, minHeight);
  if (extension == "png")
    return DecodePng(bytes, keepAlpha, error);
  SetError(error, "unknown picture type \"" + std::string(extension) + "\"");
  return std::nullopt;
}

// ---- Scaling ---------------------------------------------------------------

namespace {

// Weights are fixed point, each target pixel's weights summing to 16384.
constexpr int kWeightBits = 14;

// For every target index the source range it covers and the share of each
// source pixel in it (fixed point, summing to 1 << kWeightBits).
struct TTaps {
  std::vector<int32_t> First;
  std::vector<int32_t> Count;
  std::vector<int32_t> Offset;
  std::vector<int32_t> Weights;
};

TTaps MakeTaps(int32_t sourceSize, int32_t targetSize) {
  TTaps taps;
  const double scale = static_cast<double>(sourceSize) / targetSize;
  for (int32_t i = 0; i < targetSize; ++i) {
    // When shrinking, target i covers [i * scale, (i + 1) * scale), e.g. 10 source pixels to 4
    // gives scale 2.5, and target 1 covers 2.5 to 5.
    double start = i * scale, end = (i + 1) * scale;
    if (scale < 1) {
      // Enlarging: the covered span is smaller than one source pixel; take a
      // one-pixel window centred on it so neighbours blend smoothly.
      double centre = (i + 0.5) * scale;
      // Example enlarging 2 pixels to 4 (scale 0.5): target 1 has centre 0.75, window 0.25 to
      // 1.25, so source 0 gets 12288 and source 1 gets 4096.
      start = std::max(0.0, centre - 0.5);
      end = std::min(static_cast<double>(sourceSize), centre + 0.5);
      // A window clipped at either edge is widened back to one pixel inside the source, e.g.
      // target 0 above gets 0 to 1, a single full-weight tap.
      if (end - start < 1.0) {
        if (start <= 0)
          end = std::min(static_cast<double>(sourceSize), 1.0);
        else
          start = std::max(0.0, end - 1.0);
      }
    }
    int32_t first = static_cast<int32_t>(start);
    int32_t last = std::min(sourceSize - 1, static_cast<int32_t>(std::ceil(end)) - 1);
    // At least one tap is kept for every target index.
    last = std::max(last, first);
    taps.First.push_back(first);
    taps.Count.push_back(last - first + 1);
    taps.Offset.push_back(static_cast<int32_t>(taps.Weights.size()));
    const double span = end - start;
    int32_t total = 0;
    for (int32_t s = first; s <= last; ++s) {
      double overlap = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      int32_t w =
          static_cast<int32_t>(std::lround(std::max(0.0, overlap) / span * (1 << kWeightBits)));
      taps.Weights.push_back(w);
      total += w;
    }
    // Put any rounding remainder on the largest share so weights sum exactly.
    auto begin = taps.Weights.begin() + taps.Offset.back();
    // The first largest share takes the remainder, so the 16385 above becomes exactly 16384.
    auto largest = std::max_element(begin, taps.Weights.end());
    *largest += (1 << kWeightBits) - total;
  }
  return taps;
}

constexpr int32_t kExtra = 8;
// The intermediate keeps 8 fractional bits; 255 * 256 = 65280 still fits in 16 bits.
constexpr int32_t kShift = kWeightBits + kExtra;

// Second pass: every row of the column-reduced picture narrowed to the
// target width, rounding once.
template <int C>
void NarrowRows(const std::vector<uint16_t>& tall, int32_t sourceWidth, const TTaps& across,
                TImage& result) {
  // Half the final divisor, so the shift rounds to nearest.
  constexpr int32_t kHalf = 1 << (kShift - 1);
  for (int32_t y = 0; y < result.Height; ++y) {
    const uint16_t* row = &tall[static_cast<size_t>(y) * sourceWidth * C];
    uint8_t* out = result.Pixel(0, y);
    for (int32_t x = 0; x < result.Width; ++x, out += C) {
      const int32_t* w = &across.Weights[static_cast<size_t>(across.Offset[x])];
      const uint16_t* p = row + static_cast<size_t>(across.First[x]) * C;
      const int32_t count = across.Count[x];
      int32_t sum[C];
      for (int c = 0; c < C; ++c)
        sum[c] = kHalf;
      for (int32_t k = 0; k < count; ++k, p += C)
        for (int c = 0; c < C; ++c)
          sum[c] += w[k] * p[c];
      for (int c = 0; c < C; ++c)
        out[c] = static_cast<uint8_t>(std::min(255, sum[c] >> kShift));
    }
  }
}

} // namespace

TImage ScaleImage(const TImage& source, int32_t width, int32_t height) {
  // Empty source or target sizes give an empty picture.
  if (source.Empty() || width <= 0 || height <= 0)
    return {};
  const int32_t channels = source.Channels;
  // Same size returns a copy without scaling.
  if (width == source.Width && height == source.Height)
    return source;
  const TTaps across = MakeTaps(source.Width, width);
  const TTaps down = MakeTaps(source.Height, height);

  // Columns first, over whole rows (long runs the compiler vectorises): each
  // target row is a weighted sum of source rows, kept with 8 extra bits.
  const size_t stride = source.Stride();
  // Source-width rows at the target height; every channel byte is weighted alike, so channels need
  // no separate handling.
  std::vector<uint16_t> tall(stride * static_cast<size_t>(height));
  std::vector<int32_t> sums(stride);
  for (int32_t y = 0; y < height; ++y) {
    // Starts at 32, half of the 64 the sums are divided by, so the shift rounds.
    std::fill(sums.begin(), sums.end(), 1 << (kWeightBits - kExtra - 1));
    const int32_t* w = &down.Weights[static_cast<size_t>(down.Offset[y])];
    for (int32_t k = 0; k < down.Count[y]; ++k) {
      const uint8_t* row = source.Pixel(0, down.First[y] + k);
      const int32_t weight = w[k];
      int32_t* sum = sums.data();
      for (size_t i = 0; i < stride; ++i)
        sum[i] += weight * row[i];
    }
    uint16_t* out = &tall[static_cast<size_t>(y) * stride];
    for (size_t i = 0; i < stride; ++i)
      out[i] = static_cast<uint16_t>(sums[i] >> (kWeightBits - kExtra));
  }

  // Then rows, only as many as the target has.
  TImage result(width, height, channels);
  switch (channels) {
  case 3: NarrowRows<3>(tall, source.Width, across, result); break;
  case 4: NarrowRows<4>(tall, source.Width, across, result); break;
  case 2: NarrowRows<2>(tall, source.Width, across, result); break;
  // Any channel count other than 2, 3 or 4 is scaled as one channel.
  default: NarrowRows<1>(tall, source.Width, across, result); break;
  }
  return result;
}

TImage CropWidthToMultipleOf4(const TImage& source) {
  const int32_t width = source.Width - source.Width % 4;
  // Widths already a multiple of 4, and those below 4, come back unchanged.
  if (width == source.Width || width <= 0)
    return source;
  // The removed columns are split with the smaller share on the left, e.g. 803 becomes 800 with
  // one column cut on the left and two on the right.
  const int32_t skip = (source.Width % 4) / 2;
  TImage result(width, source.Height, source.Channels);
  for (int32_t y = 0; y < source.Height; ++y)
    std::memcpy(result.Pixel(0, y), source.Pixel(skip, y), result.Stride());
  return result;
}

TImage MakeThumbnail(const TImage& source, int32_t width, int32_t height) {
  const bool square = IsPowerOfTwo(source.Width) && IsPowerOfTwo(source.Height);
  // Three-channel pictures with power-of-two sides or a width divisible by 4 are scaled directly.
  if (source.Channels == 3 && (square || source.Width % 4 == 0))
    return ScaleImage(source, width, height);
  TImage rgb = source;
  if (source.Channels != 3) {
    // Otherwise the picture is copied to three channels by keeping each pixel's first three bytes.
    rgb = TImage(source.Width, source.Height, 3);
    const size_t count = static_cast<size_t>(source.Width) * static_cast<size_t>(source.Height);
    for (size_t i = 0; i < count; ++i)
      std::memcpy(&rgb.Pixels[i * 3], &source.Pixels[i * source.Channels], 3);
  }
  // Only pictures without power-of-two sides are cropped to a width divisible by 4.
  if (!(IsPowerOfTwo(rgb.Width) && IsPowerOfTwo(rgb.Height)))
    rgb = CropWidthToMultipleOf4(rgb);
  return ScaleImage(rgb, width, height);
}

std::optional<TImage> LoadCoverThumbnail(const std::filesystem::path& file, int32_t width,
                                         int32_t height, std::string* error) {
  // Files larger than 64 MiB are refused by the reader.
  auto bytes = ReadFileBytes(file, 64u << 20, error);
  if (!bytes)
    return std::nullopt;
  std::string extension = file.extension().string();
  // The leading dot is removed and the rest lower-cased, e.g. "Cover.JPG" gives "jpg".
  if (!extension.empty())
    extension.erase(0, 1);
  for (char& c : extension)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The thumbnail size is also the minimum for JPEG reduction, so the decoded picture is never
  // smaller than the target.
  auto image = DecodeImage(*bytes, extension, false, error, width, height);
  if (!image)
    return std::nullopt;
  return MakeThumbnail(*image, width, height);
}

} // namespace vx
