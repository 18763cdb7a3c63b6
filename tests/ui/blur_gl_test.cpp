// The blur layer on a real OpenGL context: one screen copy and pass at
// quality 2, a horizontal then a vertical pass from quality 3.

#include "config/options.h"
#include "render/graphics.h"
#include "render/shaders.h"
#include "support/gl_context.h"
#include "support/test_support.h"
#include "ui/decorative.h"

#include "render/text.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <map>

namespace vx {
namespace {

// Builds every program and records the ones made current, by name.
class TNamedShaders : public TShaderBackend {
public:
  // Programs made current, in order; Compile hands out 1, 2, 3, … so each fragment gets its own id
  // and can be mapped back to its name.
  std::vector<uint32_t> Used;
  uint32_t Next = 1;
  bool CreateContext() override { return true; }
  bool HasFragmentShaders() override { return true; }
  uint32_t Compile(const std::string&, std::string&) override { return Next++; }
  void Destroy(uint32_t) override {}
  bool Use(uint32_t program) override {
    Used.push_back(program);
    return true;
  }
  void UseNone() override {}
  void SetUniform(uint32_t, const char*, const float*, int32_t) override {}
};

// Turns the recorded program ids back into fragment names through the TCg's fragments, keeping the
// order they were made current.
std::vector<std::string> UsedNames(const TCg& cg, const TNamedShaders& shaders) {
  std::vector<std::string> names;
  for (uint32_t program : shaders.Used)
    for (const TCGFragment& f : cg.Fragments())
      if (f.Prg == program)
        names.push_back(f.Name);
  return names;
}

TEST(BlurLayerGL, PassesByQuality) {
  test::TGLTestContext context;
  if (!context.Ok())
    VX_SKIP_WITHOUT_GL("no OpenGL 2.1 context: " + context.Error());
  test::TUiGlobals globals;
  Text = nullptr; // the graphics device frees the text renderer
  TOptions options;
  Options = &options;
  TGraphics graphics;
  graphics.SetScreenSize(800, 600);
  graphics.OpenGL().CreateRenderingDevice(800, 600);
  Graphics = &graphics;

  struct {
    int32_t Quality;
    std::vector<std::string> Passes;
  } cases[] = {{2, {"blurbehind"}},
               {3, {"blurbehindx", "blurbehindy"}},
               {4, {"blurbehindx", "blurbehindy"}}};
  // Each quality gets a fresh backend and TCg, so Used starts empty and holds only that draw's
  // passes; the quality is set both in the options and in the TCg.
  for (const auto& c : cases) {
    options.Settings.Quality = c.Quality;
    auto owned = std::make_unique<TNamedShaders>();
    TNamedShaders* shaders = owned.get();
    // The TCg takes ownership of the backend; the raw pointer kept above is still used to read
    // Used.
    TCg cg(std::move(owned));
    cg.Initialize();
    cg.SetQuality(c.Quality);
    Cg = &cg;

    TMenuEffect blur;
    blur.ElementData.Shader = "blurbehind";
    blur.ElementData.Alpha = 0.5f;
    blur.ElementData.Visible = true;
    blur.View(0, 0);
    EXPECT_EQ(UsedNames(cg, *shaders), c.Passes) << c.Quality;
    std::string error;
    // The real context must report no GL error after the passes.
    EXPECT_TRUE(TGraphicsOpenGL::CheckForErrors(error)) << error;
    // Cg points at a local that ends with this iteration, so it is cleared first.
    Cg = nullptr;
  }
  // The screen copies the passes made are released while the rendering device still exists.
  graphics.OpenGL().ReleaseScreenCopies();
}

} // namespace
} // namespace vx
