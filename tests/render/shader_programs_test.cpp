// Effect sources per quality level and the effect manager's level logic,
// checked without a graphics driver.

#include "config/options.h"
#include "render/graphics.h"
#include "render/shaders.h"
#include "support/scoped_global.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace vx {
namespace {

// Builds a fresh TCgPrograms per call; an unknown name fails the test, and a level without a
// program gives an empty string.
std::string Code(std::string_view name, int32_t quality) {
  TCgPrograms programs;
  TVXCgProgram program;
  EXPECT_TRUE(programs.GetCg(name, quality, program)) << name;
  return program.Code;
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  // Restarting at pos + 1 counts overlapping matches: "aa" occurs twice in "aaa".
  for (size_t pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1))
    ++n;
  return n;
}

TEST(ShaderPrograms, WhichEffectsHaveAProgramAtEachLevel) {
  // Per level: shadow, blurbehind, blurbehindx/y present?
  struct TRow {
    int32_t Quality;
    bool Shadow, BlurBehind, BlurLine, Fixed;
  } rows[] = {
      {0, false, false, false, false}, {1, false, true, false, true}, {2, true, true, false, true},
      {3, true, true, true, true},     {4, true, true, true, true},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.Quality);
    EXPECT_EQ(!Code("shadow", row.Quality).empty(), row.Shadow);
    EXPECT_EQ(!Code("blurbehind", row.Quality).empty(), row.BlurBehind);
    EXPECT_EQ(!Code("blurbehindx", row.Quality).empty(), row.BlurLine);
    EXPECT_EQ(!Code("blurbehindy", row.Quality).empty(), row.BlurLine);
    for (const char* fixed : {"none", "blurshadow", "emboss64", "emboss32", "embossalpha", "emboss",
                              "glow", "pixelate128posterize"})
      EXPECT_EQ(!Code(fixed, row.Quality).empty(), row.Fixed) << fixed;
  }
}

// Fixed effects must have the same source at levels 2 to 4 as at level 1.
TEST(ShaderPrograms, FixedEffectsAreTheSameAtEveryLevel) {
  for (const char* fixed : {"none", "blurshadow", "emboss64", "emboss32", "embossalpha", "emboss",
                            "glow", "pixelate128posterize", "blurbehind"})
    for (int32_t q = 2; q <= 4; ++q)
      EXPECT_EQ(Code(fixed, 1), Code(fixed, q)) << fixed << " at " << q;
}

TEST(ShaderPrograms, KernelSizeFollowsTheLevelsRadius) {
  // A radius r kernel has (2r+1)^2 taps in 2D and 2r+1 in 1D; the taps
  // with zero weight (the ends of the 1D kernel, none in 2D for r > 0 except
  // the far corners) are left out of the source.
  EXPECT_EQ(Count(Code("shadow", 2), "texture2D"), 9u - 4u); // r=1: corners weigh 0
  // Level 3 shadow has r = 4: 9 x 9 = 81 taps minus the four zero-weight corners.
  EXPECT_EQ(Count(Code("shadow", 3), "texture2D"), 81u - 4u);
  EXPECT_EQ(Count(Code("shadow", 4), "texture2D"), 225u - 4u);
  // Level 3 line blur has r = 4: nine taps minus the two zero-weight ends; level 4's r = 12 gives
  // 25.
  EXPECT_EQ(Count(Code("blurbehindx", 3), "texture2D"), 9u - 2u);
  EXPECT_EQ(Count(Code("blurbehindy", 4), "texture2D"), 25u - 2u);
  EXPECT_NE(Code("shadow", 3).find("// radius 4.0"), std::string::npos);
  EXPECT_NE(Code("blurbehindx", 4).find("// radius 12.0"), std::string::npos);
}

TEST(ShaderPrograms, WeightSums) {
  // r = 1: the centre's 1 plus four edges of 0.5.
  EXPECT_FLOAT_EQ(TCgPrograms::ShadowWeightSum(1), 3.0f);
  // r = 4: 81 taps minus the squared distances summed over the grid (1080) divided by 32, that is
  // 81 - 33.75 = 47.25.
  EXPECT_FLOAT_EQ(TCgPrograms::ShadowWeightSum(4), 47.25f);
  for (int r : {4, 12})
    EXPECT_FLOAT_EQ(TCgPrograms::BlurWeightSum(r), float(r));
  // The normalising factor is written into the source as a literal.
  EXPECT_NE(Code("shadow", 3).find("(1.0 / 47.25)"), std::string::npos);
  EXPECT_NE(Code("shadow", 2).find("(1.0 / 3.0)"), std::string::npos);
  EXPECT_NE(Code("blurbehindx", 3).find("(1.0 / 4.0)"), std::string::npos);
}

// Whole values keep ".0", fractions use the shortest digits, and very small values use exponent
// form.
TEST(ShaderPrograms, FloatLiteralsAreShortestAndLocaleFree) {
  struct {
    float Value;
    const char* Text;
  } cases[] = {
      {3.0f, "3.0"},   {47.25f, "47.25"}, {0.0009765625f, "0.0009765625"},
      {-1.0f, "-1.0"}, {0.75f, "0.75"},   {1.0f - 1.0f / 32.0f, "0.96875"},
      {0.1f, "0.1"},   {1e-7f, "1e-07"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(TCgPrograms::FloatLiteral(c.Value), c.Text);
  // A locale with a decimal comma must not leak into the programs.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") || std::setlocale(LC_ALL, "fr_FR.UTF-8")) {
    EXPECT_EQ(TCgPrograms::FloatLiteral(47.25f), "47.25");
    EXPECT_EQ(Code("shadow", 3).find("47,25"), std::string::npos);
    std::setlocale(LC_ALL, "C");
  }
}

TEST(ShaderPrograms, EveryProgramIsGlsl120WithOneEntry) {
  // Level 0 is not checked, and levels without a program are skipped.
  for (const char* name : TCgPrograms::kNames)
    for (int32_t q = 1; q <= 4; ++q) {
      std::string code = Code(name, q);
      if (code.empty())
        continue;
      // rfind from position 0 tests that the source starts with the version line.
      EXPECT_EQ(code.rfind("#version 120\n", 0), 0u) << name;
      EXPECT_EQ(Count(code, "void main()"), 1u) << name;
      EXPECT_NE(code.find("gl_FragColor"), std::string::npos) << name;
    }
}

TEST(ShaderPrograms, UnknownNameLeavesTheResultAlone) {
  TCgPrograms programs;
  TVXCgProgram program;
  program.Name = "mine";
  program.Code = "keep";
  // An unknown name returns false and leaves the output program untouched.
  EXPECT_FALSE(programs.GetCg("sepia", 3, program));
  EXPECT_EQ(program.Name, "mine");
  EXPECT_EQ(program.Code, "keep");
}

// A driver without a window: compiles whatever the test allows.
class TFakeBackend : public TShaderBackend {
public:
  // Returned by CreateContext.
  bool Context = true;
  // Returned by HasFragmentShaders; false lets tests model a driver without pixel shaders.
  bool Shaders = true;
  // Programs whose source contains this text fail to compile.
  std::string FailWhenContains;
  // Makes Use fail after checking that the program is live.
  bool UseFails = false;
  // Ids compiled and not yet destroyed; Destroy expects each id to be present exactly once.
  std::set<uint32_t> Live;
  // Program last passed to Use; 0 after UseNone.
  uint32_t Current = 0;
  // Last values written under each uniform name, whatever the program.
  std::map<std::string, std::vector<float>> Uniforms;
  // Ids start at 1 because Compile returns 0 for failure.
  uint32_t Next = 1;
  // Counts every compile attempt, failed ones included.
  int Compiles = 0;

  bool CreateContext() override { return Context; }
  bool HasFragmentShaders() override { return Shaders; }
  uint32_t Compile(const std::string& code, std::string& log) override {
    ++Compiles;
    // A failing compile fills the log, returns 0 and adds nothing to Live.
    if (!FailWhenContains.empty() && code.find(FailWhenContains) != std::string::npos) {
      log = "too many instructions";
      return 0;
    }
    Live.insert(Next);
    return Next++;
  }
  void Destroy(uint32_t program) override { EXPECT_EQ(Live.erase(program), 1u); }
  bool Use(uint32_t program) override {
    EXPECT_TRUE(Live.count(program));
    if (UseFails)
      return false;
    Current = program;
    return true;
  }
  void UseNone() override { Current = 0; }
  void SetUniform(uint32_t, const char* name, const float* values, int32_t count) override {
    Uniforms[name] = std::vector<float>(values, values + count);
  }
};

// The fixture keeps a raw pointer to the backend that `cg` owns; it stays valid while `cg` lives.
struct TCgFixture : ::testing::Test {
  TFakeBackend* backend = nullptr;
  std::unique_ptr<TCg> cg;
  void SetUp() override {
    auto owned = std::make_unique<TFakeBackend>();
    // The pointer is taken before ownership moves into TCg.
    backend = owned.get();
    cg = std::make_unique<TCg>(std::move(owned));
  }
  // Throws on a missing name, which fails the test.
  const TCGFragment& Fragment(const char* name) {
    for (const auto& f : cg->Fragments())
      if (f.Name == name)
        return f;
    throw std::runtime_error(name);
  }
};

TEST_F(TCgFixture, InitializeListsTheTwelveEffectsInOrder) {
  cg->Initialize();
  ASSERT_EQ(cg->Fragments().size(), 12u);
  for (size_t i = 0; i < 12; ++i)
    EXPECT_EQ(cg->Fragments()[i].Name, TCgPrograms::kNames[i]);
  // Level 0 after creation: nothing is compiled, nothing starts.
  EXPECT_EQ(backend->Compiles, 0);
  EXPECT_FALSE(cg->StartCg("glow"));
}

TEST_F(TCgFixture, SetQualityBuildsTheLevelsEffects) {
  cg->Initialize();
  EXPECT_TRUE(cg->SetQuality(1));
  EXPECT_FALSE(Fragment("shadow").Enabled);
  EXPECT_TRUE(Fragment("glow").Enabled);
  EXPECT_FALSE(Fragment("blurbehindx").Enabled);
  EXPECT_TRUE(cg->SetQuality(3));
  EXPECT_TRUE(Fragment("shadow").Enabled);
  EXPECT_TRUE(Fragment("blurbehindy").Enabled);
  // The previous level's programs were freed: 10 live at level 1 were
  // destroyed, 12 live now.
  EXPECT_EQ(backend->Live.size(), 12u);
}

TEST_F(TCgFixture, SetQualityRefusesBadAndCurrentLevels) {
  cg->Initialize();
  // Out-of-range levels are refused, and setting the current level again returns false.
  EXPECT_FALSE(cg->SetQuality(-1));
  EXPECT_FALSE(cg->SetQuality(5));
  EXPECT_TRUE(cg->SetQuality(2));
  EXPECT_FALSE(cg->SetQuality(2));
  EXPECT_EQ(cg->Quality(), 2);
}

TEST_F(TCgFixture, AutoLowStepsDownToTheFirstLevelThatBuilds) {
  // Every source containing "// radius" fails to build, so levels 4, 3 and 2 fail and auto-low
  // settles on 1.
  backend->FailWhenContains = "// radius"; // the radius kernels are too big here
  cg->Initialize();
  EXPECT_EQ(cg->SetQualityAutoLow(4), 1);
  EXPECT_EQ(cg->Quality(), 1);
}

TEST_F(TCgFixture, AutoLowClampsOutOfRangeLevels) {
  cg->Initialize();
  // Requests are clamped to 0..4.
  EXPECT_EQ(cg->SetQualityAutoLow(-3), 0);
  EXPECT_EQ(cg->SetQualityAutoLow(99), 4);
  EXPECT_EQ(cg->Quality(), 4);
}

TEST_F(TCgFixture, AutoLowKeepsTheLevelAlreadyInForce) {
  cg->Initialize();
  EXPECT_EQ(cg->SetQualityAutoLow(2), 2);
  const int compiles = backend->Compiles;
  EXPECT_EQ(cg->SetQualityAutoLow(2), 2);
  // Asking for the level already in force returns it without compiling.
  EXPECT_EQ(backend->Compiles, compiles); // nothing rebuilt
  EXPECT_EQ(cg->SetQualityAutoLow(0), 0);
}

TEST_F(TCgFixture, WithoutPixelShadersEveryLevelFallsToZero) {
  backend->Shaders = false;
  cg->Initialize();
  EXPECT_FALSE(cg->IsPixelShaderAvailable());
  // Without fragment shaders any request falls to level 0.
  EXPECT_EQ(cg->SetQualityAutoLow(2), 0);
  EXPECT_FALSE(cg->StartCg("none"));
}

TEST_F(TCgFixture, StartCgNeedsTheQualitySettingAndAnEnabledEffect) {
  TOptions options;
  // StartCg also reads the global options' quality setting; 0 there blocks every effect.
  test::ScopedGlobal optionsGlobal(Options, &options);
  cg->Initialize();
  cg->SetQuality(2);
  options.Settings.Quality = 0;
  EXPECT_FALSE(cg->StartCg("glow"));
  options.Settings.Quality = 2;
  EXPECT_TRUE(cg->StartCg("GLOW")); // names are matched in lower case
  EXPECT_EQ(backend->Current, Fragment("glow").Prg);
  cg->StopCg("glow");
  EXPECT_EQ(backend->Current, 0u);
  EXPECT_FALSE(cg->StartCg("blurbehindx")); // no program at level 2
  EXPECT_FALSE(cg->StartCg("sepia"));
  // A failing Use makes StartCg return false.
  backend->UseFails = true;
  EXPECT_FALSE(cg->StartCg("glow"));
}

TEST_F(TCgFixture, StartCgSetsTheBlurParameters) {
  cg->Initialize();
  cg->SetQuality(3);
  ASSERT_TRUE(cg->StartCg("blurbehind"));
  const auto& blurF = backend->Uniforms["BLURF"];
  ASSERT_EQ(blurF.size(), 4u);
  // The first two BLURF components are checked exactly; the last two only for the range [0, 1).
  EXPECT_FLOAT_EQ(blurF[0], 1.0f / 2048.0f);
  EXPECT_FLOAT_EQ(blurF[1], 1.0f / 1024.0f);
  for (int i = 2; i < 4; ++i) {
    EXPECT_GE(blurF[i], 0.0f);
    EXPECT_LT(blurF[i], 1.0f);
  }
  const auto& blurI = backend->Uniforms["BLURI"];
  ASSERT_EQ(blurI.size(), 4u);
  // The first BLURI value must be a whole number no larger than 9.
  EXPECT_EQ(blurI[0], std::floor(blurI[0]));
  EXPECT_LE(blurI[0], 9.0f);

  // SetCgParam2 sends exactly two values under the given uniform name.
  cg->SetCgParam2("shadow", "STEP2", 0.25f, 0.5f);
  EXPECT_EQ(backend->Uniforms["STEP2"], (std::vector<float>{0.25f, 0.5f}));
}

// The graphics hook for the blurred screen copy starts the blurbehind program on true and returns
// to no program on false.
TEST_F(TCgFixture, TheBlurredScreenCopyGoesThroughBlurBehind) {
  TGraphics graphics;
  test::ScopedGlobal graphicsGlobal(Graphics, &graphics);
  test::ScopedGlobal cgGlobal(Cg, cg.get());
  cg->Initialize();
  cg->SetQuality(1);
  ASSERT_TRUE(graphics.OpenGL().BlurBehindShader);
  graphics.OpenGL().BlurBehindShader(true);
  EXPECT_EQ(backend->Current, Fragment("blurbehind").Prg);
  graphics.OpenGL().BlurBehindShader(false);
  EXPECT_EQ(backend->Current, 0u);
  Cg = nullptr;
  // With the effect-manager global null, the hook must return without doing anything.
  graphics.OpenGL().BlurBehindShader(true); // no effect manager: nothing happens
}

} // namespace
} // namespace vx
