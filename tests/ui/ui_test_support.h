#pragma once
// Test doubles of the UI tests: a text renderer on a tiny font without
// textures, and a guard that installs the recording draw target and leaves
// every global the widgets read as it found it.

#include "config/options.h"
#include "core/commandline.h"
#include "core/vxtime.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/font_test_support.h"
#include "render/graphics.h"
#include "render/shaders.h"
#include "render/text.h"
#include "render/texture.h"
#include "support/recording_target.h"
#include "support/scoped_global.h"
#include "theme/skin.h"
#include "theme/theme.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

inline float QuadWidth(const TQuad& q) { return q[2].X - q[0].X; }

// A text renderer whose font 0..2 know "x" (30 x 40, advance 60) and a
// space (advance 20); nothing is loaded from disk.
inline std::unique_ptr<TText> TinyText() {
  TDescriptorBuilder b;
  b.AtlasW = b.AtlasH = 1000;
  b.Glyphs = {{'x', 100, 200, 30, 40, 0, 0, 60}, {' ', 0, 0, 0, 0, 0, 0, 20}};
  auto fonts = std::make_unique<TFonts>(TFonts::TEmpty{});
  const TFontDescriptor d = ParseOrFail(b.Build());
  for (int32_t n = 0; n < 3; ++n)
    fonts->AddFont(d, n, 1, 1, 0);
  return std::make_unique<TText>(std::make_unique<TCharacters>(std::move(fonts)));
}

// Installs the recording target and restores every global the widgets use
// (clock, metrics, text, textures, skin, shaders, settings...) on exit.
class TUiGlobals {
public:
  TUiGlobals() : FTimeSkip(TimeSkip), FMetrics(DrawMetrics()) {
    DrawMetrics() = TDrawMetrics{};
    SetDrawTarget(&Target);
  }
  ~TUiGlobals() {
    SetDrawTarget(nullptr);
    TimeSkip = FTimeSkip;
    DrawMetrics() = FMetrics;
  }
  TUiGlobals(const TUiGlobals&) = delete;
  TUiGlobals& operator=(const TUiGlobals&) = delete;

  TRecordingTarget Target;

private:
  double FTimeSkip;
  TDrawMetrics FMetrics;
  // Each keeps its current value and puts it back at the end.
  ScopedGlobal<TText> FText{Text, Text};
  ScopedGlobal<TTextureManager> FTexture{Texture, Texture};
  ScopedGlobal<TSkin> FSkin{Skin, Skin};
  ScopedGlobal<TCg> FCg{Cg, Cg};
  ScopedGlobal<TOptions> FOptions{Options, Options};
  ScopedGlobal<TCommandLine> FCommandLine{CommandLine, CommandLine};
  ScopedGlobal<TTheme> FTheme{Theme, Theme};
  ScopedGlobal<TGraphics> FGraphics{Graphics, Graphics};
  ScopedGlobal<TColors> FColors{Colors, Colors};
};

} // namespace vx::test
