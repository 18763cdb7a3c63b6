// Geometry and state of textured drawing (draw objects, slices, shadows,
// reflections, coloured rectangles), recorded without a window.

#include "render/draw.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/shaders.h"
#include "render/texture.h"
#include "support/recording_target.h"
#include "support/recording_texture_device.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

namespace vx {
namespace {

using test::TRecordingTarget;

// Fake shader backend whose compiles always succeed. Program ids count up from 1. Each Use records
// the id and each UseNone records "stop". SetUniform keeps only the last value sent under each
// name.
class TFakeShaders : public TShaderBackend {
public:
  std::vector<std::string> Started;
  std::map<std::string, std::vector<float>> Uniforms;
  uint32_t Next = 1;
  bool CreateContext() override { return true; }
  bool HasFragmentShaders() override { return true; }
  uint32_t Compile(const std::string&, std::string&) override { return Next++; }
  void Destroy(uint32_t) override {}
  bool Use(uint32_t program) override {
    Started.push_back(std::to_string(program));
    return true;
  }
  void UseNone() override { Started.push_back("stop"); }
  void SetUniform(uint32_t, const char* name, const float* v, int32_t n) override {
    Uniforms[name] = std::vector<float>(v, v + n);
  }
};

// The 300 x 200 bitmap is loaded through the recording device and made the global texture manager.
// Every draw goes to the recording target, and the draw metrics are reset before and after each
// test.
struct ShaderDraw : ::testing::Test {
  test::TempDir dir;
  test::TRecordingTextureDevice device;
  TTextureManager manager{&device};
  TRecordingTarget target;
  TDrawObject picture; // 300 x 200 picture: texture 512 x 256
  std::optional<test::ScopedGlobal<TTextureManager>> textureGlobal;
  test::ScopedGlobal<TCg> cgGlobal{Cg, nullptr}; // the tests install their own

  void SetUp() override {
    device.LastName = 40; // the picture gets texture 41
    device.MaxSize = 4096;
    const std::string file = (dir / "pic.bmp").string();
    // The pixel content does not matter here. These tests check geometry, texture coordinates and
    // recorded state, not colours.
    test::WriteFile(file, EncodeBmp(TImage(300, 200, 3)));
    picture = manager.GetDrawObject(file, "plain", false, 0, 0);
    ASSERT_FALSE(picture.Name.empty());
    // The global is installed only after the picture loads, and ScopedGlobal puts the previous
    // value back when the fixture ends.
    textureGlobal.emplace(Texture, &manager);
    SetDrawTarget(&target);
    DrawMetrics() = TDrawMetrics{};
  }
  void TearDown() override {
    SetDrawTarget(nullptr);
    DrawMetrics() = TDrawMetrics{};
  }
  // Returns a copy of the loaded picture placed at the given rectangle. Each test can change the
  // copy without affecting the others.
  TDrawObject At(float x, float y, float w, float h) {
    TDrawObject d = picture;
    d.X = x;
    d.Y = y;
    d.W = w;
    d.H = h;
    return d;
  }
  // Installs an effect manager at `quality` whose programs all build.
  std::unique_ptr<TCg> Shaders(int32_t quality, TFakeShaders** backend = nullptr) {
    auto owned = std::make_unique<TFakeShaders>();
    if (backend)
      *backend = owned.get();
    auto cg = std::make_unique<TCg>(std::move(owned));
    cg->Initialize();
    cg->SetQuality(quality);
    Cg = cg.get();
    return cg;
  }
};

// Corner order throughout is top-left, bottom-left, bottom-right, top-right. Align 1 gives 400 ±
// 50. Align 2 ends at X, giving 300 to 400.
TEST_F(ShaderDraw, AlignedCentreCoversHalfTheWidthEachSide) {
  TDrawObject d = At(400, 10, 100, 20);
  d.Align = 1;
  DrawTextureObject(d);
  ASSERT_EQ(target.Quads.size(), 1u);
  const TQuad& q = target.Quads[0];
  EXPECT_FLOAT_EQ(q[0].X, 350);
  EXPECT_FLOAT_EQ(q[2].X, 450);
  d.Align = 2;
  DrawTextureObject(d);
  EXPECT_FLOAT_EQ(target.Quads[1][0].X, 300);
  EXPECT_FLOAT_EQ(target.Quads[1][3].X, 400);
}

// Height 50 doubles to 100 about its centre at 125, giving 75 to 175. The width doubles from 10 to
// 20.
TEST_F(ShaderDraw, SizeGrowsTheHeightAboutItsCentre) {
  TDrawObject d = At(0, 100, 10, 50);
  d.Size = 2;
  DrawTextureObject(d);
  const TQuad& q = target.Quads.at(0);
  EXPECT_FLOAT_EQ(q[0].Y, 75);
  EXPECT_FLOAT_EQ(q[1].Y, 175);
  EXPECT_FLOAT_EQ(q[3].X - q[0].X, 20);
}

TEST_F(ShaderDraw, AspectDividesTheXsAndWsParts) {
  // With aspect 2, XS 40 contributes 20 and WS 60 contributes 30. The left edge is 100 + 20 + 5
  // and the right edge adds the width 50 and another 30. The extra 5 and 7 are the offsets passed
  // to DrawTextureObject.
  DrawMetrics().ScreenAspectW = 2;
  TDrawObject d = At(100, 0, 50, 10);
  d.XS = 40;
  d.WS = 60;
  DrawTextureObject(d, 5, 7);
  const TQuad& q = target.Quads.at(0);
  EXPECT_FLOAT_EQ(q[0].X, 100 + 20 + 5);
  EXPECT_FLOAT_EQ(q[3].X, 100 + 20 + 50 + 30 + 5);
  EXPECT_FLOAT_EQ(q[0].Y, 7);
}

TEST_F(ShaderDraw, CornersCarryTheTextureRectangleAndColour) {
  TDrawObject d = At(10, 20, 30, 40);
  d.TexX1 = 0.5f;
  d.TexY2 = 0.5f;
  d.Z = 0.25f;
  d.ColR = 1;
  d.ColG = 0.5f;
  d.ColB = 0.25f;
  // Int scales each colour channel, so (1, 0.5, 0.25) becomes (0.5, 0.25, 0.125). Alpha is passed
  // through unchanged.
  d.Int = 0.5f;
  d.Alpha = 0.75f;
  DrawTextureObject(d);
  // The caller's object learns the picture's share of its texture.
  EXPECT_FLOAT_EQ(d.TexW, 300.0f / 512);
  EXPECT_FLOAT_EQ(d.TexH, 200.0f / 256);
  const TQuad& q = target.Quads.at(0);
  // TexX1 and TexY2 are fractions of the picture. They are multiplied by the picture's share of
  // its 512 x 256 texture.
  const float s1 = 0.5f * d.TexW, s2 = d.TexW, t1 = 0, t2 = 0.5f * d.TexH;
  const float want[4][4] = {{10, 20, s1, t1}, {10, 60, s1, t2}, {40, 60, s2, t2}, {40, 20, s2, t1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(q[i].X, want[i][0]) << i;
    EXPECT_FLOAT_EQ(q[i].Y, want[i][1]) << i;
    EXPECT_FLOAT_EQ(q[i].S, want[i][2]) << i;
    EXPECT_FLOAT_EQ(q[i].T, want[i][3]) << i;
    EXPECT_FLOAT_EQ(q[i].Z, 0.25f);
    EXPECT_FLOAT_EQ(q[i].Color.R, 0.5f);
    EXPECT_FLOAT_EQ(q[i].Color.G, 0.25f);
    EXPECT_FLOAT_EQ(q[i].Color.B, 0.125f);
    EXPECT_FLOAT_EQ(q[i].Color.A, 0.75f);
  }
  // Texture 41 is the one the fixture's device assigned to the picture.
  EXPECT_TRUE(target.Has("bind 41"));
}

TEST_F(ShaderDraw, RotationTurnsAboutTheCentre) {
  TDrawObject d = At(100, 100, 40, 20);
  d.Rot = std::numbers::pi_v<float> / 2;
  DrawTextureObject(d);
  // Each corner offset (dx, dy) from the centre becomes (-dy, dx). The bottom-right offset (20,
  // 10) becomes (-10, 20), which gives (110, 130).
  const TQuad& q = target.Quads.at(0);
  // Centre (120, 110): top-left (100, 100) turns to (130, 90).
  EXPECT_NEAR(q[0].X, 130, 1e-4);
  EXPECT_NEAR(q[0].Y, 90, 1e-4);
  EXPECT_NEAR(q[2].X, 110, 1e-4);
  EXPECT_NEAR(q[2].Y, 130, 1e-4);
}

TEST_F(ShaderDraw, CullsOnlyHorizontally) {
  struct {
    float X, Y;
    bool Drawn;
  } cases[] = {{801, 0, false}, {-50, 0, false},  {-40, 0, true},
               {800, 0, true},  {100, 700, true}, {100, -900, true}};
  for (const auto& c : cases) {
    target.Quads.clear();
    TDrawObject d = At(c.X, c.Y, 40, 20);
    DrawTextureObject(d);
    EXPECT_EQ(!target.Quads.empty(), c.Drawn) << c.X << ", " << c.Y;
  }
}

TEST_F(ShaderDraw, NothingWithoutATextureEntry) {
  TDrawObject d = At(0, 0, 10, 10);
  d.Name = "nothing.png";
  DrawTextureObject(d);
  Texture = nullptr;
  DrawTextureObject(picture);
  // Both an unknown name and a null texture manager return before any bind, quad or state change
  // is recorded.
  EXPECT_TRUE(target.Events.empty());
}

TEST_F(ShaderDraw, AQuadWithoutAreaIsSkipped) {
  TFakeShaders* shaders = nullptr;
  auto cg = Shaders(2, &shaders);
  // Zero, infinite and NaN sizes all count as having no area. The shadow is skipped along with the
  // picture, so STEP2 is never set.
  for (auto [w, h] : {std::pair{0.0f, 10.0f}, {10.0f, 0.0f}, {INFINITY, 10.0f}, {NAN, 10.0f}}) {
    TDrawObject d = At(10, 10, w, h);
    d.Shadow = 1;
    DrawTextureObject(d);
  }
  EXPECT_TRUE(target.Quads.empty());
  EXPECT_EQ(shaders->Uniforms.count("STEP2"), 0u);
}

TEST_F(ShaderDraw, EntryWithoutTextureDrawsUntexturedAndRestores) {
  TTextureEntry* entry = manager.FindTextureEntry(picture.Name, false);
  // The entry stays known to the manager but no longer has a graphics texture. No bind happens, so
  // the nearest filter is not applied either.
  entry->RemoveGraphicsTexture();
  TDrawObject d = At(0, 0, 10, 10);
  d.Filter = "nearest";
  DrawTextureObject(d);
  ASSERT_GE(target.Events.size(), 3u);
  EXPECT_EQ(target.Events.front(), "texturing off");
  // Texturing is turned back on after the quad, so later draws are not affected.
  EXPECT_EQ(target.Events.back(), "texturing on");
  EXPECT_TRUE(target.Has("quad"));
}

TEST_F(ShaderDraw, NearestFilterIsSetOnTheBoundTexture) {
  TDrawObject d = At(0, 0, 10, 10);
  d.Filter = "nearest";
  DrawTextureObject(d);
  // The filter is set only after binding, because it applies to whichever texture is currently
  // bound.
  EXPECT_EQ(target.Events.at(0), "bind 41");
  EXPECT_EQ(target.Events.at(1), "nearest");
}

TEST_F(ShaderDraw, WidthSlicingHasCapsHalfTheHeightWide) {
  TDrawObject d = At(100, 0, 200, 40);
  // Cap width is half the height: 40 / 2 = 20. The middle quad stretches from 120 to 280, and its
  // texture runs from 0.25 to 0.75 of the picture.
  d.Slice = "width";
  DrawTextureObject(d);
  ASSERT_EQ(target.Quads.size(), 3u);
  const float s2 = 300.0f / 512;
  EXPECT_FLOAT_EQ(target.Quads[0][0].X, 100);
  EXPECT_FLOAT_EQ(target.Quads[0][3].X, 120);
  EXPECT_FLOAT_EQ(target.Quads[0][3].S, 0.25f * s2);
  EXPECT_FLOAT_EQ(target.Quads[1][0].X, 120);
  EXPECT_FLOAT_EQ(target.Quads[1][3].X, 280);
  EXPECT_FLOAT_EQ(target.Quads[1][3].S, 0.75f * s2);
  EXPECT_FLOAT_EQ(target.Quads[2][0].X, 280);
  EXPECT_FLOAT_EQ(target.Quads[2][3].X, 300);
  EXPECT_FLOAT_EQ(target.Quads[2][3].S, s2);
}

TEST_F(ShaderDraw, HeightSlicingStacksThreeQuads) {
  TDrawObject d = At(0, 0, 80, 300);
  d.Slice = "height4"; // caps 0.25 * 80 / 4 = 5 high, an eighth of the texture each
  DrawTextureObject(d);
  ASSERT_EQ(target.Quads.size(), 3u);
  const float t2 = 200.0f / 256;
  EXPECT_FLOAT_EQ(target.Quads[0][1].Y, 5);
  EXPECT_FLOAT_EQ(target.Quads[0][1].T, 0.125f * t2);
  EXPECT_FLOAT_EQ(target.Quads[1][0].Y, 5);
  // The middle quad fills the 290 units between the two 5-unit caps.
  EXPECT_FLOAT_EQ(target.Quads[1][1].Y, 295);
  EXPECT_FLOAT_EQ(target.Quads[2][0].Y, 295);
  EXPECT_FLOAT_EQ(target.Quads[2][0].T, t2 - 0.125f * t2);
  EXPECT_FLOAT_EQ(target.Quads[2][1].T, t2);
}

TEST_F(ShaderDraw, UnknownSliceDrawsNothing) {
  TDrawObject d = At(0, 0, 80, 300);
  d.Slice = "Height4"; // slice names are lower case
  DrawTextureObject(d);
  // An unknown slice draws nothing at all rather than an unsliced picture.
  EXPECT_TRUE(target.Quads.empty());
}

TEST_F(ShaderDraw, ShadowIsMovedGrownAndBlack) {
  TFakeShaders* shaders = nullptr;
  auto cg = Shaders(2, &shaders);
  // 800 units across 1600 pixels means 2 screen pixels per unit. The pixel offsets in the shadow
  // therefore halve when converted to units.
  DrawMetrics().ScreenW = 1600; // two screen pixels per unit
  DrawMetrics().ScreenH = 1200;
  TDrawObject d = At(100, 100, 100, 50);
  d.Shadow = 0.5f;
  d.Alpha = 0.8f;
  DrawTextureObject(d);
  // The shadow quad comes first, so the picture is drawn over it.
  ASSERT_EQ(target.Quads.size(), 2u);
  const TQuad& s = target.Quads[0];
  // 10 pixels right and down, 7 pixels larger on every side (0.5 units each).
  EXPECT_FLOAT_EQ(s[0].X, 100 + 5 - 3.5f);
  EXPECT_FLOAT_EQ(s[2].X, 200 + 5 + 3.5f);
  EXPECT_FLOAT_EQ(s[0].Y, 100 + 5 - 3.5f);
  EXPECT_FLOAT_EQ(s[1].Y, 150 + 5 + 3.5f);
  // Shadow alpha is Shadow times Alpha: 0.5 * 0.8 = 0.4.
  EXPECT_FLOAT_EQ(s[0].Color.A, 0.4f);
  EXPECT_FLOAT_EQ(s[0].Color.R, 0);
  // The picture keeps its scale: the texture rectangle widens by 107/100.
  const float texW = 300.0f / 512;
  EXPECT_NEAR(s[3].S - s[0].S, texW * 107 / 100, 1e-6);
  EXPECT_NEAR((s[3].S + s[0].S) / 2, texW / 2, 1e-6);
  // One screen pixel in texture coordinates.
  ASSERT_EQ(shaders->Uniforms["STEP2"].size(), 2u);
  // Across 100 units, the texture spans texW. At 2 pixels per unit, one pixel is texW / 100 / 2.
  EXPECT_NEAR(shaders->Uniforms["STEP2"][0], texW / 100 / 2, 1e-7);
  // Transparent outside the picture while the shadow draws.
  auto border = std::find(target.Events.begin(), target.Events.end(), "wrap border");
  auto edge = std::find(target.Events.begin(), target.Events.end(), "wrap edge");
  ASSERT_NE(border, target.Events.end());
  // Border wrapping is switched on before the shadow quad and back to edge afterwards.
  EXPECT_TRUE(border < edge);
  EXPECT_TRUE(std::find(border, edge, "quad") != edge);
}

TEST_F(ShaderDraw, NoShadowWithoutTheShadowEffect) {
  // At qualities 0 and 1 the shadow effect is absent, and so is it with no Cg at all. In each case
  // only the picture quad is drawn.
  for (int32_t quality : {0, 1}) {
    auto cg = Shaders(quality);
    target.Quads.clear();
    TDrawObject d = At(100, 100, 100, 50);
    d.Shadow = 1;
    DrawTextureObject(d);
    EXPECT_EQ(target.Quads.size(), 1u) << quality;
  }
  Cg = nullptr;
  target.Quads.clear();
  TDrawObject d = At(100, 100, 100, 50);
  d.Shadow = 1;
  DrawTextureObject(d);
  EXPECT_EQ(target.Quads.size(), 1u);
}

TEST_F(ShaderDraw, DrawObjectShaderIsStartedAroundThePicture) {
  TFakeShaders* shaders = nullptr;
  auto cg = Shaders(2, &shaders);
  TDrawObject d = At(0, 0, 10, 10);
  d.Shader = "emboss64";
  DrawTextureObject(d);
  // The first entry is the emboss program's id and the second is the stop after the picture.
  ASSERT_EQ(shaders->Started.size(), 2u);
  EXPECT_EQ(shaders->Started[1], "stop");
  shaders->Started.clear();
  d.Shader = "glow"; // not a draw-object effect
  DrawTextureObject(d);
  EXPECT_TRUE(shaders->Started.empty());
}

TEST_F(ShaderDraw, ReflectionMirrorsTheLowerHalfAndFades) {
  TDrawObject d = At(50, 100, 100, 60);
  d.Reflection = 0.5f;
  d.ReflectionSpacing = 4;
  d.Alpha = 0.8f;
  DrawTextureObject(d);
  // The reflection is drawn after the picture.
  ASSERT_EQ(target.Quads.size(), 2u);
  const TQuad& r = target.Quads[1];
  const float texH = 200.0f / 256;
  // The reflection starts 4 units below the picture's bottom (160 + 4) and is 60 * 0.5 = 30 high.
  EXPECT_FLOAT_EQ(r[0].Y, 164);
  EXPECT_FLOAT_EQ(r[1].Y, 194);
  EXPECT_FLOAT_EQ(r[0].X, 50);
  EXPECT_FLOAT_EQ(r[2].X, 150);
  // Top alpha is 0.8 × 0.5 × 0.5 = 0.2, fading to 0 at the bottom.
  EXPECT_FLOAT_EQ(r[0].Color.A, 0.8f * 0.5f * 0.5f);
  EXPECT_FLOAT_EQ(r[1].Color.A, 0);
  // The top edge samples the picture's bottom (texH) and the bottom edge samples its middle. Only
  // the lower half is mirrored.
  EXPECT_FLOAT_EQ(r[0].T, texH);
  EXPECT_FLOAT_EQ(r[1].T, 0.5f * texH);
  EXPECT_TRUE(target.Has("blend on"));
}

TEST_F(ShaderDraw, ColorRectIsOpaqueAndUntextured) {
  // The arguments are position, size and colour. The far corner is (10 + 30, 20 + 40) = (40, 60).
  DrawColorRect(10, 20, 30, 40, 1, 0.5, 0);
  const std::vector<std::string> want = {"texturing off", "blend off", "quad", "texturing on",
                                         "blend on"};
  // Texturing and blending are both switched off for the quad and switched back on in the same
  // order afterwards.
  EXPECT_EQ(target.Events, want);
  const TQuad& q = target.Quads.at(0);
  EXPECT_FLOAT_EQ(q[2].X, 40);
  EXPECT_FLOAT_EQ(q[2].Y, 60);
  EXPECT_FLOAT_EQ(q[0].Color.A, 1);
  EXPECT_FLOAT_EQ(q[0].Color.G, 0.5f);
}

} // namespace
} // namespace vx
