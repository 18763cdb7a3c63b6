// A draw object with its drop shadow and reflection, drawn by the real
// driver into an offscreen canvas.

#include "render/draw.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/image.h"
#include "render/shaders.h"
#include "render/texture.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <optional>

namespace vx {
namespace {

constexpr int kW = 800, kH = 600;

class ShaderDrawGL : public ::testing::Test {
protected:
  void SetUp() override {
    FContext = std::make_unique<test::TGLTestContext>();
    if (!FContext->Ok())
      VX_SKIP_WITHOUT_GL(FContext->Error());
    FGraphics = std::make_unique<TGraphics>();
    FManager = std::make_unique<TTextureManager>(FGraphics.get());
    FTextureGlobal.emplace(Texture, FManager.get());
    TImage white(32, 32, 3);
    std::fill(white.Pixels.begin(), white.Pixels.end(), uint8_t(255));
    const std::string file = (FDir / "white.bmp").string();
    test::WriteFile(file, EncodeBmp(white));
    // With an alpha channel, so the border outside the picture is transparent.
    FPicture = FManager->GetDrawObject(file, "rgba", false, 0, 0);
    ASSERT_FALSE(FPicture.Name.empty());
    DrawMetrics() = TDrawMetrics{};
  }
  void TearDown() override {
    FCgGlobal.reset();
    FTextureGlobal.reset();
    FCg.reset();
    FManager.reset();
    FGraphics.reset();
    FContext.reset();
    DrawMetrics() = TDrawMetrics{};
  }

  // Draws a white 100 x 100 square at (100, 100) with a full shadow over grey
  // and gives the frame (rows top down).
  std::vector<uint8_t> DrawSquare(bool reflection = false) {
    test::TOffscreen out(kW, kH, /*yDown=*/true);
    EXPECT_TRUE(out.Complete());
    glClearColor(0.5f, 0.5f, 0.5f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    TDrawObject d = FPicture;
    d.X = d.Y = 100;
    d.W = d.H = 100;
    d.Shadow = 1;
    if (reflection) {
      d.Reflection = 1;
      d.ReflectionSpacing = 10;
    }
    DrawTextureObject(d);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> bottomUp = out.Read();
    std::vector<uint8_t> rows(bottomUp.size());
    for (int y = 0; y < kH; ++y)
      std::copy_n(&bottomUp[size_t(kH - 1 - y) * kW * 4], kW * 4, &rows[size_t(y) * kW * 4]);
    return rows;
  }
  static int Red(const std::vector<uint8_t>& rows, int x, int y) {
    return rows[(size_t(y) * kW + x) * 4];
  }
  void UseShaders(int32_t quality) {
    FCg = std::make_unique<TCg>();
    FCg->Initialize();
    if (quality > 0) {
      ASSERT_TRUE(FCg->SetQuality(quality));
    }
    FCgGlobal.emplace(Cg, FCg.get());
  }

  test::TempDir FDir;
  std::unique_ptr<test::TGLTestContext> FContext;
  std::unique_ptr<TGraphics> FGraphics;
  std::unique_ptr<TTextureManager> FManager;
  std::unique_ptr<TCg> FCg;
  TDrawObject FPicture;
  std::optional<test::ScopedGlobal<TTextureManager>> FTextureGlobal;
  std::optional<test::ScopedGlobal<TCg>> FCgGlobal;
};

TEST_F(ShaderDrawGL, ShadowFallsDownRightAndFadesOut) {
  UseShaders(3);
  auto frame = DrawSquare();
  EXPECT_GE(Red(frame, 150, 150), 250);      // the picture itself
  EXPECT_LE(Red(frame, 205, 205), 20);       // shadow beside its lower-right corner
  EXPECT_LE(Red(frame, 150, 205), 20);       // and below it
  EXPECT_NEAR(Red(frame, 95, 150), 128, 1);  // nothing to the left
  EXPECT_NEAR(Red(frame, 150, 95), 128, 1);  // nor above
  EXPECT_NEAR(Red(frame, 250, 250), 128, 1); // nor far away
  // The blurred edge: darker inside the shadow than at its rim.
  EXPECT_LT(Red(frame, 205, 205), Red(frame, 216, 216));
}

TEST_F(ShaderDrawGL, WithoutEffectsThereIsNoShadow) {
  UseShaders(0);
  auto frame = DrawSquare();
  EXPECT_GE(Red(frame, 150, 150), 250);
  EXPECT_NEAR(Red(frame, 205, 205), 128, 1);
}

TEST_F(ShaderDrawGL, ReflectionFadesBelowThePicture) {
  UseShaders(0);
  auto frame = DrawSquare(/*reflection=*/true);
  // 10 units below the picture, 50 high: brightest at its top.
  EXPECT_NEAR(Red(frame, 150, 205), 128, 1);
  const int top = Red(frame, 150, 212), middle = Red(frame, 150, 235);
  EXPECT_GT(top, middle);
  EXPECT_GT(middle, 128);
  EXPECT_NEAR(Red(frame, 150, 265), 128, 1);
}

} // namespace
} // namespace vx
