/*
 * Exercises the image layer: the bitmap, JPEG and PNG decoders, the bitmap and JPEG encoders, area
 * scaling, thumbnail cropping, cover loading from disk and the power-of-two helpers. Bitmaps with
 * unusual depths are built byte by byte with MakeBmp, PutU16 and PutU32. A CMYK JPEG is written
 * directly through libjpeg. The other inputs come from the project encoders or the shared gradient
 * fixtures. For damaged input, every decoder must return an empty optional and fill the error
 * string. The mutation test checks that rule by feeding several hundred seeded random edits
 * through DecodeImage.
 */
#include "render/image.h"

#include "image_fixtures.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <jpeglib.h>

namespace vx {
namespace {

using test::GradientImage;

// Writes v little-endian into four bytes that already exist. The string must hold at least at + 4
// bytes, because indexing never grows it.
void PutU32(std::string& s, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
// Little-endian 16-bit counterpart of PutU32, with the same rule that at + 2 bytes must already
// exist.
void PutU16(std::string& s, size_t at, uint16_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>(v >> 8);
}

// A bitmap with a 40-byte header, `extra` bytes (palette or masks) and rows
// as given (already padded, bottom-up unless height is negative).
std::string MakeBmp(int32_t width, int32_t height, uint16_t bits, uint32_t compression,
                    const std::string& extra, const std::string& rows, uint32_t colorsUsed = 0) {
  // 54 bytes hold the 14-byte file header plus the 40-byte info header. The offsets below are the
  // standard fields: data offset (10), header size (14), width (18), height (22), planes (26), bit
  // depth (28), compression (30) and colours used (46).
  std::string s(54, '\0');
  s[0] = 'B', s[1] = 'M';
  // Pixel data begins right after the headers and the palette or masks, so a 2-entry palette gives
  // 54 + 8 = 62.
  PutU32(s, 10, static_cast<uint32_t>(54 + extra.size()));
  PutU32(s, 14, 40);
  PutU32(s, 18, static_cast<uint32_t>(width));
  PutU32(s, 22, static_cast<uint32_t>(height));
  PutU16(s, 26, 1);
  PutU16(s, 28, bits);
  PutU32(s, 30, compression);
  PutU32(s, 46, colorsUsed);
  s += extra + rows;
  // The total file size is written last, because it is only known after the extra bytes and rows
  // are appended.
  PutU32(s, 2, static_cast<uint32_t>(s.size()));
  return s;
}

// Compares only the first three channels. It uses EXPECT, so one wrong pixel does not hide the
// others.
void ExpectPixel(const TImage& image, int32_t x, int32_t y, int r, int g, int b) {
  const uint8_t* p = image.Pixel(x, y);
  EXPECT_EQ(p[0], r) << "at " << x << "," << y;
  EXPECT_EQ(p[1], g) << "at " << x << "," << y;
  EXPECT_EQ(p[2], b) << "at " << x << "," << y;
}

TEST(Bmp, OurWriterAndReaderAgreeOnEveryPixel) {
  // Odd width so every row carries padding bytes.
  TImage image = GradientImage(5, 3);
  // With width 5, each row holds 15 bytes of data plus 1 padding byte to reach 16. Exact equality
  // therefore shows that the writer adds the padding and the reader skips it.
  auto decoded = DecodeBmp(EncodeBmp(image));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Width, 5);
  EXPECT_EQ(decoded->Height, 3);
  EXPECT_EQ(decoded->Pixels, image.Pixels);
}

TEST(Bmp, ReadsPalettedBitfieldAndTopDownPictures) {
  // 8 bits, palette B G R 0: index 0 red, index 1 blue; 2 x 2 bottom-up.
  std::string palette = std::string("\x00\x00\xFF\x00", 4) + std::string("\xFF\x00\x00\x00", 4);
  // Each 2-pixel row of 8-bit indices is padded to 4 bytes. The first row in the file holds
  // indices 1, 0 (blue, red), and it lands at y = 1.
  std::string rows = std::string("\x01\x00\x00\x00", 4) + std::string("\x00\x01\x00\x00", 4);
  auto indexed = DecodeBmp(MakeBmp(2, 2, 8, 0, palette, rows, 2));
  ASSERT_TRUE(indexed);
  ExpectPixel(*indexed, 0, 1, 0, 0, 255); // bottom row comes first in the file
  ExpectPixel(*indexed, 1, 1, 255, 0, 0);
  ExpectPixel(*indexed, 0, 0, 255, 0, 0);
  ExpectPixel(*indexed, 1, 0, 0, 0, 255);

  // 1 bit, top-down (negative height): 0b10100000 -> white, black, white.
  std::string mono = std::string("\x00\x00\x00\x00", 4) + std::string("\xFF\xFF\xFF\x00", 4);
  // A 1-bit row of width 3 uses only the top three bits of 0xA0 (1, 0, 1). Palette entry 1 is
  // white and entry 0 is black.
  auto bits1 = DecodeBmp(MakeBmp(3, -1, 1, 0, mono, std::string("\xA0\x00\x00\x00", 4), 2));
  ASSERT_TRUE(bits1);
  ExpectPixel(*bits1, 0, 0, 255, 255, 255);
  ExpectPixel(*bits1, 1, 0, 0, 0, 0);
  ExpectPixel(*bits1, 2, 0, 255, 255, 255);

  // 16 bits 5-6-5 through bit fields: pure green and a mid red.
  std::string masks(12, '\0');
  PutU32(masks, 0, 0xF800);
  PutU32(masks, 4, 0x07E0);
  PutU32(masks, 8, 0x001F);
  std::string row(4, '\0');
  PutU16(row, 0, 0x07E0);
  PutU16(row, 2, 0x8000);
  // Compression 3 tells the decoder to read the three masks that follow the header instead of
  // assuming 5-5-5.
  auto bits16 = DecodeBmp(MakeBmp(2, 1, 16, 3, masks, row));
  ASSERT_TRUE(bits16);
  ExpectPixel(*bits16, 0, 0, 0, 255, 0);
  // 0x8000 & 0xF800 shifted down by 11 gives 16. Then 16 * 255 / 31 = 131 in integer arithmetic.
  ExpectPixel(*bits16, 1, 0, 131, 0, 0); // 16 of 31

  // 32 bits without bit fields: B G R X.
  auto bits32 = DecodeBmp(MakeBmp(1, 1, 32, 0, "", std::string("\x30\x20\x10\x99", 4)));
  ASSERT_TRUE(bits32);
  // The file bytes are stored blue first, so 0x30 becomes blue and 0x10 becomes red. The fourth
  // byte (0x99) is ignored.
  ExpectPixel(*bits32, 0, 0, 0x10, 0x20, 0x30);
}

// Each damaged case patches a single header field of a valid 4 x 4 bitmap, so only that field can
// be the cause of the refusal.
TEST(Bmp, DamagedBitmapsAreRefusedWithAReason) {
  const std::string good = EncodeBmp(GradientImage(4, 4));
  std::string hugeSize = good;
  // 100000 x 100000 means 10^10 pixels, far more than the file could hold.
  PutU32(hugeSize, 18, 100000);
  PutU32(hugeSize, 22, 100000);
  std::string zeroWidth = good;
  PutU32(zeroWidth, 18, 0);
  std::string rle = good;
  PutU32(rle, 30, 1);
  std::string badDepth = good;
  PutU16(badDepth, 28, 7);
  std::string badOffset = good;
  // This offset points far beyond the end of the file.
  PutU32(badOffset, 10, 0xFFFFFFF0u);
  std::string badHeader = good;
  PutU32(badHeader, 14, 0x7FFFFFFF);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"not a bitmap", "PK\x03\x04 not a bitmap at all, a zip file"},
      {"cut short", good.substr(0, good.size() - 10)},
      {"header only", good.substr(0, 30)},
      {"huge", hugeSize},
      {"zero width", zeroWidth},
      {"run-length", rle},
      {"depth 7", badDepth},
      {"offset past end", badOffset},
      {"header past end", badHeader},
  };
  // Every case must produce both an empty result and a non-empty reason.
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    EXPECT_FALSE(DecodeBmp(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Jpeg, EncodeAndDecodeKeepColoursAndOrientation) {
  TImage image(64, 32, 3);
  for (int32_t y = 0; y < 32; ++y)
    for (int32_t x = 0; x < 64; ++x) {
      uint8_t* p = image.Pixel(x, y);
      // Left half red, right half blue, bottom quarter green.
      p[0] = x < 32 ? 220 : 20, p[1] = y >= 24 ? 200 : 30, p[2] = x < 32 ? 20 : 220;
    }
  // Quality 95 keeps the colour error small enough for the tolerance of 8 checked below.
  std::string jpeg = EncodeJpeg(image, 95);
  ASSERT_FALSE(jpeg.empty());
  // FF D8 is the JPEG start-of-image marker.
  EXPECT_EQ(static_cast<unsigned char>(jpeg[0]), 0xFF);
  EXPECT_EQ(static_cast<unsigned char>(jpeg[1]), 0xD8);
  auto decoded = DecodeJpeg(jpeg);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->Width, 64);
  ASSERT_EQ(decoded->Height, 32);
  auto near = [&](int32_t x, int32_t y, int r, int g, int b) {
    const uint8_t* p = decoded->Pixel(x, y);
    EXPECT_NEAR(p[0], r, 8) << x << "," << y;
    EXPECT_NEAR(p[1], g, 8) << x << "," << y;
    EXPECT_NEAR(p[2], b, 8) << x << "," << y;
  };
  // The sample points sit well inside each colour region and away from the x = 32 and y = 24
  // edges, where JPEG blocks blur colours together.
  near(8, 4, 220, 30, 20);
  near(56, 4, 20, 30, 220);
  near(8, 28, 220, 200, 20);
}

TEST(Jpeg, DamagedFilesFailWithoutEndingTheProcess) {
  // A 64 x 64 gradient is large enough that bytes 200 to 259 fall inside the file, which the size
  // check above guarantees.
  std::string jpeg = EncodeJpeg(GradientImage(64, 64), 90);
  ASSERT_GT(jpeg.size(), 400u);
  std::string corrupt = jpeg;
  for (size_t i = 200; i < 260; ++i)
    corrupt[i] = static_cast<char>(0xFF); // a run of marker bytes in the scan
  std::string badHeader = jpeg;
  badHeader[1] = '\x00'; // no start-of-image marker
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"signature only", jpeg.substr(0, 2)},
      {"header cut", jpeg.substr(0, 100)},
      {"truncated scan", jpeg.substr(0, jpeg.size() / 2)},
      {"not a jpeg", "GIF89a........"},
      {"bad marker", badHeader},
  };
  // Each damaged case must fail and return a reason.
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    EXPECT_FALSE(DecodeJpeg(bytes, &error));
    EXPECT_FALSE(error.empty());
  }
  // Corrupt scan data still decodes to something or fails, but never exits.
  std::string error;
  (void)DecodeJpeg(corrupt, &error);
}

// A CMYK JPEG as print tools write it (Adobe marker, inverted inks).
std::string EncodeCmykJpeg(int width, int height, const uint8_t cmyk[4]) {
  // Writes a single flat colour as a CMYK JPEG directly through libjpeg. This exercises the
  // decoder's colour conversion on input the project's own encoder never produces.
  jpeg_compress_struct cinfo;
  jpeg_error_mgr jerr;
  // The standard libjpeg error manager is used here because this encoder only ever receives valid
  // input.
  cinfo.err = jpeg_std_error(&jerr);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer and sets size when compression finishes. The buffer is copied out and
  // then released with std::free.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(width);
  cinfo.image_height = static_cast<JDIMENSION>(height);
  cinfo.input_components = 4;
  // The colour space has to be set before jpeg_set_defaults, because libjpeg chooses its defaults
  // based on it.
  cinfo.in_color_space = JCS_CMYK;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(width) * 4);
  // Every row is identical, so one prepared row is written height times.
  for (int x = 0; x < width; ++x)
    std::memcpy(&row[static_cast<size_t>(x) * 4], cmyk, 4);
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW pointer = row.data();
    // Each call writes one scanline and advances next_scanline, which ends the loop.
    jpeg_write_scanlines(&cinfo, &pointer, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  std::string out(reinterpret_cast<const char*>(buffer), size);
  std::free(buffer);
  return out;
}

TEST(Jpeg, CmykPicturesAreConvertedToRgb) {
  const uint8_t red[4] = {255, 0, 0, 255}; // no cyan, full magenta and yellow, no black
  auto decoded = DecodeJpeg(EncodeCmykJpeg(16, 16, red));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->Channels, 3);
  const uint8_t* p = decoded->Pixel(8, 8);
  // A tolerance of 4 allows for compression loss around the pure red that the conversion should
  // produce.
  EXPECT_NEAR(p[0], 255, 4);
  EXPECT_NEAR(p[1], 0, 4);
  EXPECT_NEAR(p[2], 0, 4);
}

// A 600-pixel picture can be decoded at 1/8, 1/4, 1/2 or full size, which gives 75, 150, 300 or
// 600. The decoder must pick the smallest of these that still reaches the target. Minimum 0 gives
// full size. Minimum 76 cannot use 75, so it gets 150. Minimum 1000 cannot be met, so it falls
// back to 600.
TEST(Jpeg, ScaledDecodingPicksTheSmallestSizeNotBelowTheTarget) {
  std::string jpeg = EncodeJpeg(GradientImage(600, 600), 85);
  struct TCase {
    int32_t Min;
    int32_t Expected;
  };
  for (const TCase c : {TCase{0, 600}, TCase{128, 150}, TCase{75, 75}, TCase{76, 150},
                        TCase{151, 300}, TCase{301, 600}, TCase{1000, 600}}) {
    auto decoded = DecodeJpeg(jpeg, nullptr, c.Min, c.Min);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width, c.Expected) << c.Min;
    EXPECT_EQ(decoded->Height, c.Expected) << c.Min;
  }
}

TEST(Png, AlphaIsKeptOnlyWhenAsked) {
  TImage rgba = GradientImage(6, 4, 4);
  // The RGBA fixture gives pixel (x, y) the alpha value 50 + x + y.
  std::string png = test::EncodePng(rgba);
  ASSERT_FALSE(png.empty());
  auto withAlpha = DecodePng(png, true);
  ASSERT_TRUE(withAlpha);
  EXPECT_EQ(withAlpha->Channels, 4);
  EXPECT_EQ(withAlpha->Pixels, rgba.Pixels);
  auto without = DecodePng(png, false);
  ASSERT_TRUE(without);
  ASSERT_EQ(without->Channels, 3);
  // The colour stays as stored, not blended onto a background.
  ExpectPixel(*without, 5, 3, 15, 103, 192);

  TImage rgb = GradientImage(3, 2);
  // Asking for alpha from an RGB file must not invent a fourth channel.
  auto plain = DecodePng(test::EncodePng(rgb), true);
  ASSERT_TRUE(plain);
  EXPECT_EQ(plain->Channels, 3);
  EXPECT_EQ(plain->Pixels, rgb.Pixels);
}

TEST(Png, DamagedFilesFailWithoutEndingTheProcess) {
  std::string png = test::EncodePng(GradientImage(40, 40));
  ASSERT_GT(png.size(), 100u);
  std::string badCrc = png;
  // The 8-byte signature and the 8 bytes of chunk length and type put the 13 IHDR data bytes at 16
  // to 28. Byte 30 therefore lies inside the header chunk's CRC.
  badCrc[30] = static_cast<char>(badCrc[30] ^ 0x55);
  const std::pair<const char*, std::string> cases[] = {
      {"empty", ""},
      {"signature only", png.substr(0, 8)},
      {"truncated", png.substr(0, png.size() / 2)},
      {"last data cut", png.substr(0, png.size() - 20)},
      {"bad header checksum", badCrc},
  };
  // PNG damage must also fail with a reason.
  for (const auto& [what, bytes] : cases) {
    SCOPED_TRACE(what);
    std::string error;
    EXPECT_FALSE(DecodePng(bytes, false, &error));
    EXPECT_FALSE(error.empty());
  }
}

TEST(Images, DecodeByExtensionRefusesUnknownTypes) {
  std::string error;
  EXPECT_FALSE(DecodeImage("GIF89a", "gif", false, &error));
  // The error message must name the refused extension.
  EXPECT_NE(error.find("gif"), std::string::npos);
  // The same call succeeds for a supported extension, so the refusal above depends on the type and
  // not on the call itself.
  EXPECT_TRUE(DecodeImage(EncodeBmp(GradientImage(2, 2)), "bmp", false));
}

TEST(Scaling, AreaAverageOfBlocks) {
  // 4 x 2 -> 2 x 1: each target pixel averages a 2 x 2 block.
  TImage image(4, 2, 3);
  // Green is 255 minus these values and blue is a constant 7, so all three channels are checked
  // with different data.
  const uint8_t values[2][4] = {{0, 100, 200, 255}, {50, 150, 0, 1}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = image.Pixel(x, y);
      p[0] = values[y][x], p[1] = 255 - values[y][x], p[2] = 7;
    }
  TImage small = ScaleImage(image, 2, 1);
  ASSERT_EQ(small.Width, 2);
  ASSERT_EQ(small.Height, 1);
  EXPECT_EQ(small.Pixel(0, 0)[0], 75);  // (0 + 100 + 50 + 150) / 4
  EXPECT_EQ(small.Pixel(1, 0)[0], 114); // (200 + 255 + 0 + 1) / 4
  // Green for pixel 0 is (255 + 155 + 205 + 105) / 4 = 180.
  EXPECT_EQ(small.Pixel(0, 0)[1], 180);
  EXPECT_EQ(small.Pixel(0, 0)[2], 7);
}

// Solid colour is checked both when scaling up (128 x 128) and when scaling down (5 x 3). Any
// rounding drift or bleed from outside the picture would show as a changed value.
TEST(Scaling, SolidColourStaysSolidAtAnySize) {
  TImage solid = test::SolidImage(37, 23, 12, 200, 99);
  for (auto [w, h] : {std::pair{128, 128}, {5, 3}, {37, 23}, {1, 1}, {100, 7}}) {
    TImage scaled = ScaleImage(solid, w, h);
    ASSERT_EQ(scaled.Width, w);
    ASSERT_EQ(scaled.Height, h);
    for (size_t i = 0; i < scaled.Pixels.size(); i += 3) {
      ASSERT_EQ(scaled.Pixels[i], 12);
      ASSERT_EQ(scaled.Pixels[i + 1], 200);
      ASSERT_EQ(scaled.Pixels[i + 2], 99);
    }
  }
}

TEST(Scaling, ThumbnailCropsToAMultipleOfFourCentred) {
  TImage image = GradientImage(7, 4); // 7 mod 4 = 3: skip 1 column on the left
  // The 3 extra columns are split 1 on the left and 2 on the right. Cropped column 0 is therefore
  // original column 1.
  TImage cropped = CropWidthToMultipleOf4(image);
  ASSERT_EQ(cropped.Width, 4);
  ExpectPixel(cropped, 0, 0, 11, 100, 199);
  // Cropped (3, 3) is original (4, 3), which gives (14, 103, 200 - 7 = 193).
  ExpectPixel(cropped, 3, 3, 14, 103, 193);
  TImage same = CropWidthToMultipleOf4(GradientImage(8, 3));
  EXPECT_EQ(same.Width, 8);

  // A power-of-two picture is scaled whole; a 4 x 4 picture stays itself.
  TImage square = GradientImage(4, 4);
  EXPECT_EQ(MakeThumbnail(square, 4, 4).Pixels, square.Pixels);
  // The 7 x 4 RGBA picture is cropped to 4 x 4 and needs no further scaling. Its alpha channel is
  // dropped, and its first pixel is original column 1.
  TImage thumb = MakeThumbnail(GradientImage(7, 4, 4), 4, 4);
  EXPECT_EQ(thumb.Channels, 3);
  ExpectPixel(thumb, 0, 0, 11, 100, 199);
}

TEST(Covers, ThumbnailFromAJpegFileWithoutAnyWindow) {
  test::TempDir dir;
  // Top half red and bottom half blue, so the checks at y = 10 and y = 120 would catch a thumbnail
  // that was flipped vertically.
  TImage cover = test::SolidImage(600, 600, 200, 40, 40);
  for (int32_t y = 300; y < 600; ++y)
    for (int32_t x = 0; x < 600; ++x) {
      uint8_t* p = cover.Pixel(x, y);
      p[0] = 40, p[1] = 40, p[2] = 200;
    }
  // The upper-case extension checks that cover loading still recognises the file as JPEG.
  test::WriteFile(dir / "cover.JPG", EncodeJpeg(cover, 90));
  auto thumb = LoadCoverThumbnail(dir / "cover.JPG", 128, 128);
  ASSERT_TRUE(thumb);
  ASSERT_EQ(thumb->Width, 128);
  ASSERT_EQ(thumb->Height, 128);
  EXPECT_NEAR(thumb->Pixel(64, 10)[0], 200, 6);
  EXPECT_NEAR(thumb->Pixel(64, 120)[2], 200, 6);

  test::WriteFile(dir / "broken.jpg", "\xFF\xD8\xFF");
  std::string error;
  EXPECT_FALSE(LoadCoverThumbnail(dir / "broken.jpg", 128, 128, &error));
  EXPECT_FALSE(error.empty());
  // A missing file must also produce no thumbnail. This call passes no error string.
  EXPECT_FALSE(LoadCoverThumbnail(dir / "missing.jpg", 128, 128));
}

TEST(Images, MutatedFilesNeverCrashTheDecoders) {
  // Deterministic byte flips, truncations and insertions over one valid file
  // of each kind; every result must be a clean picture or a clean failure.
  const std::pair<const char*, std::string> originals[] = {
      {"bmp", EncodeBmp(GradientImage(13, 7))},
      {"jpg", EncodeJpeg(GradientImage(40, 24), 80)},
      {"png", test::EncodePng(GradientImage(17, 9, 4))},
  };
  // A fixed seed makes every run apply the same edits, so a failure can be reproduced.
  uint32_t state = 12345;
  auto next = [&state] {
    state = state * 1103515245u + 12345u;
    // The low bits of a power-of-two linear congruential generator repeat quickly, so they are
    // shifted away.
    return state >> 8;
  };
  for (const auto& [extension, original] : originals) {
    int decoded = 0;
    for (int round = 0; round < 400; ++round) {
      std::string bytes = original;
      // Between 1 and 4 edits per round.
      const int edits = 1 + static_cast<int>(next() % 4);
      // The loop stops once a truncation empties the string, because the modulo by bytes.size()
      // would otherwise divide by zero.
      for (int e = 0; e < edits && !bytes.empty(); ++e) {
        size_t at = next() % bytes.size();
        // Kind 0 truncates (1 in 8), kind 1 inserts a byte (1 in 8), and the other six values
        // overwrite a byte.
        const uint32_t kind = next() % 8;
        if (kind == 0)
          bytes.resize(at);
        else if (kind == 1)
          bytes.insert(at, 1, static_cast<char>(next()));
        else
          bytes[at] = static_cast<char>(next());
      }
      std::string error;
      // Odd rounds ask for a minimum size of 8 x 8, so the scaled JPEG path is also fed damaged
      // data.
      auto image = DecodeImage(bytes, extension, true, &error, (round % 2) * 8, (round % 2) * 8);
      decoded += image.has_value();
      if (image) {
        ASSERT_FALSE(image->Empty());
        // A returned picture must have exactly stride times height bytes, so no row can be short
        // or overrun.
        ASSERT_EQ(image->Pixels.size(), image->Stride() * static_cast<size_t>(image->Height));
      } else {
        ASSERT_FALSE(error.empty()) << extension << " round " << round;
      }
    }
    // Some damage is survivable (a flipped pixel byte); the rounds are not all
    // stopped at the header.
    EXPECT_GT(decoded, 0) << extension;
  }
}

// Zero and negative inputs round up to 1. Exact powers stay unchanged, and 4097 goes up to 8192.
TEST(Images, PowerOfTwoUsesIntegers) {
  const std::pair<int32_t, int32_t> cases[] = {
      {0, 1}, {1, 1}, {2, 2}, {3, 4}, {300, 512}, {512, 512}, {513, 1024}, {4097, 8192}, {-5, 1}};
  for (auto [in, out] : cases)
    EXPECT_EQ(NextPowerOfTwo(in), out) << in;
  EXPECT_TRUE(IsPowerOfTwo(1024));
  EXPECT_FALSE(IsPowerOfTwo(0));
  EXPECT_FALSE(IsPowerOfTwo(600));
}

} // namespace
} // namespace vx
