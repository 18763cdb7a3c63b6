// Lyric lines drawn by the real driver with the game's fonts: a line in the
// fill style half sung and a word in the slide style half sung each show the
// sung colour left of the boundary and the other colour right of it. The
// frame is saved as a screenshot next to the tests for a person to look at.

#include "config/options.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/image.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/sing/sing_lyrics.h"
#include "screens/sing/sing_lyrics_lines.h"
#include "sing_lyrics_fixture.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <tuple>

namespace vx {
namespace {

constexpr int kW = 800, kH = 600;
const TRGB kNormal{0.25f, 0.45f, 1}, kSung{1, 0.35f, 0.1f};

class LyricsGL : public ::testing::Test {
protected:
  void SetUp() override {
    FContext = std::make_unique<test::TGLTestContext>();
    if (!FContext->Ok())
      VX_SKIP_WITHOUT_GL(FContext->Error());
    FGraphics = std::make_unique<TGraphics>();
    FManager = std::make_unique<TTextureManager>(FGraphics.get());
    const auto folder = test::GameDir() / "Resources";
    FManager->ResourceLookup = [folder](std::string_view name, std::string_view type) {
      std::string bytes = test::ReadFile(folder / (std::string(name) + "." + std::string(type)));
      return bytes.empty() ? std::nullopt : std::optional<std::string>(bytes);
    };
    FTextureGlobal.emplace(Texture, FManager.get());
    FText = std::make_unique<TText>();
    FTextGlobal.emplace(Text, FText.get());
    SetDrawTarget(nullptr);
  }
  void TearDown() override {
    FTextGlobal.reset();
    FText.reset();
    FTextureGlobal.reset();
    FManager.reset();
    FGraphics.reset();
    FContext.reset();
  }

  static TMenuLyrics Line(int32_t style, float y) {
    TMenuLyrics line;
    line.XR = 400;
    line.YR = y;
    line.AlignI = 1;
    line.SizeR = 28;
    line.StyleI = style;
    line.ColR = kNormal.R;
    line.ColG = kNormal.G;
    line.ColB = kNormal.B;
    line.ColSR = kSung.R;
    line.ColSG = kSung.G;
    line.ColSB = kSung.B;
    return line;
  }

  std::unique_ptr<test::TGLTestContext> FContext;
  std::unique_ptr<TGraphics> FGraphics;
  std::unique_ptr<TTextureManager> FManager;
  std::unique_ptr<TText> FText;
  std::optional<test::ScopedGlobal<TTextureManager>> FTextureGlobal;
  std::optional<test::ScopedGlobal<TText>> FTextGlobal;
};

struct TSides {
  int LeftSung = 0, LeftNormal = 0, RightSung = 0, RightNormal = 0;
};

// Inked pixels of rows y0..y1 left and right of `boundary` (a few pixels
// round it left out), by the colour they lean to.
TSides CountSides(const TImage& image, int y0, int y1, int boundary) {
  TSides s;
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < kW; ++x) {
      if (std::abs(x - boundary) < 3)
        continue;
      const uint8_t* p = image.Pixel(x, y);
      const bool sung = p[0] > p[2] + 60, normal = p[2] > p[0] + 60;
      (x < boundary ? s.LeftSung : s.RightSung) += sung;
      (x < boundary ? s.LeftNormal : s.RightNormal) += normal;
    }
  return s;
}

TEST_F(LyricsGL, HalfSungLinesShowTheSungColourLeftOfTheBoundaryOnly) {
  test::TOffscreen frame(kW, kH, /*yDown=*/true);
  ASSERT_TRUE(frame.Complete());
  glClearColor(0.05f, 0.05f, 0.08f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

  // Fill: four words of one width, the second being sung.
  TMenuLyrics fill = Line(kLyricsFill, 100);
  for (int i = 0; i < 4; ++i)
    fill.AddWord("MWM");
  ASSERT_GT(fill.ClientX(), 20);
  fill.SetSelected(1);
  fill.SetDone(0.5f);
  ASSERT_NEAR(fill.Words()[2].X, 400, 0.01);
  fill.Draw();

  // Slide: one word, half of it sung.
  TMenuLyrics slide = Line(kLyricsSlide, 250);
  slide.AddWord("MWMWMWMWMW");
  slide.SetSelected(0);
  slide.SetDone(0.5f);
  ASSERT_NEAR(slide.Words()[0].X + slide.Words()[0].Width / 2, 400, 0.01);
  slide.Draw();

  // And the sing screen's own lines from a song, zoomed, for the eye.
  test::TempDir dir;
  const TSong song = test::LoadFixture(dir);
  TColors colors;
  colors.AddColor("ColorDark", kNormal);
  colors.AddColor("ColorDarkest2", kSung);
  test::ScopedGlobal<TColors> colorsGlobal(Colors, &colors);
  TOptionsSettings settings;
  settings.LyricsFont = 1;
  settings.LyricsEffect = 1;
  TSingLyrics lyrics;
  lyrics.SetUp(song.Parts[0], settings, false);
  lyrics.Update(song.Parts[0], 5);
  lyrics.Draw();
  ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

  const TImage image = frame.ReadImage();
  test::WriteFile(std::filesystem::current_path() / "sing_lyrics_screenshot.jpg",
                  EncodeJpeg(image, 90));

  for (auto [y0, y1, name] : {std::tuple{90, 160, "fill"}, std::tuple{240, 310, "slide"}}) {
    const TSides s = CountSides(image, y0, y1, 400);
    EXPECT_GT(s.LeftSung, 300) << name;
    EXPECT_GT(s.RightNormal, 300) << name;
    EXPECT_EQ(s.LeftNormal, 0) << name;
    EXPECT_EQ(s.RightSung, 0) << name;
  }
  // The song's lines show where the sing screen puts them.
  const TSides main = CountSides(image, 480, 530, 400), sub = CountSides(image, 542, 590, 400);
  EXPECT_GT(main.LeftSung + main.RightSung + main.LeftNormal + main.RightNormal, 200);
  EXPECT_EQ(sub.LeftSung + sub.RightSung + sub.LeftNormal + sub.RightNormal, 0)
      << "the next line is grey";
  int grey = 0;
  for (int y = 542; y < 590; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = image.Pixel(x, y);
      grey += p[0] > 90 && std::abs(p[0] - p[2]) < 20 && std::abs(p[0] - p[1]) < 20;
    }
  EXPECT_GT(grey, 100);
}

} // namespace
} // namespace vx
