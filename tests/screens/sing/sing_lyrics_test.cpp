// The lyric lines without a window: words from a song's notes, their places,
// the squeeze of long lines, which words are marked sung as the selection
// moves, and what each style prints as a line is sung. Words are measured
// with a stand-in of ten units a character at size 10, so every width is
// known exactly.

#include "config/options.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "screens/sing/sing_lyrics.h"
#include "screens/sing/sing_lyrics_lines.h"
#include "sing_lyrics_fixture.h"
#include "songs/song.h"
#include "support/scoped_global.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace vx {
namespace {

using test::LoadFixture;
using test::Note;
using test::PartOf;

// Counts characters as UTF-8 code points by skipping continuation bytes (top bits 10), then
// multiplies by size and squeeze; the int32_t argument is ignored. At size 10 "hö", three bytes,
// measures 20.
float FakeWidth(std::string_view text, int32_t, float size, float squeeze) {
  size_t characters = 0;
  for (char c : text)
    characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return float(characters) * size * squeeze;
}

// Measuring with FakeWidth instead of a font makes every width ten units a character at size 10.
TMenuLyrics FakeLine(float size = 10) {
  TMenuLyrics line(FakeWidth);
  line.SizeR = size;
  return line;
}

// Words here sit edge to edge, as the positions below show, so this sum equals the line's extent.
float LineWidth(const TMenuLyrics& line) {
  float total = 0;
  for (const TLyricsWord& word : line.Words())
    total += word.Width;
  return total;
}

TEST(MenuLyrics, WordsComeFromTheNotesOfTheLineOneByOne) {
  test::TempDir dir;
  const TSong song = LoadFixture(dir);
  ASSERT_EQ(song.Parts[0].GetSentencesCount(), 2);
  TMenuLyrics line = FakeLine();
  line.XR = 100;
  line.YR = 495;

  // Words are laid edge to edge from XR: "Shi" is 30 wide, so "ning " starts at 130, and its
  // trailing space counts, 50 wide, putting "lights" at 180.
  line.AddPart(song.Parts[0], 0);
  ASSERT_EQ(line.Words().size(), 3u);
  const std::vector<std::string> texts = {"Shi", "ning ", "lights"};
  const std::vector<float> xs = {100, 130, 180}, widths = {30, 50, 60};
  for (size_t i = 0; i < 3; ++i) {
    const TLyricsWord& w = line.Words()[i];
    EXPECT_EQ(w.Text, texts[i]);
    EXPECT_FLOAT_EQ(w.X, xs[i]);
    EXPECT_FLOAT_EQ(w.Width, widths[i]);
    EXPECT_FLOAT_EQ(w.Y, 495);
    EXPECT_FALSE(w.Italic);
  }
  EXPECT_EQ(line.LineText(), "Shining lights");
  EXPECT_EQ(line.Selected(), -1);
  EXPECT_FLOAT_EQ(line.ClientX(), 100);

  // The second line's freestyle word is in italics, the sung one after it not.
  line.AddPart(song.Parts[0], 1);
  ASSERT_EQ(line.Words().size(), 2u);
  EXPECT_TRUE(line.Words()[0].Italic);
  EXPECT_FALSE(line.Words()[1].Italic);
  EXPECT_FLOAT_EQ(line.Words()[1].Width, 20); // "hö": two characters
  EXPECT_EQ(line.LineText(), "hey h\xC3\xB6");

  for (int32_t past : {2, -1, 1000}) {
    line.AddPart(song.Parts[0], past);
    EXPECT_TRUE(line.Words().empty()) << past;
    EXPECT_EQ(line.LineText(), "") << past;
    EXPECT_FLOAT_EQ(line.ClientX(), 0);
  }
}

TEST(MenuLyrics, ACentredLineSitsAroundItsAnchorWhateverIsAdded) {
  TMenuLyrics line = FakeLine();
  line.XR = 400;
  line.AlignI = 1;
  // A centred line re-centres on every AddWord: after 40, 20 and 60 units it is 120 wide, so it
  // starts at 400 − 60 = 340 and the words sit at 340, 380 and 400, ending at 460.
  line.AddWord("abcd"); // 40
  EXPECT_FLOAT_EQ(line.Words()[0].X, 380);
  line.AddWord("ef");     // 20
  line.AddWord("ghijkl"); // 60
  ASSERT_EQ(line.Words().size(), 3u);
  EXPECT_FLOAT_EQ(line.ClientX(), 340);
  EXPECT_FLOAT_EQ(line.Words()[1].X, 380);
  EXPECT_FLOAT_EQ(line.Words()[2].X, 400);
  EXPECT_FLOAT_EQ(line.Words()[2].X + line.Words()[2].Width, 460);
  line.SetSelected(1); // marking a word moves nothing
  EXPECT_FLOAT_EQ(line.ClientX(), 340);

  TMenuLyrics left = FakeLine();
  left.XR = 20;
  left.AlignI = 0;
  left.AddWord("abcd");
  left.AddWord("ef");
  EXPECT_FLOAT_EQ(left.Words()[0].X, 20);
  EXPECT_FLOAT_EQ(left.Words()[1].X, 60);
}

TEST(MenuLyrics, ALongLineIsSqueezedToFitAndAShortOneIsNotStretched) {
  struct TCase {
    std::vector<int> WordLengths; // characters; ten units each
    float Stretch, Width;
  };
  // The cap here is 750 units: 90 characters make 900 and are squeezed by 750/900; 60 stay at 600
  // and 75 land exactly on 750 unscaled; 300 characters make 3000 and get a quarter.
  const TCase cases[] = {
      {{30, 30, 30}, 750.0f / 900, 750}, // 900 units
      {{20, 20, 20}, 1, 600},
      {{75}, 1, 750},
      {{1, 149, 100, 50}, 0.25f, 750}, // 3000 units
  };
  for (const TCase& c : cases) {
    std::vector<std::string> words;
    for (int n : c.WordLengths)
      words.push_back(std::string(size_t(n), 'a'));
    const TSongPart part = PartOf({words});
    TMenuLyrics line = FakeLine();
    line.XR = 400;
    line.AlignI = 1;
    line.AddPart(part, 0);
    EXPECT_FLOAT_EQ(line.StretchScale(), c.Stretch) << words.size();
    EXPECT_NEAR(LineWidth(line), c.Width, 1e-3);
    // Squeezed or not, the line stays centred, e.g. 400 − 375 = 25 at full width.
    EXPECT_NEAR(line.ClientX(), 400 - c.Width / 2, 1e-3);
  }
}

TEST(MenuLyrics, NoLineOrTranslationIsEverWiderThanTheScreenAllows) {
  TMenuLyrics line = FakeLine(14);
  line.AlignI = 1;
  line.XR = 400;
  for (int characters = 1; characters < 400; characters += 7) {
    std::vector<std::string> words;
    // Word lengths cycle 1, 2 … 9, 1 … and the last is cut to what is left, so 10 characters make
    // words of 1, 2, 3 and 4.
    for (int left = characters, n = 1; left > 0; left -= n, n = n % 9 + 1)
      words.push_back(std::string(size_t(std::min(n, left)), 'w'));
    TSongPart part = PartOf({words});
    // A translation twice as long as the line checks that the translation is squeezed in its own
    // right.
    part.Sentences[0].Translation = std::string(size_t(characters * 2), 't');
    line.AddPart(part, 0);
    EXPECT_LE(LineWidth(line), kLyricsMaxWidth + 1e-3f) << characters;
    line.AddTranslate(part, 0);
    // AddTranslate replaces the sung words with the translation as a single word.
    ASSERT_EQ(line.Words().size(), 1u);
    EXPECT_LE(LineWidth(line), kLyricsMaxWidth + 1e-3f) << characters;
    EXPECT_GE(line.ClientX(), 400 - kLyricsMaxWidth / 2 - 1e-3f);
  }
  // A short translation after a long line is not squeezed by the long one.
  TSongPart part = PartOf({{std::string(100, 'w')}});
  part.Sentences[0].Translation = "short";
  line.AddPart(part, 0);
  // 100 characters at size 14 make 1400 units, so this line is squeezed.
  ASSERT_LT(line.StretchScale(), 1);
  line.AddTranslate(part, 0);
  // The translation's scale starts again from 1 rather than keeping the long line's: "short" is 5
  // × 14 = 70 units.
  EXPECT_FLOAT_EQ(line.StretchScale(), 1);
  EXPECT_FLOAT_EQ(LineWidth(line), 70);
  EXPECT_EQ(line.LineText(), "short");
  EXPECT_FALSE(line.Words()[0].Italic);
}

// "S" a word marked sung, "N" one that is not.
std::string Marks(const TMenuLyrics& line) {
  std::string out;
  for (const TLyricsWord& w : line.Words())
    out += w.Selected ? 'S' : 'N';
  return out;
}

TEST(MenuLyrics, SelectingMarksTheRightWordsWhicheverWayTheSelectionMoves) {
  struct TCase {
    int32_t Style;
    std::vector<int32_t> Sequence;
    std::string Marks;
    int32_t Selected;
  };
  // Fill and slide mark every word up to the selected one, the other styles only the selected one;
  // the last value set decides, so going back unmarks, and −1 or index 6 of six words leaves none
  // marked and Selected at −1.
  const TCase cases[] = {
      {kLyricsFill, {1, 3}, "SSSSNN", 3},
      {kLyricsFill, {3, 1}, "SSNNNN", 1}, // going back unmarks the words after it
      {kLyricsFill, {4, -1}, "NNNNNN", -1},
      {kLyricsFill, {-1, 2}, "SSSNNN", 2},
      {kLyricsSlide, {5, 0}, "SNNNNN", 0},
      {kLyricsZoom, {1, 3}, "NNNSNN", 3},
      {kLyricsZoom, {3, 6}, "NNNNNN", -1}, // no such word
      {kLyricsPlain, {2}, "NNSNNN", 2},
      {kLyricsNone, {4, 2}, "NNSNNN", 2},
  };
  for (const TCase& c : cases) {
    TMenuLyrics line = FakeLine();
    line.ColR = 0.1f;
    line.ColG = 0.2f;
    line.ColB = 0.3f;
    line.ColSR = 0.9f;
    line.ColSG = 0.8f;
    line.ColSB = 0.7f;
    line.ScaleR = 1.4f;
    line.StyleI = c.Style;
    for (const char* w : {"a", "b", "c", "d", "e", "f"})
      line.AddWord(w);
    for (int32_t v : c.Sequence)
      line.SetSelected(v);
    EXPECT_EQ(Marks(line), c.Marks) << "style " << c.Style;
    EXPECT_EQ(line.Selected(), c.Selected) << "style " << c.Style;
    // Only fill and slide give a marked word a full Done; in every style a marked word takes the
    // sung colours and ScaleR, the rest the normal colours and scale 1.
    const bool run = c.Style == kLyricsFill || c.Style == kLyricsSlide;
    for (const TLyricsWord& w : line.Words()) {
      EXPECT_FLOAT_EQ(w.ColR, w.Selected ? 0.9f : 0.1f) << w.Text;
      EXPECT_FLOAT_EQ(w.ColB, w.Selected ? 0.7f : 0.3f) << w.Text;
      EXPECT_FLOAT_EQ(w.Scale, w.Selected ? 1.4f : 1) << w.Text;
      EXPECT_FLOAT_EQ(w.Done, w.Selected && run ? 1 : 0) << w.Text;
    }
  }
}

TEST(MenuLyrics, DoneBelongsToTheSelectedWordAndStaysWithinOneWhole) {
  TMenuLyrics line = FakeLine();
  line.StyleI = kLyricsZoom;
  line.AddWord("la");
  line.AddWord("di");
  // With nothing selected SetDone does nothing; once a word is selected it clamps to 0..1, NaN
  // taken as 0 and infinity as 1, and writes only to that word.
  line.SetDone(0.5f); // nothing selected: nothing happens
  EXPECT_FLOAT_EQ(line.Done(), 0);
  line.SetSelected(1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> cases[] = {
      {0.25f, 0.25f}, {1.7f, 1}, {-0.5f, 0}, {nan, 0}, {inf, 1}};
  for (auto [given, kept] : cases) {
    line.SetDone(given);
    EXPECT_FLOAT_EQ(line.Done(), kept) << given;
    EXPECT_FLOAT_EQ(line.Words()[1].Done, kept);
    EXPECT_FLOAT_EQ(line.Words()[0].Done, 0);
  }
}

// ---- The three lines on the sing screen -------------------------------------

class SingLyrics : public ::testing::Test {
protected:
  // The sing screen reads its line colours from these named entries; the settings test's expected
  // colours follow which names each Color setting picks.
  SingLyrics() {
    FColors.AddColor("ColorDark", {0, 0, 1});
    FColors.AddColor("ColorDarkest2", {1, 0, 0});
    FColors.AddColor("ColorDarkest", {0, 0.5f, 0});
    FColors.AddColor("ColorLight", {0, 1, 1});
    FSettings.LyricsFont = 0;
    FSettings.Color = 17;
  }

  // "la" 0..4, "di" 4..8, "da" 8..12; the next line "lo" from beat 20.
  TSongPart Part() const { return PartOf({{"la", "di", "da"}, {"lo"}}); }

  void SetUp(int32_t effect, bool translation = false) {
    FSettings.LyricsEffect = effect;
    FLyrics.SetUp(FPart, FSettings, translation);
  }
  // Frames of a quarter beat up to `beat`.
  void PlayTo(float beat) {
    // Starts at beat −2, before the first word at 0, and steps a quarter beat so every word's
    // start is seen; quarter steps add up exactly in binary floating point, and the final update
    // lands exactly on `beat`.
    for (float b = -2; b < beat; b += 0.25f)
      FLyrics.Update(FPart, b);
    FLyrics.Update(FPart, beat);
  }

  // Each print as text:kind, kind N (normal colour), S (sung colour), W and
  // the sung share in hundredths (a wipe), Z and the zoom left in
  // hundredths (a zoomed word).
  std::string Describe(const TMenuLyrics& line) const {
    // Font 0 prints at size 14 and a zoom adds up to 40 %, so a larger size means a zoomed word:
    // Z50 is 14 + 0.5 × 5.6 = 16.8. The colour letters rely on the fixture's sung colour {1, 0, 0}
    // and normal {0, 0, 1}.
    std::string out;
    for (const TLyricsPrint& p : line.Prints()) {
      out += out.empty() ? "" : " ";
      out += p.Text + ":";
      if (p.Slide) {
        EXPECT_FLOAT_EQ(p.Color.R, 1);  // sung share in the sung colour
        EXPECT_FLOAT_EQ(p.Color2.B, 1); // the rest in the normal colour
        out += "W" + std::to_string(std::lrint(p.Done * 100));
      } else if (p.Size > 14.001f) {
        out += "Z" + std::to_string(std::lrint((p.Size - 14) / (14 * 0.4f) * 100));
      } else {
        out += p.Color.R == 1 ? "S" : p.Color.B == 1 ? "N" : "?";
      }
    }
    return out;
  }

  TColors FColors;
  test::ScopedGlobal<TColors> FColorsGlobal{Colors, &FColors};
  TOptionsSettings FSettings;
  TSongPart FPart = Part();
  TSingLyrics FLyrics{FakeWidth};
};

TEST_F(SingLyrics, EachStylePrintsTheLineAsItIsSung) {
  struct TCase {
    int32_t Effect; // the LyricsEffect setting; -1 the plain style
    float Beat;
    std::string Main;
  };
  // Words span beats 0–4, 4–8 and 8–12. Under zoom (effect 1) the word being sung is printed last
  // with its zoom left: full as "di" begins at 4, Z50 half through "la", Z25 at 11, none past 12.
  // Slide (2) wipes the current word, W50 at its midpoint; none (3) prints nothing; plain marks
  // only "di" at 6.
  const TCase cases[] = {
      {0, -1, "la:N di:N da:N"},    {0, 2, "la:S di:N da:N"},     {0, 6, "la:S di:S da:N"},
      {0, 12.5f, "la:S di:S da:S"}, {1, 2, "di:N da:N la:Z50"},   {1, 4, "la:N da:N di:Z100"},
      {1, 11, "la:N di:N da:Z25"},  {1, 12.5f, "la:N di:N da:N"}, {2, 2, "la:W50 di:N da:N"},
      {2, 6, "la:S di:W50 da:N"},   {2, 12.5f, "la:S di:S da:S"}, {3, 6, ""},
      {-1, 6, "la:N di:S da:N"},
  };
  for (const TCase& c : cases) {
    // The plain style has no LyricsEffect value here, so it is set on the main line after SetUp.
    SetUp(c.Effect < 0 ? 0 : c.Effect);
    if (c.Effect < 0)
      FLyrics.Main.StyleI = kLyricsPlain;
    PlayTo(c.Beat);
    EXPECT_EQ(Describe(FLyrics.Main), c.Main) << "effect " << c.Effect << " at " << c.Beat;
    // The next line waits below in grey, whatever the style.
    ASSERT_EQ(FLyrics.Sub.Prints().size(), 1u);
    EXPECT_EQ(FLyrics.Sub.Prints()[0].Text, "lo");
    // With font 0 the next line is grey with G 0.6 whatever the style.
    EXPECT_FLOAT_EQ(FLyrics.Sub.Prints()[0].Color.G, 0.6f);
  }
}

// The lines are centred on the canvas of the window's shape and a long one
// is squeezed to 50 units less than its width.
TEST_F(SingLyrics, OnEachCanvasTheLinesAreCentredAndFitItsWidth) {
  // DrawMetrics is shared state; it is restored at the end so later tests see the old canvas.
  const TDrawMetrics saved = DrawMetrics();
  // 300 characters at size 14 make 4200 units, wider than any canvas here, so the line is squeezed
  // to canvasW − 50, e.g. 750 on 800.
  FPart = PartOf({{std::string(300, 'w')}, {"lo"}});
  for (float canvasW : {800.f, 960.f, 1067.f, 1400.f}) {
    SCOPED_TRACE(canvasW);
    DrawMetrics().RenderW = canvasW;
    SetUp(kLyricsPlain);
    PlayTo(0);
    const float width = LineWidth(FLyrics.Main);
    EXPECT_NEAR(width, canvasW - 50, 1e-2);
    EXPECT_NEAR(FLyrics.Main.ClientX() + width / 2, canvasW / 2, 1e-2);
    EXPECT_FLOAT_EQ(FLyrics.Sub.XR, canvasW / 2);
  }
  DrawMetrics() = saved;
}

TEST_F(SingLyrics, AZoomedWordGrowsAboutItsCentreAndRisesAboveTheLine) {
  SetUp(1);
  PlayTo(2); // half through "la": half the zoom left
  const TLyricsWord& la = FLyrics.Main.Words()[0];
  const TLyricsPrint zoomed = FLyrics.Main.Prints().back();
  // Half the zoom left: the size is 14 + 0.5 × 14 × 0.4 = 16.8, the word shifts left by half its
  // extra width so it grows about its centre, and it rises 0.5 × 1.5 × 5.6 = 4.2 above 495.
  EXPECT_FLOAT_EQ(zoomed.Size, 14 + 0.5f * 14 * 0.4f);
  EXPECT_FLOAT_EQ(zoomed.X, la.X - 0.5f * la.Width * 0.4f / 2);
  EXPECT_FLOAT_EQ(zoomed.Y, 495 - 0.5f * 1.5f * 14 * 0.4f);
  // Drawn for the second column of screens, everything moves with it.
  const TLyricsPrint shifted = FLyrics.Main.Prints(1).back();
  // In the second column the plain prints move 10 units and the zoomed one 1.5 times as far, 15.
  EXPECT_FLOAT_EQ(shifted.X, zoomed.X + 1.5f * 10);
  EXPECT_FLOAT_EQ(FLyrics.Main.Prints(1).front().X, FLyrics.Main.Prints().front().X + 10);
}

TEST_F(SingLyrics, TheLinesFollowTheSongFromLineToLine) {
  SetUp(0, true);
  FPart.Sentences[1].Translation = "light";
  EXPECT_EQ(FLyrics.Line(), 0);
  EXPECT_EQ(FLyrics.Main.LineText(), "ladida");
  EXPECT_EQ(FLyrics.Sub.LineText(), "lo");
  // Beat 25 lies past "lo", which runs 20–24, yet its selection stays on word 0.
  PlayTo(25);
  EXPECT_EQ(FLyrics.Line(), 1);
  EXPECT_EQ(FLyrics.Main.LineText(), "lo");
  EXPECT_EQ(FLyrics.Main.Selected(), 0);
  EXPECT_TRUE(FLyrics.Sub.Words().empty()); // the last line has none after it
  EXPECT_EQ(FLyrics.Translate.LineText(), "light");
  // Clear empties the lines and puts Line back to −1.
  FLyrics.Clear();
  EXPECT_TRUE(FLyrics.Main.Words().empty());
  EXPECT_EQ(FLyrics.Line(), -1);
}

TEST_F(SingLyrics, ASlowFrameThatJumpsAWordsFirstBeatStillMarksIt) {
  SetUp(1); // zoom: only the word being sung is marked
  PlayTo(1);
  EXPECT_EQ(FLyrics.Main.Selected(), 0);
  // 9.5 falls in "da", beats 8–12, so the selection jumps straight to word 2 although "di" was
  // never seen as current.
  FLyrics.Update(FPart, 9.5f); // beats 4..9 never seen
  EXPECT_EQ(FLyrics.Main.Selected(), 2);
  EXPECT_EQ(Marks(FLyrics.Main), "NNS");
}

TEST_F(SingLyrics, AfterAPauseTheReplayedWordsAreSungAgain) {
  SetUp(0); // fill
  PlayTo(9);
  EXPECT_EQ(Describe(FLyrics.Main), "la:S di:S da:S");
  // After Resume an update may go back in time: at beat 5 "di" (4–8) is a quarter sung and "da"
  // loses its mark.
  FLyrics.Resume();
  FLyrics.Update(FPart, 5); // the music goes back into "di"
  EXPECT_EQ(Describe(FLyrics.Main), "la:S di:S da:N");
  EXPECT_FLOAT_EQ(FLyrics.Main.Done(), 0.25f);
  FLyrics.Resume();
  FLyrics.Update(FPart, -1); // back before the line
  EXPECT_EQ(Describe(FLyrics.Main), "la:N di:N da:N");
}

TEST_F(SingLyrics, TheSettingsChooseFontColoursAndStyle) {
  struct TCase {
    int32_t Font, Effect, Color;
    int32_t FontStyle;
    float Size, SubGrey;
    int32_t Style;
    TRGB Normal, Sung, Translation;
  };
  // Font 2 gets font style 2, size 13.5 and a lighter grey 0.8; font 7 gets style 0 with grey 1;
  // effect 3 is the none style; Color 25 switches normal and translation to ColorDarkest and sung
  // to white.
  const TCase cases[] = {
      {0, 0, 17, 0, 14, 0.6f, kLyricsFill, {0, 0, 1}, {1, 0, 0}, {0, 1, 1}},
      {1, 1, 3, 1, 14, 0.6f, kLyricsZoom, {0, 0, 1}, {1, 0, 0}, {0, 1, 1}},
      {2, 2, 25, 2, 13.5f, 0.8f, kLyricsSlide, {0, 0.5f, 0}, {1, 1, 1}, {0, 0.5f, 0}},
      {7, 3, 25, 0, 14, 1, kLyricsNone, {0, 0.5f, 0}, {1, 1, 1}, {0, 0.5f, 0}},
  };
  for (const TCase& c : cases) {
    TSingLyrics lyrics(FakeWidth);
    FSettings.LyricsFont = c.Font;
    FSettings.LyricsEffect = c.Effect;
    FSettings.Color = c.Color;
    lyrics.SetUp(FPart, FSettings, true);
    const std::string row = "font " + std::to_string(c.Font);
    for (const TMenuLyrics* line : {&lyrics.Main, &lyrics.Sub, &lyrics.Translate}) {
      EXPECT_EQ(line->FontStyleI, c.FontStyle) << row;
      EXPECT_FLOAT_EQ(line->SizeR, c.Size) << row;
      EXPECT_EQ(line->AlignI, 1) << row;
      EXPECT_FLOAT_EQ(line->XR, 400) << row;
    }
    // Font styles above 1 use the emboss effect, the others embossalpha.
    EXPECT_EQ(lyrics.Main.Effect(), c.FontStyle > 1 ? "emboss" : "embossalpha") << row;
    EXPECT_FLOAT_EQ(lyrics.Main.YR, 495);
    EXPECT_FLOAT_EQ(lyrics.Sub.YR, 535);
    EXPECT_FLOAT_EQ(lyrics.Translate.YR, 12);
    EXPECT_FLOAT_EQ(lyrics.Main.ScaleR, 1.4f);
    EXPECT_FLOAT_EQ(lyrics.Sub.ColG, c.SubGrey) << row;
    EXPECT_EQ(lyrics.Main.StyleI, c.Style) << row;
    EXPECT_FLOAT_EQ(lyrics.Main.ColG, c.Normal.G) << row;
    EXPECT_FLOAT_EQ(lyrics.Main.ColB, c.Normal.B) << row;
    EXPECT_FLOAT_EQ(lyrics.Main.ColSR, c.Sung.R) << row;
    EXPECT_FLOAT_EQ(lyrics.Main.ColSG, c.Sung.G) << row;
    EXPECT_FLOAT_EQ(lyrics.Translate.ColG, c.Translation.G) << row;
    EXPECT_FLOAT_EQ(lyrics.Translate.ColB, c.Translation.B) << row;
    // The words take the line's colours from the start.
    EXPECT_FLOAT_EQ(lyrics.Main.Words()[0].ColB, c.Normal.B) << row;
  }
}

TEST_F(SingLyrics, NotesOfNoLengthOrBeatsOfNoNumberLeaveTheLineWhole) {
  TSongPart part;
  TSentence sentence;
  sentence.AddNote(Note(0, 0, "ah"));
  sentence.AddNote(Note(2, 4, "oh"));
  part.AddSentence(std::move(sentence));
  part.RefreshExtData();
  // These read the sung share of the word at a beat: the zero-length "ah" is done at once, giving
  // 1 at beat 0, and at beat 3 one of the four beats of "oh" is a quarter; a missing line reports
  // 1.
  EXPECT_FLOAT_EQ(TSingLyrics::ProgressAt(part, 0, 0), 1);
  EXPECT_FLOAT_EQ(TSingLyrics::ProgressAt(part, 0, 3), 0.25f);
  EXPECT_FLOAT_EQ(TSingLyrics::ProgressAt(part, 5, 3), 1); // no such line
  // Beat 1 lies between "ah" and "oh" and still belongs to word 0; beat −1 precedes every word.
  EXPECT_EQ(TSingLyrics::WordAtBeat(part, 0, 1), 0);
  EXPECT_EQ(TSingLyrics::WordAtBeat(part, 0, -1), -1);
  FSettings.LyricsEffect = 1;
  FLyrics.SetUp(part, FSettings, false);
  // Under zoom, a NaN beat and beats far outside the song must still yield finite print positions
  // and sizes.
  for (float beat : {0.0f, std::numeric_limits<float>::quiet_NaN(), 3e9f, -3e9f}) {
    FLyrics.Update(part, beat);
    for (const TLyricsPrint& p : FLyrics.Main.Prints()) {
      EXPECT_TRUE(std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Size)) << beat;
    }
  }
}

} // namespace
} // namespace vx
