#pragma once
// Shader effects: the named fragment programs (GLSL 1.20) generated per
// graphics quality level, and the manager that compiles them and switches
// them on around draws.

#include <array>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// The source of one effect at one quality level.
struct TVXCgProgram {
  std::string Name;
  int32_t Quality = 0;
  std::string Profile = "arbfp1"; // informative only
  std::string Code;               // empty: no program at this level
};

class TCgPrograms {
public:
  static constexpr int32_t kMinQuality = 0;
  static constexpr int32_t kMaxQuality = 4;
  static constexpr size_t kEffectCount = 12;
  // The effects in their fixed order.
  static const std::array<const char*, kEffectCount> kNames;

  // Fills `result` with the effect's source for that level; an unknown name
  // leaves it unchanged and gives false.
  bool GetCg(std::string_view name, int32_t quality, TVXCgProgram& result) const;

  // Kernel radii per level (0 = the effect has no program there).
  static int32_t ShadowRadius(int32_t quality);
  static int32_t BlurBehindRadius(int32_t quality);
  // Writes a single-precision number as GLSL understands it: shortest
  // round-trip decimal, "." separator in every locale, always a float literal.
  static std::string FloatLiteral(float value);
  // Sum of the weights the generated blur programs divide by.
  static float ShadowWeightSum(int32_t radius);
  static float BlurWeightSum(int32_t radius);
};

// What the effect manager needs from the graphics driver. The real one
// compiles GLSL through OpenGL; tests use one without a window.
class TShaderBackend {
public:
  virtual ~TShaderBackend() = default;
  // False when there is no rendering context at all.
  virtual bool CreateContext() = 0;
  virtual bool HasFragmentShaders() = 0;
  // A linked program, or 0 with the compiler's log in `log`.
  virtual uint32_t Compile(const std::string& code, std::string& log) = 0;
  virtual void Destroy(uint32_t program) = 0;
  // Makes the program current; false when the driver reports an error.
  virtual bool Use(uint32_t program) = 0;
  // Back to fixed-function drawing.
  virtual void UseNone() = 0;
  // Sets a float uniform of 1 to 4 components on `program`.
  virtual void SetUniform(uint32_t program, const char* name, const float* values,
                          int32_t count) = 0;
};

std::unique_ptr<TShaderBackend> MakeGLShaderBackend();

// One compiled effect.
struct TCGFragment {
  std::string Name;
  bool Enabled = false;
  uint32_t Profile = 0;
  uint32_t Prg = 0;
  std::string Code;
};

class TCg {
public:
  // Compiles through OpenGL (only when Initialize runs).
  TCg();
  explicit TCg(std::unique_ptr<TShaderBackend> backend);
  virtual ~TCg();
  TCg(const TCg&) = delete;
  TCg& operator=(const TCg&) = delete;

  void Initialize();
  bool IsPixelShaderAvailable();
  // Rebuilds every effect for `quality`; false when the level is refused
  // (outside 0..4 or already in force) or any effect fails to build.
  bool SetQuality(int32_t quality);
  // The highest level from `quality` (clamped to 0..4) down to 0 that builds.
  int32_t SetQualityAutoLow(int32_t quality);
  bool StartCg(std::string_view cgName);
  void StopCg(std::string_view cgName);
  void SetCgParam2(std::string_view cgName, std::string_view paramName, float value1, float value2);

  int32_t Quality() const { return FQuality; }
  const std::vector<TCGFragment>& Fragments() const { return CGFragments; }
  const TCgPrograms& Programs() const { return CgPrograms; }
  // Seeds the random offsets of "blurbehind" (tests).
  void SeedRandom(uint32_t seed) { FRandom.seed(seed); }

private:
  TCGFragment* Find(std::string_view name);
  void RebuildFragmentList();
  bool CompileFragment(TCGFragment& fragment);
  bool CompileAll();
  void DestroyPrograms();
  int32_t QualitySetting() const;
  void SetEffectParameters(const TCGFragment& fragment);
  float Random01();

  std::unique_ptr<TShaderBackend> FBackend;
  TCgPrograms CgPrograms;
  int32_t FQuality = 0;
  bool FContext = false;
  bool FAllBuilt = false; // every effect of FQuality built
  std::vector<TCGFragment> CGFragments;
  std::mt19937 FRandom{20240601u};
};

// The shader effects: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TCg* Cg;

} // namespace vx
