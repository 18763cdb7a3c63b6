// The score screen: each singer's result goes into their profile (or the
// failure is told), the boxes show the points and the rating, the level bars
// rise, and a confirming key leads on to the top five once.
#include "score_fixture.h"

#include "audio/music.h"
#include "config/inifile.h"
#include "render/draw_target.h"
#include "render/particles.h"
#include "support/log_capture.h"
#include "theme/theme.h"
#include "ui/input.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

namespace vx {
namespace {

using namespace score_box;

class ScoreScreen : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  test::ScoreFixture F{Game};

  std::optional<std::string> Key(int32_t profile, const std::string& key) {
    auto ini = TIniFile::Load(F.FileOf(profile));
    return ini ? ini->Get("song00001", key) : std::nullopt;
  }
  std::string BoxText(size_t box, size_t text) {
    return F.Boxes().Collections()[box]->Text[text]->FTextFull;
  }
  const TDrawObject& BoxStatic(size_t box, size_t s) {
    return F.Boxes().Collections()[box]->Static[s]->FDrawObject;
  }
};

TEST_F(ScoreScreen, EverySingerWithPointsIsStoredInTheirProfile) {
  F.MakeProfiles({"Anna", "Björn"});
  F.Sing({1230, 0}, 1);
  test::TLogCapture log;
  F.ShowScore();
  EXPECT_EQ(Key(0, "artist"), test::ScoreFixture::kArtist);
  EXPECT_EQ(Key(0, "title"), test::ScoreFixture::kTitle);
  EXPECT_EQ(Key(0, "creator"), "Tester");
  EXPECT_EQ(Key(0, "scoreM1"), "1230");
  EXPECT_EQ(Key(0, "timesplayedM"), "1");
  EXPECT_TRUE(Key(0, "scoreM1ID") && Key(0, "scoreM1CS"));
  // Nothing sung: nothing stored, not even the song.
  EXPECT_EQ(Key(1, "artist"), std::nullopt);
  EXPECT_TRUE(log.Has("TScreenScore.OnShow: score 1230 stored for Anna")) << log.All();
  EXPECT_TRUE(F.Score().Unsaved().empty());
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextSaveError), "");

  // Sung again: the profile is read from disk first, so both results stay.
  F.Sing({2000, 0}, 1);
  F.ShowScore();
  EXPECT_EQ(Key(0, "scoreM1"), "2000");
  EXPECT_EQ(Key(0, "scoreM2"), "1230");
  EXPECT_EQ(Key(0, "timesplayedM"), "2");
}

// Each singer of a duet keeps the part they sang with their result: with
// the parts swapped the odd singers sang part 2. A song of one part stores
// no part.
TEST_F(ScoreScreen, EachSingerOfADuetIsStoredWithThePartTheySang) {
  F.MakeProfiles({"Anna", "Björn", "Chiara"});
  F.Song.Parts.resize(2);
  F.Song.Header.Duet = true;
  F.Sing({1000, 2000, 3000}, 1);
  for (int32_t i = 0; i < 3; ++i)
    F.ThePlayers.Player(i)->SongPart = SongPartOfSinger(i, 2, true);
  F.ShowScore();
  EXPECT_EQ(Key(0, "scoreM1Part"), "2");
  EXPECT_EQ(Key(1, "scoreM1Part"), "1");
  EXPECT_EQ(Key(2, "scoreM1Part"), "2");

  F.Song.Parts.resize(1);
  F.Song.Header.Duet = false;
  F.Sing({500, 0, 0}, 1);
  F.ShowScore();
  EXPECT_EQ(Key(0, "scoreM2"), "500");
  EXPECT_EQ(Key(0, "scoreM2Part"), std::nullopt);
  EXPECT_EQ(Key(0, "scoreM1Part"), "2");
}

// Nothing written when the file cannot be replaced, and the singer is named
// on the screen and in the log. The file size limit stops the write even for
// the superuser, for whom a read-only folder is no obstacle.
TEST_F(ScoreScreen, AResultThatCannotBeWrittenIsReportedAndTheOldFileStays) {
  F.MakeProfiles({"Anna"});
  const std::string before = test::ReadFile(F.FileOf(0));
  F.Sing({4560}, 2);
  test::TLogCapture log;
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = before.size() + 8;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  F.ShowScore();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(test::ReadFile(F.FileOf(0)), before);
  EXPECT_EQ(F.Score().Unsaved(), std::vector<std::string>{"Anna"});
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextSaveError), "Could not save the score of Anna");
  EXPECT_TRUE(log.Has("TScreenScore.OnShow: the score 4560 of singer 1 could not be stored"))
      << log.All();
  // The next song is stored again and the message goes.
  F.ShowScore();
  EXPECT_EQ(Key(0, "scoreH1"), "4560");
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextSaveError), "");
}

TEST_F(ScoreScreen, AProfileFileThatIsAFolderOrAMissingProfileIsReported) {
  F.MakeProfiles({"Anna", "Björn"});
  std::filesystem::remove(F.FileOf(1));
  std::filesystem::create_directory(F.FileOf(1));
  F.Sing({1000, 2000, 3000}, 0);
  // Singer 3 names a profile that does not exist.
  F.Mode.SetPlayerNowPlayingData(2, 7, "Ghost");
  F.ShowScore();
  EXPECT_EQ(Key(0, "scoreE1"), "1000");
  EXPECT_TRUE(std::filesystem::is_directory(F.FileOf(1)));
  EXPECT_EQ(F.Score().Unsaved(), (std::vector<std::string>{"Björn", "Ghost"}));
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextSaveError), "Could not save the score of Björn, Ghost");
}

TEST_F(ScoreScreen, TheRatingFollowsTheTotal) {
  struct {
    int32_t Total;
    bool Dynamic;
    const char* Key;
  } cases[] = {
      {0, false, "SING_RATING_DEAF"},
      {2000, false, "SING_RATING_DEAF"},
      {2010, false, "SING_RATING_AMATEUR"},
      {9800, false, "SING_RATING_SUPERSTAR"},
      {9810, false, "SING_RATING_VOCALUMEN"},
      {10000, false, "SING_RATING_VOCALUMEN"},
      {10010, false, ""},
      {-10, false, ""},
      {2000000, true, "SING_RATING_DEAF"},
      {2005000, true, "SING_RATING_DEAF"}, // between two ranges: the lower one
      {2010000, true, "SING_RATING_AMATEUR"},
      {10000000, true, "SING_RATING_VOCALUMEN"},
      {10000500, true, "SING_RATING_VOCALUMEN"}, // 10000.5 thousands: halves to even
      {10001500, true, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ScoreRatingKey(c.Total, c.Dynamic), c.Key) << c.Total << " " << c.Dynamic;
}

TEST_F(ScoreScreen, ScoresArePaddedOrGroupedByThousands) {
  EXPECT_EQ(FormatScore(50, 4, false), "0050");
  EXPECT_EQ(FormatScore(1230, 5, false), "01230");
  EXPECT_EQ(FormatScore(123456, 5, false), "123456");
  EXPECT_EQ(FormatScore(10000000, 5, true), "10.000.000");
  EXPECT_EQ(FormatScore(1234567, 5, true), "1.234.567");
  EXPECT_EQ(FormatScore(999, 5, true), "999");
}

TEST_F(ScoreScreen, TheBoxShowsTheSingersPointsRatingAndLabel) {
  F.MakeProfiles({"Anna"});
  F.Sing({1000}, 0);
  F.ThePlayers.Player(0)->Score.ScoreLine = 50;
  F.ThePlayers.Player(0)->Score.ScoreGolden = 180;
  F.ShowScore();
  ASSERT_EQ(F.Boxes().Collections().size(), 1u);
  EXPECT_EQ(BoxText(0, kName), "Anna");
  EXPECT_EQ(BoxText(0, kNotes), "1000");
  EXPECT_EQ(BoxText(0, kLineBonus), "0050");
  EXPECT_EQ(BoxText(0, kGolden), "0180");
  EXPECT_EQ(BoxText(0, kTotal), "01230");
  EXPECT_EQ(BoxText(0, kRating), "Tone Deaf");
  EXPECT_EQ(BoxText(0, kLabel), "P1");
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextArtistTitle), "Mira Vale - Paper Lanterns");
  EXPECT_EQ(F.Score().TextOf(F.Score().FTextDifficultyLevel), "Difficulty: Easy");
  // The named texts are among the screen's texts once, not drawn twice.
  const auto& texts = F.Score().Text;
  EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                          [](const auto& t) { return t->FTextFull.find("Difficulty") == 0; }),
            1);
  // Placed alone in the middle, in the first player's pictures.
  EXPECT_FLOAT_EQ(F.Boxes().Collections()[0]->FThemeCollection.X, 173);
  EXPECT_EQ(F.Boxes().Collections()[0]->FThemeCollection.Static[kCard].Tex, "ScoreCard1");
}

TEST_F(ScoreScreen, BoxesArePlacedAndPaintedPerSinger) {
  F.MakeProfiles({"A", "B", "C", "D", "E", "F"});
  F.Sing({10, 20, 30, 40, 50, 60}, 3);
  F.ShowScore();
  ASSERT_EQ(F.Boxes().Collections().size(), 6u);
  const std::vector<TBoxPlace> places = ScoreBoxPlaces(6, 800);
  for (size_t i = 0; i < 6; ++i) {
    const TThemeCollection& box = F.Boxes().Collections()[i]->FThemeCollection;
    EXPECT_FLOAT_EQ(box.X, places[i].X) << i;
    EXPECT_FLOAT_EQ(box.Y, places[i].Y) << i;
    EXPECT_EQ(box.Static[kBarFill].Tex, "ScoreBarFill" + std::to_string(i + 1));
  }
  // The millions of Dynamic take a smaller total in the narrow boxes.
  const TThemeText& theme = Game.Theme().Score.MenuScore.Collections[4].Text[kTotal];
  const TThemeText& total = F.Boxes().Collections()[0]->Text[kTotal]->FThemeText;
  EXPECT_FLOAT_EQ(total.DeselectSize, theme.Size - 3);
  EXPECT_FLOAT_EQ(total.DeselectY, theme.Y + 4);
}

// The group of boxes laid out on the 800-unit canvas keeps its place
// relative to the middle of a canvas of every shape, each box on its row.
TEST(ScoreBoxes, TheGroupStaysInTheMiddleOfEveryCanvas) {
  for (auto [shape, canvasW] :
       {std::pair{"4:3", 800.f}, {"16:10", 960.f}, {"16:9", 1067.f}, {"21:9", 1400.f}})
    for (int32_t boxes = 1; boxes <= 6; ++boxes) {
      SCOPED_TRACE(std::string(shape) + ", " + std::to_string(boxes) + " boxes");
      const std::vector<TBoxPlace> here = ScoreBoxPlaces(boxes, canvasW);
      const std::vector<TBoxPlace> narrow = ScoreBoxPlaces(boxes, 800);
      ASSERT_EQ(here.size(), size_t(boxes));
      for (size_t i = 0; i < here.size(); ++i) {
        EXPECT_FLOAT_EQ(here[i].X - canvasW / 2, narrow[i].X - 400) << i;
        EXPECT_FLOAT_EQ(here[i].Y, narrow[i].Y) << i;
      }
    }
  EXPECT_TRUE(ScoreBoxPlaces(0, 1067).empty());
  EXPECT_TRUE(ScoreBoxPlaces(7, 1067).empty());
}

TEST_F(ScoreScreen, TheBarRisesForThreePointThreeSecondsWithATrail) {
  F.MakeProfiles({"Anna"});
  F.Sing({10000}, 0);
  F.ShowScore();
  EXPECT_FLOAT_EQ(F.Boxes().BarTarget(0), 1.0f);
  EXPECT_LT(F.Boxes().BarNow(0), 0.0f);
  Effects->Clear();
  Game.Tick(1.0);
  EXPECT_NEAR(F.Boxes().BarNow(0), 0.3f, 0.01f);
  EXPECT_GT(Effects->EffectArray.size(), 0u);
  // The fill stands on the bottom of the bar background, the cap on it.
  const TDrawObject& back = BoxStatic(0, kBarBack);
  const TDrawObject& fill = BoxStatic(0, kBarFill);
  const TDrawObject& cap = BoxStatic(0, kBarFillCap);
  const float full = back.H + BoxStatic(0, kBarBackCap).H;
  EXPECT_NEAR(fill.H, 0.3f * full - cap.H, 1.0f);
  EXPECT_FLOAT_EQ(fill.Y + fill.H, back.Y + back.H);
  EXPECT_FLOAT_EQ(cap.Y + cap.H, fill.Y);
  Game.Tick(2.2);
  EXPECT_LT(F.Boxes().BarNow(0), 1.0f);
  Game.Tick(0.2);
  EXPECT_FLOAT_EQ(F.Boxes().BarNow(0), 1.0f);
  EXPECT_NEAR(cap.Y, back.Y - BoxStatic(0, kBarBackCap).H, 0.01f);
  Effects->Clear();
  Game.Tick(0.5);
  EXPECT_EQ(Effects->EffectArray.size(), 0u); // full: no more trail
}

// The bars rise in the screen's model step: drawing a frame again (on a
// second monitor too) neither raises them nor leaves more trail.
TEST_F(ScoreScreen, DrawingAFrameAgainRaisesNoBar) {
  F.MakeProfiles({"Anna"});
  F.Sing({10000}, 0);
  F.ShowScore();
  Game.Tick(0.5);
  const float level = F.Boxes().BarNow(0);
  const float fillHeight = BoxStatic(0, kBarFill).H;
  ASSERT_GT(level, 0.1f);
  Effects->Clear();
  Game.Display().View();
  Game.Display().SetGeometry(2, 640, 480);
  Game.Display().View();
  EXPECT_EQ(F.Boxes().BarNow(0), level);
  EXPECT_EQ(BoxStatic(0, kBarFill).H, fillHeight);
  EXPECT_TRUE(Effects->EffectArray.empty());
  Game.Frame(0.1);
  EXPECT_NEAR(F.Boxes().BarNow(0), level + 0.1f * TMenuScore::kBarSpeed, 1e-5);
  EXPECT_FALSE(Effects->EffectArray.empty());
}

TEST_F(ScoreScreen, ANothingScoreLaysTheBarOutEmptyOnce) {
  F.MakeProfiles({"Anna", "Björn"});
  F.Sing({0, 5000}, 0);
  F.ShowScore();
  Game.Tick(0.5);
  EXPECT_FLOAT_EQ(F.Boxes().BarNow(0), 0.0f);
  EXPECT_FALSE(F.Boxes().Collections()[0]->Static[kBarFill]->FThemeStatic.Visible);
  EXPECT_FLOAT_EQ(BoxStatic(0, kBarFillCap).H, 0.0f);
  EXPECT_EQ(BoxText(0, kTotal), "00000");
}

TEST_F(ScoreScreen, WithThreeBoxesTheBarsStandStillAtTheirLevel) {
  F.MakeProfiles({"A", "B", "C"});
  F.Sing({2500, 5000, 10000}, 0);
  F.ShowScore();
  Effects->Clear();
  const float fill = BoxStatic(1, kBarFill).H;
  Game.Tick(1.0);
  EXPECT_FALSE(F.Boxes().BarsAnimate());
  for (int32_t i = 0; i < 3; ++i)
    EXPECT_FLOAT_EQ(F.Boxes().BarNow(i), F.Boxes().BarTarget(i)) << i;
  EXPECT_FLOAT_EQ(BoxStatic(1, kBarFill).H, fill);
  EXPECT_EQ(Effects->EffectArray.size(), 0u);
  // Each bar shows its own level, not a full one.
  EXPECT_LT(BoxStatic(0, kBarFill).H, BoxStatic(1, kBarFill).H);
  EXPECT_LT(BoxStatic(1, kBarFill).H, BoxStatic(2, kBarFill).H);
}

TEST_F(ScoreScreen, TwoMonitorsWithOneSingerShowTheSameBoxOnBoth) {
  F.MakeProfiles({"Anna"});
  F.Sing({5000}, 0);
  F.ShowScore();
  TMenuScore& boxes = F.Boxes();
  boxes.Initialize(2, 1, 0);
  ASSERT_EQ(boxes.Collections().size(), 1u);
  Effects->Clear();
  boxes.Step(0.1f);
  auto onScreen = [](int32_t screen) {
    return std::count_if(Effects->EffectArray.begin(), Effects->EffectArray.end(),
                         [&](const TEffect& e) { return e.Screen == screen; });
  };
  EXPECT_GT(onScreen(0), 0);
  EXPECT_EQ(onScreen(1), onScreen(0));
  const int32_t saved = DrawMetrics().ScreenCur;
  DrawMetrics().ScreenCur = 1;
  boxes.View();
  DrawMetrics().ScreenCur = saved;
  EXPECT_TRUE(boxes.Collections()[0]->FThemeCollection.Visible);
}

TEST_F(ScoreScreen, TwoMonitorsShareTheSingersBoxes) {
  F.MakeProfiles({"A", "B", "C", "D"});
  F.Sing({1000, 2000, 3000, 4000}, 0);
  F.ShowScore();
  TMenuScore& boxes = F.Boxes();
  boxes.Initialize(2, 4, 0);
  ASSERT_EQ(boxes.PlayersCount(0), 2);
  ASSERT_EQ(boxes.PlayersCount(1), 2);
  ASSERT_EQ(boxes.Collections().size(), 4u);
  EXPECT_FLOAT_EQ(boxes.Collections()[2]->FThemeCollection.X, 18);
  EXPECT_FLOAT_EQ(boxes.Collections()[3]->FThemeCollection.X, 387);
  const int32_t saved = DrawMetrics().ScreenCur;
  DrawMetrics().ScreenCur = 1;
  boxes.View();
  DrawMetrics().ScreenCur = saved;
  const bool visible[] = {false, false, true, true};
  for (size_t i = 0; i < 4; ++i)
    EXPECT_EQ(boxes.Collections()[i]->FThemeCollection.Visible, visible[i]) << i;
}

TEST_F(ScoreScreen, TheBarTargetStaysWithinEmptyAndFull) {
  EXPECT_FLOAT_EQ(ScoreBarTarget(15000, 10000), 1.0f);
  EXPECT_FLOAT_EQ(ScoreBarTarget(-50, 10000), 0.0f);
  EXPECT_FLOAT_EQ(ScoreBarTarget(5000, 0), 0.0f);
  EXPECT_FLOAT_EQ(ScoreBarTarget(2500, 10000), 0.25f);
}

TEST_F(ScoreScreen, MoreSingersThanPlayersAreGuarded) {
  F.MakeProfiles({"Anna"});
  F.Sing({3000}, 0);
  F.Mode.SetSingers(2); // a second singer with no player data and no points
  F.ThePlayers.SetCount(1);
  F.ShowScore();
  Game.Tick(0.2);
  ASSERT_EQ(F.Boxes().Collections().size(), 2u);
  EXPECT_EQ(BoxText(1, kTotal), "00000");
  EXPECT_EQ(BoxText(1, kName), "");
  EXPECT_TRUE(F.Score().Unsaved().empty());
}

TEST_F(ScoreScreen, ReturnPressedTwiceGoesToTheTopFiveOnce) {
  F.MakeProfiles({"Anna"});
  F.Sing({3000}, 0);
  F.ShowScore();
  Game.Press(keys::Return);
  Game.Press(keys::Return);
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenTop5);
  Game.FinishFade();
  EXPECT_EQ(Game.Current(), &F.Top5());
  Game.Tick(0.5);
  EXPECT_FALSE(Game.Display().Fading());
}

TEST_F(ScoreScreen, TheSungSongPlaysOnFromItsPreviewPoint) {
  Music->Init();
  test::TempDir songDir;
  test::WriteFile(songDir.path() / "music.wav", test::SineWav(8.0, 440));
  ASSERT_TRUE(Music->OpenMusic((songDir.path() / "music.wav").string()));
  F.MakeProfiles({"Anna"});
  F.Sing({3000}, 0);
  F.Song.Header.PreviewStart = 3.0;
  F.ShowScore();
  EXPECT_NEAR(Music->Position(), 3.0, 0.05);
  F.Song.Header.PreviewStart = -1;
  F.ShowScore();
  EXPECT_NEAR(Music->Position(), 2.0, 0.05); // a quarter of the song
}

} // namespace
} // namespace vx
