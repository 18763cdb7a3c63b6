/*
 * Turns a decoded TImage into texture pixels by the normalized texture type, and answers the type
 * questions (known, fixed buffer, picture size, colored) asked about a type before loading.
 * ConvertTexture picks the texture size: the NextPowerOfTwo of each side, or the picture's own
 * size for "font show" and "note transparent". It then runs one per-type pixel rule through
 * ConvertPixels, which places the picture in the top-left corner of a zeroed buffer. The colour
 * argument is unpacked as 0xRRGGBB for tinting, or compared whole as the key for "transparent".
 * The hue is read only for the colored types, and nothing here calls a graphics device.
 */
#include "render/texture_convert.h"

#include "core/numbers.h"
#include "core/text.h"
#include "render/colors.h"

#include <array>
#include <cstring>

namespace vx {

// RGBA and any other format fall to 4 bytes, which ConvertPixels also uses as the output stride.
int32_t BytesPerPixel(TPixelFormat format) {
  switch (format) {
  case TPixelFormat::LuminanceAlpha: return 2;
  case TPixelFormat::RGB: return 3;
  default: return 4;
  }
}

// Only the two aliases are rewritten; every other name, known or not, comes back lowercased, so
// callers still need IsKnownTextureType.
std::string NormalizeTextureType(std::string_view type) {
  std::string lower = AsciiLower(type);
  if (lower == "plain")
    return "rgb";
  if (lower == "plain color")
    return "rgb colored";
  return lower;
}

// The comparison is exact and case-sensitive, so "Plain" or "RGB" count as unknown until passed
// through NormalizeTextureType.
bool IsKnownTextureType(std::string_view t) {
  for (const char* known : {"rgb", "rgb colored", "rgba", "rgba colored", "ba", "ba colored",
                            "ba colored simple", "font", "font outline", "font black",
                            "transparent", "transparent 192", "font show", "note transparent"})
    if (t == known)
      return true;
  return false;
}

bool UsesFixedBuffer(std::string_view t) {
  return t == "ba" || t == "ba colored" || t == "ba colored simple" || t == "font black" ||
         t == "transparent" || t == "transparent 192" || t == "font show" ||
         t == "note transparent";
}

bool UsesPictureSize(std::string_view t) { return t == "font show" || t == "note transparent"; }

bool IsColoredType(std::string_view t) { return t == "rgb colored" || t == "rgba colored"; }

namespace {

using TPixel = std::array<uint8_t, 4>;

// Bits above the low 24 are dropped; 0xFF8040 gives R 255, G 128, B 64.
struct TColorChannels {
  int32_t R, G, B;
  explicit TColorChannels(int32_t packed)
      : R((packed >> 16) & 0xFF), G((packed >> 8) & 0xFF), B(packed & 0xFF) {}
};

// The integer hue routine may leave channels outside a byte, so each is clamped back to 0..255;
// the alpha byte is left to the caller.
void ShiftHue(const uint8_t* in, uint8_t* out, int32_t hue) {
  TRGBInt rgb{in[0], in[1], in[2]};
  TColors::ChangeHueInt(rgb, hue);
  out[0] = static_cast<uint8_t>(Clamp(rgb.R, 0, 255));
  out[1] = static_cast<uint8_t>(Clamp(rgb.G, 0, 255));
  out[2] = static_cast<uint8_t>(Clamp(rgb.B, 0, 255));
}

// Runs `convert(source pixel, target pixel)` over the picture, placed in the
// top-left corner of a zeroed texture of the given size.
template <typename Convert>
TConvertedTexture ConvertPixels(const TImage& image, int32_t width, int32_t height,
                                TPixelFormat format, Convert convert) {
  TConvertedTexture result;
  result.Width = width;
  result.Height = height;
  result.Format = format;
  const int32_t bpp = BytesPerPixel(format);
  // The whole texture starts zeroed, so padding beyond the picture is transparent black (black for
  // RGB) unless a later step fills it.
  result.Pixels.assign(static_cast<size_t>(width) * height * bpp, 0);
  for (int32_t y = 0; y < image.Height; ++y) {
    const uint8_t* in = image.Pixel(0, y);
    // Output rows step by the texture width while input steps by the picture's channel count; the
    // picture must not be larger than width x height.
    uint8_t* out = &result.Pixels[static_cast<size_t>(y) * width * bpp];
    for (int32_t x = 0; x < image.Width; ++x, in += image.Channels, out += bpp)
      convert(in, out);
  }
  return result;
}

// Darkness 0..191 scales the tint up from black, 191 and 192 both give the tint itself, and
// 193..255 lighten it towards white. Example: tint 200 at d 96 gives 200*96/191 = 100; tint 100 at
// d 224 gives 100 + 155*32/67 = 174.
uint8_t TintBaColored(int32_t c, int32_t d) {
  if (d == 0)
    return 0;
  if (d <= 191)
    return static_cast<uint8_t>(c * d / 191);
  if (d == 192)
    return static_cast<uint8_t>(c);
  return static_cast<uint8_t>(c + (255 - c) * (d - 192) / 67);
}

// Same as TintBaColored up to 192, but above it brightens by 4/255 of the gap per level, and 255
// is forced to full white. Example: tint 100 at b 224 gives 100 + 128*155/255 = 177.
uint8_t NoteTransparentChannel(int32_t c, int32_t b) {
  if (b == 0)
    return 0;
  if (b <= 191)
    return static_cast<uint8_t>(c * b / 191);
  if (b == 192)
    return static_cast<uint8_t>(c);
  if (b == 255)
    return 255;
  return static_cast<uint8_t>(c + ((b - 192) * 4) * (255 - c) / 255);
}

// Red rises from 128 towards 255 and green/blue from 16 upward across 128..191, with both
// saturating from 192. Alpha is 2*o up to 126 and opaque above that. Example: o 160 gives (191,
// 135, 135, 255).
TPixel FontShowPixel(int32_t o) {
  uint8_t red =
      o >= 192 ? 255 : (o >= 129 ? static_cast<uint8_t>(128 + 127 * (o - 128) / 64) : 128);
  uint8_t gb = o >= 192 ? static_cast<uint8_t>(o)
                        : (o >= 128 ? static_cast<uint8_t>(16 + 239 * (o - 128) / 64) : 16);
  uint8_t alpha = o <= 126 ? static_cast<uint8_t>(2 * o) : 255;
  return {red, gb, gb, alpha};
}

// The texture's edge beyond the picture takes the picture's last alpha, so a
// linear filter does not fade the border of a transparent sprite.
void ExtendAlphaEdge(TConvertedTexture& t, int32_t imageW, int32_t imageH) {
  // Indexes four bytes per pixel, so it is only valid on RGBA results.
  auto at = [&](int32_t x, int32_t y) -> uint8_t* {
    return &t.Pixels[(static_cast<size_t>(y) * t.Width + x) * 4];
  };
  // Only one column and one row past the picture are touched; the rest of the padding keeps alpha
  // 0, and no colour bytes are copied.
  if (t.Width > imageW)
    for (int32_t y = 0; y < imageH; ++y)
      at(imageW, y)[3] = at(imageW - 1, y)[3];
  if (t.Height > imageH) {
    // When a column was added, the new row also covers it, so the corner pixel takes the alpha
    // just copied into that column.
    int32_t last = t.Width > imageW ? imageW : imageW - 1;
    for (int32_t x = 0; x <= last; ++x)
      at(x, imageH)[3] = at(x, imageH - 1)[3];
  }
}

} // namespace

TConvertedTexture ConvertTexture(const TImage& image, std::string_view t, int32_t color,
                                 int32_t hue) {
  const int32_t fullW = UsesPictureSize(t) ? image.Width : NextPowerOfTwo(image.Width);
  const int32_t fullH = UsesPictureSize(t) ? image.Height : NextPowerOfTwo(image.Height);
  // Unpacked for every type but read only by the "ba colored", "ba colored simple" and "note
  // transparent" rules.
  const TColorChannels tint(color);
  // Plain "rgb" and "rgba" are copied unchanged even when a hue is passed; a negative hue also
  // skips the shift.
  const bool shift = IsColoredType(t) && hue >= 0;

  if (t == "rgb" || t == "rgb colored") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::RGB,
                         [&](const uint8_t* in, uint8_t* out) {
                           if (shift)
                             ShiftHue(in, out, hue);
                           else
                             std::memcpy(out, in, 3);
                         });
  }
  if (t == "rgba" || t == "rgba colored") {
    TConvertedTexture result = ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                                             [&](const uint8_t* in, uint8_t* out) {
                                               if (shift)
                                                 ShiftHue(in, out, hue);
                                               else
                                                 std::memcpy(out, in, 3);
                                               out[3] = image.HasAlpha() ? in[3] : 255;
                                             });
    // With alpha, the padding edge copies the picture's border alpha. Without alpha, every alpha
    // byte, padding included, becomes 255, so the padding turns opaque black.
    if (image.HasAlpha()) {
      ExtendAlphaEdge(result, image.Width, image.Height);
    } else {
      for (size_t i = 3; i < result.Pixels.size(); i += 4)
        result.Pixels[i] = 255;
    }
    return result;
  }
  if (t == "ba") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                         [](const uint8_t* in, uint8_t* out) {
                           // Reads the first channel as grey and the second as alpha, so the
                           // picture needs at least two channels.
                           out[0] = out[1] = out[2] = in[0];
                           out[3] = in[1];
                         });
  }
  if (t == "ba colored") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                         [&](const uint8_t* in, uint8_t* out) {
                           out[0] = TintBaColored(tint.R, in[0]);
                           out[1] = TintBaColored(tint.G, in[0]);
                           out[2] = TintBaColored(tint.B, in[0]);
                           out[3] = in[1];
                         });
  }
  if (t == "ba colored simple") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                         [&](const uint8_t* in, uint8_t* out) {
                           // The third channel scales the tint by n/256, so full brightness on
                           // tint 255 gives 254. Example: n 128 on tint 200 gives 100.
                           out[0] = static_cast<uint8_t>((in[2] * tint.R) >> 8);
                           out[1] = static_cast<uint8_t>((in[2] * tint.G) >> 8);
                           out[2] = static_cast<uint8_t>((in[2] * tint.B) >> 8);
                           out[3] = in[1];
                         });
  }
  if (t == "font") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::LuminanceAlpha,
                         [](const uint8_t* in, uint8_t* out) {
                           out[0] = 255;
                           // Luminance stays full white; coverage comes from the third channel.
                           out[1] = in[2];
                         });
  }
  if (t == "font outline") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::LuminanceAlpha,
                         [](const uint8_t* in, uint8_t* out) {
                           int32_t d = in[2];
                           // Levels up to 119 fade in the black outline at 15/7 alpha per level,
                           // reaching 255 at 119. Above that, luminance climbs from black: 187
                           // gives 68*255/136 = 127, and 255 gives 255.
                           if (d <= 119) {
                             out[0] = 0;
                             out[1] = static_cast<uint8_t>(ToIntChecked(d * 15.0 / 7.0));
                           } else {
                             out[0] = static_cast<uint8_t>((d - 119) * 255 / 136);
                             out[1] = 255;
                           }
                         });
  }
  if (t == "font black") {
    return ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                         [](const uint8_t* in, uint8_t* out) {
                           out[0] = out[1] = out[2] = 255;
                           // Inverted coverage: a black source pixel becomes opaque white.
                           out[3] = static_cast<uint8_t>(255 - in[2]);
                         });
  }
  if (t == "transparent") {
    // Compared without masking against the pixel packed as 0x00BBGGRR, so only a colour in that
    // layout with a clear top byte can match.
    const uint32_t key = static_cast<uint32_t>(color);
    return ConvertPixels(
        image, fullW, fullH, TPixelFormat::RGBA, [&](const uint8_t* in, uint8_t* out) {
          uint32_t packed = uint32_t(in[0]) | (uint32_t(in[1]) << 8) | (uint32_t(in[2]) << 16);
          if (packed == key)
            return; // stays 0, 0, 0, 0
          std::memcpy(out, in, 3);
          out[3] = 255;
        });
  }
  if (t == "font show" || t == "note transparent") {
    // "note transparent" tints by the third channel and is fully opaque wherever that channel is
    // nonzero.
    const bool show = t == "font show";
    TConvertedTexture result = ConvertPixels(image, fullW, fullH, TPixelFormat::RGBA,
                                             [&](const uint8_t* in, uint8_t* out) {
                                               int32_t b = in[2];
                                               if (show) {
                                                 TPixel p = FontShowPixel(b);
                                                 std::memcpy(out, p.data(), 4);
                                                 return;
                                               }
                                               out[0] = NoteTransparentChannel(tint.R, b);
                                               out[1] = NoteTransparentChannel(tint.G, b);
                                               out[2] = NoteTransparentChannel(tint.B, b);
                                               out[3] = b == 0 ? 0 : 255;
                                             });
    // These picture-size textures are drawn without mip-maps.
    result.Mipmaps = false;
    return result;
  }
  // "transparent 192" and unknown types: the texture exists but stays empty.
  TConvertedTexture empty;
  empty.Width = fullW;
  empty.Height = fullH;
  // Pixels stays empty while Format keeps RGBA and Mipmaps keeps true; Filled false tells the
  // caller to create the texture without data.
  empty.Filled = false;
  return empty;
}

} // namespace vx
