// Where text goes: widths, alignment, italic, the karaoke wipe, recorded
// through a quad target without a window.

#include "font_test_support.h"
#include "render/draw_target.h"
#include "render/text.h"
#include "support/recording_target.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TDescriptorBuilder;
using test::TRecordingTarget;

struct TextLayout : ::testing::Test {
  TRecordingTarget target;
  void SetUp() override { SetDrawTarget(&target); }
  void TearDown() override { SetDrawTarget(nullptr); }

  // Three fonts like the stored ones, with a few simple glyphs:
  // "x" 30 x 40 at offset (2, 10), advance 60; "i" 10 x 40, advance 20.
  static std::unique_ptr<TFonts> SimpleFonts() {
    TDescriptorBuilder b;
    b.AtlasW = b.AtlasH = 1000;
    b.Glyphs = {{'x', 100, 200, 30, 40, 2 - 3, 10 - 2, 60},
                {'i', 300, 200, 10, 40, -3, 10 - 2, 20}};
    auto fonts = std::make_unique<TFonts>(TFonts::TEmpty{});
    TFontDescriptor d = test::ParseOrFail(b.Build());
    fonts->AddFont(d, 0, 1, 0.95f, 0);
    fonts->AddFont(d, 1, 1, 1, 0); // note: y offsets x 1.1 on font 1
    fonts->AddFont(d, 2, 1, 0.95f, 4);
    return fonts;
  }
  static TText SimpleText() { return TText(std::make_unique<TCharacters>(SimpleFonts())); }
};

TEST_F(TextLayout, WidthOfAWithTheGeneratedFonts) {
  TText text(std::make_unique<TCharacters>(test::GeneratedFontsWithoutTextures()));
  text.SetSize(20);
  text.SetFont(0);
  EXPECT_NEAR(text.GetWidth("A"), 50.0 / 60 * 38 * 0.95, 1e-4); // 30.083
  text.SetDisplayAspect(16.0f / 9);
  EXPECT_NEAR(text.GetWidth("A"), 22.5625, 1e-4);
  text.SetDisplayAspect(4.0f / 3);
  text.SetFont(2); // 4 font pixels of padding after every character
  const int advance = text.Characters().Fonts().GetCharacterData(2, 'A').XAdvance;
  EXPECT_NEAR(text.GetWidth("A"), 50.0 / 60 * (advance + 4) * 0.95, 1e-4);
  EXPECT_NEAR(text.GetWidth("AA"), 2 * text.GetWidth("A"), 1e-4);
  EXPECT_EQ(text.GetWidth(""), 0.0f);
}

TEST_F(TextLayout, PrintPlacesTheGlyphQuad) {
  TText text = SimpleText();
  text.SetSize(40); // Size 2: a = 50/60 * 2
  text.SetFont(1);  // ScaleX 1
  text.SetPosition(100, 200);
  text.SetColor({1, 0.5f, 0.25f, 0.75f});
  text.Print("x");
  ASSERT_EQ(target.Quads.size(), 1u);
  const TQuad& q = target.Quads[0];
  const float a = 50.0f / 60 * 2, b = a;
  EXPECT_FLOAT_EQ(q[0].X, 100 + 2 * b);
  EXPECT_FLOAT_EQ(q[2].X, 100 + 2 * b + 30 * b);
  EXPECT_FLOAT_EQ(q[0].Y, 200 + (8 * 1.1f + 2) * a);
  EXPECT_FLOAT_EQ(q[1].Y, q[0].Y + 40 * a);
  EXPECT_FLOAT_EQ(q[0].S, 0.1f);
  EXPECT_FLOAT_EQ(q[0].T, 0.2f);
  EXPECT_FLOAT_EQ(q[2].S, 0.13f);
  EXPECT_FLOAT_EQ(q[2].T, 0.24f);
  EXPECT_FLOAT_EQ(q[3].Color.A, 0.75f);
  EXPECT_FLOAT_EQ(q[3].Color.G, 0.5f);
  // The pen stays after the last character.
  EXPECT_FLOAT_EQ(text.Characters().PrintData().X, 100 + 60 * b);
}

TEST_F(TextLayout, AlignmentMovesThePenByPartOfTheWidth) {
  TText text = SimpleText();
  text.SetSize(20);
  text.SetFont(1);
  ASSERT_FLOAT_EQ(text.GetWidth("xx"), 100.0f);
  for (float align : {0.0f, 1.0f, 2.0f}) {
    target.Quads.clear();
    text.SetAlign(align);
    text.SetPosition(400, 0);
    text.Print("xx");
    ASSERT_EQ(target.Quads.size(), 2u);
    const float start = 400 - 50 * align;
    EXPECT_FLOAT_EQ(target.Quads[0][0].X, start + 2 * 50.0f / 60) << align;
    EXPECT_FLOAT_EQ(text.Characters().PrintData().X, start + 100) << align;
  }
}

TEST_F(TextLayout, ItalicLeansRightAboutTheLine25PixelsDown) {
  TText text = SimpleText();
  text.SetSize(20);
  text.SetFont(0);
  text.SetItalic(true);
  text.Print("x");
  const TQuad& q = target.Quads.at(0);
  const float b = 50.0f / 60 * 0.95f;
  const float yOffset = 10; // 8 stored + 2
  EXPECT_FLOAT_EQ(q[0].X - q[1].X, -0.6f * b * (yOffset - 25) + 0.6f * b * (yOffset + 40 - 25));
  EXPECT_GT(q[0].X, q[1].X); // the top is further right than the bottom
  EXPECT_FLOAT_EQ(q[3].X - q[0].X, q[2].X - q[1].X);
}

TEST_F(TextLayout, CharacterWithoutGlyphAdvancesByPaddingOnly) {
  TText text = SimpleText();
  text.SetSize(20);
  text.SetFont(2);
  text.SetPosition(0, 0);
  text.Print("\xE2\x82\xAC"); // no glyph for the euro sign in this font
  EXPECT_TRUE(target.Quads.empty());
  EXPECT_FLOAT_EQ(text.Characters().PrintData().X, 50.0f / 60 * 4 * 0.95f);
  // An unknown font draws nothing and leaves the pen.
  text.SetFont(9);
  text.Print("x");
  EXPECT_TRUE(target.Quads.empty());
  EXPECT_FLOAT_EQ(text.GetWidth("x"), 0.0f);
}

TEST_F(TextLayout, SlideWithNothingDoneIsAllSecondColour) {
  TText text = SimpleText();
  const TRGBA first{1, 0, 0, 1}, second{0, 0, 1, 1};
  text.SetColor(first);
  text.SetColor2(second);
  text.PrintSlide("xix", 0);
  ASSERT_EQ(target.Quads.size(), 3u);
  for (const TQuad& q : target.Quads)
    EXPECT_EQ(q[0].Color.B, 1.0f);
  // The second colour stays the current one.
  EXPECT_EQ(text.Characters().PrintData().Color.B, 1.0f);
}

TEST_F(TextLayout, SlideAllDoneIsAllFirstColour) {
  TText text = SimpleText();
  text.SetColor({1, 0, 0, 1});
  text.SetColor2({0, 0, 1, 1});
  text.SetSize(23); // shares that do not add up exactly in floats
  text.PrintSlide("xixiix", 1.0f);
  ASSERT_EQ(target.Quads.size(), 6u);
  for (const TQuad& q : target.Quads)
    EXPECT_EQ(q[0].Color.R, 1.0f);
}

TEST_F(TextLayout, SlideSplitsACharacterIntoTwoHalvesMeetingInTheMiddle) {
  TText text = SimpleText();
  text.SetFont(1);
  text.SetSize(20);
  text.SetPosition(0, 0);
  text.SetColor({1, 0, 0, 1});
  text.SetColor2({0, 0, 1, 1});
  // "xx": each x is half the width; 0.75 done = first x whole + half of the second.
  text.PrintSlide("xx", 0.75f);
  ASSERT_EQ(target.Quads.size(), 3u);
  const TQuad& left = target.Quads[1];
  const TQuad& right = target.Quads[2];
  EXPECT_EQ(left[0].Color.R, 1.0f);
  EXPECT_EQ(right[0].Color.B, 1.0f);
  EXPECT_FLOAT_EQ(left[3].X, right[0].X); // they meet
  EXPECT_FLOAT_EQ(left[3].X - left[0].X, right[3].X - right[0].X);
  EXPECT_FLOAT_EQ(left[3].S, right[0].S);
  EXPECT_FLOAT_EQ(left[3].S, 0.1f + 0.015f); // middle of the glyph in the atlas
  // The pen advanced once per character.
  EXPECT_FLOAT_EQ(text.Characters().PrintData().X, 100.0f);
}

TEST_F(TextLayout, EmptyTextPrintsNothingAndKeepsThePen) {
  TText text = SimpleText();
  text.SetAlign(1);
  text.SetPosition(10, 20);
  text.Print("");
  text.PrintSlide("", 0.5f);
  EXPECT_TRUE(target.Quads.empty());
  EXPECT_EQ(text.Characters().PrintData().X, 10.0f);
}

TEST_F(TextLayout, SlideOverTextWithoutWidthDoesNotDivideByZero) {
  TText text = SimpleText();
  text.SetFont(1);
  text.SetColor({1, 0, 0, 1});
  text.SetColor2({0, 0, 1, 1});
  text.PrintSlide("\xE2\x82\xAC\xE2\x82\xAC", 0.5f); // two characters without glyph
  EXPECT_TRUE(target.Quads.empty());
  EXPECT_EQ(text.Characters().PrintData().Color.R, 1.0f);
  EXPECT_FLOAT_EQ(text.Characters().PrintData().X, 0.0f);
}

} // namespace
} // namespace vx
