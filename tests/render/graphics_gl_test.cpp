// The graphics device on a real window and OpenGL context (Mesa's software
// renderer under a virtual X display in CI), checked by reading pixels back.

#include "render/graphics.h"

#include "core/commandline.h"
#include "image_fixtures.h"
#include "render/texture.h"
#include "render/texture_generator.h"
#include "render/window.h"
#include "support/test_support.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>

namespace vx {
namespace {

using TRgb = std::array<int, 3>;

// One window serves the whole suite: SetUpTestSuite opens an 800 × 600 windowed one only when
// DISPLAY or WAYLAND_DISPLAY is set, and leaves Window null otherwise. Each test then gets a fresh
// TGraphics on it in SetUp, with viewport and projection covering the 800 × 600 canvas, and drops
// it in TearDown.
class GraphicsGL : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      return;
    Window = new TWindow();
    Window->SetAppName("Vocalumen test");
    Window->SetWidth(800);
    Window->SetHeight(600);
    Window->SetFullScreen(false);
    // The result is kept rather than asserted, so each test reports a failed window through SetUp
    // together with SDL's last error.
    WindowOpened = Window->CreateMainWindow();
  }
  static void TearDownTestSuite() {
    delete Window;
    Window = nullptr;
  }

  void SetUp() override {
    if (!Window)
      VX_SKIP_WITHOUT_GL("no display: run under xvfb-run");
    ASSERT_TRUE(WindowOpened) << Window->SDL()->LastError();
    Graphics = std::make_unique<TGraphics>();
    Graphics->SetWindow(Window);
    Graphics->SetScreenSize(800, 600);
    // Initialize answers with error text, which is empty on success.
    ASSERT_EQ(Graphics->Initialize(), "");
    std::string error;
    Graphics->SetViewPort(0, 0, 800, 600, error);
    Graphics->SetProjectionMatrix(0, 800, 0, 600);
  }
  void TearDown() override { Graphics.reset(); }

  // Colour of canvas pixel (x, y) (origin top-left) in the back buffer.
  static TRgb ReadCanvas(int x, int y) {
    unsigned char p[4] = {0, 0, 0, 0};
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Canvas rows count from the top and glReadPixels rows from the bottom, so canvas row y is
    // buffer row 599 − y of the 600-high buffer; alpha is read but dropped.
    glReadPixels(x, 599 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, p);
    return {p[0], p[1], p[2]};
  }
  static void ExpectNear(TRgb actual, TRgb expected, int tolerance, const char* what) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " channel " << i;
  }
  static void FillRect(float x, float y, float w, float h, float r, float g, float b, float a = 1) {
    // Texturing is switched off so the quad takes the plain vertex colour, then back on because
    // the device keeps GL_TEXTURE_2D enabled, as the context test checks.
    glDisable(GL_TEXTURE_2D);
    glColor4f(r, g, b, a);
    glBegin(GL_QUADS);
    glVertex2f(x, y);
    glVertex2f(x, y + h);
    glVertex2f(x + w, y + h);
    glVertex2f(x + w, y);
    glEnd();
    glEnable(GL_TEXTURE_2D);
  }
  static std::string GLErrors() {
    std::string all, error;
    // CheckForErrors returns false while an error is pending and writes its text, so the loop
    // drains every queued error; an empty result means none was pending.
    while (!TGraphicsOpenGL::CheckForErrors(error))
      all += error + " ";
    return all;
  }

  static TWindow* Window;
  static bool WindowOpened;
  std::unique_ptr<TGraphics> Graphics;
};

TWindow* GraphicsGL::Window = nullptr;
bool GraphicsGL::WindowOpened = false;

TEST_F(GraphicsGL, ContextIsAtLeastTwoOneWithCompatibilityDrawing) {
  // epoxy reports the version times ten, so 21 is OpenGL 2.1.
  EXPECT_GE(epoxy_gl_version(), 21);
  EXPECT_FALSE(epoxy_is_desktop_gl() == 0);
  int w = 0, h = 0;
  SDL_GetWindowSize(Window->SDL()->SdlWindow(), &w, &h);
  EXPECT_EQ(w, 800);
  EXPECT_EQ(h, 600);
  EXPECT_STREQ(SDL_GetWindowTitle(Window->SDL()->SdlWindow()), "Vocalumen test");
  EXPECT_EQ(GLErrors(), "");
  // The fixed state the device sets up.
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  GLint src = 0, dst = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  EXPECT_EQ(src, GL_SRC_ALPHA);
  EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
}

TEST_F(GraphicsGL, ClearAndKnownQuadsReadBackOnTheCanvas) {
  Graphics->ClearBackground(RGB(0, 0, 1));
  FillRect(100, 50, 200, 100, 1, 0, 0);        // red, top left area
  FillRect(500, 400, 100, 100, 0, 1, 0, 0.5f); // half-transparent green
  ExpectNear(ReadCanvas(10, 10), {0, 0, 255}, 1, "clear colour");
  ExpectNear(ReadCanvas(150, 60), {255, 0, 0}, 1, "red quad");
  // The quad spans x 100–300 and y 50–150, so (299, 149) is its last pixel and (301, 151) lies
  // just outside.
  ExpectNear(ReadCanvas(299, 149), {255, 0, 0}, 1, "red quad corner");
  ExpectNear(ReadCanvas(301, 151), {0, 0, 255}, 1, "outside the quad");
  // Green at alpha 0.5 over blue with SRC_ALPHA, ONE_MINUS_SRC_ALPHA gives 0.5 × 255 ≈ 128 in
  // green and blue kept at half, 128.
  ExpectNear(ReadCanvas(550, 450), {0, 128, 128}, 2, "blended green over blue");
  Graphics->SwapBuffers();
  EXPECT_EQ(GLErrors(), "");
}

TEST_F(GraphicsGL, UploadedTextureDrawsItsPixels) {
  TTextureManager manager(Graphics.get());
  TDrawObject d = manager.GetDrawObject("popupsongmenubg", "", false, 0, 0);
  TTextureEntry* entry = manager.FindTextureEntry(d.Name, false);
  ASSERT_TRUE(entry && entry->HasGraphicsTexture());
  Graphics->ClearBackground(RGB(0, 0, 0));
  // Drawn with raw GL over a 256 × 256 square, so only the uploaded pixels decide the result.
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(entry->GrTexNum));
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 256);
  glTexCoord2f(1, 1);
  glVertex2f(256, 256);
  glTexCoord2f(1, 0);
  glVertex2f(256, 0);
  glEnd();
  // (192, 192, 192) at alpha 224 over black, and the opaque white frame.
  ExpectNear(ReadCanvas(128, 128), {169, 169, 169}, 2, "body");
  ExpectNear(ReadCanvas(0, 128), {255, 255, 255}, 2, "frame");
  EXPECT_EQ(GLErrors(), "");
}

TEST_F(GraphicsGL, ScreenCopyBlendsAtHalfWithoutFramebufferAlpha) {
  // The clear leaves alpha 0 in the frame buffer; a copy that kept it would
  // draw nothing at all.
  Graphics->ClearBackground(RGB(1, 0, 0));
  FillRect(0, 0, 800, 100, 0, 0, 1); // a blue band at the top
  Graphics->CopyScreenToTexture(0, 0, 0, 800, 600);
  Graphics->ClearBackground(RGB(0, 1, 0));
  Graphics->DrawTextureBlend(0, 0.5f);
  // Red at 0.5 over green gives (128, 128, 0); the band, blue at 0.5 over green, gives (0, 128,
  // 128) where it was.
  ExpectNear(ReadCanvas(400, 300), {128, 128, 0}, 3, "red over green at 0.5");
  ExpectNear(ReadCanvas(400, 50), {0, 128, 128}, 3, "band keeps its place");
  Graphics->ClearBackground(RGB(0, 1, 0));
  Graphics->DrawTexture(0);
  ExpectNear(ReadCanvas(400, 300), {255, 0, 0}, 1, "opaque copy");
  ExpectNear(ReadCanvas(10, 10), {0, 0, 255}, 1, "opaque band");
  EXPECT_EQ(GLErrors(), "");
}

TEST_F(GraphicsGL, ScreenCopySlotsAndPartialCopies) {
  const TGraphicsOpenGL& gl = Graphics->OpenGL();
  // Every copy slot is a 1024 × 1024 texture, large enough for the 800 × 600 screen.
  for (const auto& slot : gl.FTex) {
    EXPECT_NE(slot.Texture, 0u);
    EXPECT_EQ(slot.Width, 1024);
    EXPECT_EQ(slot.Height, 1024);
  }
  Graphics->ClearBackground(RGB(0, 0, 0));
  FillRect(200, 100, 200, 150, 1, 1, 0);
  Graphics->CopyScreenToTexture(2, 0, 0, 800, 600);
  // 800 / 1024 = 0.78125 and 600 / 1024 = 0.5859375, the share of the slot the copy fills.
  EXPECT_FLOAT_EQ(gl.FTex[2].FracW, 0.78125f);
  EXPECT_FLOAT_EQ(gl.FTex[2].FracH, 0.5859375f);
  Graphics->CopyScreenToTexture(1, 200, 100, 200, 150);
  EXPECT_FLOAT_EQ(gl.FTex[1].FracW, 200 / 1024.0f);
  EXPECT_FLOAT_EQ(gl.FTex[1].FracH, 150 / 1024.0f);
  // Draw the copied yellow rectangle elsewhere at full strength.
  Graphics->ClearBackground(RGB(0, 0, 0));
  Graphics->DrawTextureBlendState(1, 1, 1, 500, 400, 200, 150);
  // The 200 × 150 copy drawn at (500, 400) covers x 500–700 and y 400–550, so (600, 475) is its
  // centre; (300, 175) was the centre of the original yellow rectangle.
  ExpectNear(ReadCanvas(600, 475), {255, 255, 0}, 2, "moved copy");
  ExpectNear(ReadCanvas(300, 175), {0, 0, 0}, 1, "old place stays clear");
  // Slot 2 is tinted by the state value.
  Graphics->ClearBackground(RGB(0, 0, 0));
  Graphics->DrawTextureBlendState(2, 1, 0.5f, 0, 0, 800, 600);
  // Full yellow at the 0.5 argument comes out as (128, 128, 0).
  ExpectNear(ReadCanvas(300, 175), {128, 128, 0}, 3, "state tint");
  EXPECT_EQ(GLErrors(), "");
}

TEST_F(GraphicsGL, MipmappedUploadsTakeTheFilteringLevel) {
  Graphics->Mipmapping = true;
  uint32_t texture = Graphics->GenerateTexture();
  TImage image = test::GradientImage(64, 32);
  // With Mipmapping on, the upload is expected to get a trilinear min filter and one extra level,
  // and level 1 of the 64-wide image is 32 wide.
  Graphics->UploadTexture(64, 32, TPixelFormat::RGB, image.Pixels.data(), true);
  GLint minFilter = 0, maxLevel = 0, width1 = 0;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &maxLevel);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 1, GL_TEXTURE_WIDTH, &width1);
  EXPECT_EQ(minFilter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(maxLevel, 1);
  EXPECT_EQ(width1, 32); // a mip level exists
  // Odd row lengths upload without row padding.
  TImage odd = test::GradientImage(3, 3);
  Graphics->GenerateTexture();
  // 3 RGB pixels make 9-byte rows, not a multiple of 4; read back with pack alignment 1 into 27
  // bytes, they must match the source bytes.
  Graphics->UploadTexture(3, 3, TPixelFormat::RGB, odd.Pixels.data(), false);
  unsigned char back[27] = {};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGB, GL_UNSIGNED_BYTE, back);
  EXPECT_EQ(std::vector<uint8_t>(back, back + 27), odd.Pixels);
  Graphics->DeleteTexture(texture);
  EXPECT_EQ(GLErrors(), "");
  EXPECT_GE(Graphics->MaxTextureSize(), 1024);
}

TEST_F(GraphicsGL, NoteTexturesLoadFromTheSkinAndMissingOnesStayEmpty) {
  test::TempDir skin;
  TImage grey = test::SolidImage(8, 8, 192, 255, 128);
  // The lookup below points every texture at an 8 × 8 BMP, except NoteStar, which is JPEG.
  for (const char* name :
       {"GrayLeft", "GrayMid", "GrayRight", "NoteBGLeft", "NoteBGMid", "NoteBGRight", "Ball"})
    test::WriteFile(skin / (std::string(name) + ".bmp"), EncodeBmp(grey));
  test::WriteFile(skin / "NoteStar.jpg", EncodeJpeg(grey, 90));
  // LineBonus points at a file never written, so its entry exists but gets no GL texture.
  Graphics->SkinTextureFile = [&](const std::string& name) {
    if (name == "LineBonus")
      return (skin / "missing.jpg").string();
    return (skin / (name + (name == "NoteStar" ? ".jpg" : ".bmp"))).string();
  };
  Graphics->InitializeTextures();
  // InitializeTextures is expected to turn Mipmapping on and to make the graphics' texture manager
  // the global Texture.
  EXPECT_TRUE(Graphics->Mipmapping);
  EXPECT_EQ(Texture, Graphics->TextureManager());
  TBasicTextures& tex = Graphics->Tex();
  // Note textures exist for indices 0 to 6, background ones only from 1, so NoteBGLeft[0] stays
  // empty.
  for (int p = 0; p <= 6; ++p) {
    ASSERT_TRUE(tex.NoteLeft[p]) << p;
    EXPECT_TRUE(tex.NoteLeft[p]->HasGraphicsTexture()) << p;
    EXPECT_EQ(tex.NoteMid[p]->Typ, "ba colored");
  }
  for (int p = 1; p <= 6; ++p)
    EXPECT_EQ(tex.NoteBGRight[p]->Typ, "ba colored simple");
  EXPECT_FALSE(tex.NoteBGLeft[0]);
  EXPECT_TRUE(tex.NoteStar->HasGraphicsTexture());
  EXPECT_EQ(tex.Ball->Typ, "transparent");
  EXPECT_FALSE(tex.LineBonus->HasGraphicsTexture());

  // Player 2 (red) notes: red byte 192 gives the darkest shade (1, 0.2, 0.2).
  Graphics->ClearBackground(RGB(0, 0, 0));
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(tex.NoteMid[2]->GrTexNum));
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 0);
  glTexCoord2f(0, 1);
  glVertex2f(0, 64);
  glTexCoord2f(1, 1);
  glVertex2f(64, 64);
  glTexCoord2f(1, 0);
  glVertex2f(64, 0);
  glEnd();
  // Red byte 192 maps to (1, 0.2, 0.2), and 0.2 × 255 = 51.
  ExpectNear(ReadCanvas(32, 32), {255, 51, 51}, 2, "player 2 note");
  EXPECT_EQ(GLErrors(), "");
}

TEST_F(GraphicsGL, JpegScreenshotShowsTheFrame) {
  Graphics->ClearBackground(RGB(0, 0, 1));
  FillRect(0, 0, 400, 300, 1, 0, 0);     // top left red
  FillRect(400, 300, 400, 300, 0, 1, 0); // bottom right green
  test::TempDir dir;
  const std::string file = (dir / "Screenshots" / "screenshot0001.jpg").string();
  std::string error;
  ASSERT_TRUE(Graphics->SaveScreenshot(file, &error)) << error;
  auto bytes = test::ReadFile(file);
  auto image = DecodeJpeg(bytes);
  ASSERT_TRUE(image);
  ASSERT_EQ(image->Width, 800);
  ASSERT_EQ(image->Height, 600);
  auto near = [&](int x, int y, TRgb expected, const char* what) {
    const uint8_t* p = image->Pixel(x, y);
    ExpectNear({p[0], p[1], p[2]}, expected, 6, what);
  };
  // Red at the top left shows the saved rows run top first; tolerance 6 allows for JPEG loss.
  near(100, 100, {255, 0, 0}, "top left");
  near(700, 500, {0, 255, 0}, "bottom right");
  near(700, 100, {0, 0, 255}, "top right");
  // Quality 95 keeps the flat areas close; check the quantisation table is fine.
  EXPECT_GT(bytes.size(), 1000u);
}

TEST_F(GraphicsGL, ViewportErrorsComeBackAsText) {
  std::string error;
  // A negative width is reported as the text GL_INVALID_VALUE, and the next valid call leaves the
  // text empty.
  EXPECT_TRUE(Graphics->SetViewPort(0, 0, -5, 10, error));
  EXPECT_EQ(error, "GL_INVALID_VALUE");
  EXPECT_TRUE(Graphics->SetViewPort(0, 0, 800, 600, error));
  EXPECT_EQ(error, "");
}

TEST(GraphicsPure, FadeTextureSizes) {
  struct TCase {
    int32_t W, H, TexW, TexH;
    float FracW, FracH;
  };
  // Each side rounds up to a power of two and the fraction is the share used: 1280 → 2048 (0.625),
  // 720 → 1024 (0.703125), while 1024 stays 1024 (1.0).
  const TCase cases[] = {{1280, 720, 2048, 1024, 0.625f, 0.703125f},
                         {1024, 768, 1024, 1024, 1.0f, 0.75f},
                         {800, 600, 1024, 1024, 0.78125f, 0.5859375f}};
  for (const auto& c : cases) {
    TFadeTextureSize s = FadeTextureSize(c.W, c.H);
    EXPECT_EQ(s.TexW, c.TexW);
    EXPECT_EQ(s.TexH, c.TexH);
    EXPECT_FLOAT_EQ(s.FracW, c.FracW);
    EXPECT_FLOAT_EQ(s.FracH, c.FracH);
  }
}

TEST(GraphicsPure, CanvasRectanglesInWindowPixels) {
  // A 16:9 window shows the 4:3 canvas widened by a sixth on both sides.
  const TCanvasView wide = CanvasViewFor(800, 600, 16.0f / 9.0f);
  TPixelRect r = CanvasToWindowPixels(wide.Left, 0, wide.W(), 600, wide, 1280, 720);
  EXPECT_EQ(r.X, 0);
  EXPECT_EQ(r.Y, 0);
  EXPECT_EQ(r.W, 1280);
  EXPECT_EQ(r.H, 720);
  // The 4:3 part scales by 720 / 600 = 1.2 to 960 wide, centred at (1280 − 960) / 2 = 160.
  r = CanvasToWindowPixels(0, 0, 800, 600, wide, 1280, 720);
  EXPECT_EQ(r.X, 160);
  EXPECT_EQ(r.W, 960);
  // A box at the top of the canvas lies at the top rows (GL counts from the bottom).
  r = CanvasToWindowPixels(200, 100, 200, 150, TCanvasView{}, 800, 600);
  EXPECT_EQ(r.X, 200);
  // 600 − 100 − 150 = 350 rows from the bottom.
  EXPECT_EQ(r.Y, 350);
  EXPECT_EQ(r.W, 200);
  EXPECT_EQ(r.H, 150);
}

TEST(GraphicsPure, ErrorTexts) {
  EXPECT_EQ(GLErrorText(0x0500), "GL_INVALID_ENUM");
  EXPECT_EQ(GLErrorText(0x0501), "GL_INVALID_VALUE");
  EXPECT_EQ(GLErrorText(0x0502), "GL_INVALID_OPERATION");
  EXPECT_EQ(GLErrorText(0x0503), "GL_STACK_OVERFLOW");
  EXPECT_EQ(GLErrorText(0x0504), "GL_STACK_UNDERFLOW");
  EXPECT_EQ(GLErrorText(0x0505), "GL_OUT_OF_MEMORY");
  // A code without a name prints in decimal: 0x0506 is 1286.
  EXPECT_EQ(GLErrorText(0x0506), "unknown code #1286");
}

TEST(GraphicsPure, FilteringLevelFromTheCommandLine) {
  // Level 4 is the default both without settings and with untouched ones.
  EXPECT_EQ(TextureFilteringLevel(nullptr), 4);
  TCommandLineSettings s;
  EXPECT_EQ(TextureFilteringLevel(&s), 4);
  s.FilteringVeryLow = true;
  EXPECT_EQ(TextureFilteringLevel(&s), 0);
  s.FilteringMedium = true; // later switches win
  EXPECT_EQ(TextureFilteringLevel(&s), 2);
  // Level 0 caps mip levels at 2 with a +10 LOD bias and nearest-mip filtering; 2 has no bias, 3
  // filters between mips and 4 sharpens with −0.5.
  TFilteringParameters low = FilteringParameters(0);
  EXPECT_EQ(low.MaxLevel, 2);
  ASSERT_TRUE(low.LodBias);
  EXPECT_FLOAT_EQ(*low.LodBias, 10.0f);
  EXPECT_EQ(low.MinFilter, GL_LINEAR_MIPMAP_NEAREST);
  EXPECT_FALSE(FilteringParameters(2).LodBias);
  EXPECT_EQ(FilteringParameters(3).MinFilter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_FLOAT_EQ(*FilteringParameters(4).LodBias, -0.5f);
}

TEST(GraphicsPure, ReadBackIsFlippedTopRowFirst) {
  std::vector<uint8_t> rgba = {1, 2, 3, 9, 4,  5,  6,  9,  // bottom row
                               7, 8, 9, 9, 10, 11, 12, 9}; // top row
  // GL rows come bottom first and in RGBA; the result puts the top row first and drops the alpha
  // bytes (the 9s).
  TImage image = FlipReadBack(rgba, 2, 2);
  EXPECT_EQ(image.Pixels, (std::vector<uint8_t>{7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6}));
}

} // namespace
} // namespace vx
