// The party's now-playing screen (round text and the singers' places) and
// the song-loading screen with its credits and its one fade to the singing.
#include "setup_fixture.h"

#include "core/commandline.h"
#include "screens/setup/screen_now_playing.h"
#include "screens/setup/screen_song_loading.h"
#include "support/recording_target.h"
#include "theme/skin.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace vx {
namespace {

using S = TMenuSound;

// --- now playing ------------------------------------------------------------------

class NowPlaying : public ::testing::Test {
protected:
  TScreenNowPlaying& Screen() { return G.Screen<TScreenNowPlaying>(&TScreens::ScreenNowPlaying); }
  // A game of `singers` at once out of `players`, named "P1" ...
  void Prepare(TGameModeType mode, int32_t singers, int32_t players) {
    G.Mode().SetMode(mode);
    G.Mode().SetMicrophones(singers);
    G.Mode().SetSingers(singers);
    G.Mode().SetPlayers(players);
    for (int32_t i = 0; i < players; ++i)
      G.Mode().SetPlayerData(i, i, "P" + std::to_string(i + 1));
    G.Mode().ModeReady();
  }
  // Draws one frame and tells whether a singer's card (the theme's 230 x 64
  // panel, its top centre at the place) was drawn at (x, y).
  bool CardDrawnAt(float x, float y) {
    return test::DrewQuadAt(G.F.Game.Target(), x - 115, y, x + 115, y + 64);
  }
  void DrawFrame() {
    G.F.Game.ClearDrawing();
    G.F.Game.Frame();
  }

  test::SetupFixture G;
};

TEST_F(NowPlaying, ALoneSingerStandsInTheMiddle) {
  Prepare(gmModeParty, 1, 3);
  G.Show(&TScreens::ScreenNowPlaying);
  DrawFrame();
  EXPECT_TRUE(Screen().PlayerVisible(0));
  EXPECT_EQ(Screen().PlayerText(0), "P1");
  for (int32_t i = 1; i < 6; ++i)
    EXPECT_FALSE(Screen().PlayerVisible(i)) << i;
  EXPECT_TRUE(CardDrawnAt(400, 400));
  EXPECT_FALSE(CardDrawnAt(150, 380));
  EXPECT_EQ(Screen().RoundText(), "Round 1/3");
}

TEST_F(NowPlaying, SixSingersStandInTwoRowsOfThree) {
  Prepare(gmModeNormal, 6, 6);
  G.Show(&TScreens::ScreenNowPlaying);
  DrawFrame();
  const float xs[] = {150, 400, 650};
  const float ys[] = {380, 470};
  for (int32_t i = 0; i < 6; ++i) {
    EXPECT_TRUE(Screen().PlayerVisible(i));
    EXPECT_EQ(Screen().PlayerText(i), "P" + std::to_string(i + 1));
    EXPECT_TRUE(CardDrawnAt(xs[i % 3], ys[i / 3])) << i;
  }
  EXPECT_FALSE(CardDrawnAt(400, 400));
  EXPECT_EQ(Screen().RoundText(), "Round 1/1");
}

// Rows of up to three cards 250 units apart, each row centred on the canvas
// of the window's shape.
TEST(NowPlayingPlaces, EachRowIsCentredOnTheCanvas) {
  struct TCase {
    int32_t Singers;
    float CanvasW;
    std::vector<std::pair<float, float>> Places;
  };
  const TCase cases[] = {
      {1, 800, {{400, 400}}},
      {2, 800, {{275, 380}, {525, 380}}},
      {4, 800, {{150, 380}, {400, 380}, {650, 380}, {400, 470}}},
      {5, 1067, {{283.5f, 380}, {533.5f, 380}, {783.5f, 380}, {408.5f, 470}, {658.5f, 470}}},
      {3, 1400, {{450, 380}, {700, 380}, {950, 380}}},
      {1, 960, {{480, 400}}},
  };
  for (const TCase& c : cases)
    for (size_t i = 0; i < c.Places.size(); ++i) {
      const auto place = TScreenNowPlaying::PlaceOf(int32_t(i), c.Singers, c.CanvasW);
      EXPECT_FLOAT_EQ(place.X, c.Places[i].first) << c.Singers << " on " << c.CanvasW << ": " << i;
      EXPECT_FLOAT_EQ(place.Y, c.Places[i].second) << c.Singers << " on " << c.CanvasW;
    }
}

TEST_F(NowPlaying, TheRoundTextCountsFromOneAndTheSingersFollowTheRound) {
  Prepare(gmModeParty, 2, 4);
  ASSERT_TRUE(G.Mode().NextRound());
  G.Show(&TScreens::ScreenNowPlaying);
  EXPECT_EQ(Screen().RoundText(), "Round 2/6");
  EXPECT_EQ(Screen().PlayerText(0), "P3");
  EXPECT_EQ(Screen().PlayerText(1), "P4");
  EXPECT_FALSE(Screen().PlayerVisible(2));
  // Fewer singers on a later showing hide the cards left over.
  Prepare(gmModeParty, 1, 2);
  G.Show(&TScreens::ScreenNowPlaying);
  EXPECT_FALSE(Screen().PlayerVisible(1));
  EXPECT_EQ(Screen().RoundText(), "Round 1/2");
}

TEST_F(NowPlaying, ReturnBackspaceAndEscapeAllGoOnToTheSongSelection) {
  for (uint32_t key : {keys::Return, keys::Backspace, keys::Escape, keys::KPEnter}) {
    Prepare(gmModeParty, 1, 2);
    G.Show(&TScreens::ScreenNowPlaying);
    const auto step = G.Press(key);
    EXPECT_EQ(step.Fade, G.Slot(&TScreens::ScreenSong)) << key;
    EXPECT_EQ(step.Sounds, std::vector<S>{S::Start});
  }
  // The party's song list was built on the way.
  EXPECT_TRUE(G.F.Song().FInitialized);
}

TEST(NowPlayingWithoutSongs, StaysWhereItIs) {
  test::SetupFixture g(0);
  g.Mode().SetMode(gmModeParty);
  g.Mode().SetSingers(1);
  g.Show(&TScreens::ScreenNowPlaying);
  for (uint32_t key : {keys::Return, keys::Escape}) {
    const auto step = g.Press(key);
    EXPECT_EQ(step.Fade, nullptr);
    EXPECT_TRUE(step.Sounds.empty());
  }
}

// --- song loading -------------------------------------------------------------------

class SongLoading : public ::testing::Test {
protected:
  SongLoading() {
    CommandLine->Settings.Velkor8 = true;
    Rebuild();
    G.F.InstallSingScreen();
  }
  void Rebuild() { G.Registry().ScreenSongLoading = std::make_unique<TScreenSongLoading>(); }
  TScreenSongLoading& Screen() {
    return G.Screen<TScreenSongLoading>(&TScreens::ScreenSongLoading);
  }
  // Frames of 1/60 s for `seconds`; the times (since the first of them) at
  // which a fade started, and where each went.
  std::vector<std::pair<double, PScreen>> Fades(double seconds) {
    std::vector<std::pair<double, PScreen>> fades;
    bool fading = G.F.Game.Display().Fading();
    const int32_t frames = int32_t(seconds * 60 + 0.5);
    for (int32_t i = 1; i <= frames; ++i) {
      G.F.Game.Frame(1.0 / 60);
      const bool now = G.F.Game.Display().Fading();
      if (now && !fading)
        fades.emplace_back(i / 60.0, G.F.Game.Display().NextScreen);
      fading = now;
    }
    return fades;
  }

  test::SetupFixture G;
};

TEST_F(SongLoading, FadesToTheSingScreenOnceFourSecondsAfterEachShowing) {
  // Shown twice, and with a quality that draws it on through the fade away.
  for (int32_t quality : {0, 0, 2}) {
    G.F.Options().Settings.Quality = quality;
    G.Show(&TScreens::ScreenSongLoading);
    const auto fades = Fades(6);
    ASSERT_EQ(fades.size(), 1u) << quality;
    EXPECT_NEAR(fades[0].first, 4.0, 1.5 / 60);
    EXPECT_EQ(fades[0].second, G.Slot(&TScreens::ScreenSing));
    EXPECT_EQ(G.F.Game.Current(), G.Registry().ScreenSing.get());
  }
}

TEST_F(SongLoading, StepsBackToTheSongSelectionAndThenLeadsNowhere) {
  G.F.Song().Reset();
  // With the higher qualities the screen left is still drawn, and its time
  // runs on, while the fade away from it runs.
  for (int32_t quality : {0, 2}) {
    G.F.Options().Settings.Quality = quality;
    G.Show(&TScreens::ScreenSongLoading);
    EXPECT_TRUE(Fades(3.9).empty());
    G.Sounds.clear();
    G.F.Game.Press(keys::Escape); // just before the four seconds
    EXPECT_EQ(G.F.Game.Display().NextScreen, G.Slot(&TScreens::ScreenSong));
    EXPECT_EQ(G.Sounds, std::vector<S>{S::Back});
    EXPECT_TRUE(Fades(2).empty()) << quality;
    EXPECT_EQ(G.F.Game.Current(), &G.F.Song());
  }
}

// The credit's time runs in the model step: a frame drawn again (a second
// monitor, a screenshot) neither shortens it nor starts the singing early.
TEST_F(SongLoading, DrawingAFrameAgainLeavesTheCreditsTimeAsItWas) {
  G.Show(&TScreens::ScreenSongLoading);
  EXPECT_TRUE(Fades(3.95).empty());
  const double timer = Screen().Timer;
  const float animation = Screen().ElementData.AnimationTimer;
  for (int i = 0; i < 10; ++i)
    G.F.Game.Display().View();
  EXPECT_EQ(Screen().Timer, timer);
  EXPECT_EQ(Screen().ElementData.AnimationTimer, animation);
  EXPECT_FALSE(G.F.Game.Display().Fading());
  G.F.Game.Frame(0.02);
  EXPECT_NEAR(Screen().Timer, timer + 0.02, 1e-6);
  EXPECT_NEAR(Screen().ElementData.AnimationTimer, animation + 0.02f, 1e-5);
}

TEST_F(SongLoading, EveryCreditHasItsOwnTextAndTheShippedSkinItsPicture) {
  std::set<std::string> texts;
  for (int32_t i = 0; i < TScreenSongLoading::kCredits; ++i) {
    const std::string& text = TScreenSongLoading::CreditText(i);
    EXPECT_FALSE(text.empty());
    texts.insert(text);
    EXPECT_TRUE(Screen().HasPicture(i)) << i + 1;
  }
  EXPECT_EQ(texts.size(), size_t(TScreenSongLoading::kCredits));
  G.Show(&TScreens::ScreenSongLoading);
  EXPECT_EQ(texts.count(Screen().TextOf(Screen().TextDesc)), 1u);
  for (int32_t i : {0, 12, 24}) {
    Screen().ShowCredit(i);
    EXPECT_EQ(Screen().TextOf(Screen().TextDesc), TScreenSongLoading::CreditText(i));
    const TMenuStatic& image = *Screen().Static[size_t(Screen().StaticImage)];
    EXPECT_TRUE(image.FThemeStatic.Visible);
    const std::string file = "Credits/" + std::to_string(i + 1) + ".png";
    EXPECT_EQ(Skin->GetTextureFileName(image.FThemeStatic.Tex).find(file) != std::string::npos,
              true)
        << image.FThemeStatic.Tex;
  }
}

TEST_F(SongLoading, ASkinWithFewerPicturesShowsTheOtherCreditsAsTextAlone) {
  test::TempDir skin;
  std::filesystem::create_directories(skin.path() / "Credits");
  const std::filesystem::path shipped = test::SourceDir() / "data/Skins/Lumen/Credits";
  for (const char* name : {"1.png", "3.png"})
    std::filesystem::copy_file(shipped / name, skin.path() / "Credits" / name);
  const std::string saved = Skin->SkinPath;
  Skin->SkinPath = skin.path().string() + "/";
  Rebuild();
  EXPECT_TRUE(Screen().HasPicture(0));
  EXPECT_FALSE(Screen().HasPicture(1));
  EXPECT_TRUE(Screen().HasPicture(2));
  G.Show(&TScreens::ScreenSongLoading);
  for (int32_t i : {1, 2, 7, 0}) {
    Screen().ShowCredit(i);
    G.F.Game.Frame();
    const TMenuStatic& image = *Screen().Static[size_t(Screen().StaticImage)];
    EXPECT_EQ(image.FThemeStatic.Visible, Screen().HasPicture(i)) << i;
    EXPECT_EQ(Screen().TextOf(Screen().TextDesc), TScreenSongLoading::CreditText(i));
  }
  Skin->SkinPath = saved;
}

TEST(SongLoadingWithoutSwitch, HasNoCreditAndStillShows) {
  test::SetupFixture g(0);
  auto& screen = g.Screen<TScreenSongLoading>(&TScreens::ScreenSongLoading);
  EXPECT_EQ(screen.StaticImage, -1);
  EXPECT_EQ(screen.TextDesc, -1);
  g.Show(&TScreens::ScreenSongLoading);
  screen.ShowCredit(3);
  g.F.Game.Frame();
  EXPECT_EQ(screen.TextOf(screen.TextDesc), "");
}

} // namespace
} // namespace vx
