#pragma once
// Test doubles of the UI tests: a draw target that records quads and state
// changes, a text renderer on a tiny font without textures, and a guard that
// leaves every global the widgets read as it found it.

#include "core/commandline.h"
#include "core/singletons.h"
#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/font_test_support.h"
#include "render/text.h"
#include "render/texture.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace vx::test {

class TRecordingTarget : public TDrawTarget {
public:
  std::vector<TQuad> Quads;
  std::vector<std::string> Events; // state changes and quads, in order

  void BindTexture(uint32_t texture) override {
    Events.push_back("bind " + std::to_string(texture));
  }
  void SetTexturing(bool on) override { Events.push_back(on ? "texturing on" : "texturing off"); }
  void SetBlending(bool on) override { Events.push_back(on ? "blend on" : "blend off"); }
  void SetNearestFilter() override { Events.push_back("nearest"); }
  void SetWrapMode(TWrapMode) override { Events.push_back("wrap"); }
  void DrawQuad(const TQuad& quad) override {
    Quads.push_back(quad);
    Events.push_back("quad");
  }
  void Clear() {
    Quads.clear();
    Events.clear();
  }
};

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
  TUiGlobals()
      : FTimeSkip(TimeSkip), FMetrics(DrawMetrics()), FText(Text), FTexture(Texture), FSkin(Skin),
        FCg(Cg), FOptions(Options), FCommandLine(CommandLine), FTheme(Theme), FGraphics(Graphics),
        FColors(Colors) {
    DrawMetrics() = TDrawMetrics{};
    SetDrawTarget(&Target);
  }
  ~TUiGlobals() {
    SetDrawTarget(nullptr);
    TimeSkip = FTimeSkip;
    DrawMetrics() = FMetrics;
    Text = FText;
    Texture = FTexture;
    Skin = FSkin;
    Cg = FCg;
    Options = FOptions;
    CommandLine = FCommandLine;
    Theme = FTheme;
    Graphics = FGraphics;
    Colors = FColors;
  }
  TUiGlobals(const TUiGlobals&) = delete;
  TUiGlobals& operator=(const TUiGlobals&) = delete;

  TRecordingTarget Target;

private:
  double FTimeSkip;
  TDrawMetrics FMetrics;
  TText* FText;
  TTextureManager* FTexture;
  TSkin* FSkin;
  TCg* FCg;
  TOptions* FOptions;
  TCommandLine* FCommandLine;
  TTheme* FTheme;
  TGraphics* FGraphics;
  TColors* FColors;
};

} // namespace vx::test
