/*
 * Loads the program's bitmap fonts and draws text one glyph at a time. ParseFontDescriptor reads a
 * binary glyph descriptor block by block, in a fixed order, through a bounds-checked byte reader.
 * TFonts::LoadFont finds each descriptor and atlas, and AddFont turns the glyphs into per-code
 * character records with texture coordinates relative to the atlas. TCharacters keeps a pen and a
 * print state and asks TFonts for font and character data. It sends each glyph to the draw target
 * as one coloured quad and moves the pen by the scaled advance. A font that failed to load has
 * Size 0, which the printer treats as nothing to draw.
 */
#include "render/fonts.h"

#include "core/files.h"
#include "core/log.h"
#include "core/path.h"
#include "render/asset_scale.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/texture.h"

#include <cmath>
#include <cstring>

namespace vx {

// 0.95 exactly as single precision (0x3F733333).
const TFontFace kFontFaces[3] = {
    {"FontNormal", "Font", 1.0f, 0.95f, 0.0f},
    {"FontBold", "Font", 1.0f, 1.0f, 0.0f},
    {"FontOutline", "Font Outline", 1.0f, 0.95f, 4.0f},
};

// ---- Descriptor --------------------------------------------------------------

namespace {

// Reads little-endian fields and refuses to step past the end.
class TByteReader {
public:
  explicit TByteReader(std::string_view bytes) : FBytes(bytes) {}
  // FPos never passes the end, since every read checks Remaining first.
  size_t Remaining() const { return FBytes.size() - FPos; }
  size_t Position() const { return FPos; }
  bool U8(uint8_t& v) {
    if (Remaining() < 1)
      return false;
    v = uint8_t(FBytes[FPos++]);
    return true;
  }
  bool U16(uint16_t& v) {
    // The size check comes before reading, so a failed read leaves the position unchanged instead
    // of consuming one byte.
    uint8_t lo, hi;
    if (Remaining() < 2 || !U8(lo) || !U8(hi))
      return false;
    v = uint16_t(lo | (hi << 8));
    return true;
  }
  bool I16(int16_t& v) {
    uint16_t u;
    if (!U16(u))
      return false;
    v = int16_t(u);
    return true;
  }
  bool U32(uint32_t& v) {
    uint16_t lo, hi;
    // Here too all four bytes are checked first; the low half comes before the high half.
    if (Remaining() < 4 || !U16(lo) || !U16(hi))
      return false;
    v = uint32_t(lo) | (uint32_t(hi) << 16);
    return true;
  }
  bool Skip(size_t n) {
    if (Remaining() < n)
      return false;
    FPos += n;
    return true;
  }
  // A zero-terminated text that must end before `limit`.
  bool Text(std::string& out, size_t limit) {
    // Clamping the limit keeps the search inside the bytes; on failure the position stays where it
    // was.
    limit = std::min(limit, FBytes.size());
    for (size_t end = FPos; end < limit; ++end)
      if (FBytes[end] == '\0') {
        out.assign(FBytes.substr(FPos, end - FPos));
        FPos = end + 1;
        return true;
      }
    return false;
  }

private:
  std::string_view FBytes;
  size_t FPos = 0;
};

// Stores the reason when asked for one and always returns false, so callers can write return
// Fail(...).
bool Fail(std::string* error, const std::string& reason) {
  if (error)
    *error = reason;
  return false;
}

// Opens a block: its type must be `expected` and its declared size must fit
// into what is left of the file. Gives the offset where the block ends.
bool OpenBlock(TByteReader& in, uint8_t expected, size_t& blockEnd, std::string* error) {
  uint8_t type;
  uint32_t size;
  // A block header is one type byte and a 32-bit size, five bytes in all.
  if (!in.U8(type) || !in.U32(size))
    return Fail(error, "truncated before block " + std::to_string(expected));
  if (type != expected)
    return Fail(error,
                "block " + std::to_string(expected) + " expected, found " + std::to_string(type));
  // Comparing the size with Remaining keeps blockEnd at or before the end of the input.
  if (size > in.Remaining())
    return Fail(error, "block " + std::to_string(expected) + " is larger than the file");
  blockEnd = in.Position() + size;
  return true;
}

bool ReadInfoBlock(TByteReader& in, TFontDescriptor& d, std::string* error) {
  size_t end;
  if (!OpenBlock(in, 1, end, error))
    return false;
  // size, bit field, character set, stretch, anti-aliasing, padding x 4,
  // spacing x 2, outline: 14 bytes before the face name.
  if (end - in.Position() < 15 || !in.I16(d.FontSize) || !in.Skip(12) || !in.Text(d.FaceName, end))
    return Fail(error, "font information block is truncated");
  // Skipping to the block's end lets a block carry more fields than are read here.
  return in.Skip(end - in.Position()) || Fail(error, "font information block is truncated");
}

bool ReadCommonBlock(TByteReader& in, TFontDescriptor& d, std::string* error) {
  size_t end;
  if (!OpenBlock(in, 2, end, error))
    return false;
  // Five 16-bit fields plus five skipped bytes make up the 15 bytes required.
  if (end - in.Position() < 15 || !in.U16(d.LineHeight) || !in.U16(d.Base) || !in.U16(d.ScaleW) ||
      !in.U16(d.ScaleH) || !in.U16(d.Pages) || !in.Skip(5))
    return Fail(error, "common block is truncated");
  // Zero atlas sizes are rejected because AddFont divides glyph rectangles by them.
  if (d.ScaleW == 0 || d.ScaleH == 0)
    return Fail(error, "the atlas has no size");
  return in.Skip(end - in.Position()) || Fail(error, "common block is truncated");
}

bool ReadPagesBlock(TByteReader& in, TFontDescriptor& d, std::string* error) {
  size_t end;
  if (!OpenBlock(in, 3, end, error))
    return false;
  // Each of the Pages names must end with a zero byte inside the block.
  for (uint16_t page = 0; page < d.Pages; ++page) {
    std::string name;
    if (!in.Text(name, end))
      return Fail(error, "page names are truncated");
    d.PageNames.push_back(std::move(name));
  }
  return in.Skip(end - in.Position()) || Fail(error, "page block is truncated");
}

bool InsideAtlas(const TFontDescriptorGlyph& g, const TFontDescriptor& d) {
  // Widening to 32 bits keeps X + W from wrapping: X 65535 with W 10 sums to 65545 and is
  // rejected.
  return uint32_t(g.X) + g.W <= d.ScaleW && uint32_t(g.Y) + g.H <= d.ScaleH;
}

bool ReadCharsBlock(TByteReader& in, TFontDescriptor& d, std::string* error) {
  size_t end;
  if (!OpenBlock(in, 4, end, error))
    return false;
  // Each record is 20 bytes (4 + 4 x 2 + 3 x 2 + 1 + 1); a remainder shorter than that is not
  // read.
  const size_t count = (end - in.Position()) / 20;
  d.Glyphs.reserve(count);
  size_t outside = 0;
  for (size_t i = 0; i < count; ++i) {
    TFontDescriptorGlyph g;
    if (!in.U32(g.Id) || !in.U16(g.X) || !in.U16(g.Y) || !in.U16(g.W) || !in.U16(g.H) ||
        !in.I16(g.XOffset) || !in.I16(g.YOffset) || !in.I16(g.XAdvance) || !in.U8(g.Page) ||
        !in.U8(g.Channel))
      return Fail(error, "character block is truncated");
    if (InsideAtlas(g, d))
      d.Glyphs.push_back(g);
    else
      ++outside;
  }
  // Glyphs outside the atlas do not fail the parse; they are counted and logged once.
  if (outside > 0)
    Log().Error("ParseFontDescriptor: " + std::to_string(outside) +
                " glyphs lie outside the atlas and are left out");
  return true;
}

} // namespace

std::optional<TFontDescriptor> ParseFontDescriptor(std::string_view bytes, std::string* error) {
  TByteReader in(bytes);
  uint8_t version = 0;
  // The input must start with "BMF" and a version byte, and only version 3 is read.
  if (bytes.size() < 4 || bytes.substr(0, 3) != "BMF" || !in.Skip(3) || !in.U8(version)) {
    Fail(error, "not a binary font descriptor");
    return std::nullopt;
  }
  if (version != 3) {
    Fail(error, "unsupported descriptor version " + std::to_string(version));
    return std::nullopt;
  }
  TFontDescriptor d;
  // Blocks 1 to 4 must come in this order, and the first failure ends parsing with its reason in
  // error.
  if (!ReadInfoBlock(in, d, error) || !ReadCommonBlock(in, d, error) ||
      !ReadPagesBlock(in, d, error) || !ReadCharsBlock(in, d, error))
    return std::nullopt;
  return d;
}

// ---- Resources ---------------------------------------------------------------

std::optional<std::string> ReadProgramResource(std::string_view name, std::string_view type) {
  std::string fileName = std::string(name) + "." + std::string(type);
  // A name that IsPlainFileName rejects gives nothing, and no file is read.
  if (!IsPlainFileName(fileName))
    return std::nullopt;
  fs::path folder = Utf8ToPath(Path ? Path->GamePath : std::string()) / "Resources";
  std::string reason;
  // The limit 64u << 20 is 64 MiB.
  auto bytes = ReadFileBytes(folder / Utf8ToPath(fileName), 64u << 20, &reason);
  if (!bytes)
    Log().Error("ReadProgramResource: " + fileName + ": " + reason);
  return bytes;
}

// ---- Fonts -------------------------------------------------------------------

TFont::TFont() : Character(kMaxCharacter + 1) {}
TFont::~TFont() = default;
TFont::TFont(TFont&&) noexcept = default;
TFont& TFont::operator=(TFont&&) noexcept = default;

TFonts::TFonts(int32_t scale) {
  for (int32_t n = 0; n < 3; ++n)
    LoadFont(n, kFontFaces[n], scale);
}

TFonts::~TFonts() = default;

namespace {
// The descriptor comes from where the atlas does.
std::optional<std::string> ReadFontResource(const std::string& name, std::string_view type) {
  return Texture && Texture->ResourceLookup ? Texture->ResourceLookup(name, type)
                                            : ReadProgramResource(name, type);
}
} // namespace

void TFonts::LoadFont(int32_t fontNumber, const TFontFace& face, int32_t scale) {
  std::string name = ScaledAssetName(face.Name, scale);
  auto bytes = ReadFontResource(name, "fnt");
  // Only a scaled set falls back to 1x; a missing 1x descriptor is just logged.
  if (!bytes && scale > 1) {
    Log().Error("TFonts.LoadFont: " + name + " is missing, using the 1x font");
    name = face.Name;
    bytes = ReadFontResource(name, "fnt");
  }
  TFontDescriptor descriptor;
  std::string error;
  // A missing or broken descriptor leaves an empty one with FontSize 0, so the font gets Size 0
  // and draws nothing.
  if (auto parsed = bytes ? ParseFontDescriptor(*bytes, &error) : std::nullopt)
    descriptor = std::move(*parsed);
  else
    Log().Error("TFonts.LoadFont: " + name + ": " +
                (bytes ? error : std::string("no stored descriptor")));
  std::unique_ptr<TTextureEntry> atlas;
  if (Texture)
    atlas = Texture->GetTextureEntry(true, name, "png", face.TextureType, 0, 0);
  // A font that failed to load still takes its number, so the others keep
  // theirs; it draws nothing.
  AddFont(descriptor, fontNumber, face.Scale, face.ScaleX, face.Padding, std::move(atlas));
}

void TFonts::AddFont(const TFontDescriptor& descriptor, int32_t fontNumber, float scale,
                     float scaleX, float padding, std::unique_ptr<TTextureEntry> atlas) {
  TFont font;
  font.Tex = std::move(atlas);
  // A FontSize of zero or below becomes 0, the value the printer reads as no font.
  font.Data.Size = descriptor.FontSize > 0 ? uint16_t(descriptor.FontSize) : 0;
  font.Data.TexW = descriptor.ScaleW;
  font.Data.TexH = descriptor.ScaleH;
  font.Data.Scale = scale;
  font.Data.ScaleX = scaleX;
  // The face's padding is in 1x pixels; a 2x font's pixels are half as large.
  font.Data.Density = font.Data.Size > 0 ? float(font.Data.Size) / kFontDesignSize1x : 1.0f;
  font.Data.Padding = padding * font.Data.Density;
  const float texW = float(descriptor.ScaleW), texH = float(descriptor.ScaleH);
  for (TFontDescriptorGlyph g : descriptor.Glyphs) {
    // Codes above kMaxCharacter are dropped. Character has kMaxCharacter + 1 entries, so every
    // kept Id indexes it, and a repeated Id overwrites the earlier entry.
    if (g.Id > uint32_t(TFont::kMaxCharacter))
      continue;
    // Glyphs in 1024..1279 get 16 font pixels less advance and move 8 pixels left; Density does
    // not scale these pixels.
    if (g.Id >= 1024 && g.Id <= 1279) { // Cyrillic
      g.XAdvance = int16_t(g.XAdvance - 16);
      g.XOffset = int16_t(g.XOffset - 8);
    }
    if (g.Id == 126) // tilde
      g.YOffset = int16_t(g.YOffset + 15);
    TFontCharacter& c = font.Character[g.Id];
    c.W = g.W;
    c.H = g.H;
    c.TexX = float(g.X) / texW;
    c.TexY = float(g.Y) / texH;
    c.TexW = float(g.W) / texW;
    c.TexH = float(g.H) / texH;
    // Every glyph moves 3 pixels right and 2 down. For font 1 the vertical offset is also
    // stretched by 1.1. fontNumber matters only here: the font's index is its place in FFonts.
    c.XOffset = int16_t(g.XOffset + 3);
    c.YOffset = fontNumber == 1 ? float(g.YOffset) * 1.1f + 2.0f : float(g.YOffset) + 2.0f;
    c.XAdvance = g.XAdvance;
    c.Rotated = false;
  }
  FFonts.push_back(std::move(font));
}

bool TFonts::GetFontData(int32_t fontNum, TFontData& data) const {
  if (fontNum < 0 || size_t(fontNum) >= FFonts.size())
    return false;
  data = FFonts[size_t(fontNum)].Data;
  return true;
}

TFontData TFonts::GetFontData(int32_t fontNum) const {
  TFontData data;
  // Size 0 tells callers that the font is unknown.
  data.Size = 0;
  GetFontData(fontNum, data);
  return data;
}

TFontCharacter TFonts::GetCharacterData(int32_t fontNum, int32_t charNum) const {
  if (fontNum < 0 || size_t(fontNum) >= FFonts.size() || charNum < 0 ||
      charNum > TFont::kMaxCharacter)
    return {};
  const TFont& font = FFonts[size_t(fontNum)];
  TFontCharacter c = font.Character[size_t(charNum)];
  // Without a graphics texture, TexNum is 0.
  c.TexNum = font.Tex && font.Tex->HasGraphicsTexture() ? font.Tex->GrTexNum : 0;
  return c;
}

// ---- Character printer -----------------------------------------------------

TCharacters::TCharacters(int32_t scale) : FFonts(std::make_unique<TFonts>(scale)) {}

TCharacters::TCharacters(std::unique_ptr<TFonts> fonts) : FFonts(std::move(fonts)) {
  // A null fonts pointer is replaced by an empty set, so FFonts is never null.
  if (!FFonts)
    FFonts = std::make_unique<TFonts>(TFonts::TEmpty{});
}

TCharacters::~TCharacters() = default;

void TCharacters::SetDisplayAspect(float aspect) {
  // The factor is relative to 4:3: a 16:9 display gives 0.75, which narrows the glyphs.
  FPrint.ScaleDisplayAspect = (4.0f / 3.0f) / aspect;
}

void TCharacters::Scales(const TFontData& font, float& a, float& b) const {
  // Example: Size 60, Scale 1 and SetSize(30) give FPrint.Size 1.5 and a = 50/60 x 1.5 = 1.25.
  // FontNormal's ScaleX of 0.95 then makes b about 1.19 at aspect and width scale 1.
  a = 50.0f / float(font.Size) * font.Scale * FPrint.Size;
  b = a * font.ScaleX * FPrint.ScaleDisplayAspect * FPrint.ScaleWidth;
}

float TCharacters::GetWidth(char32_t character) const {
  TFontData font = FFonts->GetFontData(FPrint.Font);
  if (font.Size == 0)
    return 0; // no such font: nothing is drawn, the pen stays
  TFontCharacter c = FFonts->GetCharacterData(FPrint.Font, int32_t(character));
  // This is the same product as b times (XAdvance + Padding), so it matches the pen step in
  // DrawGlyph.
  return 50.0f / float(font.Size) * (float(c.XAdvance) + font.Padding) * font.Scale * font.ScaleX *
         FPrint.Size * FPrint.ScaleDisplayAspect * FPrint.ScaleWidth;
}

void TCharacters::Print(char32_t character) { DrawGlyph(character, 0.0f, 1.0f, true); }

void TCharacters::PrintSlide(char32_t character, float start, float finish) {
  // Draws the horizontal fraction start..finish of the glyph; the pen moves only when the slice
  // reaches the right end.
  DrawGlyph(character, start, finish, finish == 1.0f);
}

void TCharacters::DrawGlyph(char32_t character, float start, float finish, bool advance) {
  TFontData font = FFonts->GetFontData(FPrint.Font);
  if (font.Size == 0)
    return;
  TFontCharacter c = FFonts->GetCharacterData(FPrint.Font, int32_t(character));
  float a, b;
  Scales(font, a, b);
  // start and finish cut the glyph and its texture span by the same fraction.
  const float left = FPrint.X + (float(c.XOffset) + float(c.W) * start) * b;
  const float right = left + float(c.W) * (finish - start) * b;
  const float top = FPrint.Y + c.YOffset * a;
  const float bottom = top + float(c.H) * a;
  float topShift = 0, bottomShift = 0;
  if (FPrint.Italic) { // leans right about the line 25 1x pixels below the top
    const float axis = 25.0f * font.Density;
    // Rows above the axis shift right and rows below it shift left: with Density 1 and b 1, a
    // glyph top at YOffset 5 moves 12 units right.
    topShift = -0.6f * b * (c.YOffset - axis);
    bottomShift = -0.6f * b * (c.YOffset + float(c.H) - axis);
  }
  // An empty glyph, such as a space, draws no quad but still moves the pen.
  if (c.W > 0 && c.H > 0 && finish > start) {
    DrawTarget().BindTexture(uint32_t(c.TexNum));
    const float s1 = c.TexX + start * c.TexW;
    const float s2 = s1 + (finish - start) * c.TexW;
    const float t1 = c.TexY, t2 = c.TexY + c.TexH;
    DrawQuadColored(FPrint.Color,
                    {TPoint2{left + topShift, top}, TPoint2{left + bottomShift, bottom},
                     TPoint2{right + bottomShift, bottom}, TPoint2{right + topShift, top}},
                    {TPoint2{s1, t1}, TPoint2{s1, t2}, TPoint2{s2, t2}, TPoint2{s2, t1}}, 0.0f);
  }
  if (advance)
    FPrint.X += b * (float(c.XAdvance) + font.Padding);
}

} // namespace vx
