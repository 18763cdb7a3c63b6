#pragma once
// Textures: the draw object record every Part draws with, the texture entries
// and the texture manager that loads, converts, caches and reloads them.
// The manager never calls GL itself; it talks to a TTextureDevice (the
// graphics device in the game, a recording device in tests).

#include "render/colors.h"
#include "render/image.h"
#include "render/texture_convert.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vx {

struct TDrawObject {
  std::string Name;
  bool FromCache = false;
  std::string Filter;
  float X = 0, Y = 0, XS = 0, WS = 0, Z = 0, W = 0, H = 0;
  float Size = 0, Align = 0, ScaleRes = 0, ScaleW = 0, ScaleH = 0, Rot = 0;
  float Int = 0, Alpha = 0, ColR = 0, ColG = 0, ColB = 0;
  std::string Slice;
  float TexW = 0, TexH = 0;
  int32_t TexWPix = 0, TexHPix = 0;
  float TexX1 = 0, TexY1 = 0, TexX2 = 0, TexY2 = 0;
  float Reflection = 0, ReflectionSpacing = 0;
  std::string Shader;
  float Shadow = 0;
};

class TTextureEntry {
public:
  TTextureEntry();
  TTextureEntry(std::string name, std::string type, float hue, bool fromCache);

  std::string Name;
  std::string Typ;
  float Hue = 0;
  bool FromCache = false;
  TDrawObject DrawObject;
  int32_t GrTexNum = -1;
  int32_t TexWPix = 0, TexHPix = 0;
  int32_t TexWFullPix = 0, TexHFullPix = 0;
  int32_t TexBytesPerPixel = 0;
  std::vector<uint8_t> Data;
  // Set on the entry kept for a name that could not be loaded, so the name is
  // found again instead of being retried (and listed again) on every draw.
  bool LoadFailed = false;

  float TexW() const;
  float TexH() const;
  bool HasGraphicsTexture() const { return GrTexNum != -1; }
  void RemoveGraphicsTexture() { GrTexNum = -1; }
};

// What the texture manager needs from the graphics device.
class TTextureDevice {
public:
  virtual ~TTextureDevice() = default;
  // A new texture, bound, with linear filtering and clamped edges.
  virtual uint32_t GenerateTexture() = 0;
  // Uploads the entry's `Data` (TexBytesPerPixel per pixel, full size) into
  // the bound texture.
  virtual void UpdateTexture(const TTextureEntry& entry) = 0;
  // Uploads level 0 into the bound texture; with `mipmaps` the device may add
  // mip-maps and its filtering level.
  virtual void UploadTexture(int32_t width, int32_t height, TPixelFormat format,
                             const uint8_t* pixels, bool mipmaps) = 0;
  virtual void DeleteTexture(uint32_t texture) = 0;
  // Binds `texture` and replaces the `width` x `height` rectangle at (x, y)
  // of its level 0, without making the texture again (a video frame each
  // frame). Devices that cannot show anything may ignore it.
  virtual void UpdateSubTexture(uint32_t /*texture*/, int32_t /*x*/, int32_t /*y*/,
                                int32_t /*width*/, int32_t /*height*/, TPixelFormat /*format*/,
                                const uint8_t* /*pixels*/) {}
  // The largest texture side the device accepts.
  virtual int32_t MaxTextureSize() const = 0;
};

// One picture of the cover cache as the texture manager reads it.
struct TCoverPixels {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t Bits = 24; // 24 or 32
  const std::vector<uint8_t>* Data = nullptr;
};

class TTextureGenerator;

class TTextureManager {
public:
  // Pictures larger than this on either side are scaled down before upload.
  static constexpr int32_t kMaxUploadSide = 4096;

  explicit TTextureManager(TTextureDevice* device = nullptr);
  virtual ~TTextureManager();
  TTextureManager(const TTextureManager&) = delete;
  TTextureManager& operator=(const TTextureManager&) = delete;

  void SetDevice(TTextureDevice* device) { FDevice = device; }
  TTextureDevice* Device() const { return FDevice; }

  TDrawObject GetDrawObject(const std::string& name, const std::string& type, bool fromCoversCache,
                            int32_t color, float hue);
  // Loads one picture into a new texture; the caller owns the entry, which is
  // not listed. A failed load gives an entry without texture.
  std::unique_ptr<TTextureEntry> GetTextureEntry(bool fromRegistry, const std::string& fileName,
                                                 const std::string& format, const std::string& type,
                                                 int32_t color, float hue);
  TTextureEntry* FindTextureEntry(std::string_view name, bool fromCache) const;
  void ReloadTextureInDatabase(TTextureEntry* entry);
  void ReloadAllColored();
  void RemoveTexture(std::string_view name, bool fromCache);
  void RemoveTexture(TTextureEntry* entry);

  // While set, every "rgb" load also leaves a cover thumbnail.
  bool CreateCacheMipmap = false;
  int32_t ThumbnailWidth = 128;
  int32_t ThumbnailHeight = 128;
  // The last cover thumbnail, ThumbnailWidth x ThumbnailHeight x 3 bytes RGB;
  // empty when the last cover-mode load failed.
  const std::vector<uint8_t>& CoverThumbnail() const { return FThumbnail; }

  // The cover cache's picture for a cover path, or nothing. The application
  // connects it to the game's cover cache; unset, nothing comes from a cache.
  std::function<std::optional<TCoverPixels>(std::string_view)> CoverLookup;
  // The theme's selected colour; by default the colour table's.
  std::function<THSL()> ThemeColor;
  // The program's stored pictures by name and type; by default none.
  std::function<std::optional<std::string>(std::string_view, std::string_view)> ResourceLookup;
  // Set to save every decoded picture before conversion (debug export).
  std::string ExportFolder;

  size_t Count() const { return FEntries.size(); }
  // A listed entry; its Name and FromCache are its key and stay as they are.
  TTextureEntry* Entry(size_t index) const { return FEntries[index].get(); }
  TTextureGenerator& Generator() { return *FGenerator; }

private:
  THSL CurrentThemeColor() const;
  std::optional<TCoverPixels> FindCover(std::string_view name) const;
  // The picture's bytes from a file or a stored resource (which also sets
  // `extension`); nothing, logged, when there are none.
  std::optional<std::string> ReadPicture(bool fromRegistry, const std::string& name,
                                         const std::string& format, std::string& extension,
                                         const std::string& where) const;
  // False for a picture too large for its type; shrinks one too large for
  // the graphics card.
  bool FitPicture(TImage& image, const std::string& typ, const std::string& where) const;
  // The hue shift (0..256) for the "colored" types, or -1 for none; a
  // negative hue becomes the theme's, one of 1 or more becomes 0.
  int32_t ResolveHue(float& hue) const;
  std::unique_ptr<TTextureEntry> Generate(const std::string& name);
  std::unique_ptr<TTextureEntry> LoadFromCache(const std::string& name, const TCoverPixels& cover);
  void UploadGenerated(TTextureEntry& entry);
  void AppendEntry(std::unique_ptr<TTextureEntry> entry);
  void MakeThumbnail(const TImage& image);
  void ExportPicture(const std::string& fileName, const TImage& image) const;

  struct TNameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  // Listed entries by name, in list order, one map per cache flag: every draw
  // looks its texture up, and a big library lists thousands of covers.
  using TNameIndex =
      std::unordered_map<std::string, std::vector<TTextureEntry*>, TNameHash, std::equal_to<>>;
  TNameIndex& IndexFor(bool fromCache) { return fromCache ? FCacheIndex : FFileIndex; }

  TTextureDevice* FDevice = nullptr;
  std::unique_ptr<TTextureGenerator> FGenerator;
  std::vector<std::unique_ptr<TTextureEntry>> FEntries;
  TNameIndex FFileIndex, FCacheIndex;
  std::vector<uint8_t> FThumbnail;
};

// Folds the per-player score-bar names ("[score]barr3.png") onto the one
// picture without the player digit; other names come back unchanged.
std::string FoldScoreBarName(const std::string& fileName);

// The texture manager the textured drawing routines look textures up in;
// set by TGraphics.InitializeTextures.
extern TTextureManager* Texture;

} // namespace vx
