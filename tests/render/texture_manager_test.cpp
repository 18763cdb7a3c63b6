/*
 * Exercises TTextureManager against a recording device. GetTextureEntry and GetDrawObject load a
 * picture from a file, a stored resource, a generated texture or the cover cache; they convert it
 * by type, upload it through the device, and list the entry under its name and cache flag. The
 * fixture writes pictures into a temporary folder and supplies the theme colour through
 * ThemeColor. The tests read the device's Uploads, Deleted and LastName, plus the manager's Count
 * and Entry, to see what was loaded, reloaded or removed.
 */
#include "render/texture.h"

#include "image_fixtures.h"
#include "render/texture_generator.h"
#include "support/recording_texture_device.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace vx {
namespace {

class TextureManager : public ::testing::Test {
protected:
  // ThemeColor reads Theme at call time, so changing Theme in a test affects later loads and
  // ReloadAllColored. Device is declared before Manager, so it is built first and destroyed after
  // the manager that points to it.
  TextureManager() : Manager(&Device) {
    Manager.ThemeColor = [this] { return Theme; };
  }

  // Returns the full path, which is the name the manager lists the entry under.
  std::string Write(const std::string& name, const std::string& bytes) {
    test::WriteFile(Dir / name, bytes);
    return (Dir / name).string();
  }
  // Pictures are stored as BMP whatever the file's extension; the extension argument passed to
  // GetTextureEntry does not have to match.
  std::string WriteBmp(const std::string& name, const TImage& image) {
    return Write(name, EncodeBmp(image));
  }

  test::TempDir Dir;
  test::TRecordingTextureDevice Device;
  // Saturation 0 makes the colored types upload the same pixels as their plain types; a later test
  // checks this.
  THSL Theme{0, 0, 0.5f}; // unsaturated: no hue shift
  TTextureManager Manager;
};

// A 300 x 200 picture goes into a 512 x 256 texture. The fractions follow from that: TexW = 300 /
// 512 = 0.5859375 and TexH = 200 / 256 = 0.78125. The type "RGB" is stored as "rgb".
TEST_F(TextureManager, PowerOfTwoTextureAndFractions) {
  std::string file = WriteBmp("cover.bmp", test::GradientImage(300, 200));
  auto entry = Manager.GetTextureEntry(false, file, "jpg", "RGB", 0, 0);
  ASSERT_TRUE(entry->HasGraphicsTexture());
  EXPECT_EQ(entry->TexWPix, 300);
  EXPECT_EQ(entry->TexHPix, 200);
  EXPECT_EQ(entry->TexWFullPix, 512);
  EXPECT_EQ(entry->TexHFullPix, 256);
  EXPECT_FLOAT_EQ(entry->TexW(), 0.5859375f);
  EXPECT_FLOAT_EQ(entry->TexH(), 0.78125f);
  EXPECT_EQ(entry->Name, file);
  EXPECT_EQ(entry->Typ, "rgb");
  EXPECT_EQ(entry->TexBytesPerPixel, 3);
  const TDrawObject& d = entry->DrawObject;
  EXPECT_EQ(d.Name, file);
  EXPECT_EQ(d.TexWPix, 300);
  EXPECT_EQ(d.TexHPix, 200);
  EXPECT_EQ(d.Size, 1);
  EXPECT_EQ(d.Alpha, 1);
  EXPECT_EQ(d.TexX2, 1);
  EXPECT_EQ(d.TexX1, 0);
  EXPECT_EQ(d.W, 0);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(Device.Uploads[0].Width, 512);
  EXPECT_EQ(Device.Uploads[0].Format, TPixelFormat::RGB);
  EXPECT_TRUE(Device.Uploads[0].Mipmaps);
  // The uploaded pixel (7, 3) is the picture's, in red, green, blue order.
  const uint8_t* p = &Device.Uploads[0].Pixels[(3 * 512 + 7) * 3];
  EXPECT_EQ(p[0], 17);
  EXPECT_EQ(p[1], 103);
  EXPECT_EQ(p[2], 190);
}

// A missing file gives an entry named "error" with no texture. It stays listed, marked LoadFailed,
// so three more requests neither add entries nor touch the device; LastName 0 shows that no
// texture name was ever created.
TEST_F(TextureManager, MissingFileGivesAnErrorEntryAndIsListedOnce) {
  std::string missing = (Dir / "nothing.png").string();
  auto entry = Manager.GetTextureEntry(false, missing, "jpg", "rgb", 0, 0);
  EXPECT_EQ(entry->Name, "error");
  EXPECT_FALSE(entry->HasGraphicsTexture());

  for (int frame = 0; frame < 3; ++frame) {
    TDrawObject d = Manager.GetDrawObject(missing, "rgb", false, 0, 0);
    EXPECT_TRUE(d.Name.empty());
  }
  EXPECT_EQ(Manager.Count(), 1u);
  EXPECT_EQ(Device.LastName, 0u); // never a texture for it
  EXPECT_TRUE(Manager.Entry(0)->LoadFailed);
  // Removing it lets a later request try the file again.
  Manager.RemoveTexture(missing, false);
  EXPECT_EQ(Manager.Count(), 0u);
  // The written file is named "nothing.png.bmp", not "nothing.png", so the retry still fails.
  WriteBmp("nothing.png.bmp", test::GradientImage(2, 2)); // still missing as .png
  EXPECT_TRUE(Manager.GetDrawObject(missing, "rgb", false, 0, 0).Name.empty());
}

// Cut, garbled, unsupported and empty files give an entry with an empty name, unlike a missing
// file's "error". Each one stays listed, which makes 5 entries, and none reaches the device.
TEST_F(TextureManager, DamagedAndUnknownPicturesFailCleanly) {
  std::string jpeg = EncodeJpeg(test::GradientImage(64, 64), 90);
  std::string png = test::EncodePng(test::GradientImage(64, 64));
  const std::pair<std::string, std::string> files[] = {
      {"cut.jpg", jpeg.substr(0, jpeg.size() / 2)},
      {"cut.png", png.substr(0, png.size() / 2)},
      {"garbage.bmp", "BM garbage"},
      {"picture.gif", "GIF89a"},
      {"empty.jpg", ""},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    std::string file = Write(name, bytes);
    auto entry = Manager.GetTextureEntry(false, file, "jpg", "rgb", 0, 0);
    EXPECT_TRUE(entry->Name.empty());
    EXPECT_FALSE(entry->HasGraphicsTexture());
    EXPECT_TRUE(Manager.GetDrawObject(file, "rgb", false, 0, 0).Name.empty());
  }
  EXPECT_EQ(Device.LastName, 0u);
  EXPECT_EQ(Manager.Count(), 5u);
}

// "Plain" and "rgb" normalize to the same type, so one name gives one entry and one upload. The
// cache flag is part of the key, so the same name under true is not found.
TEST_F(TextureManager, PlainAndRgbShareAnEntryOnlyUnderTheSameName) {
  std::string file = WriteBmp("bg.bmp", test::GradientImage(4, 4));
  TDrawObject a = Manager.GetDrawObject(file, "Plain", false, 0, 0);
  TDrawObject b = Manager.GetDrawObject(file, "rgb", false, 0, 0);
  EXPECT_EQ(a.Name, file);
  EXPECT_EQ(b.Name, file);
  ASSERT_EQ(Manager.Count(), 1u);
  EXPECT_EQ(Manager.Entry(0)->Typ, "rgb");
  EXPECT_EQ(Device.Uploads.size(), 1u);
  // The cache flag is part of the key; the name is compared exactly.
  EXPECT_TRUE(Manager.FindTextureEntry(file, false));
  EXPECT_FALSE(Manager.FindTextureEntry(file, true));
}

TEST_F(TextureManager, ScoreBarVariantsLoadTheOnePicture) {
  // This file is never read: the 8-pixel width of d3 comes from the 8 x 4 PNG.
  std::string bar = WriteBmp("[Score]BarR.png.bmp", test::GradientImage(2, 2));
  (void)bar;
  test::WriteFile(Dir / "[Score]BarR.png", test::EncodePng(test::GradientImage(8, 4)));
  // Numbered variants fold to the name without the digit, keeping the path's case. "BarR3" and
  // "barr5" fold this way, while "BarX3" is left unchanged.
  const std::string three = (Dir / "[Score]BarR3.png").string();
  const std::string five = (Dir / "[score]barr5.png").string();
  TDrawObject d3 = Manager.GetDrawObject(three, "rgba", false, 0, 0);
  EXPECT_EQ(d3.Name, (Dir / "[Score]BarR.png").string());
  EXPECT_EQ(d3.TexWPix, 8);
  TDrawObject d3again = Manager.GetDrawObject(three, "rgba", false, 0, 0);
  EXPECT_EQ(d3again.Name, d3.Name);
  EXPECT_EQ(Manager.Count(), 1u);
  EXPECT_EQ(FoldScoreBarName(five), (Dir / "[score]barr.png").string());
  EXPECT_EQ(FoldScoreBarName((Dir / "[Score]BarX3.png").string()),
            (Dir / "[Score]BarX3.png").string());
}

// A generated name is looked up in lower case. Five requests for "PopupForm" give one entry and
// one 512-wide RGBA upload; afterwards the entry's pixel data is emptied and it holds the device's
// texture 1.
TEST_F(TextureManager, GeneratedNamesAreFoundInTheCaseTheyAreStoredIn) {
  for (int frame = 0; frame < 5; ++frame) {
    TDrawObject d = Manager.GetDrawObject("PopupForm", "plain", false, 0, 0);
    EXPECT_EQ(d.Name, "popupform");
  }
  EXPECT_EQ(Manager.Count(), 1u);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(Device.Uploads[0].Width, 512);
  EXPECT_EQ(Device.Uploads[0].Format, TPixelFormat::RGBA);
  EXPECT_TRUE(Manager.Entry(0)->Data.empty()); // emptied after upload
  EXPECT_EQ(Manager.Entry(0)->GrTexNum, 1);
  // A generated name never reaches the file system.
  test::WriteFile(Dir / "button", "not a picture");
  EXPECT_EQ(Manager.GetDrawObject("Button", "plain", false, 0, 0).Name, "button");
}

// Three entries are created: a generated background, a file loaded as "Plain Color" with hue -1
// (the theme's hue), and a plain file. After the theme turns green, ReloadAllColored deletes and
// re-uploads the first two in entry order, keeps their entry objects, and leaves the plain one
// alone.
TEST_F(TextureManager, ReloadingColouredTexturesKeepsTheEntry) {
  Theme = HSL(0, 1, 0.5f);
  Manager.GetDrawObject("SongSelectionBG", "plain", false, 0, 0);
  std::string file = WriteBmp("panel.bmp", test::SolidImage(2, 2, 255, 0, 0));
  Manager.GetDrawObject(file, "Plain Color", false, 0, -1.0f);
  std::string plain = WriteBmp("plain.bmp", test::SolidImage(2, 2, 255, 0, 0));
  Manager.GetDrawObject(plain, "plain", false, 0, 0);
  ASSERT_EQ(Manager.Count(), 3u);
  TTextureEntry* generated = Manager.Entry(0);
  TTextureEntry* colored = Manager.Entry(1);
  const int32_t oldGenerated = generated->GrTexNum;
  const int32_t oldColored = colored->GrTexNum;
  // Red theme at hue 0: the red file stays red (254: integer lightness).
  EXPECT_EQ(Device.Uploads[1].Pixels[0], 254);

  Device.Uploads.clear();
  Theme = HSL(1 / 3.0f, 1, 0.5f); // green
  Manager.ReloadAllColored();
  EXPECT_EQ(Manager.Count(), 3u);
  EXPECT_EQ(Manager.Entry(0), generated);
  EXPECT_EQ(Manager.Entry(1), colored);
  EXPECT_EQ(Device.Deleted, (std::vector<uint32_t>{static_cast<uint32_t>(oldGenerated),
                                                   static_cast<uint32_t>(oldColored)}));
  ASSERT_EQ(Device.Uploads.size(), 2u); // the plain texture is left alone
  EXPECT_NE(generated->GrTexNum, oldGenerated);
  EXPECT_NE(colored->GrTexNum, oldColored);
  // The file is read again with the theme's hue: red turns green.
  const auto& pixel = Device.Uploads[1].Pixels;
  // Uploads[1] is the re-read "Plain Color" file, now green.
  EXPECT_LT(pixel[0], 10);
  EXPECT_GT(pixel[1], 200);
  // The generated background is drawn again in the new hue.
  const auto& bg = Device.Uploads[0].Pixels;
  EXPECT_GT(bg[1], bg[0]); // top row B = (255, 160, 160) turned green
}

// With a saturation-0 theme, even the explicit hue 0.3 leaves the colored upload byte-for-byte
// equal to the plain one.
TEST_F(TextureManager, UnsaturatedThemeLeavesColouredTexturesAsPlain) {
  TImage picture = test::GradientImage(5, 3);
  std::string file = WriteBmp("p.bmp", picture);
  auto colored = Manager.GetTextureEntry(false, file, "jpg", "rgb colored", 0, 0.3f);
  auto plain = Manager.GetTextureEntry(false, file, "jpg", "rgb", 0, 0.3f);
  ASSERT_EQ(Device.Uploads.size(), 2u);
  EXPECT_EQ(Device.Uploads[0].Pixels, Device.Uploads[1].Pixels);
}

// At 1025 pixels wide, "BA Colored" refuses the picture and gives an empty name, while "rgb" pads
// it to 2048. With MaxSize 256, the 1000 x 500 picture is scaled to 256 x 128, keeping its aspect.
TEST_F(TextureManager, FixedBufferTypesRefuseLargePicturesOthersScaleDown) {
  std::string wide = WriteBmp("wide.bmp", test::SolidImage(1025, 4, 1, 2, 3));
  auto ba = Manager.GetTextureEntry(false, wide, "jpg", "BA Colored", 0x404040, 0);
  EXPECT_TRUE(ba->Name.empty());
  EXPECT_FALSE(ba->HasGraphicsTexture());
  auto rgb = Manager.GetTextureEntry(false, wide, "jpg", "rgb", 0, 0);
  EXPECT_EQ(rgb->TexWPix, 1025);
  EXPECT_EQ(rgb->TexWFullPix, 2048);

  Device.MaxSize = 256;
  std::string big = WriteBmp("big.bmp", test::SolidImage(1000, 500, 9, 8, 7));
  auto scaled = Manager.GetTextureEntry(false, big, "jpg", "rgb", 0, 0);
  EXPECT_EQ(scaled->TexWPix, 256);
  EXPECT_EQ(scaled->TexHPix, 128);
  EXPECT_EQ(Device.Uploads.back().Width, 256);
  EXPECT_EQ(Device.Uploads.back().Pixels[0], 9);
}

TEST_F(TextureManager, KeyColourBecomesTransparent) {
  // Pixel 0 is exactly the key colour. Pixel 1 changes green to 10, so it no longer matches and
  // stays opaque.
  TImage sprite = test::SolidImage(2, 1, 255, 0, 255);
  sprite.Pixel(1, 0)[1] = 10;
  std::string file = WriteBmp("ball.bmp", sprite);
  auto entry = Manager.GetTextureEntry(false, file, "bmp", "Transparent", 0xFF00FF, 0);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  const auto& px = Device.Uploads[0].Pixels;
  // The key pixel becomes all zero; the other keeps its colour with alpha 255.
  EXPECT_EQ(std::vector<uint8_t>(px.begin(), px.begin() + 8),
            (std::vector<uint8_t>{0, 0, 0, 0, 255, 10, 255, 255}));
}

// "Transparent 192" creates a texture without any upload. "Font Show" uploads at picture size, 3
// wide, with no mip-maps.
TEST_F(TextureManager, TypesWithoutPixelsCreateAnEmptyTexture) {
  std::string file = WriteBmp("x.bmp", test::GradientImage(3, 3));
  auto entry = Manager.GetTextureEntry(false, file, "jpg", "Transparent 192", 0, 0);
  EXPECT_TRUE(entry->HasGraphicsTexture());
  EXPECT_TRUE(Device.Uploads.empty());
  auto show = Manager.GetTextureEntry(false, file, "jpg", "Font Show", 0, 0);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_FALSE(Device.Uploads[0].Mipmaps);
  EXPECT_EQ(show->TexWFullPix, 3);
}

// A 600 x 600 cover is reddish (220, 60, 30) in its left half and bluish in its right half. With
// CreateCacheMipmap set, a "Plain" load leaves a 128 x 128 RGB thumbnail. Row 64 is sampled at x
// 10 and x 118, allowing 6 levels of JPEG loss.
TEST_F(TextureManager, CoverModeLeavesAThumbnail) {
  TImage cover = test::SolidImage(600, 600, 30, 60, 220);
  for (int32_t x = 0; x < 300; ++x)
    for (int32_t y = 0; y < 600; ++y) {
      uint8_t* p = cover.Pixel(x, y);
      p[0] = 220, p[1] = 60, p[2] = 30;
    }
  std::string file = Write("cover.jpg", EncodeJpeg(cover, 92));
  Manager.CreateCacheMipmap = true;
  auto entry = Manager.GetTextureEntry(false, file, "jpg", "Plain", 0, 0);
  Manager.CreateCacheMipmap = false;
  ASSERT_TRUE(entry->HasGraphicsTexture());
  const auto& thumb = Manager.CoverThumbnail();
  ASSERT_EQ(thumb.size(), 128u * 128u * 3u);
  const uint8_t* left = &thumb[(64 * 128 + 10) * 3];
  const uint8_t* right = &thumb[(64 * 128 + 118) * 3];
  EXPECT_NEAR(left[0], 220, 6);
  EXPECT_NEAR(left[2], 30, 6);
  EXPECT_NEAR(right[0], 30, 6);
  EXPECT_NEAR(right[2], 220, 6);
  // Only "rgb" loads leave one.
  std::vector<uint8_t> before = thumb;
  // An "rgba" load in the same mode leaves the earlier thumbnail unchanged.
  Manager.CreateCacheMipmap = true;
  Manager.GetTextureEntry(false, WriteBmp("other.bmp", test::SolidImage(4, 4, 0, 0, 0)), "jpg",
                          "rgba", 0, 0);
  EXPECT_EQ(Manager.CoverThumbnail(), before);
}

// In cover mode the texture still holds the full picture, padded to TexWFullPix by TexHFullPix.
// Only the thumbnail is reduced.
TEST_F(TextureManager, CoverModeUploadsThePictureAtItsOwnSize) {
  std::string file = Write("cover.jpg", EncodeJpeg(test::GradientImage(600, 400), 92));
  Manager.CreateCacheMipmap = true;
  auto entry = Manager.GetTextureEntry(false, file, "jpg", "Plain", 0, 0);
  Manager.CreateCacheMipmap = false;
  ASSERT_FALSE(entry->LoadFailed);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(entry->TexWPix, 600);
  EXPECT_EQ(entry->TexHPix, 400);
  EXPECT_EQ(entry->DrawObject.TexWPix, 600);
  EXPECT_EQ(entry->DrawObject.TexHPix, 400);
  EXPECT_EQ(Device.Uploads[0].Width, entry->TexWFullPix);
  EXPECT_EQ(Device.Uploads[0].Height, entry->TexHFullPix);
  EXPECT_GE(Device.Uploads[0].Width, 600);
  EXPECT_GE(Device.Uploads[0].Height, 400);
  // Only the thumbnail is reduced.
  EXPECT_EQ(Manager.CoverThumbnail().size(), 128u * 128u * 3u);
}

// Each case first loads a good cover to produce a thumbnail. It then loads a broken or missing
// one, which must set LoadFailed and clear the thumbnail.
TEST_F(TextureManager, ACoverThatFailsLeavesNoThumbnailBehind) {
  const std::string good = EncodeJpeg(test::SolidImage(64, 64, 200, 10, 10), 90);
  std::string scrambled = good;
  // Everything from the middle up to the last two bytes is overwritten with 0xFF; the last two
  // bytes are kept.
  for (size_t i = scrambled.size() / 2; i < scrambled.size() - 2; ++i)
    scrambled[i] = static_cast<char>(0xFF);
  const struct {
    const char* Name;
    std::string Bytes; // empty: no file at all
  } cases[] = {
      {"cut in half", good.substr(0, good.size() / 2)},
      {"scrambled scan", scrambled},
      {"not a picture", "this is text"},
      {"missing", ""},
  };
  const std::string goodFile = Write("good.jpg", good);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    Manager.CreateCacheMipmap = true;
    Manager.GetTextureEntry(false, goodFile, "jpg", "Plain", 0, 0);
    ASSERT_EQ(Manager.CoverThumbnail().size(), 128u * 128u * 3u);
    std::string bad = (Dir / "bad.jpg").string();
    // The previous case's file is removed first, so the "missing" case really has no file.
    std::filesystem::remove(bad);
    if (!c.Bytes.empty())
      Write("bad.jpg", c.Bytes);
    auto entry = Manager.GetTextureEntry(false, bad, "jpg", "Plain", 0, 0);
    Manager.CreateCacheMipmap = false;
    EXPECT_TRUE(entry->LoadFailed);
    EXPECT_TRUE(Manager.CoverThumbnail().empty());
  }
}

// CoverLookup serves pixels by exact name, and the lambda reads `cache` and `pixels` by reference,
// so both must outlive the lookups. A cached request gives a FromCache entry uploaded as RGB; a
// second request finds the entry without uploading again.
TEST_F(TextureManager, CoversFromTheCacheBecomeTextures) {
  std::vector<uint8_t> pixels(128 * 128 * 3, 77);
  std::map<std::string, TCoverPixels> cache;
  cache["/songs/a/cover.jpg"] = {128, 128, 24, &pixels};
  Manager.CoverLookup = [&](std::string_view name) -> std::optional<TCoverPixels> {
    auto it = cache.find(std::string(name));
    if (it == cache.end())
      return std::nullopt;
    return it->second;
  };
  TDrawObject d = Manager.GetDrawObject("/songs/a/cover.jpg", "Plain", true, 0, 0);
  EXPECT_TRUE(d.FromCache);
  EXPECT_EQ(d.TexWPix, 128);
  EXPECT_EQ(d.Size, 1);
  ASSERT_EQ(Manager.Count(), 1u);
  EXPECT_TRUE(Manager.Entry(0)->FromCache);
  ASSERT_EQ(Device.Uploads.size(), 1u);
  EXPECT_EQ(Device.Uploads[0].Format, TPixelFormat::RGB);
  EXPECT_EQ(Device.Uploads[0].Pixels[5], 77);
  // Found again without a second upload.
  Manager.GetDrawObject("/songs/a/cover.jpg", "Plain", true, 0, 0);
  EXPECT_EQ(Device.Uploads.size(), 1u);
  // Not in the cache: the request is treated as an ordinary file load.
  TDrawObject missing = Manager.GetDrawObject("/songs/b/cover.jpg", "Plain", true, 0, 0);
  EXPECT_FALSE(missing.FromCache);
  EXPECT_FALSE(Manager.Entry(1)->FromCache);
  // Removing ignores case and deletes the texture.
  Manager.RemoveTexture("/SONGS/A/COVER.JPG", true);
  EXPECT_EQ(Manager.Count(), 1u);
  EXPECT_EQ(Device.Deleted, (std::vector<uint32_t>{1}));
}

// Without a device, entries are still listed and names returned, but no graphics texture exists.
TEST_F(TextureManager, WorksWithoutAnyDevice) {
  TTextureManager headless;
  std::string file = WriteBmp("h.bmp", test::GradientImage(3, 3));
  auto entry = headless.GetTextureEntry(false, file, "jpg", "rgb", 0, 0);
  EXPECT_EQ(entry->Name, file);
  EXPECT_FALSE(entry->HasGraphicsTexture());
  EXPECT_EQ(headless.GetDrawObject("popupform", "", false, 0, 0).Name, "popupform");
  EXPECT_EQ(headless.GetDrawObject(file, "rgb", false, 0, 0).Name, file);
}

// With the first argument true, the name and type go to ResourceLookup instead of the file system.
// "Font" uploads as LuminanceAlpha, and an unknown resource gives the "error" entry.
TEST_F(TextureManager, StoredResourcesLoadByName) {
  Manager.ResourceLookup = [](std::string_view name,
                              std::string_view type) -> std::optional<std::string> {
    if (name == "FONT" && type == "BMP")
      return EncodeBmp(test::GradientImage(4, 2));
    return std::nullopt;
  };
  auto font = Manager.GetTextureEntry(true, "FONT", "BMP", "Font", 0, 0);
  EXPECT_TRUE(font->HasGraphicsTexture());
  EXPECT_EQ(Device.Uploads.back().Format, TPixelFormat::LuminanceAlpha);
  auto none = Manager.GetTextureEntry(true, "OTHER", "PNG", "Font", 0, 0);
  EXPECT_EQ(none->Name, "error");
}

TEST_F(TextureManager, HueFollowsTheThemeWhenNegativeAndWrapsAtOne) {
  Theme = HSL(1 / 3.0f, 1, 0.5f); // green theme
  std::string file = WriteBmp("red.bmp", test::SolidImage(1, 1, 255, 0, 0));
  struct TCase {
    float Hue;
    std::vector<uint8_t> Pixel;
  };
  // Hue -1 takes the theme's (round(1/3 * 256) = 85 of 255: pure green);
  // 1.5 becomes 0 (red); 0.5 is 128 of 255, just past cyan.
  const TCase cases[] = {{-1.0f, {0, 254, 0}}, {1.5f, {254, 0, 0}}, {0.5f, {0, 251, 254}}};
  for (const auto& c : cases) {
    // Each hue must cause exactly one new upload of the same file; the first three bytes are its
    // red, green and blue.
    Device.Uploads.clear();
    Manager.GetTextureEntry(false, file, "jpg", "rgb colored", 0, c.Hue);
    ASSERT_EQ(Device.Uploads.size(), 1u);
    std::vector<uint8_t> first(Device.Uploads[0].Pixels.begin(),
                               Device.Uploads[0].Pixels.begin() + 3);
    EXPECT_EQ(first, c.Pixel) << c.Hue;
  }
}

// With ExportFolder set, a load saves the decoded picture before conversion as "load_beforecolor_"
// + file name + "_.bmp". It must equal the source pixels.
TEST_F(TextureManager, DebugExportSavesThePictureBeforeConversion) {
  test::TempDir exportDir;
  Manager.ExportFolder = (exportDir / "temp" / "textury").string() + "/";
  TImage picture = test::GradientImage(3, 2);
  std::string file = WriteBmp("sprite.bmp", picture);
  Manager.GetTextureEntry(false, file, "jpg", "font black", 0, 0);
  auto saved = DecodeBmp(
      test::ReadFile(exportDir / "temp" / "textury" / "load_beforecolor_sprite.bmp_.bmp"));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->Pixels, picture.Pixels);
}

TEST_F(TextureManager, WithoutACoverLookupNothingComesFromACache) {
  // No lookup is set and no file exists at this path, so nothing is uploaded.
  Manager.GetDrawObject("/songs/x/cover.JPG", "Plain", true, 0, 0);
  EXPECT_TRUE(Device.Uploads.empty());
}

// The lookup returns a cover for any name, so the same file under cache false and cache true gives
// two distinct entries. Removing by entry pointer drops only the cached one, and removing by name
// drops the plain one. After that, re-adding the name must find the new entry at index 0.
TEST_F(TextureManager, LookupFollowsAdditionsAndRemovalsPerCacheFlag) {
  std::vector<uint8_t> pixels(4 * 4 * 3, 5);
  Manager.CoverLookup = [&](std::string_view) {
    return std::optional<TCoverPixels>(TCoverPixels{4, 4, 24, &pixels});
  };
  std::string file = WriteBmp("c.bmp", test::GradientImage(4, 4));
  Manager.GetDrawObject(file, "Plain", false, 0, 0);
  Manager.GetDrawObject(file, "Plain", true, 0, 0);
  ASSERT_EQ(Manager.Count(), 2u);
  TTextureEntry* plain = Manager.FindTextureEntry(file, false);
  TTextureEntry* cached = Manager.FindTextureEntry(file, true);
  ASSERT_TRUE(plain && cached);
  EXPECT_NE(plain, cached);
  EXPECT_FALSE(Manager.FindTextureEntry(file + "x", false));
  Manager.RemoveTexture(cached);
  EXPECT_FALSE(Manager.FindTextureEntry(file, true));
  EXPECT_EQ(Manager.FindTextureEntry(file, false), plain);
  Manager.RemoveTexture(file, false);
  EXPECT_FALSE(Manager.FindTextureEntry(file, false));
  EXPECT_EQ(Manager.Count(), 0u);
  // Listed again after removal: found again, no stale entry in the way.
  Manager.GetDrawObject(file, "Plain", true, 0, 0);
  ASSERT_TRUE(Manager.FindTextureEntry(file, true));
  EXPECT_EQ(Manager.FindTextureEntry(file, true), Manager.Entry(0));
}

} // namespace
} // namespace vx
