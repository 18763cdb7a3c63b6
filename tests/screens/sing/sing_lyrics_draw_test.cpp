// The lyric lines printed with the game's fonts into the harness's recording
// target: where the glyphs land, in which colours, and that a freestyle
// word leans.

#include "config/options.h"
#include "render/text.h"
#include "screens/sing/sing_lyrics_lines.h"
#include "sing_lyrics_fixture.h"
#include "support/screen_harness.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

struct TGlyph {
  float Left, Right, Top, Bottom;
  float Lean; // how far the top edge lies right of the bottom edge
  TRGBA Color;
};

std::vector<TGlyph> Glyphs(const test::TRecordingTarget& target) {
  std::vector<TGlyph> out;
  for (const TQuad& q : target.Quads) {
    TGlyph g;
    g.Left = std::min({q[0].X, q[1].X, q[2].X, q[3].X});
    g.Right = std::max({q[0].X, q[1].X, q[2].X, q[3].X});
    g.Top = std::min({q[0].Y, q[1].Y, q[2].Y, q[3].Y});
    g.Bottom = std::max({q[0].Y, q[1].Y, q[2].Y, q[3].Y});
    // Corners go top-left, bottom-left, bottom-right, top-right.
    g.Lean = q[0].X - q[1].X;
    g.Color = q[0].Color;
    out.push_back(g);
  }
  return out;
}

// The glyphs whose middle lies on `word`.
std::vector<TGlyph> GlyphsOf(const std::vector<TGlyph>& glyphs, const TLyricsWord& word) {
  std::vector<TGlyph> out;
  for (const TGlyph& g : glyphs) {
    const float middle = (g.Left + g.Right) / 2;
    if (middle >= word.X && middle < word.X + word.Width)
      out.push_back(g);
  }
  return out;
}

class SingLyricsDraw : public ::testing::Test {
protected:
  SingLyricsDraw() {
    FSettings.LyricsFont = 0;
    FSettings.LyricsEffect = 0; // fill
    FLyrics.SetUp(FSong.Parts[0], FSettings, false);
  }
  std::vector<TGlyph> Draw(const TMenuLyrics& line) {
    Game.ClearDrawing();
    line.Draw();
    return Glyphs(Game.Target());
  }

  test::TScreenHarness Game;
  test::TempDir FDir;
  TSong FSong = test::LoadFixture(FDir);
  TOptionsSettings FSettings;
  TSingLyrics FLyrics;
};

TEST_F(SingLyricsDraw, AFreestyleWordIsPrintedInItalicsAndTheNextWordUpright) {
  FLyrics.Update(FSong.Parts[0], 21); // the second line, its freestyle word half sung
  ASSERT_EQ(FLyrics.Main.LineText(), "hey h\xC3\xB6");
  const std::vector<TGlyph> glyphs = Draw(FLyrics.Main);
  const auto hey = GlyphsOf(glyphs, FLyrics.Main.Words()[0]);
  const auto ho = GlyphsOf(glyphs, FLyrics.Main.Words()[1]);
  ASSERT_EQ(hey.size(), 3u); // the space has no glyph
  ASSERT_GE(ho.size(), 2u);
  for (const TGlyph& g : hey)
    EXPECT_GT(g.Lean, 0.5f);
  for (const TGlyph& g : ho)
    EXPECT_FLOAT_EQ(g.Lean, 0);
  // The renderer is upright again for whatever prints next.
  EXPECT_FALSE(Text->Characters().PrintData().Italic);
  EXPECT_FLOAT_EQ(Text->Characters().PrintData().ScaleWidth, 1);
}

TEST_F(SingLyricsDraw, TheLineIsPrintedWhereItsWordsSitInTheirColours) {
  FLyrics.Update(FSong.Parts[0], 5); // "ning " begun: "Shi" and "ning " sung
  const std::vector<TGlyph> glyphs = Draw(FLyrics.Main);
  ASSERT_EQ(glyphs.size(), 13u); // "Shining lights" without its space
  const TMenuLyrics& main = FLyrics.Main;
  float left = 1e9f, right = -1e9f;
  for (const TGlyph& g : glyphs) {
    left = std::min(left, g.Left);
    right = std::max(right, g.Right);
    EXPECT_GT(g.Top, 495 - 5);
    EXPECT_LT(g.Bottom, 495 + 40);
  }
  // Centred on 400, ink inside the words' extent.
  const TLyricsWord& last = main.Words().back();
  EXPECT_GE(left, main.ClientX() - 1);
  EXPECT_LE(right, last.X + last.Width + 1);
  EXPECT_NEAR((main.ClientX() + last.X + last.Width) / 2, 400, 0.01);
  for (size_t i = 0; i < 3; ++i) {
    const bool sung = i < 2;
    const float r = sung ? main.ColSR : main.ColR, b = sung ? main.ColSB : main.ColB;
    for (const TGlyph& g : GlyphsOf(glyphs, main.Words()[i])) {
      EXPECT_FLOAT_EQ(g.Color.R, r) << i;
      EXPECT_FLOAT_EQ(g.Color.B, b) << i;
    }
  }
}

TEST_F(SingLyricsDraw, TheNoneStyleHidesTheMainLineButNotTheNextOne) {
  FSettings.LyricsEffect = 3;
  FLyrics.SetUp(FSong.Parts[0], FSettings, false);
  FLyrics.Update(FSong.Parts[0], 5);
  Game.ClearDrawing();
  FLyrics.Draw();
  const std::vector<TGlyph> glyphs = Glyphs(Game.Target());
  ASSERT_FALSE(glyphs.empty());
  for (const TGlyph& g : glyphs)
    EXPECT_GT(g.Top, 530) << "only the next line, at 535";

  FLyrics.Sub.Visible = false;
  EXPECT_TRUE(Draw(FLyrics.Sub).empty());
}

} // namespace
} // namespace vx
