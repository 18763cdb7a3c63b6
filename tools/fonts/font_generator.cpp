// Builds the game's three bitmap fonts ("FontNormal", "FontBold",
// "FontOutline") from free outline fonts: a 2048 x 2048 8-bit grey PNG atlas
// and a binary glyph descriptor (BMF version 3) per face. With --scale 2 it
// builds the same fonts at twice the pixel size ("FontNormal@2x", a 4096 x
// 4096 atlas) for windows whose text is drawn larger than the 1x glyphs.
//
// The game's font reader shifts some glyphs on load (every x offset by +3,
// y offsets by +2 and bold ones by a further 10 %, Cyrillic advances by -16
// and offsets by -8, the tilde down by 15). The descriptors written here
// carry the inverse of those shifts, so text lands on the font's own metrics.
//
// The reader's shifts are in the font's own pixels, so the same inverse holds
// at every scale.
//
// Usage: vx_fontgen --out DIR --regular TTF --bold TTF --kana OTF --kana-bold OTF
//        [--scale 1|2]

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_STROKER_H

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The sizes at scale 1; a larger scale multiplies every one of them.
constexpr int kAtlasSize1x = 2048;
constexpr int kFontSize1x = 60;   // design size written to the descriptor
constexpr int kLineHeight1x = 60; // font pixels from one line top to the next
constexpr int kBase1x = 52;       // base line below the line top
// Em size in pixels: puts the Latin cap tops near the line top and the base
// line at 52, and gives "A" of the regular face an advance of 38.
constexpr int kEmPixels1x = 56;
constexpr int kGlyphGap1x = 4; // empty pixels between glyphs, so mip-maps do not bleed
constexpr int kOutlineRadius1x = 3;
// 4096 is the largest texture side the game uploads: 2x is the largest
// scale whose atlas still holds every glyph on one page.
constexpr int kMaxScale = 2;

int gScale = 1;
int AtlasSize() { return kAtlasSize1x * gScale; }
int FontSize() { return kFontSize1x * gScale; }
int LineHeight() { return kLineHeight1x * gScale; }
int Base() { return kBase1x * gScale; }
int EmPixels() { return kEmPixels1x * gScale; }
int GlyphGap() { return kGlyphGap1x * gScale; }
int OutlineRadius() { return kOutlineRadius1x * gScale; }

struct TRange {
  uint32_t First, Last;
};

// Latin with its extensions (Vietnamese included), Greek, Cyrillic, common
// typographic marks, and the Japanese kana with the CJK punctuation used in
// lyrics. Characters a font lacks are left out.
const TRange kCharacterRanges[] = {
    {0x0020, 0x007E}, {0x00A0, 0x00FF}, {0x0100, 0x024F}, {0x0386, 0x0386}, {0x0388, 0x038A},
    {0x038C, 0x038C}, {0x038E, 0x03A1}, {0x03A3, 0x03CE}, {0x0400, 0x04FF}, {0x1EA0, 0x1EF9},
    {0x2013, 0x2014}, {0x2018, 0x201A}, {0x201C, 0x201E}, {0x2022, 0x2022}, {0x2026, 0x2026},
    {0x2039, 0x203A}, {0x20AC, 0x20AC}, {0x2122, 0x2122}, {0x266A, 0x266B}, {0x3000, 0x3003},
    {0x300C, 0x300F}, {0x301C, 0x301C}, {0x3041, 0x3096}, {0x3099, 0x309F}, {0x30A0, 0x30FE},
};

struct TFaceSpec {
  std::string Name;
  std::string MainFont; // Latin, Greek, Cyrillic
  std::string KanaFont; // everything the main font lacks
  bool Outline = false;
  bool BoldReader = false; // the reader scales this face's y offsets by 1.1
};

// One rendered glyph before packing.
struct TGlyph {
  uint32_t Id = 0;
  int W = 0, H = 0;
  int XOffset = 0; // pen to the bitmap's left edge, pixels
  int YOffset = 0; // line top to the bitmap's top edge, pixels
  int XAdvance = 0;
  std::vector<uint8_t> Pixels; // W * H grey values as stored in the atlas
  int X = 0, Y = 0;            // place in the atlas
};

class TFreeType {
public:
  TFreeType() {
    if (FT_Init_FreeType(&FLibrary) != 0)
      throw std::runtime_error("FreeType does not start");
  }
  ~TFreeType() {
    for (FT_Face face : FFaces)
      FT_Done_Face(face);
    FT_Done_FreeType(FLibrary);
  }
  TFreeType(const TFreeType&) = delete;
  TFreeType& operator=(const TFreeType&) = delete;

  FT_Face Open(const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(FLibrary, path.c_str(), 0, &face) != 0)
      throw std::runtime_error("cannot open font " + path);
    FFaces.push_back(face);
    if (FT_Set_Pixel_Sizes(face, 0, EmPixels()) != 0)
      throw std::runtime_error("cannot size font " + path);
    return face;
  }
  FT_Library Library() const { return FLibrary; }

private:
  FT_Library FLibrary = nullptr;
  std::vector<FT_Face> FFaces;
};

// Grey coverage of a rendered FreeType bitmap, as a dense W x H array.
std::vector<uint8_t> DenseCoverage(const FT_Bitmap& bitmap) {
  std::vector<uint8_t> out(size_t(bitmap.width) * bitmap.rows);
  for (unsigned row = 0; row < bitmap.rows; ++row) {
    const uint8_t* src = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
    std::memcpy(out.data() + size_t(row) * bitmap.width, src, bitmap.width);
  }
  return out;
}

struct TRendered {
  int Left = 0, Top = 0, W = 0, H = 0;
  std::vector<uint8_t> Coverage;
};

// Renders the loaded glyph slot's outline, optionally grown by a stroke.
TRendered RenderOutline(FT_Library library, FT_GlyphSlot slot, int strokeRadius) {
  FT_Glyph glyph = nullptr;
  if (FT_Get_Glyph(slot, &glyph) != 0)
    throw std::runtime_error("cannot copy glyph");
  if (strokeRadius > 0) {
    FT_Stroker stroker = nullptr;
    FT_Stroker_New(library, &stroker);
    FT_Stroker_Set(stroker, strokeRadius * 64, FT_STROKER_LINECAP_ROUND, FT_STROKER_LINEJOIN_ROUND,
                   0);
    FT_Glyph_StrokeBorder(&glyph, stroker, false, true);
    FT_Stroker_Done(stroker);
  }
  if (FT_Glyph_To_Bitmap(&glyph, FT_RENDER_MODE_NORMAL, nullptr, true) != 0) {
    FT_Done_Glyph(glyph);
    throw std::runtime_error("cannot render glyph");
  }
  auto* bitmapGlyph = reinterpret_cast<FT_BitmapGlyph>(glyph);
  TRendered out;
  out.Left = bitmapGlyph->left;
  out.Top = bitmapGlyph->top;
  out.W = int(bitmapGlyph->bitmap.width);
  out.H = int(bitmapGlyph->bitmap.rows);
  out.Coverage = DenseCoverage(bitmapGlyph->bitmap);
  FT_Done_Glyph(glyph);
  return out;
}

// The "Font Outline" texture type reads a grey value d as: d <= 119 a black
// outline with opacity d * 15 / 7, d >= 120 an opaque pixel whose brightness
// is (d - 119) * 255 / 136. Fill over outline is encoded accordingly.
uint8_t EncodeOutlinePixel(uint8_t fill, uint8_t outline) {
  if (fill == 0)
    return uint8_t(std::lrint(outline * 119.0 / 255.0));
  return uint8_t(119 + std::max(1L, std::lrint(fill * 136.0 / 255.0)));
}

TGlyph CombineOutline(const TRendered& fill, const TRendered& border) {
  TGlyph g;
  int left = std::min(fill.Left, border.Left);
  int top = std::max(fill.Top, border.Top);
  int right = std::max(fill.Left + fill.W, border.Left + border.W);
  int bottom = std::min(fill.Top - fill.H, border.Top - border.H);
  g.W = right - left;
  g.H = top - bottom;
  g.Pixels.assign(size_t(g.W) * g.H, 0);
  auto at = [](const TRendered& r, int x, int y) -> uint8_t {
    int cx = x - r.Left, cy = r.Top - y;
    if (cx < 0 || cy < 0 || cx >= r.W || cy >= r.H)
      return 0;
    return r.Coverage[size_t(cy) * r.W + cx];
  };
  for (int row = 0; row < g.H; ++row)
    for (int col = 0; col < g.W; ++col) {
      int x = left + col, y = top - row;
      uint8_t f = at(fill, x, y);
      uint8_t o = std::max(at(border, x, y), f);
      g.Pixels[size_t(row) * g.W + col] = EncodeOutlinePixel(f, o);
    }
  g.XOffset = left;
  g.YOffset = Base() - top;
  return g;
}

bool RenderGlyph(TFreeType& ft, FT_Face face, uint32_t id, const TFaceSpec& spec, TGlyph& out) {
  FT_UInt index = FT_Get_Char_Index(face, id);
  if (index == 0)
    return false;
  // No hinting: the glyphs are drawn scaled, so grid fitting buys nothing.
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0)
    return false;
  FT_GlyphSlot slot = face->glyph;
  out.Id = id;
  out.XAdvance = int(std::lrint(slot->linearHoriAdvance / 65536.0));
  if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0) {
    out.W = out.H = 0; // blank characters such as the space
    out.XOffset = 0;
    out.YOffset = 0;
    return true;
  }
  TRendered fill = RenderOutline(ft.Library(), slot, 0);
  if (spec.Outline) {
    TRendered border = RenderOutline(ft.Library(), slot, OutlineRadius());
    TGlyph combined = CombineOutline(fill, border);
    combined.Id = id;
    combined.XAdvance = out.XAdvance;
    out = std::move(combined);
  } else {
    out.W = fill.W;
    out.H = fill.H;
    out.XOffset = fill.Left;
    out.YOffset = Base() - fill.Top;
    out.Pixels = std::move(fill.Coverage);
  }
  return true;
}

// Shelf packing, tallest glyphs first.
void Pack(std::vector<TGlyph>& glyphs) {
  std::vector<TGlyph*> order;
  for (auto& g : glyphs)
    order.push_back(&g);
  std::stable_sort(order.begin(), order.end(), [](const TGlyph* a, const TGlyph* b) {
    return a->H != b->H ? a->H > b->H : a->W > b->W;
  });
  int x = GlyphGap(), y = GlyphGap(), shelf = 0;
  for (TGlyph* g : order) {
    if (g->W == 0 || g->H == 0) {
      g->X = g->Y = 0;
      continue;
    }
    if (x + g->W + GlyphGap() > AtlasSize()) {
      x = GlyphGap();
      y += shelf + GlyphGap();
      shelf = 0;
    }
    if (y + g->H + GlyphGap() > AtlasSize())
      throw std::runtime_error("the glyphs do not fit into the atlas");
    g->X = x;
    g->Y = y;
    x += g->W + GlyphGap();
    shelf = std::max(shelf, g->H);
  }
}

bool IsCyrillic(uint32_t id) { return id >= 1024 && id <= 1279; }

int16_t Checked16(long value) {
  if (value < INT16_MIN || value > INT16_MAX)
    throw std::runtime_error("glyph metric out of range");
  return int16_t(value);
}

// The values to store so that, after the reader's shifts, the glyph sits at
// its natural place.
struct TStored {
  int16_t XOffset, YOffset, XAdvance;
};
TStored CompensateReaderShifts(const TGlyph& g, bool boldReader) {
  long xOffset = g.XOffset - 3;
  long xAdvance = g.XAdvance;
  if (IsCyrillic(g.Id)) {
    xOffset += 8;
    xAdvance += 16;
  }
  double y = g.YOffset - 2;
  if (boldReader)
    y /= 1.1;
  long yOffset = std::lrint(y);
  if (g.Id == 126)
    yOffset -= 15;
  return {Checked16(xOffset), Checked16(yOffset), Checked16(xAdvance)};
}

class TByteWriter {
public:
  void U8(uint32_t v) { FBytes.push_back(char(v & 0xFF)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v & 0xFFFF);
    U16(v >> 16);
  }
  void Text(const std::string& s) {
    FBytes += s;
    U8(0);
  }
  std::string& Bytes() { return FBytes; }

private:
  std::string FBytes;
};

// "FontNormal" at 1x, "FontNormal@2x" at 2x.
std::string FileStem(const TFaceSpec& spec) {
  return gScale == 1 ? spec.Name : spec.Name + "@" + std::to_string(gScale) + "x";
}

std::string Descriptor(const TFaceSpec& spec, const std::vector<TGlyph>& glyphs) {
  const std::string faceName = "Vocalumen " + spec.Name;
  const std::string pageName = FileStem(spec) + ".png";
  TByteWriter w;
  w.Bytes() = "BMF";
  w.U8(3);
  // Block 1: font information.
  w.U8(1);
  w.U32(14 + uint32_t(faceName.size()) + 1);
  w.U16(FontSize());
  w.U8(0x80 | 0x40 | (spec.BoldReader ? 0x10 : 0)); // smooth, unicode, bold
  w.U8(0);                                          // character set (unicode)
  w.U16(100);                                       // horizontal stretch
  w.U8(1);                                          // anti-aliasing
  for (int i = 0; i < 4; ++i)
    w.U8(0); // padding
  w.U8(GlyphGap());
  w.U8(GlyphGap());
  w.U8(spec.Outline ? OutlineRadius() : 0);
  w.Text(faceName);
  // Block 2: common.
  w.U8(2);
  w.U32(15);
  w.U16(LineHeight());
  w.U16(Base());
  w.U16(AtlasSize());
  w.U16(AtlasSize());
  w.U16(1);                   // pages
  w.U8(0);                    // not packed
  w.U8(spec.Outline ? 2 : 0); // alpha: glyph data (or outline encoding)
  w.U8(4);                    // red, green, blue: one
  w.U8(4);
  w.U8(4);
  // Block 3: page names.
  w.U8(3);
  w.U32(uint32_t(pageName.size()) + 1);
  w.Text(pageName);
  // Block 4: characters.
  w.U8(4);
  w.U32(uint32_t(glyphs.size()) * 20);
  for (const TGlyph& g : glyphs) {
    TStored s = CompensateReaderShifts(g, spec.BoldReader);
    w.U32(g.Id);
    w.U16(uint32_t(g.X));
    w.U16(uint32_t(g.Y));
    w.U16(uint32_t(g.W));
    w.U16(uint32_t(g.H));
    w.U16(uint16_t(s.XOffset));
    w.U16(uint16_t(s.YOffset));
    w.U16(uint16_t(s.XAdvance));
    w.U8(0);  // page
    w.U8(15); // all channels
  }
  return std::move(w.Bytes());
}

void WriteBytesReplacing(const fs::path& path, const std::string& bytes) {
  fs::path temp = path;
  temp += ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out)
      throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

void PngToString(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

std::string EncodeGreyPng(const std::vector<uint8_t>& pixels, int size) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("libpng does not start");
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("PNG encoding failed");
  }
  png_set_write_fn(png, &out, PngToString, nullptr);
  // The atlas is mostly empty: a fast level compresses it nearly as well.
  png_set_compression_level(png, 3);
  png_set_IHDR(png, info, size, size, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < size; ++row)
    png_write_row(png, pixels.data() + size_t(row) * size);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void BuildFace(TFreeType& ft, const TFaceSpec& spec, const fs::path& outDir) {
  FT_Face main = ft.Open(spec.MainFont);
  FT_Face kana = ft.Open(spec.KanaFont);
  std::vector<TGlyph> glyphs;
  for (const TRange& range : kCharacterRanges)
    for (uint32_t id = range.First; id <= range.Last; ++id) {
      TGlyph g;
      if (RenderGlyph(ft, main, id, spec, g) || RenderGlyph(ft, kana, id, spec, g))
        glyphs.push_back(std::move(g));
    }
  Pack(glyphs);
  std::vector<uint8_t> atlas(size_t(AtlasSize()) * AtlasSize(), 0);
  for (const TGlyph& g : glyphs)
    for (int row = 0; row < g.H; ++row)
      std::memcpy(&atlas[size_t(g.Y + row) * AtlasSize() + g.X], &g.Pixels[size_t(row) * g.W],
                  size_t(g.W));
  WriteBytesReplacing(outDir / (FileStem(spec) + ".fnt"), Descriptor(spec, glyphs));
  WriteBytesReplacing(outDir / (FileStem(spec) + ".png"), EncodeGreyPng(atlas, AtlasSize()));
  std::printf("%s: %zu glyphs\n", FileStem(spec).c_str(), glyphs.size());
}

} // namespace

int main(int argc, char** argv) {
  std::map<std::string, std::string> args;
  for (int i = 1; i + 1 < argc; i += 2)
    args[argv[i]] = argv[i + 1];
  for (const char* key : {"--out", "--regular", "--bold", "--kana", "--kana-bold"})
    if (!args.count(key)) {
      std::fprintf(stderr, "usage: vx_fontgen --out DIR --regular TTF --bold TTF --kana OTF "
                           "--kana-bold OTF [--scale 1|2]\n");
      return 2;
    }
  if (args.count("--scale")) {
    const std::string& scale = args["--scale"];
    gScale =
        scale.size() == 1 && scale[0] >= '1' && scale[0] <= '0' + kMaxScale ? scale[0] - '0' : 0;
    if (gScale == 0) {
      std::fprintf(stderr, "vx_fontgen: --scale takes 1 to %d\n", kMaxScale);
      return 2;
    }
  }
  try {
    fs::path outDir = args["--out"];
    fs::create_directories(outDir);
    const TFaceSpec faces[] = {
        {"FontNormal", args["--regular"], args["--kana"], false, false},
        {"FontBold", args["--bold"], args["--kana-bold"], false, true},
        {"FontOutline", args["--bold"], args["--kana-bold"], true, false},
    };
    TFreeType ft;
    for (const TFaceSpec& face : faces)
      BuildFace(ft, face, outDir);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vx_fontgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
