// A line of text in each generated face, drawn by the real driver from the
// stored font files: ink appears inside the glyphs' boxes and nowhere else.

#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/text.h"
#include "render/texture.h"
#include "support/gl_context.h"
#include "support/recording_target.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace vx {
namespace {

// Canvas size in pixels. Each recorded line must end left of kW, and the pixel scans below are
// clipped to kW by kH.
constexpr int kW = 800, kH = 600;
// Clear colour. It reads back as round(0.5 * 255) = 128 in every channel, and `inked` measures
// each pixel's distance from that value.
constexpr float kGrey = 0.5f;

using test::TRecordingTarget;

// Pixel bounds of one recorded glyph quad. X1 and Y1 are floored and included; X2 and Y2 are
// ceiled and excluded, so the scan loops cover every pixel the quad touches.
struct TBox {
  int X1, Y1, X2, Y2;
};

class TextRenderGL : public ::testing::Test {
protected:
  // Without a working GL context the whole test is skipped. Resources are then looked up as
  // "name.type" files under the game's Resources folder, and the manager is bound to the global
  // Texture for the test's lifetime.
  void SetUp() override {
    FContext = std::make_unique<test::TGLTestContext>();
    if (!FContext->Ok())
      VX_SKIP_WITHOUT_GL(FContext->Error());
    FGraphics = std::make_unique<TGraphics>();
    FGraphics->Mipmapping = true; // as in the game once the note textures are loaded
    FManager = std::make_unique<TTextureManager>(FGraphics.get());
    const auto folder = test::GameDir() / "Resources";
    FManager->ResourceLookup = [folder](std::string_view name, std::string_view type) {
      std::string bytes = test::ReadFile(folder / (std::string(name) + "." + std::string(type)));
      // A missing or empty file reads back as no resource, not as an empty picture.
      return bytes.empty() ? std::nullopt : std::optional<std::string>(bytes);
    };
    FTextureGlobal.emplace(Texture, FManager.get());
  }
  // Tear-down runs in reverse dependency order. The text and the global binding go before the
  // manager they use, and the GL context is destroyed last, after every object that could still
  // hold GL textures.
  void TearDown() override {
    FText.reset();
    FTextureGlobal.reset();
    FManager.reset();
    FGraphics.reset();
    FContext.reset();
  }

  // Prints `line` in `font` at (x, y) size 24, in `color`.
  void PrintLine(int32_t font, const std::string& line, float x, float y, const TRGBA& color) {
    // TText keeps font, size, colour and position as state between prints, so every call sets all
    // four again before printing.
    FText->SetFont(font);
    FText->SetSize(24);
    FText->SetColor(color);
    FText->SetPosition(x, y);
    FText->Print(line);
  }

  std::unique_ptr<test::TGLTestContext> FContext;
  std::unique_ptr<TGraphics> FGraphics;
  std::unique_ptr<TTextureManager> FManager;
  std::unique_ptr<TText> FText;
  std::optional<test::ScopedGlobal<TTextureManager>> FTextureGlobal;
};

// Runs two passes of the same three lines. The first records quads to learn each glyph's box; the
// second draws with the real driver into an offscreen buffer. Each box must then carry ink, the
// colours must match each font, and no ink may fall outside the boxes.
TEST_F(TextRenderGL, EachFaceInksItsGlyphBoxes) {
  FText = std::make_unique<TText>();
  const std::string line = "Hamburg \xD0\x96\xD0\xB6 \xE3\x82\x86\xE3\x82\x81 Qy"; // Жж ゆめ
  const TRGBA colors[3] = {{1, 0.25f, 0.25f, 1}, {0.25f, 1, 0.25f, 1}, {1, 1, 1, 1}};

  // Where the glyphs go, recorded first.
  TRecordingTarget recorder;
  SetDrawTarget(&recorder);
  // One list of boxes per font, also used afterwards to mark the pixels that may carry ink.
  std::vector<std::vector<TBox>> boxes(3);
  for (int32_t font = 0; font < 3; ++font) {
    recorder.Quads.clear();
    // The lines start at y = 40, 190 and 340. They are 150 pixels apart so the fonts' boxes stay
    // apart on the 600-pixel canvas.
    PrintLine(font, line, 20, 40 + 150.0f * font, colors[font]);
    // q[0] and q[1] are the left corners and q[2] and q[3] the right ones. Taking min and max of
    // the X values keeps a slanted quad fully inside its box.
    for (const TQuad& q : recorder.Quads)
      boxes[font].push_back({int(std::floor(std::min(q[0].X, q[1].X))), int(std::floor(q[0].Y)),
                             int(std::ceil(std::max(q[2].X, q[3].X))), int(std::ceil(q[1].Y))});
    // The line holds 13 visible characters; at least 12 quads are required.
    ASSERT_GE(boxes[font].size(), 12u) << "font " << font << " drew too few glyphs";
    ASSERT_LT(boxes[font].back().X2, kW) << "the line must fit the canvas";
  }
  // The recorder is detached so the second pass reaches the real driver.
  SetDrawTarget(nullptr);

  // The offscreen buffer is drawn y-down, but the read-back rows start at the bottom. That is why
  // `pixel` flips y with kH - 1 - y.
  test::TOffscreen out(kW, kH, /*yDown=*/true);
  ASSERT_TRUE(out.Complete());
  glClearColor(kGrey, kGrey, kGrey, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // Texturing and alpha blending are both enabled so each glyph's coverage mixes its print colour
  // into the grey background.
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  for (int32_t font = 0; font < 3; ++font)
    PrintLine(font, line, 20, 40 + 150.0f * font, colors[font]);
  // A GL error fails the test before any pixel is judged.
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));
  const std::vector<uint8_t> pixels = out.Read();
  auto pixel = [&](int x, int y) { return &pixels[(size_t(kH - 1 - y) * kW + x) * 4]; };
  const int grey = int(std::lrint(kGrey * 255));
  // A pixel counts as inked when any channel differs from 128 by more than 30.
  auto inked = [&](int x, int y) {
    const uint8_t* p = pixel(x, y);
    return std::abs(p[0] - grey) > 30 || std::abs(p[1] - grey) > 30 || std::abs(p[2] - grey) > 30;
  };

  // Marks every pixel that lies in some glyph box of any font; the stray check below reads this
  // mask.
  std::vector<uint8_t> inside(size_t(kW) * kH, 0);
  for (int32_t font = 0; font < 3; ++font) {
    SCOPED_TRACE(font);
    int glyphsWithoutInk = 0, darker = 0, brighter = 0, redder = 0;
    for (const TBox& b : boxes[font]) {
      int ink = 0;
      for (int y = std::max(b.Y1, 0); y < std::min(b.Y2, kH); ++y)
        for (int x = std::max(b.X1, 0); x < std::min(b.X2, kW); ++x) {
          inside[size_t(y) * kW + x] = 1;
          if (!inked(x, y))
            continue;
          ++ink;
          const uint8_t* p = pixel(x, y);
          // The sum thresholds are 3 * 128 - 90 = 294 for darker and 474 for brighter; redder
          // means red exceeds green by more than 60.
          darker += p[0] + p[1] + p[2] < 3 * grey - 90;
          brighter += p[0] + p[1] + p[2] > 3 * grey + 90;
          redder += p[0] > p[1] + 60;
        }
      // Ink * 20 < area means less than 5 % of the box is inked. For example, a 10 x 20 box holds
      // 200 pixels and needs at least 10 inked ones.
      if (ink * 20 < (b.X2 - b.X1) * (b.Y2 - b.Y1)) { // under 5 % inked
        ++glyphsWithoutInk;
        ADD_FAILURE() << "glyph box " << b.X1 << "," << b.Y1 << " - " << b.X2 << "," << b.Y2;
      }
    }
    EXPECT_EQ(glyphsWithoutInk, 0);
    if (font == 0) {
      // Font 0 prints in (1, 0.25, 0.25), so its inked pixels must show red well above green.
      EXPECT_GT(redder, 500); // the print colour tints the glyphs
    }
    if (font == 2) {
      // A black rim round a white fill.
      EXPECT_GT(darker, 500);
      EXPECT_GT(brighter, 500);
    } else {
      // Fonts 0 and 1 print in coloured tints without a dark rim, so none of their pixels may fall
      // far below grey.
      EXPECT_EQ(darker, 0);
    }
  }
  // Nothing outside the boxes (one pixel of filtering allowed round them).
  long stray = 0;
  // Border rows and columns are skipped so the 3 x 3 neighbourhood stays in bounds. An inked pixel
  // counts as stray when no pixel within one step of it is marked in `inside`.
  for (int y = 1; y < kH - 1; ++y)
    for (int x = 1; x < kW - 1; ++x) {
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx)
          near = inside[size_t(y + dy) * kW + x + dx];
      stray += !near && inked(x, y);
    }
  EXPECT_EQ(stray, 0);
}

// CreateText loads the fonts through the default resource path, relative to the current directory.
// The width at aspect 16/9 must equal the 22.5625 measured with the generated fonts at that
// aspect.
TEST_F(TextRenderGL, SharedTextLoadsTheStoredFonts) {
  FManager->ResourceLookup = nullptr; // the default: the Resources folder beside the game
  test::ScopedCurrentDir inGame(test::GameDir());
  CreateText(16.0f / 9);
  ASSERT_NE(Text, nullptr);
  for (int32_t font = 0; font < 3; ++font) {
    TFontCharacter a = Text->Characters().Fonts().GetCharacterData(font, 'A');
    // A TexNum above zero shows that the atlas texture was created for that font.
    EXPECT_GT(a.TexNum, 0) << font; // the atlas texture exists
    EXPECT_GT(a.W, 0) << font;
  }
  Text->SetFont(0);
  Text->SetSize(20);
  EXPECT_NEAR(Text->GetWidth("A"), 22.5625, 1e-4);
  FreeText();
  // FreeText resets the global Text pointer as well as freeing it.
  EXPECT_EQ(Text, nullptr);
}

} // namespace
} // namespace vx
