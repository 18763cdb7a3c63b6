// Sparkles drawn by the real driver through the glow effect from a star
// strip whose 16 frames have known brightness.

#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "render/shaders.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vx {
namespace {

constexpr int kW = 800, kH = 600;

class EffectsDrawGL : public ::testing::Test {
protected:
  void SetUp() override {
    FContext = std::make_unique<test::TGLTestContext>();
    if (!FContext->Ok())
      VX_SKIP_WITHOUT_GL(FContext->Error());
    // Strip of 16 frames side by side, 16 x 16 each; frame n has grey n * 17.
    std::vector<uint8_t> strip(256 * 16 * 4);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 256; ++x) {
        uint8_t* p = &strip[(size_t(y) * 256 + x) * 4];
        p[0] = p[1] = p[2] = uint8_t((x / 16) * 17);
        p[3] = 255;
      }
    glGenTextures(1, &FStar);
    glBindTexture(GL_TEXTURE_2D, FStar);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 256, 16, 0, GL_RGBA, GL_UNSIGNED_BYTE, strip.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    FGraphics = std::make_unique<TGraphics>();
    FGraphics->Tex().NoteStar = std::make_unique<TTextureEntry>();
    FGraphics->Tex().NoteStar->GrTexNum = int32_t(FStar);
    FGraphicsGlobal.emplace(Graphics, FGraphics.get());
    FCg = std::make_unique<TCg>();
    FCg->Initialize();
    ASSERT_TRUE(FCg->SetQuality(1));
    FCgGlobal.emplace(Cg, FCg.get());
    DrawMetrics() = TDrawMetrics{};
  }
  void TearDown() override {
    FCgGlobal.reset();
    FGraphicsGlobal.reset();
    FCg.reset();
    FGraphics.reset();
    if (FStar)
      glDeleteTextures(1, &FStar);
    FContext.reset();
    DrawMetrics() = TDrawMetrics{};
  }

  // Rows top down, RGBA.
  std::vector<uint8_t> Draw(TEffects& effects, float alpha) {
    test::TOffscreen out(kW, kH, /*yDown=*/true);
    EXPECT_TRUE(out.Complete());
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    effects.Draw(alpha);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    std::vector<uint8_t> bottomUp = out.Read(), rows(bottomUp.size());
    for (int y = 0; y < kH; ++y)
      std::copy_n(&bottomUp[size_t(kH - 1 - y) * kW * 4], kW * 4, &rows[size_t(y) * kW * 4]);
    return rows;
  }
  static const uint8_t* At(const std::vector<uint8_t>& rows, int x, int y) {
    return &rows[(size_t(y) * kW + x) * 4];
  }

  std::unique_ptr<test::TGLTestContext> FContext;
  std::unique_ptr<TGraphics> FGraphics;
  std::unique_ptr<TCg> FCg;
  GLuint FStar = 0;
  std::optional<test::ScopedGlobal<TGraphics>> FGraphicsGlobal;
  std::optional<test::ScopedGlobal<TCg>> FCgGlobal;
};

// The glow of a uniform frame of brightness v.
double Glow(double v) { return 0.5 * v + 8.0 / 7.0 * v * v * v; }

TEST_F(EffectsDrawGL, SparklesShowTheirStarFrameInTheirColour) {
  TEffects effects;
  effects.SetRandomSource([] { return 0.0; }); // half-size 16, no shrinking
  effects.AddEffect(etMenu, 0, -1, 200, 0, -1, 300, 0, -1, 1.0f, -1.0f, {1, 1, 1});
  effects.AddEffect(etMenu, 0, -1, 500, 0, -1, 300, 0, -1, 1.0f, -0.5f, {1, 0.5f, 0.25f});
  effects.UpdateAnimation(0.0);        // no time yet: the first is a fresh star (frame 15)
  effects.EffectArray[1].Frame = 0.5f; // the second half-way (frame 8)
  auto frame = Draw(effects, 1.0f);

  // Fresh star: frame 15 is white, its glow saturates.
  EXPECT_GE(At(frame, 200, 300)[0], 250);
  EXPECT_GE(At(frame, 200 + 15, 300 + 15)[1], 250); // covers 16 units each way
  EXPECT_EQ(At(frame, 200 + 18, 300)[0], 0);
  // Half-way star: frame 8 (grey 136), tinted by its colour.
  const double g = Glow(136.0 / 255);
  EXPECT_NEAR(At(frame, 500, 300)[0], std::lrint(std::min(1.0, g) * 255), 3);
  EXPECT_NEAR(At(frame, 500, 300)[1], std::lrint(std::min(1.0, g * 0.5) * 255), 3);
  EXPECT_NEAR(At(frame, 500, 300)[2], std::lrint(std::min(1.0, g * 0.25) * 255), 3);
}

TEST_F(EffectsDrawGL, OnlyTheMonitorBeingDrawnShowsItsSparkles) {
  TEffects effects;
  effects.SetRandomSource([] { return 0.0; });
  effects.AddEffect(etMenu, 0, 0, 200, 0, -1, 300, 0, -1, 1.0f, -1.0f, {1, 1, 1});
  effects.AddEffect(etMenu, 0, 1, 400, 0, -1, 300, 0, -1, 1.0f, -1.0f, {1, 1, 1});
  DrawMetrics().ScreenCur = 1;
  auto frame = Draw(effects, 1.0f);
  EXPECT_EQ(At(frame, 200, 300)[0], 0);
  EXPECT_GE(At(frame, 400, 300)[0], 250);
}

} // namespace
} // namespace vx
