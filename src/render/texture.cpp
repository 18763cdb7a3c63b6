/*
 * Loads, generates and keeps the textures the renderer draws, and hands out TDrawObject copies by
 * name. GetDrawObject looks a name up in one of two indices, one for cached covers and one for
 * files and generated textures. On a miss it builds an entry from the cover cache, the texture
 * generator, or a picture read from disk or stored resources, uploads it when a TTextureDevice
 * exists, and appends it. FEntries owns every entry while the indices hold raw pointers to them,
 * so removal updates both. Failed loads are kept as entries too.
 */
#include "render/texture.h"

#include "core/files.h"
#include "core/log.h"
#include "core/numbers.h"
#include "core/text.h"
#include "render/colors.h"
#include "render/texture_generator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

namespace vx {

TTextureManager* Texture = nullptr;

namespace {

// Sets scale, colour, intensity and alpha to 1 and the texture's far corner to (1, 1); other
// fields keep their values.
void SetOnes(TDrawObject& d) {
  d.Size = d.ScaleW = d.ScaleH = d.Int = d.Alpha = 1;
  d.ColR = d.ColG = d.ColB = 1;
  d.TexX2 = d.TexY2 = 1;
}

// The extension is returned lower-cased without its dot, with jpeg folded to jpg. For example,
// "Cover.JPEG" gives "jpg".
std::string LowerExtension(const std::string& fileName) {
  std::string ext = AsciiLower(Utf8ToPath(fileName).extension().string());
  if (!ext.empty() && ext[0] == '.')
    ext.erase(0, 1);
  return ext == "jpeg" ? "jpg" : ext;
}

} // namespace

TTextureEntry::TTextureEntry() {
  SetOnes(DrawObject);
  DrawObject.TexW = DrawObject.TexH = 1;
}

TTextureEntry::TTextureEntry(std::string name, std::string type, float hue, bool fromCache)
    : TTextureEntry() {
  Name = std::move(name);
  Typ = std::move(type);
  Hue = hue;
  FromCache = fromCache;
}

// The share of the uploaded texture that the picture covers: 600 pixels of a 1024-pixel texture
// gives 0.5859375. A full size of 0 or less gives 1 rather than dividing by it.
float TTextureEntry::TexW() const {
  return TexWFullPix <= 0 ? 1.0f : static_cast<float>(TexWPix) / static_cast<float>(TexWFullPix);
}

float TTextureEntry::TexH() const {
  return TexHFullPix <= 0 ? 1.0f : static_cast<float>(TexHPix) / static_cast<float>(TexHFullPix);
}

// Drops the last character of the stem when the rest matches [score]barr or [score]barl, ignoring
// case. For example, "skin/[score]barR3.png" becomes "skin/[score]barR.png"; any other name comes
// back unchanged.
std::string FoldScoreBarName(const std::string& fileName) {
  fs::path path = Utf8ToPath(fileName);
  std::string stem = PathToUtf8(path.stem());
  if (stem.empty())
    return fileName;
  std::string shortened = stem.substr(0, stem.size() - 1);
  if (!EqualsIgnoreAsciiCase(shortened, "[score]barr") &&
      !EqualsIgnoreAsciiCase(shortened, "[score]barl"))
    return fileName;
  return PathToUtf8(path.parent_path() / Utf8ToPath(shortened + PathToUtf8(path.extension())));
}

TTextureManager::TTextureManager(TTextureDevice* device)
    : FDevice(device), FGenerator(std::make_unique<TTextureGenerator>()) {
  FGenerator->SelColorHSL = CurrentThemeColor();
}

TTextureManager::~TTextureManager() = default;

// A ThemeColor callback comes first, then the global Colors, then a default THSL.
THSL TTextureManager::CurrentThemeColor() const {
  if (ThemeColor)
    return ThemeColor();
  return Colors ? Colors->SelColorHSL : THSL{};
}

// The cache index and the file index are kept apart, so a cover and a file with the same name do
// not collide. When a name has several entries, the first one wins.
TTextureEntry* TTextureManager::FindTextureEntry(std::string_view name, bool fromCache) const {
  const TNameIndex& index = fromCache ? FCacheIndex : FFileIndex;
  auto found = index.find(name);
  return found == index.end() || found->second.empty() ? nullptr : found->second.front();
}

TDrawObject TTextureManager::GetDrawObject(const std::string& name, const std::string& type,
                                           bool fromCoversCache, int32_t color, float hue) {
  std::optional<TCoverPixels> cover;
  if (fromCoversCache)
    cover = FindCover(name);
  const bool fromCache = cover.has_value();

  // Generated textures are stored under their lower-case name and score-bar
  // variants under the folded file name: look them up the way they are kept.
  std::string key = name;
  // Generated names and score-bar variants are folded the way they were stored, so a second
  // request for the same texture hits.
  if (!fromCache)
    key = TTextureGenerator::Knows(name) ? TTextureGenerator::StoredName(name)
                                         : FoldScoreBarName(name);
  // A hit returns a copy of the stored draw object; nothing is loaded again.
  if (TTextureEntry* found = FindTextureEntry(key, fromCache))
    return found->DrawObject;

  std::unique_ptr<TTextureEntry> entry;
  if (fromCache) {
    entry = LoadFromCache(name, *cover);
  } else {
    entry = Generate(name);
    if (!entry)
      entry = GetTextureEntry(false, name, "jpg", type, color, hue);
  }
  if (entry->LoadFailed) {
    // Keep the name with an empty draw object, so the next request finds it
    // instead of loading the file again.
    entry->Name = key;
  }
  // The draw object is copied out before the entry is moved into FEntries.
  TDrawObject result = entry->DrawObject;
  AppendEntry(std::move(entry));
  return result;
}

std::optional<TCoverPixels> TTextureManager::FindCover(std::string_view name) const {
  if (CoverLookup)
    return CoverLookup(name);
  return std::nullopt;
}

// The pointer and the name are read before the move, while entry still holds the object; the index
// then shares the entry that FEntries owns.
void TTextureManager::AppendEntry(std::unique_ptr<TTextureEntry> entry) {
  IndexFor(entry->FromCache)[entry->Name].push_back(entry.get());
  FEntries.push_back(std::move(entry));
}

// The theme colour is refreshed before each generation, so generated textures follow the current
// theme. Without a device, nothing is uploaded.
std::unique_ptr<TTextureEntry> TTextureManager::Generate(const std::string& name) {
  FGenerator->SelColorHSL = CurrentThemeColor();
  auto entry = FGenerator->GenerateTexture(name);
  if (entry && FDevice)
    UploadGenerated(*entry);
  return entry;
}

// Once the pixels are on the device, the CPU copy is released.
void TTextureManager::UploadGenerated(TTextureEntry& entry) {
  entry.GrTexNum = static_cast<int32_t>(FDevice->GenerateTexture());
  FDevice->UpdateTexture(entry);
  entry.Data.clear();
  entry.Data.shrink_to_fit();
}

// Covers with 32 bits per pixel use 4 bytes per pixel and all others 3. For example, a 200x200
// cover at 24 bits needs 120000 bytes, and a shorter buffer marks the entry as failed.
std::unique_ptr<TTextureEntry> TTextureManager::LoadFromCache(const std::string& name,
                                                              const TCoverPixels& cover) {
  auto entry = std::make_unique<TTextureEntry>(name, "rgb", 0.0f, true);
  const int32_t bytes = cover.Bits == 32 ? 4 : 3;
  const size_t needed = static_cast<size_t>(std::max(cover.Width, 0)) *
                        static_cast<size_t>(std::max(cover.Height, 0)) * bytes;
  if (cover.Width <= 0 || cover.Height <= 0 || !cover.Data || cover.Data->size() < needed) {
    Log().Error("TTextureManager.GetDrawObject: the cached cover of \"" + name + "\" is damaged");
    entry->LoadFailed = true;
    return entry;
  }
  entry->TexWPix = entry->TexWFullPix = cover.Width;
  entry->TexHPix = entry->TexHFullPix = cover.Height;
  entry->TexBytesPerPixel = 4;
  if (FDevice) {
    entry->GrTexNum = static_cast<int32_t>(FDevice->GenerateTexture());
    FDevice->UploadTexture(cover.Width, cover.Height,
                           bytes == 4 ? TPixelFormat::RGBA : TPixelFormat::RGB, cover.Data->data(),
                           true);
  }
  TDrawObject& d = entry->DrawObject;
  d = TDrawObject{};
  SetOnes(d);
  d.Name = name;
  d.TexWPix = cover.Width;
  d.TexHPix = cover.Height;
  d.FromCache = true;
  return entry;
}

// Stored pictures take their extension from `format`, with jpeg folded to jpg. Files keep the
// extension the caller found, and reading is capped at 64u << 20 = 67108864 bytes.
std::optional<std::string> TTextureManager::ReadPicture(bool fromRegistry, const std::string& name,
                                                        const std::string& format,
                                                        std::string& extension,
                                                        const std::string& where) const {
  if (fromRegistry) {
    std::optional<std::string> bytes;
    if (ResourceLookup)
      bytes = ResourceLookup(name, format);
    if (!bytes) {
      Log().Error(where + ": no such stored picture");
      return std::nullopt;
    }
    extension = AsciiLower(format);
    if (extension == "jpeg")
      extension = "jpg";
    return bytes;
  }
  std::error_code ec;
  if (name.empty() || !fs::is_regular_file(Utf8ToPath(name), ec)) {
    Log().Error(where + ": file not found");
    return std::nullopt;
  }
  std::string error;
  auto bytes = ReadFileBytes(Utf8ToPath(name), 64u << 20, &error);
  if (!bytes)
    Log().Error(where + ": " + error);
  return bytes;
}

bool TTextureManager::FitPicture(TImage& image, const std::string& typ,
                                 const std::string& where) const {
  if (UsesFixedBuffer(typ) && (image.Width > kFixedBufferSide || image.Height > kFixedBufferSide)) {
    Log().Error(where + ": " + std::to_string(image.Width) + "x" + std::to_string(image.Height) +
                " is too large for type \"" + typ + "\"");
    return false;
  }
  // The limit is the smaller of kMaxUploadSide and the device's limit, and never below 64. For
  // example, 3000x2000 with a limit of 2048 scales by 0.6827 to 2048x1365.
  int32_t maxSide = kMaxUploadSide;
  if (FDevice)
    maxSide = std::min(maxSide, std::max(FDevice->MaxTextureSize(), 64));
  if (image.Width <= maxSide && image.Height <= maxSide)
    return true;
  // Keep the aspect ratio; the longer side just fits.
  const double scale = static_cast<double>(maxSide) / std::max(image.Width, image.Height);
  const int32_t w = std::max(1, static_cast<int32_t>(image.Width * scale));
  const int32_t h = std::max(1, static_cast<int32_t>(image.Height * scale));
  Log().Info(where + ": scaled down from " + std::to_string(image.Width) + "x" +
             std::to_string(image.Height));
  image = ScaleImage(image, w, h);
  return true;
}

// Returns -1, meaning no hue shift, for an unsaturated theme. A negative hue takes the theme's
// hue, and 1 or more wraps to 0. The hue is written back through the reference, and 0.5 gives 128.
int32_t TTextureManager::ResolveHue(float& hue) const {
  const THSL theme = CurrentThemeColor();
  if (theme.S < 0.1f)
    return -1; // an unsaturated theme leaves colours as they are
  if (hue < 0)
    hue = theme.H;
  else if (hue >= 1)
    hue = 0;
  return ToIntChecked(hue * 256.0);
}

// The entry returns with LoadFailed still set on every early exit. Only an unreadable picture
// renames it "error"; GetDrawObject then stores it under the requested key.
std::unique_ptr<TTextureEntry> TTextureManager::GetTextureEntry(bool fromRegistry,
                                                                const std::string& fileName,
                                                                const std::string& format,
                                                                const std::string& type,
                                                                int32_t color, float hue) {
  auto entry = std::make_unique<TTextureEntry>();
  entry->LoadFailed = true; // until the picture is converted
  std::string ext = LowerExtension(fileName);
  const std::string typ = NormalizeTextureType(type);
  const std::string name = FoldScoreBarName(fileName);
  const std::string where = "TTextureManager.GetTextureEntry: \"" + name + "\"";

  // Cover mode applies only to plain "rgb" textures while CreateCacheMipmap is on; it alone builds
  // a thumbnail.
  const bool coverMode = CreateCacheMipmap && typ == "rgb";
  // A picture that fails leaves no thumbnail, so the one of the cover
  // before cannot be cached under this name.
  if (coverMode)
    FThumbnail.clear();
  std::optional<std::string> bytes = ReadPicture(fromRegistry, name, format, ext, where);
  if (!bytes) {
    entry->Name = "error";
    return entry;
  }
  // Only the two rgba types keep the alpha channel when decoding.
  const bool keepAlpha = typ == "rgba" || typ == "rgba colored";
  std::string error;
  // Decoded at full size even in cover mode: the texture keeps the picture's
  // own size, only the thumbnail is reduced.
  std::optional<TImage> image = DecodeImage(*bytes, ext, keepAlpha, &error);
  if (!image || image->Empty()) {
    Log().Error(where + ": " + (error.empty() ? std::string("empty picture") : error));
    return entry;
  }
  if (!ExportFolder.empty())
    ExportPicture(name, *image);
  if (!FitPicture(*image, typ, where))
    return entry;

  if (FDevice)
    entry->GrTexNum = static_cast<int32_t>(FDevice->GenerateTexture());
  // The texture id is taken before conversion, so an id exists even when the converter fills no
  // pixels and nothing is uploaded.
  const int32_t hueShift = ResolveHue(hue);
  TConvertedTexture converted = ConvertTexture(*image, typ, color, hueShift);
  if (FDevice && converted.Filled)
    FDevice->UploadTexture(converted.Width, converted.Height, converted.Format,
                           converted.Pixels.data(), converted.Mipmaps);
  if (coverMode) {
    Log().Debug("TTextureManager.ProcessRGB Creating mipmap");
    MakeThumbnail(*image);
  }

  entry->LoadFailed = false;
  entry->TexWPix = image->Width;
  entry->TexHPix = image->Height;
  // The full size is the converted texture's size, while TexWPix and TexHPix keep the picture's
  // size; TexW and TexH are their ratio.
  entry->TexWFullPix = converted.Width;
  entry->TexHFullPix = converted.Height;
  entry->TexBytesPerPixel = BytesPerPixel(converted.Format);
  entry->Name = name;
  entry->Typ = typ;
  entry->Hue = hue;
  TDrawObject& d = entry->DrawObject;
  d = TDrawObject{};
  SetOnes(d);
  d.Name = name;
  d.TexWPix = image->Width;
  d.TexHPix = image->Height;
  return entry;
}

// Only the thumbnail's pixels are kept, replacing the previous ones.
void TTextureManager::MakeThumbnail(const TImage& image) {
  TImage thumbnail = vx::MakeThumbnail(image, ThumbnailWidth, ThumbnailHeight);
  FThumbnail = std::move(thumbnail.Pixels);
}

void TTextureManager::ExportPicture(const std::string& fileName, const TImage& image) const {
  std::string base = PathToUtf8(Utf8ToPath(fileName).filename());
  fs::path folder = Utf8ToPath(ExportFolder);
  std::error_code ec;
  fs::create_directories(folder, ec);
  std::string error;
  if (!WriteFileAtomic(folder / Utf8ToPath("load_beforecolor_" + base + "_.bmp"), EncodeBmp(image),
                       &error))
    Log().Error("TTextureManager.GetTextureEntry: export of \"" + base + "\" failed: " + error);
}

// Cover-cache entries are never reloaded. Generated textures are rebuilt with the current theme
// colour, and files are read again with hue -1 so that they take the theme's hue. Only the new
// texture id is copied into the existing entry, so its other fields are kept.
void TTextureManager::ReloadTextureInDatabase(TTextureEntry* entry) {
  if (!entry || entry->FromCache)
    return;
  if (entry->HasGraphicsTexture() && FDevice)
    FDevice->DeleteTexture(static_cast<uint32_t>(std::abs(entry->GrTexNum)));
  entry->RemoveGraphicsTexture();
  FGenerator->SelColorHSL = CurrentThemeColor();
  if (TTextureGenerator::Knows(entry->Name)) {
    auto fresh = FGenerator->GenerateTexture(entry->Name);
    if (FDevice)
      UploadGenerated(*fresh);
    entry->GrTexNum = fresh->GrTexNum;
    return;
  }
  auto fresh = GetTextureEntry(false, entry->Name, "jpg", entry->Typ, 0, -1.0f);
  entry->GrTexNum = fresh->GrTexNum;
}

// Types are compared in lower case, so entries stored with any case are reloaded.
void TTextureManager::ReloadAllColored() {
  for (const auto& entry : FEntries) {
    std::string typ = AsciiLower(entry->Typ);
    if (typ == "plain color" || typ == "rgb colored" || typ == "rgba colored")
      ReloadTextureInDatabase(entry.get());
  }
}

// Removes at most one entry: the first whose name matches, ignoring case, and which comes from the
// same source.
void TTextureManager::RemoveTexture(std::string_view name, bool fromCache) {
  for (const auto& entry : FEntries)
    if (entry->FromCache == fromCache && EqualsIgnoreAsciiCase(entry->Name, name)) {
      RemoveTexture(entry.get());
      return;
    }
}

// Deletes the device texture and unlinks the pointer from its name index. It drops the name when
// no entry is left under it. The owning pointer goes last, because entry->Name is still read
// before it.
void TTextureManager::RemoveTexture(TTextureEntry* entry) {
  auto it = std::find_if(FEntries.begin(), FEntries.end(),
                         [entry](const auto& owned) { return owned.get() == entry; });
  if (it == FEntries.end())
    return;
  if (entry->HasGraphicsTexture() && FDevice)
    FDevice->DeleteTexture(static_cast<uint32_t>(std::abs(entry->GrTexNum)));
  TNameIndex& index = IndexFor(entry->FromCache);
  if (auto named = index.find(entry->Name); named != index.end()) {
    std::erase(named->second, entry);
    if (named->second.empty())
      index.erase(named);
  }
  FEntries.erase(it);
}

} // namespace vx
