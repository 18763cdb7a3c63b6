// The shipped theme's main-menu background, resolved through the shipped
// skin, loaded by the texture manager and drawn on a real OpenGL context:
// the grey-scale picture must come out tinted by the theme colour and follow
// another colour. The frame is saved as a screenshot next to the tests.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "render/colors.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/shader_test_gl.h"
#include "render/texture.h"
#include "render/texture_convert.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

class TGLDevice : public TTextureDevice {
public:
  uint32_t GenerateTexture() override {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return name;
  }
  void UpdateTexture(const TTextureEntry& entry) override {
    GLenum format = entry.TexBytesPerPixel == 3 ? GL_RGB : GL_RGBA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), entry.TexWFullPix, entry.TexHFullPix, 0, format,
                 GL_UNSIGNED_BYTE, entry.Data.data());
  }
  void UploadTexture(int32_t width, int32_t height, TPixelFormat format, const uint8_t* pixels,
                     bool) override {
    GLenum gl = format == TPixelFormat::RGB    ? GL_RGB
                : format == TPixelFormat::RGBA ? GL_RGBA
                                               : GL_LUMINANCE_ALPHA;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(gl), width, height, 0, gl, GL_UNSIGNED_BYTE, pixels);
  }
  void DeleteTexture(uint32_t texture) override {
    GLuint name = texture;
    glDeleteTextures(1, &name);
  }
  int32_t MaxTextureSize() const override { return 4096; }
};

struct TFrameStats {
  double R = 0, G = 0, B = 0, LumaSpread = 0;
};

TFrameStats Measure(const std::vector<uint8_t>& rgba) {
  TFrameStats s;
  const size_t n = rgba.size() / 4;
  double sumL = 0, sumL2 = 0;
  for (size_t i = 0; i < n; ++i) {
    double r = rgba[i * 4], g = rgba[i * 4 + 1], b = rgba[i * 4 + 2];
    s.R += r, s.G += g, s.B += b;
    double l = 0.3 * r + 0.59 * g + 0.11 * b;
    sumL += l, sumL2 += l * l;
  }
  s.R /= n, s.G /= n, s.B /= n;
  double mean = sumL / n;
  s.LumaSpread = std::sqrt(std::max(0.0, sumL2 / n - mean * mean));
  return s;
}

class ThemeBackgroundGL : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Context.Ok())
      GTEST_SKIP() << "no OpenGL: " << Context.Error();
    Theme.SetColors(&Colors);
    Theme.SetLanguage(nullptr);
    Theme.SetFolder((test::SourceDir() / "data/Themes").string() + "/");
    Theme.LoadList();
    ASSERT_FALSE(Theme.Themes.empty());
    ASSERT_TRUE(Theme.LoadTheme(Theme.Themes[0].Name, 17));
    Skin.SetOptions(nullptr);
    Skin.LoadList((test::SourceDir() / "data/Skins").string() + "/");
    ASSERT_TRUE(Skin.LoadSkin(Skin.Skin.at(Skin.GetSkinNumber("Lumen")).Name));
    Manager.ThemeColor = [this] { return Colors.SelColorHSL; };
    Texture = &Manager;
    SetDrawTarget(nullptr);
    DrawMetrics() = TDrawMetrics{};
  }
  void TearDown() override {
    Texture = nullptr;
    DrawMetrics() = TDrawMetrics{};
  }

  // Draws the main menu's background as the screen does: the whole canvas,
  // tinted by the background's colour looked up now.
  std::vector<uint8_t> DrawBackground(int32_t colorNum) {
    Colors.SetThemeColor(colorNum);
    const TThemeBackground& bg = Theme.Main.Background;
    std::string file = Skin.GetTextureFileName(bg.Tex);
    EXPECT_FALSE(file.empty()) << bg.Tex;
    TDrawObject d = Manager.GetDrawObject(file, bg.Typ, false, 0, -1);
    EXPECT_FALSE(d.Name.empty());
    TRGB tint = Colors.GetColor(bg.Color);
    d.X = 0, d.Y = 0, d.W = 800, d.H = 600;
    d.ColR = tint.R, d.ColG = tint.G, d.ColB = tint.B;
    test::TOffscreen frame(800, 600, true);
    EXPECT_TRUE(frame.Complete());
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    DrawTextureObject(d);
    glFinish();
    return frame.Read();
  }

  test::TGLTestContext Context;
  TColors Colors;
  TTheme Theme;
  TSkin Skin;
  TGLDevice Device;
  TTextureManager Manager{&Device};
};

TEST_F(ThemeBackgroundGL, GreyPictureTakesTheThemeColour) {
  ASSERT_TRUE(TColors::IsThemeColor(Theme.Main.Background.Color))
      << "the background must follow the theme colour";

  std::vector<uint8_t> blue = DrawBackground(17); // Cornflower Blue
  TFrameStats b = Measure(blue);
  EXPECT_GT(b.B, b.R * 1.15) << "a blue theme tints the picture blue";
  EXPECT_GT(b.LumaSpread, 6.0) << "a picture, not a flat fill";
  EXPECT_GT(b.B, 20.0) << "not black";

  std::vector<uint8_t> red = DrawBackground(0); // Red
  TFrameStats r = Measure(red);
  EXPECT_GT(r.R, r.B * 1.15) << "a red theme tints the same picture red";

  // The screenshot: the frame rows come bottom-up from the read-back.
  TImage shot(800, 600, 3);
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) {
      const uint8_t* src = &blue[(size_t(599 - y) * 800 + x) * 4];
      uint8_t* dst = shot.Pixel(x, y);
      dst[0] = src[0], dst[1] = src[1], dst[2] = src[2];
    }
  std::string jpeg = EncodeJpeg(shot, 95);
  ASSERT_FALSE(jpeg.empty());
  test::WriteFile(fs::current_path() / "theme_background_screenshot.jpg", jpeg);
  test::WriteFile(fs::current_path() / "theme_background_screenshot.bmp", EncodeBmp(shot));
}

} // namespace
} // namespace vx
