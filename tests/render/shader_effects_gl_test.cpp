// Every effect compiled by the real driver at every quality level, applied
// to a known texture in an offscreen buffer and compared with a CPU
// reference of the effect.

#include "render/draw_target.h"
#include "render/shaders.h"
#include "support/gl_context.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>

namespace vx {
namespace {

// With a 1024-texel side the sampled window and every kernel offset used here stay inside the
// texture, so the clamp in Texel is not reached by these tests.
constexpr int kTex = 1024;          // offsets of 2/2048 are one texel
constexpr int kOut = 24;            // output square
// Output pixel (px, py) shows texel (kX0 + px, kY0 + py), so the 24x24 output covers texels
// 480..503 by 490..513.
constexpr int kX0 = 480, kY0 = 490; // texel shown at the bottom-left output pixel

using TVec4 = std::array<double, 4>;

// Element-wise sum; `a` is taken by value and returned, so neither operand changes.
TVec4 operator+(TVec4 a, const TVec4& b) {
  for (int i = 0; i < 4; ++i)
    a[i] += b[i];
  return a;
}
// Element-wise product, used to modulate a texel by the vertex colour.
TVec4 operator*(TVec4 a, const TVec4& b) {
  for (int i = 0; i < 4; ++i)
    a[i] *= b[i];
  return a;
}
TVec4 operator*(TVec4 a, double s) {
  for (double& v : a)
    v *= s;
  return a;
}

// A pattern with independent channels and plenty of edges.
uint8_t PatternByte(int x, int y, int channel) {
  // Mixes the coordinates and channel into one word, then folds high bits down so the low byte
  // changes from texel to texel and channel to channel.
  uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(channel) * 83492791u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  // Gives the same byte that SetUpTestSuite uploads, so the CPU and GPU see identical data.
  return uint8_t(h & 0xFF);
}

// CPU copy of the uploaded texture: the clamp matches GL_CLAMP_TO_EDGE, and dividing by 255
// matches normalised RGBA8 sampling.
TVec4 Texel(int x, int y) {
  x = std::clamp(x, 0, kTex - 1);
  y = std::clamp(y, 0, kTex - 1);
  TVec4 v;
  for (int c = 0; c < 4; ++c)
    v[c] = PatternByte(x, y, c) / 255.0;
  return v;
}

// Vertex colour of the drawn quad; every reference multiplies or blends with it as its effect
// does.
const TVec4 kColor = {0.8, 0.6, 0.4, 0.9};

// The texel a sample at output pixel (px, py) moved by (dx, dy) texels hits.
TVec4 At(int px, int py, double dx, double dy) {
  // The +0.5 puts the sample at the pixel centre; for example px = 0, dx = -1 gives u = 479.5,
  // which floors to texel 479.
  double u = kX0 + px + 0.5 + dx, v = kY0 + py + 0.5 + dy;
  // floor picks the texel that GL_NEAREST picks for the same coordinate.
  return Texel(int(std::floor(u)), int(std::floor(v)));
}

// Signed 3x3 relief: taps are k texels apart with y negated; weight +1/divisor where x > y and
// -1/divisor where x < y; wholeColour sums RGBA, otherwise alpha goes into RGB with alpha 0.
TVec4 EmbossAlpha(int px, int py, double k, double divisor, bool wholeColour) {
  TVec4 s{0, 0, 0, 0};
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      // Skipping x == y drops the centre and the corners (-1,-1) and (1,1), leaving three positive
      // and three negative taps, so a flat area sums to zero.
      if (x == y)
        continue;
      TVec4 t = At(px, py, x * k, -y * k);
      TVec4 add = wholeColour ? t : TVec4{t[3], t[3], t[3], 0};
      s = s + add * ((x - y > 0 ? 1.0 : -1.0) / divisor);
    }
  return s;
}

// CPU model of each effect at one output pixel; radius matters only for the kernel effects, and an
// unknown name fails the test and returns zeros.
TVec4 Reference(const std::string& name, int radius, int px, int py) {
  const TVec4 t = At(px, py, 0, 0);
  const TVec4& c = kColor;
  if (name == "none")
    return c * t;
  if (name == "blurshadow") {
    TVec4 sum{0, 0, 0, 0};
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        sum = sum + At(px, py, x, y) * (1.0 / 9);
    // Box average of the 3x3 neighbourhood, tinted by the colour with its RGB halved.
    return sum * (c * TVec4{0.5, 0.5, 0.5, 1});
  }
  if (name == "emboss64" || name == "emboss32") {
    // Offsets are 2048/64 = 32 texels for emboss64 and 2048/32 = 64 texels for emboss32.
    double k = name == "emboss64" ? kTex * 2.0 / 64 : kTex * 2.0 / 32;
    TVec4 e = EmbossAlpha(px, py, k, 3, false);
    // The relief has zero alpha, so alpha is just c * t while RGB gets the alpha relief added.
    return e + c * t;
  }
  if (name == "embossalpha") {
    // Channel 0 holds the alpha relief, since wholeColour is false.
    double e = EmbossAlpha(px, py, 1, 3, false)[0];
    TVec4 e4{e, e, e, 0};
    // A raised edge is added before tinting, a sunken one after.
    TVec4 r = e >= 0 ? (e4 + t) * c : e4 + c * t;
    // Alpha ignores the relief in both cases.
    r[3] = c[3] * t[3];
    return r;
  }
  if (name == "emboss") {
    // Full-colour relief with divisor 5; alpha is then reset to the tinted texel alpha.
    TVec4 r = EmbossAlpha(px, py, 1, 5, true) + c * t;
    r[3] = c[3] * t[3];
    return r;
  }
  if (name == "glow") {
    // The centre counts half; each of the eight neighbours adds its cube divided by 7.
    TVec4 g = t * 0.5;
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x) {
        if (x == 0 && y == 0)
          continue;
        // The x offset of 0.125 texel floors to the centre column (480.5 ± 0.125 stays in 480),
        // while y moves 1024 * 0.125 / 64 = 2 texels.
        TVec4 n = At(px, py, x * 0.125, y * kTex * 0.125 / 64);
        g = g + n * n * n * (1.0 / 7);
      }
    return c * g;
  }
  if (name == "pixelate128posterize") {
    // Snaps to a 512-step grid; for px = 0, 480.5 / 1024 * 512 + 0.5 = 240.75, which floors to 240
    // and maps back to u = 480.
    double u = std::floor((kX0 + px + 0.5) / kTex * 512 + 0.5) / 512 * kTex;
    double v = std::floor((kY0 + py + 0.5) / kTex * 512 + 0.5) / 512 * kTex;
    return c * Texel(int(u), int(v)); // u, v fall on texel edges; see the tolerance below
  }
  if (name == "blurbehind") {
    TVec4 sum{0, 0, 0, 0};
    for (int y = -1; y <= 1; ++y)
      for (int x = -1; x <= 1; ++x)
        sum = sum + At(px, py, x, y);
    sum = sum * (1.0 / 9);
    // RGB is not tinted; only alpha is taken from the vertex colour.
    sum[3] = c[3];
    return sum;
  }
  if (name == "blurbehindx" || name == "blurbehindy") {
    TVec4 sum{0, 0, 0, 0};
    double weights = 0;
    for (int i = -radius; i <= radius; ++i) {
      // Tent weights whose ends weigh zero; r = 4 gives 0, .25, .5, .75, 1, .75, .5, .25, 0,
      // summing to 4. Callers pass only positive radii here.
      double w = 1 - std::abs(i) / double(radius);
      weights += w;
      sum = sum + (name == "blurbehindx" ? At(px, py, i, 0) : At(px, py, 0, i)) * w;
    }
    // Normalises by the weight sum so a flat area keeps its value.
    sum = sum * (1 / weights);
    sum[3] = c[3];
    return sum;
  }
  if (name == "shadow") {
    double a = 0, weights = 0;
    for (int i = -radius; i <= radius; ++i)
      for (int j = -radius; j <= radius; ++j) {
        // Weight falls with squared distance and reaches zero at the far corners; r = 1 gives a
        // centre of 1, four edges of 0.5 and corners of 0, sum 3.
        double w = 1 - double(i * i + j * j) / (2.0 * radius * radius);
        weights += w;
        a += At(px, py, j, i)[3] * w;
      }
    // Shadow is black; alpha is the weighted alpha average times the vertex alpha.
    return {0, 0, 0, a / weights * c[3]};
  }
  ADD_FAILURE() << "no reference for " << name;
  return {};
}

// Clamps and rounds to the nearest byte so the value compares with the 8-bit readback.
uint8_t Quantize(double v) { return uint8_t(std::lrint(std::clamp(v, 0.0, 1.0) * 255)); }

// One GL context and one pattern texture are shared by every test in the suite.
class ShaderEffectsGL : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // A failed context is kept so that SetUp can skip each test with its error.
    FContext = new test::TGLTestContext();
    if (!FContext->Ok())
      return;
    // Row y starts at y * kTex texels, so the texel at (x, y) holds the same bytes Texel(x, y)
    // uses.
    std::vector<uint8_t> pixels(size_t(kTex) * kTex * 4);
    for (int y = 0; y < kTex; ++y)
      for (int x = 0; x < kTex; ++x)
        for (int c = 0; c < 4; ++c)
          pixels[(size_t(y) * kTex + x) * 4 + c] = PatternByte(x, y, c);
    glGenTextures(1, &FTexture);
    glBindTexture(GL_TEXTURE_2D, FTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTex, kTex, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    // Nearest filtering and edge clamping match the floor and clamp in At and Texel.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  static void TearDownTestSuite() {
    // The texture exists only if the context came up.
    if (FContext && FContext->Ok())
      glDeleteTextures(1, &FTexture);
    delete FContext;
    FContext = nullptr;
  }
  void SetUp() override {
    // Without a context every test is skipped, never failed.
    if (!FContext->Ok())
      VX_SKIP_WITHOUT_GL(FContext->Error());
    // One blur step is one texel of the 1024-wide test texture.
    DrawMetrics().ScreenWSingle = kTex;
    DrawMetrics().ScreenH = kTex;
  }
  // Restores default metrics so later tests don't see the texture-sized screen.
  void TearDown() override { DrawMetrics() = TDrawMetrics{}; }

  // Draws the effect over the whole output and reads it back.
  std::vector<uint8_t> Render(TCg& cg, const std::string& name) {
    // The offscreen buffer must stay alive until Read; creating it binds its own texture and sets
    // a one-unit-per-pixel, y-up projection.
    test::TOffscreen out(kOut, kOut);
    EXPECT_TRUE(out.Complete());
    glEnable(GL_TEXTURE_2D);
    // With blending off the shader output lands unchanged and can be compared to the reference; it
    // is switched back on after the draw.
    glDisable(GL_BLEND);
    // Rebinds the pattern because TOffscreen left its own texture bound.
    glBindTexture(GL_TEXTURE_2D, FTexture);
    EXPECT_TRUE(cg.StartCg(name)) << name;
    if (name == "blurbehind") {
      // The game jitters the step; a whole texel makes the reference exact.
      GLint program = 0;
      // Must follow StartCg: it overwrites the BLURF value StartCg wrote into the program now in
      // use.
      glGetIntegerv(GL_CURRENT_PROGRAM, &program);
      glUniform4f(glGetUniformLocation(GLuint(program), "BLURF"), 1.0f / kTex, 1.0f / kTex, 0, 0);
    }
    if (name == "shadow")
      cg.SetCgParam2("shadow", "STEP2", 1.0f / kTex, 1.0f / kTex);
    // Texture coordinates span texels kX0..kX0 + kOut, so the centre of pixel px samples kX0 + px
    // + 0.5, as At assumes.
    const float s1 = float(kX0) / kTex, s2 = float(kX0 + kOut) / kTex;
    const float t1 = float(kY0) / kTex, t2 = float(kY0 + kOut) / kTex;
    const TRGBA color{float(kColor[0]), float(kColor[1]), float(kColor[2]), float(kColor[3])};
    TQuad quad;
    // Vertex (0, 0) takes (s1, t1), so with y up, readback row py shows texel row kY0 + py.
    quad[0] = {0, 0, 0, s1, t1, color};
    quad[1] = {0, float(kOut), 0, s1, t2, color};
    quad[2] = {float(kOut), float(kOut), 0, s2, t2, color};
    quad[3] = {float(kOut), 0, 0, s2, t1, color};
    DrawTarget().DrawQuad(quad);
    cg.StopCg(name);
    glEnable(GL_BLEND);
    // Any GL error raised while drawing fails the effect.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    return out.Read();
  }

  // Passes when every channel is within 3 of the quantised reference; only the first five misses
  // get messages, later ones are only counted.
  void ExpectMatchesReference(TCg& cg, const std::string& name, int radius) {
    std::vector<uint8_t> got = Render(cg, name);
    int bad = 0;
    for (int py = 0; py < kOut; ++py)
      for (int px = 0; px < kOut; ++px) {
        TVec4 want = Reference(name, radius, px, py);
        if (name == "pixelate128posterize") {
          // The posterized coordinate lies on a texel edge; either side is right.
          double u = std::floor((kX0 + px + 0.5) / kTex * 512 + 0.5) * 2;
          double v = std::floor((kY0 + py + 0.5) / kTex * 512 + 0.5) * 2;
          TVec4 other = kColor * Texel(int(u) - 1, int(v) - 1);
          const uint8_t* p = &got[(size_t(py) * kOut + px) * 4];
          bool near = true;
          for (int ch = 0; ch < 4; ++ch)
            near = near && std::abs(p[ch] - Quantize(want[ch])) <= 3;
          bool nearOther = true;
          for (int ch = 0; ch < 4; ++ch)
            nearOther = nearOther && std::abs(p[ch] - Quantize(other[ch])) <= 3;
          // Counts the pixel once, and only when neither candidate is within 3 on all four
          // channels.
          bad += !(near || nearOther);
          continue;
        }
        for (int ch = 0; ch < 4; ++ch) {
          int g = got[(size_t(py) * kOut + px) * 4 + ch];
          int w = Quantize(want[ch]);
          if (std::abs(g - w) > 3 && bad++ < 5)
            ADD_FAILURE() << name << " at (" << px << ", " << py << ") channel " << ch << ": got "
                          << g << ", want " << w;
        }
      }
    EXPECT_EQ(bad, 0) << name << " pixels off the reference";
  }

  static test::TGLTestContext* FContext;
  static GLuint FTexture;
};

test::TGLTestContext* ShaderEffectsGL::FContext = nullptr;
GLuint ShaderEffectsGL::FTexture = 0;

// At each level 1 to 4, an effect is enabled exactly when its program source is non-empty.
TEST_F(ShaderEffectsGL, EveryEffectCompilesAtEveryLevel) {
  TCg cg;
  cg.Initialize();
  ASSERT_TRUE(cg.IsPixelShaderAvailable());
  for (int32_t level = 1; level <= 4; ++level) {
    ASSERT_TRUE(cg.SetQuality(level)) << "level " << level;
    for (const TCGFragment& fragment : cg.Fragments()) {
      TVXCgProgram program;
      cg.Programs().GetCg(fragment.Name, level, program);
      EXPECT_EQ(fragment.Enabled, !program.Code.empty()) << fragment.Name << " at " << level;
    }
  }
  // A real driver is expected to build level 4, so auto-low stays at 4.
  EXPECT_EQ(cg.SetQualityAutoLow(4), 4);
  EXPECT_TRUE(cg.SetQuality(0));
  // Level 0 is accepted, but nothing can start at it.
  EXPECT_FALSE(cg.StartCg("glow")); // level 0: nothing starts
}

TEST_F(ShaderEffectsGL, FixedEffectsMatchTheirReference) {
  TCg cg;
  cg.Initialize();
  ASSERT_TRUE(cg.SetQuality(1));
  for (const char* name : {"none", "blurshadow", "emboss64", "emboss32", "embossalpha", "emboss",
                           "glow", "pixelate128posterize", "blurbehind"})
    ExpectMatchesReference(cg, name, 0);
}

// Levels 2 to 4 take the kernel radius from TCgPrograms, so the references follow the generated
// sources.
TEST_F(ShaderEffectsGL, KernelEffectsMatchTheirReferenceAtEachLevel) {
  TCg cg;
  cg.Initialize();
  for (int32_t level = 2; level <= 4; ++level) {
    ASSERT_TRUE(cg.SetQuality(level));
    ExpectMatchesReference(cg, "shadow", TCgPrograms::ShadowRadius(level));
    // The line blurs are checked only when the level has a positive radius, which the tent
    // reference needs.
    if (TCgPrograms::BlurBehindRadius(level) > 0) {
      ExpectMatchesReference(cg, "blurbehindx", TCgPrograms::BlurBehindRadius(level));
      ExpectMatchesReference(cg, "blurbehindy", TCgPrograms::BlurBehindRadius(level));
    }
  }
}

TEST_F(ShaderEffectsGL, AStaleDriverErrorDoesNotStopAnEffect) {
  TCg cg;
  cg.Initialize();
  ASSERT_TRUE(cg.SetQuality(2));
  // The test expects StartCg to succeed even with an earlier error still queued.
  glEnable(GLenum(0x7FFF)); // leaves GL_INVALID_ENUM pending
  EXPECT_TRUE(cg.StartCg("glow"));
  cg.StopCg("glow");
}

} // namespace
} // namespace vx
