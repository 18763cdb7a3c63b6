// A duet on the sing screen: each singer sings and is scored against their
// own part, the lyrics show both parts' lines under the parts' names, and
// each notes frame shows its singer's part. Rap notes count any voice.

#include "config/options.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/colors.h"
#include "render/graphics.h"
#include "screens/sing_test_support.h"
#include "support/pixels.h"
#include "ui/widget_support.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

namespace fs = std::filesystem;

// 0.05 s a beat. Part 1 sings a line of 0..3, then one of 8..11 and
// 16..19; part 2 a line of 4..11 (over part 1's second note), then one of
// 16..19 and 20..23, always five semitones and more apart from part 1.
const char* const kDuetNotes = "P1\n: 0 4 0 la\n- 6\n: 8 4 2 la\n: 16 4 4 lo\n"
                               "P2\n: 4 8 7 ha\n- 14\n: 16 4 9 ho\n: 20 4 8 hi\n";

test::TTestSong DuetSong(const std::string& names = "#P1:Ann\n#P2:Bo\n") {
  test::TTestSong song{"Duo", "Two Voices", 1.6};
  song.ExtraHeader = names;
  song.Notes = kDuetNotes;
  return song;
}

// Sings part 1 exactly, for every singer.
class TPartOneSinger : public TToneSource {
public:
  TDetectedTone DetectTone(int32_t) override {
    const float pitch = CurrentSong->PartAt(0).GetNotePitchAtBeat(SingClock.CurrentBeatD);
    return {true, float(((int32_t(pitch) % 12) + 12) % 12)};
  }
};

class SingDuet : public ::testing::Test {
protected:
  void Start(int32_t singers, bool swapped, TToneSource* voice) {
    Song.Game.Game.Options().Settings.Difficulty = 0;
    Song.Game.Sing().State.ModSwapParts = swapped;
    Song.Game.StartSinging(singers, voice);
  }
  void SingToTheEnd() { Song.Game.PlayUntilFade(3); }
  int32_t Total(int32_t player) { return Song.ThePlayers.Player(player)->Score.ScoreTotalI(); }
  int32_t PartOf(int32_t player) { return Song.ThePlayers.Player(player)->SongPart; }

  test::TSungSong Song{{DuetSong()}};
};

TEST(SingDuetParts, EverySingerIsScoredAgainstTheirOwnPartAndCanReachTheMaximum) {
  struct TCase {
    int32_t Singers;
    bool Swapped;
    std::vector<int32_t> Parts;
  } cases[] = {
      {2, false, {0, 1}}, {2, true, {1, 0}},     {1, false, {0}},
      {1, true, {1}},     {3, false, {0, 1, 0}}, {4, true, {1, 0, 1, 0}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.Singers) + " singers" + (c.Swapped ? ", swapped" : ""));
    test::TSungSong song{{DuetSong()}};
    song.Game.Game.Options().Settings.Difficulty = 0;
    song.Game.Sing().State.ModSwapParts = c.Swapped;
    song.Game.StartSinging(c.Singers, &song.Singer);
    song.Game.PlayUntilFade(3);
    for (int32_t p = 0; p < c.Singers; ++p) {
      EXPECT_EQ(song.ThePlayers.Player(p)->SongPart, c.Parts[size_t(p)]) << "singer " << p;
      EXPECT_EQ(song.ThePlayers.Player(p)->Score.ScoreTotalI(), 10000) << "singer " << p;
    }
  }
}

TEST_F(SingDuet, SingingTheOtherPartDoesNotScoreAsOnesOwn) {
  TPartOneSinger partOne;
  Start(2, false, &partOne);
  SingToTheEnd();
  EXPECT_EQ(Total(0), 10000);
  EXPECT_EQ(PartOf(1), 1);
  // Part 1's pitches lie five and more semitones below part 2's: at Easy
  // not one of them counts for the second singer.
  EXPECT_EQ(Total(1), 0);
}

TEST_F(SingDuet, EachPartsLineIsRatedForItsOwnSingersOnly) {
  Start(2, false, &Song.Singer);
  Song.Game.Play(0.45); // part 1's first line (0..3) has ended; part 2's has not
  const TPlayer& first = *Song.ThePlayers.Player(0);
  const TPlayer& second = *Song.ThePlayers.Player(1);
  ASSERT_FALSE(first.Sentence.empty());
  EXPECT_TRUE(first.Sentence[0].Sang);
  EXPECT_EQ(first.Sentence[0].LineBonusStage, 8);
  EXPECT_TRUE(first.LineBonus_Visible);
  ASSERT_FALSE(second.Sentence.empty());
  EXPECT_FALSE(second.Sentence[0].Sang);
  EXPECT_FALSE(second.LineBonus_Visible);
  Song.Game.Play(0.35); // now part 2's first line (4..11) has ended too
  EXPECT_TRUE(second.Sentence[0].Sang);
  EXPECT_EQ(second.Sentence[0].LineBonusStage, 8);
}

TEST_F(SingDuet, TheLyricsShowBothPartsLinesUnderTheirNamesInTheirSingersColours) {
  Start(2, false, &Song.Singer);
  const TSingLyrics& first = Song.Game.Sing().Lyrics();
  const TSingLyrics& second = Song.Game.Sing().SecondLyrics();
  ASSERT_TRUE(first.Duet() && second.Duet());
  EXPECT_EQ(first.Main.LineText(), "la");
  EXPECT_EQ(second.Main.LineText(), "ha");
  EXPECT_EQ(first.Name.Words().at(0).Text, "Ann");
  EXPECT_EQ(second.Name.Words().at(0).Text, "Bo");
  // Part 1 above part 2, neither with a next line under it.
  EXPECT_LT(first.Main.YR, second.Main.YR);
  EXPECT_TRUE(first.Sub.Words().empty() && second.Sub.Words().empty());
  // Each in the sung shade of its singer.
  const TRGB one = Colors->GetColor("P1Lightest"), two = Colors->GetColor("P2Lightest");
  EXPECT_EQ(std::tie(first.Main.ColSR, first.Main.ColSG, first.Main.ColSB),
            std::tie(one.R, one.G, one.B));
  EXPECT_EQ(std::tie(second.Main.ColSR, second.Main.ColSG, second.Main.ColSB),
            std::tie(two.R, two.G, two.B));
  Song.Game.Play(0.9); // both parts on their second lines
  EXPECT_EQ(first.Main.LineText(), "lalo");
  EXPECT_EQ(second.Main.LineText(), "hohi");
}

TEST(SingDuetParts, PartsWithoutNamesAreCalledPartOneAndTwoAndSwappedPartsTakeTheirSingersColours) {
  test::TSungSong song{{DuetSong("")}};
  song.Game.Sing().State.ModSwapParts = true;
  song.Game.StartSinging(2, &song.Singer);
  const TSingLyrics& first = song.Game.Sing().Lyrics();
  const TSingLyrics& second = song.Game.Sing().SecondLyrics();
  EXPECT_EQ(first.Name.Words().at(0).Text, "Part 1");
  EXPECT_EQ(second.Name.Words().at(0).Text, "Part 2");
  // Singer 1 sings part 2: part 2's line takes singer 1's colour.
  const TRGB one = Colors->GetColor("P1Lightest");
  EXPECT_EQ(std::tie(second.Main.ColSR, second.Main.ColSG, second.Main.ColSB),
            std::tie(one.R, one.G, one.B));
}

TEST(SingOnePart, ASongOfOnePartKeepsItsNextLineAndNoNames) {
  test::TSungSong song{{{"Solo", "One Voice", 1.0}}};
  song.Game.StartSinging(2, &song.Singer);
  EXPECT_FALSE(song.Game.Sing().Lyrics().Duet());
  EXPECT_FALSE(song.Game.Sing().SecondLyrics().Duet());
  EXPECT_TRUE(song.Game.Sing().Lyrics().Name.Words().empty());
  EXPECT_EQ(song.ThePlayers.Player(1)->SongPart, 0);
}

// Speech: loud, but no tone in it.
class TSpeaker : public TToneSource {
public:
  TDetectedTone DetectTone(int32_t) override { return {false, 0, true}; }
};

// A tone far off every written pitch.
class TWrongPitch : public TToneSource {
public:
  TDetectedTone DetectTone(int32_t) override { return {true, 6, true}; }
};

TEST(SingRap, RapBeatsCountAnyVoiceAndASongOfOnlyRapReachesTheMaximum) {
  const std::string rapOnly = "R 0 4 0 yo\nG 6 2 0 gold\n- 10\nR 12 6 0 flow\n";
  struct TCase {
    const char* Name;
    std::string Notes;
    int Voice; // 0 speech, 1 wrong pitch, 2 silence
    int32_t Expected;
  } cases[] = {
      {"speech on rap notes", rapOnly, 0, 10000},
      {"a wrong pitch on rap notes", rapOnly, 1, 10000},
      {"silence on rap notes", rapOnly, 2, 0},
      // Speech earns the rap note only (8 beats of 12: 5330) and a line
      // rated 5 of 8 (1250), not the sung note.
      {"speech on a sung note", ": 0 4 0 la\nR 4 8 0 yo\n", 0, 6580},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    test::TTestSong rap{"Rapper", "Flow", 1.4};
    rap.Notes = c.Notes;
    test::TSungSong song{{rap}};
    song.Game.Game.Options().Settings.Difficulty = 2; // Hard: pitch counts exactly elsewhere
    TSpeaker speech;
    TWrongPitch wrong;
    TToneSource* voices[] = {&speech, &wrong, nullptr};
    if (c.Voice == 2)
      song.Singer.Silent = true;
    song.Game.StartSinging(1, voices[c.Voice] ? voices[c.Voice] : &song.Singer);
    song.Game.PlayUntilFade(3);
    EXPECT_EQ(song.ThePlayers.Player(0)->Score.ScoreTotalI(), c.Expected);
  }
}

// --- on a real OpenGL context ----------------------------------------------------

class SingDuetGL : public ::testing::Test {
protected:
  void SetUp() override {
    if (!Context.Ok())
      GTEST_SKIP() << "no OpenGL 2.1 context: " << Context.Error();
  }
  test::TGLTestContext Context;
};

// The mean colour of a box of the picture.
TRGB MeanColour(const TImage& image, int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
  double sum[3] = {0, 0, 0};
  int64_t n = 0;
  for (int32_t y = y0; y < y1; ++y)
    for (int32_t x = x0; x < x1; ++x, ++n)
      for (int c = 0; c < 3; ++c)
        sum[c] += image.Pixel(x, y)[c];
  return {float(sum[0] / double(n)), float(sum[1] / double(n)), float(sum[2] / double(n))};
}

void ExpectDuetShown(const TImage& shown, int32_t left) {
  // The lyrics band: part 1's line (y about 490..515) in the first singer's
  // shades, part 2's (538..563) in the second's; the two differ.
  const TRGB one = MeanColour(shown, left + 370, 490, left + 430, 518);
  const TRGB two = MeanColour(shown, left + 370, 538, left + 430, 566);
  const float differ =
      std::fabs(one.R - two.R) + std::fabs(one.G - two.G) + std::fabs(one.B - two.B);
  EXPECT_GT(differ, 20) << "both lines look alike";
}

TEST_F(SingDuetGL, ADuetOnOneAndOnTwoMonitorsIsSavedForAPersonToLookAt) {
  for (int32_t monitors : {1, 2}) {
    SCOPED_TRACE(std::to_string(monitors) + " monitors");
    test::TSingGame game({DuetSong()}, true);
    TGraphics graphics;
    test::ScopedGlobal<TGraphics> graphicsGlobal{Graphics, &graphics};
    graphics.SkinTextureFile = [](const std::string& name) {
      return widget::SkinTextureFile(name);
    };
    graphics.LoadBasicTextures();
    TPlayers players;
    TScoring scoring;
    test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
    test::ScopedGlobal<TScoring> scoringGlobal{Scoring, &scoring};
    test::TExactSinger singer;
    test::TOffscreen frame(800 * monitors, 600, true);
    ASSERT_TRUE(frame.Complete());
    game.Game.Display().SetGeometry(monitors, 800, 600);
    game.Game.Device().ApplyViewports = true;
    game.Game.Options().Settings.Difficulty = 0;
    game.StartSinging(2, &singer);
    game.Play(0.5); // part 1 in its second note, part 2 in its first
    const TImage shown = frame.ReadImage();
    ASSERT_EQ(shown.Width, 800 * monitors);
    test::WriteFile(fs::current_path() /
                        (monitors == 1 ? "sing_duet_screenshot.jpg" : "sing_duet_two_monitors.jpg"),
                    EncodeJpeg(shown, 90));
    for (int32_t m = 0; m < monitors; ++m)
      ExpectDuetShown(shown, 800 * m);
  }
}

// A rap note is drawn as one bead a beat: the row it stands in has gaps
// between its beats, where a sung note of the same length is one bar.
TEST_F(SingDuetGL, ARapNoteShowsAsBeadsWhereASungNoteIsOneBar) {
  test::TTestSong rap{"Rapper", "Beads", 1.2};
  // One line: a sung note on beats 0..7 at pitch 0, a rap note on beats
  // 10..17 one line higher (pitch 2).
  rap.Notes = ": 0 8 0 la\nR 10 8 2 yo\n";
  test::TSingGame game({rap}, true);
  TGraphics graphics;
  test::ScopedGlobal<TGraphics> graphicsGlobal{Graphics, &graphics};
  graphics.SkinTextureFile = [](const std::string& name) { return widget::SkinTextureFile(name); };
  graphics.LoadBasicTextures();
  TPlayers players;
  TScoring scoring;
  test::ScopedGlobal<TPlayers> playersGlobal{Players, &players};
  test::ScopedGlobal<TScoring> scoringGlobal{Scoring, &scoring};
  test::TExactSinger singer;
  singer.Silent = true;
  test::TOffscreen frame(800, 600, true);
  ASSERT_TRUE(frame.Complete());
  game.StartSinging(1, &singer);
  game.Play(0.2);
  const TImage shown = frame.ReadImage();
  test::WriteFile(fs::current_path() / "sing_rap_screenshot.jpg", EncodeJpeg(shown, 90));
  // The line's 18 beats fill x 40..760, 40 units a beat. The rap row (y
  // about 430) shows warm beads (more red than blue) with the blue glow
  // between them at the beats' boundaries; the sung bar (y about 450) is
  // grey along its whole middle.
  auto warmth = [&](int32_t x, int32_t y) {
    const TRGB c = MeanColour(shown, x - 1, y - 2, x + 2, y + 3);
    return c.R - c.B;
  };
  int32_t beads = 0, gaps = 0, barGaps = 0;
  for (int32_t beat = 10; beat < 18; ++beat)
    beads += warmth(60 + 40 * beat, 430) > 15;
  for (int32_t beat = 11; beat < 18; ++beat)
    gaps += warmth(40 + 40 * beat, 430) < warmth(60 + 40 * beat, 430) - 15;
  for (int32_t beat = 1; beat < 8; ++beat)
    barGaps += std::fabs(warmth(40 + 40 * beat, 450) - warmth(60 + 40 * beat, 450)) > 15;
  EXPECT_EQ(beads, 8);
  EXPECT_GE(gaps, 6);
  EXPECT_EQ(barGaps, 0);
}

} // namespace
} // namespace vx
