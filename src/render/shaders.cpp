/*
 * Generates the GLSL 1.20 fragment source of each named effect for a quality level, and compiles,
 * binds and feeds those programs through a TShaderBackend. TCgPrograms::GetCg maps a name and a
 * level to text built by the helpers below. Kernels are normalised by ShadowWeightSum or
 * BlurWeightSum. TCg keeps one TCGFragment per name, in kNames order. Initialize and SetQuality
 * destroy the previous programs, refill each fragment's Code and compile them all, recording in
 * FAllBuilt whether every one built. At draw time StartCg binds an enabled program and sets its
 * per-frame uniforms, and StopCg returns to fixed-function drawing.
 */
#include "render/shaders.h"

#include "config/options.h"
#include "core/helper.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/text.h"
#include "render/draw_target.h"
#include "render/graphics.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace vx {

TCg* Cg = nullptr;

// The order of this list is the order of CGFragments, and GetCg uses it to recognise names.
const std::array<const char*, TCgPrograms::kEffectCount> TCgPrograms::kNames = {
    "none",        "shadow", "blurbehind", "blurshadow",           "emboss64",    "emboss32",
    "embossalpha", "emboss", "glow",       "pixelate128posterize", "blurbehindx", "blurbehindy"};

namespace {

// ---- GLSL source generation ----------------------------------------------
//
// Every program reads the vertex colour (gl_Color), texture coordinate 0 and
// the texture on unit 0 ("decal"). Kernels are unrolled with their offsets
// and weights written as literals, so each level's program is fixed text.

std::string F(float value) { return TCgPrograms::FloatLiteral(value); }

const char* const kHeader = "#version 120\n"
                            "uniform sampler2D decal;\n";

// Wraps a body in the shared header and closes main. It declares c (the vertex colour) and tc
// (texture coordinate 0) for the body to use. `uniforms` goes between the sampler declaration and
// main.
std::string Program(const std::string& uniforms, const std::string& body) {
  return std::string(kHeader) + uniforms + "void main()\n{\n" +
         "  vec4 c = gl_Color;\n  vec2 tc = gl_TexCoord[0].st;\n" + body + "}\n";
}

// dx and dy are GLSL expressions pasted as they are. For example, Sample("0.5", "0.0") gives
// texture2D(decal, tc + vec2(0.5, 0.0)).
std::string Sample(const std::string& dx, const std::string& dy) {
  return "texture2D(decal, tc + vec2(" + dx + ", " + dy + "))";
}

std::string NoneProgram() { return Program("", "  gl_FragColor = c * texture2D(decal, tc);\n"); }

// Averages the 3x3 neighbourhood at a spacing of d = 0.0009765625, each of the nine samples
// weighing 1/9. The sum is then multiplied by the vertex colour with its RGB halved and its alpha
// kept.
std::string BlurShadowProgram() {
  const float d = 2.0f / 2048.0f;
  std::string body = "  vec4 sum = vec4(0.0);\n";
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      body += "  sum += " + Sample(F(x * d), F(y * d)) + " / 9.0;\n";
  body += "  gl_FragColor = sum * (c * vec4(0.5, 0.5, 0.5, 1.0));\n";
  return Program("", body);
}

// Sum of +value/divisor where x - y > 0 and -value/divisor where x - y < 0,
// sampling at (tc.x + x * d, tc.y - y * d).
std::string EmbossSum(const std::string& variable, const std::string& type,
                      const std::string& component, float d, const std::string& divisor) {
  std::string body = "  " + type + " " + variable + " = " + type + "(0.0);\n";
  // The diagonal x == y is skipped, leaving six samples. (0,-1), (1,-1) and (1,0) are added and
  // (-1,0), (-1,1) and (0,1) are subtracted, so an evenly filled area sums to zero.
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      if (x == y)
        continue;
      body += "  " + variable + (x - y > 0 ? " += " : " -= ") + Sample(F(x * d), F(-y * d)) +
              component + " / " + divisor + ";\n";
    }
  return body;
}

// d = 2 / divisorOfTwo, so 64 gives offsets of 0.03125 and 32 gives 0.0625. The alpha relief e is
// added to the RGB of the plain textured colour and adds nothing to its alpha.
std::string EmbossProgram(float divisorOfTwo) {
  std::string body = EmbossSum("e", "float", ".a", 2.0f / divisorOfTwo, "3.0");
  body += "  gl_FragColor = vec4(e, e, e, 0.0) + c * texture2D(decal, tc);\n";
  return Program("", body);
}

// Where the relief e is zero or positive, it is added to the texture before the vertex colour
// tints it. Where it is negative, it is added after tinting. Alpha is c.a * t.a, whatever e is.
std::string EmbossAlphaProgram() {
  std::string body = EmbossSum("e", "float", ".a", 2.0f / 2048.0f, "3.0");
  body += "  vec4 t = texture2D(decal, tc);\n"
          "  vec4 e4 = vec4(e, e, e, 0.0);\n"
          "  vec4 r = (e >= 0.0) ? (e4 + t) * c : e4 + c * t;\n"
          "  r.a = c.a * t.a;\n"
          "  gl_FragColor = r;\n";
  return Program("", body);
}

// Embosses all four channels with a divisor of 5.0 instead of 3.0, then overwrites alpha so that
// the relief changes colour only.
std::string EmbossColourProgram() {
  std::string body = EmbossSum("s", "vec4", "", 2.0f / 2048.0f, "5.0");
  body += "  vec4 t = texture2D(decal, tc);\n"
          "  vec4 r = s + c * t;\n"
          "  r.a = c.a * t.a;\n"
          "  gl_FragColor = r;\n";
  return Program("", body);
}

// Keeps half of the centre sample and adds the cube of each of the eight neighbours divided by 7,
// so dim neighbours add little. Neighbours lie 0.0001220703125 apart across and 0.001953125 apart
// down.
std::string GlowProgram() {
  std::string body = "  vec4 g = 0.5 * texture2D(decal, tc);\n  vec4 t;\n";
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) {
      if (x == 0 && y == 0)
        continue;
      body += "  t = " + Sample(F(x * 0.125f / 1024.0f), F(y * 0.125f / 64.0f)) + ";\n";
      body += "  g += t * t * t / 7.0;\n";
    }
  body += "  gl_FragColor = c * g;\n";
  return Program("", body);
}

// Snaps tc to the nearest multiple of 1/512, so every fragment in a cell reads the same texel. For
// example, 0.3 gives floor(153.6 + 0.5) / 512 = 154/512.
std::string PixelateProgram() {
  return Program("", "  gl_FragColor = c * texture2D(decal, floor(tc * 512.0 + 0.5) / 512.0);\n");
}

// Box blur over 3x3 samples whose spacing comes from BLURF.xy, set in SetEffectParameters. The
// result takes its alpha from the vertex colour instead of the texture.
std::string BlurBehindProgram() {
  std::string body = "  vec4 sum = vec4(0.0);\n";
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x)
      body += "  sum += " + Sample(F(float(x)) + " * BLURF.x", F(float(y)) + " * BLURF.y") + ";\n";
  body += "  sum = sum / 9.0;\n  sum.a = c.a;\n  gl_FragColor = sum;\n";
  // BLURI is part of the effect's interface but not needed by this kernel.
  return Program("uniform vec4 BLURI;\nuniform vec4 BLURF;\n", body);
}

// One-dimensional tent blur in which sample i weighs 1 - |i|/radius. For radius 4 the weights are
// 0.25, 0.5, 0.75, 1, 0.75, 0.5 and 0.25, summing to 4, and dividing by that keeps the brightness.
// STEP is the distance between samples.
std::string BlurLineProgram(int32_t radius, bool alongX) {
  const float r = float(radius);
  std::string body = "  // radius " + std::to_string(radius) + ".0\n  vec4 sum = vec4(0.0);\n";
  for (int i = -radius; i <= radius; ++i) {
    float weight = 1.0f - std::fabs(float(i)) / r;
    if (weight == 0.0f)
      continue; // the kernel's end points carry no weight
    std::string step = F(float(i)) + " * STEP";
    body += "  sum += " + (alongX ? Sample(step, "0.0") : Sample("0.0", step)) + " * " + F(weight) +
            ";\n";
  }
  body += "  sum = sum * (1.0 / " + F(TCgPrograms::BlurWeightSum(radius)) + ");\n";
  body += "  sum.a = c.a;\n  gl_FragColor = sum;\n";
  return Program("uniform float STEP;\n", body);
}

// The weight falls from 1 at the centre to 0 only at the four corners, where i² + j² = 2r². Every
// other sample in the square weighs more than 0.
float ShadowWeight(int32_t i, int32_t j, int32_t radius) {
  const float r = float(radius);
  return 1.0f - float(i * i + j * j) / (2.0f * r * r);
}

// For radius 1, the centre weighs 1, the four edge neighbours 0.5 each, and the corners 0, so they
// are skipped; the total is 3. Only the blurred alpha times c.a is kept and the colour is black,
// which draws a soft shadow of the texture's shape.
std::string ShadowProgram(int32_t radius) {
  std::string body = "  // radius " + std::to_string(radius) + ".0\n  vec4 sum = vec4(0.0);\n";
  for (int i = -radius; i <= radius; ++i)
    for (int j = -radius; j <= radius; ++j) {
      float weight = ShadowWeight(i, j, radius);
      if (weight == 0.0f)
        continue;
      body += "  sum += " + Sample(F(float(j)) + " * STEP2.x", F(float(i)) + " * STEP2.y") + " * " +
              F(weight) + ";\n";
    }
  body += "  sum = sum * (1.0 / " + F(TCgPrograms::ShadowWeightSum(radius)) + ");\n";
  body += "  gl_FragColor = vec4(0.0, 0.0, 0.0, sum.a * c.a);\n";
  return Program("uniform vec2 STEP2;\n", body);
}

// Empty text means the effect has no program at that level, as does an unknown name. Shadow exists
// only at levels 2 to 4 (radius 1, 4, 7) and the one-direction blurs only at 3 and 4 (radius 4,
// 12). The other effects exist at every level from 1 to 4.
std::string EffectCode(std::string_view name, int32_t quality) {
  if (quality < 1 || quality > TCgPrograms::kMaxQuality)
    return {}; // level 0: no effects at all
  if (name == "none")
    return NoneProgram();
  if (name == "shadow") {
    int32_t r = TCgPrograms::ShadowRadius(quality);
    return r > 0 ? ShadowProgram(r) : std::string();
  }
  if (name == "blurbehind")
    return BlurBehindProgram();
  if (name == "blurshadow")
    return BlurShadowProgram();
  if (name == "emboss64")
    return EmbossProgram(64.0f);
  if (name == "emboss32")
    return EmbossProgram(32.0f);
  if (name == "embossalpha")
    return EmbossAlphaProgram();
  if (name == "emboss")
    return EmbossColourProgram();
  if (name == "glow")
    return GlowProgram();
  if (name == "pixelate128posterize")
    return PixelateProgram();
  if (name == "blurbehindx" || name == "blurbehindy") {
    int32_t r = TCgPrograms::BlurBehindRadius(quality);
    return r > 0 ? BlurLineProgram(r, name == "blurbehindx") : std::string();
  }
  return {};
}

} // namespace

// 3.0f prints as "3" and becomes "3.0", while 0.25f stays "0.25" and 1e-05 keeps its exponent. The
// 'n' in the search set leaves "inf" and "nan" unchanged.
std::string TCgPrograms::FloatLiteral(float value) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string text(buffer, ec == std::errc() ? end : buffer);
  if (text.find_first_of(".en") == std::string::npos) // "3" is an int in GLSL
    text += ".0";
  return text;
}

int32_t TCgPrograms::ShadowRadius(int32_t quality) {
  switch (quality) {
  case 2: return 1;
  case 3: return 4;
  case 4: return 7;
  default: return 0;
  }
}

int32_t TCgPrograms::BlurBehindRadius(int32_t quality) {
  switch (quality) {
  case 3: return 4;
  case 4: return 12;
  default: return 0;
  }
}

// Sums the same weights that ShadowProgram writes, the zero corners included; for radius 1 it
// returns 3.
float TCgPrograms::ShadowWeightSum(int32_t radius) {
  float sum = 0;
  for (int i = -radius; i <= radius; ++i)
    for (int j = -radius; j <= radius; ++j)
      sum += ShadowWeight(i, j, radius);
  return sum;
}

// For radius r the sum is always r: 2r + 1 terms minus twice (1 + ... + r)/r. For example, radius
// 12 gives 12.
float TCgPrograms::BlurWeightSum(int32_t radius) {
  float sum = 0;
  for (int i = -radius; i <= radius; ++i)
    sum += 1.0f - std::fabs(float(i)) / float(radius);
  return sum;
}

// Names are matched against kNames case-sensitively. A known name succeeds even when its level
// yields empty Code, so callers read an empty Code as the effect being off.
bool TCgPrograms::GetCg(std::string_view name, int32_t quality, TVXCgProgram& result) const {
  bool known = false;
  for (const char* n : kNames)
    known = known || name == n;
  if (!known)
    return false;
  result.Name = std::string(name);
  result.Quality = quality;
  result.Profile = "arbfp1";
  result.Code = EffectCode(name, quality);
  return true;
}

// ---- TCg -------------------------------------------------------------------

TCg::TCg() : TCg(MakeGLShaderBackend()) {}

TCg::TCg(std::unique_ptr<TShaderBackend> backend) : FBackend(std::move(backend)) {}

TCg::~TCg() = default; // programs die with the GL context

// The context is created at most once, but the fragment list is rebuilt on every call, which
// destroys any programs compiled before. Code comes from FQuality: at level 0 every Code is empty,
// so CompileAll succeeds with every effect disabled.
void TCg::Initialize() {
  if (!FContext) {
    FContext = FBackend && FBackend->CreateContext();
    if (!FContext)
      ShowMessage("Error", "Failed To Create Cg Context");
  }
  RebuildFragmentList();
  FAllBuilt = false;
  // The screen copy drawn as a blurred background goes through "blurbehind".
  if (Graphics)
    Graphics->OpenGL().BlurBehindShader = [](bool on) {
      // Goes through the global Cg rather than this object, so it does nothing while Cg is null.
      // StartCg refuses while the fragment is disabled.
      if (Cg && on)
        Cg->StartCg("blurbehind");
      else if (Cg)
        Cg->StopCg("blurbehind");
    };
  if (!IsPixelShaderAvailable()) {
    Log().Info("TCg.Initialize: no fragment shaders, effects are off");
    return;
  }
  for (TCGFragment& fragment : CGFragments) {
    TVXCgProgram program;
    CgPrograms.GetCg(fragment.Name, FQuality, program);
    fragment.Code = program.Code;
  }
  FAllBuilt = CompileAll();
}

bool TCg::IsPixelShaderAvailable() {
  return FContext && FBackend && FBackend->HasFragmentShaders();
}

// DestroyPrograms runs first, because clearing the list would lose the program ids its fragments
// still hold.
void TCg::RebuildFragmentList() {
  DestroyPrograms();
  CGFragments.clear();
  for (const char* name : TCgPrograms::kNames) {
    TCGFragment fragment;
    fragment.Name = name;
    CGFragments.push_back(fragment);
  }
}

// Enabled and Prg are cleared without destroying any program, so callers run DestroyPrograms
// first; Initialize and SetQuality both do. A failed compile leaves only this fragment disabled.
bool TCg::CompileFragment(TCGFragment& fragment) {
  fragment.Enabled = false;
  fragment.Prg = 0;
  if (fragment.Code.empty())
    return true; // the effect simply stays off at this level
  if (!IsPixelShaderAvailable())
    return false;
  fragment.Profile = 1;
  std::string log;
  uint32_t program = FBackend->Compile(fragment.Code, log);
  if (program == 0) {
    Log().Error("TCg.CompileFragment: " + fragment.Name + ": " + log);
    return false;
  }
  fragment.Prg = program;
  fragment.Enabled = true;
  return true;
}

bool TCg::CompileAll() {
  bool all = true;
  for (TCGFragment& fragment : CGFragments)
    all = CompileFragment(fragment) && all; // every effect is attempted
  return all;
}

// Only enabled fragments own a program. All fragments are reset, so later lookups see them
// disabled.
void TCg::DestroyPrograms() {
  for (TCGFragment& fragment : CGFragments) {
    if (fragment.Enabled && fragment.Prg != 0 && FBackend)
      FBackend->Destroy(fragment.Prg);
    fragment.Enabled = false;
    fragment.Prg = 0;
  }
}

// Refusing the level already in force avoids a pointless rebuild. SetQualityAutoLow covers that
// case by checking FAllBuilt before calling.
bool TCg::SetQuality(int32_t quality) {
  if (quality < TCgPrograms::kMinQuality || quality > TCgPrograms::kMaxQuality ||
      quality == FQuality)
    return false;
  FQuality = quality;
  DestroyPrograms();
  // The list is empty when Initialize has not run.
  if (CGFragments.empty())
    RebuildFragmentList();
  for (TCGFragment& fragment : CGFragments) {
    TVXCgProgram program;
    CgPrograms.GetCg(fragment.Name, quality, program);
    fragment.Code = program.Code;
  }
  FAllBuilt = CompileAll();
  return FAllBuilt;
}

int32_t TCg::SetQualityAutoLow(int32_t quality) {
  // Out-of-range levels (a hand-edited settings file) start from the nearest
  // valid one, and the level already built counts as a success.
  quality = std::clamp(quality, TCgPrograms::kMinQuality, TCgPrograms::kMaxQuality);
  // Asked for 4 when a level-4 program fails, this tries 3, then 2, and so on. Level 0 has only
  // empty programs, so SetQuality(0) succeeds unless 0 is already in force; the last return covers
  // that case.
  for (int32_t level = quality; level >= TCgPrograms::kMinQuality; --level) {
    if (level == FQuality && FAllBuilt)
      return level;
    if (SetQuality(level))
      return level;
  }
  return TCgPrograms::kMinQuality;
}

// The name is lower-cased before the exact comparison, so "BlurBehind" finds "blurbehind". The
// pointer stays valid until CGFragments is rebuilt.
TCGFragment* TCg::Find(std::string_view name) {
  std::string lower = AsciiLower(name);
  for (TCGFragment& fragment : CGFragments)
    if (fragment.Name == lower)
      return &fragment;
  return nullptr;
}

// The Options setting wins over the level that was built, so StartCg follows the current user
// choice.
int32_t TCg::QualitySetting() const { return Options ? Options->Settings.Quality : FQuality; }

float TCg::Random01() { return std::uniform_real_distribution<float>(0.0f, 1.0f)(FRandom); }

// blurbehind gets two whole numbers from 0 to 9 and two random floats in BLURI, and two fixed
// spacings and two random floats in BLURF. The one-direction blurs get STEP, the reciprocal of
// THelper::NearestUp2 of the screen width or height.
void TCg::SetEffectParameters(const TCGFragment& fragment) {
  const TDrawMetrics& screen = DrawMetrics();
  if (fragment.Name == "blurbehind") {
    float blurI[4] = {float(FRandom() % 10), float(FRandom() % 10), Random01(), Random01()};
    float blurF[4] = {0.00048828125f, 0.0009765625f, Random01(), Random01()};
    FBackend->SetUniform(fragment.Prg, "BLURI", blurI, 4);
    FBackend->SetUniform(fragment.Prg, "BLURF", blurF, 4);
  } else if (fragment.Name == "blurbehindx") {
    float step = 1.0f / float(THelper::NearestUp2(screen.ScreenWSingle));
    FBackend->SetUniform(fragment.Prg, "STEP", &step, 1);
  } else if (fragment.Name == "blurbehindy") {
    float step = 1.0f / float(THelper::NearestUp2(screen.ScreenH));
    FBackend->SetUniform(fragment.Prg, "STEP", &step, 1);
  }
}

// Refuses an unknown name, a quality setting below 1, an effect that did not build, and a failed
// bind. Uniforms are set only once the program is bound.
bool TCg::StartCg(std::string_view cgName) {
  TCGFragment* fragment = Find(cgName);
  if (!fragment || QualitySetting() < 1)
    return false;
  if (!fragment->Enabled || fragment->Prg == 0)
    return false;
  if (!FBackend->Use(fragment->Prg))
    return false;
  SetEffectParameters(*fragment);
  return true;
}

// UseNone runs only for an enabled effect, so stopping an effect that has no program leaves the
// current program as it is.
void TCg::StopCg(std::string_view cgName) {
  TCGFragment* fragment = Find(cgName);
  if (fragment && fragment->Enabled)
    FBackend->UseNone();
}

void TCg::SetCgParam2(std::string_view cgName, std::string_view paramName, float value1,
                      float value2) {
  TCGFragment* fragment = Find(cgName);
  if (!fragment || !fragment->Enabled || fragment->Prg == 0)
    return;
  float values[2] = {value1, value2};
  // paramName is copied into a std::string because a string_view need not end in NUL, and the
  // backend takes a C string.
  FBackend->SetUniform(fragment->Prg, std::string(paramName).c_str(), values, 2);
}

} // namespace vx
