// The per-screen records over a small fixture: the cover and equalizer
// defaults, the score screen's per-player prefix lists, fixed array sizes,
// the main menu descriptions and the music names.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "config/language.h"
#include "render/colors.h"
#include "support/test_support.h"
#include "theme/theme.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// Collects section names in list order, so comparisons catch both wrong members and wrong order.
std::vector<std::string> Names(const std::vector<TThemeStatic>& statics) {
  std::vector<std::string> names;
  for (const auto& s : statics)
    names.push_back(s.Name);
  return names;
}

class ThemeScreensTest : public ::testing::Test {
protected:
  void SetUp() override {
    fs::copy_file(test::SourceDir() / "tests/theme/fixtures/screens.ini", Dir / "Screens.ini");
    // Only these two keys get translations; every other text key stays as written, which the
    // description tests rely on.
    Language.Entry.push_back({"SING_SING", "Sing!"});
    Language.Entry.push_back({"SING_OPTIONS_GAME", "Game"});
    Theme.SetColors(&Colors);
    Theme.SetLanguage(&Language);
    Theme.SetFolder(Dir.path().string() + "/");
    Theme.LoadList();
    // The list is scanned after the copy, so the theme is found under the Name its file gives.
    ASSERT_TRUE(Theme.LoadTheme("Screens", 0));
  }

  test::TempDir Dir;
  TColors Colors;
  TLanguage Language;
  TTheme Theme;
};

TEST_F(ThemeScreensTest, CoverAndEqualizerDefaults) {
  const TThemeCover& song = Theme.Song.Cover;
  EXPECT_EQ(song.X, 300);
  EXPECT_EQ(song.Y, 190);
  EXPECT_EQ(song.W, 300);
  EXPECT_EQ(song.H, 200);
  EXPECT_EQ(song.Style, 4);
  EXPECT_EQ(song.Z, 0);
  EXPECT_FALSE(song.Reflections);

  EXPECT_EQ(Theme.Jukebox.Cover.X, 10);
  // Reflections are on only for the value 1, so the jukebox cover's setting leaves them off.
  EXPECT_FALSE(Theme.Jukebox.Cover.Reflections) << "only 1 switches reflections on";

  const TThemeEqualizer& eq = Theme.Song.Equalizer;
  EXPECT_TRUE(eq.Visible);
  EXPECT_FALSE(eq.Direction);
  EXPECT_EQ(eq.W, 3);
  EXPECT_EQ(eq.H, 8);
  EXPECT_EQ(eq.Space, 1);
  EXPECT_EQ(eq.Bands, 5);
  EXPECT_EQ(eq.Length, 12);
  EXPECT_DOUBLE_EQ(eq.Alpha, 1);
  EXPECT_DOUBLE_EQ(eq.Z, 1);
}

// Each player's statics form a prefix list in file order: player 2 lists B, A, C as the file has
// them, not sorted, and a player with no sections gets an empty list.
TEST_F(ThemeScreensTest, ScorePlayerStaticsArePrefixListsInFileOrder) {
  EXPECT_EQ(Names(Theme.Score.PlayerStatic[0]), (std::vector<std::string>{"ScorePlayer1StaticA"}));
  EXPECT_EQ(Names(Theme.Score.PlayerStatic[1]),
            (std::vector<std::string>{"ScorePlayer2StaticB", "ScorePlayer2StaticA",
                                      "ScorePlayer2StaticC"}));
  EXPECT_TRUE(Theme.Score.PlayerStatic[5].empty());
  // Sing.Static is a prefix list, so it also holds the vignette and time sections that are loaded
  // on their own into StaticVignette and StaticTime.
  EXPECT_EQ(Names(Theme.Sing.Static),
            (std::vector<std::string>{"SingStaticVignette", "SingStaticTime", "SingStatic"}));
  EXPECT_EQ(Theme.Sing.StaticVignette.Tex, "Vignette");
  EXPECT_EQ(Theme.Sing.StaticTime.Tex, "Time");
}

TEST_F(ThemeScreensTest, FixedArraysReadOnlyTheirSections) {
  EXPECT_FLOAT_EQ(Theme.Profile.ButtonProfile[1].X, 20);
  // Array slots the loader does not read keep 0, even when the file has a section for them.
  EXPECT_FLOAT_EQ(Theme.Profile.ButtonProfile[5].X, 0) << "player 7 is not read";
  EXPECT_FLOAT_EQ(Theme.SongMenu.Button[2].X, 3);
  EXPECT_FLOAT_EQ(Theme.SongMenu.Button[3].X, 0) << "the fourth song menu button is never read";
  EXPECT_FLOAT_EQ(Theme.Main.ButtonLogin.X, 5);
}

TEST_F(ThemeScreensTest, DescriptionsMatchTheButtonsTheMenusAdd) {
  // Sing, jukebox, options, exit: the main menu adds no login button.
  EXPECT_EQ(Theme.Main.Description, (std::vector<std::string>{"Sing!", "SING_MAIN_JUKEBOX",
                                                              "SING_GAME_OPTIONS", "SING_EXIT"}));
  EXPECT_EQ(Theme.Main.DescriptionLong[2], "SING_GAME_OPTIONS_DESC");
  // The description texts start out showing the first button's descriptions, SING_SING and its
  // _DESC key.
  EXPECT_EQ(Theme.Main.TextDescription.Text, "Sing!");
  EXPECT_EQ(Theme.Main.TextDescriptionLong.Text, "SING_SING_DESC");
  ASSERT_EQ(Theme.Options.Description.size(), 8u);
  EXPECT_EQ(Theme.Options.Description.back(), "SING_OPTIONS_EXIT");
  EXPECT_EQ(Theme.Options.TextDescription.Text, "Game");
}

TEST_F(ThemeScreensTest, MusicNamesStayInsideTheirFolder) {
  // A music name that would lead out of the theme's folder is dropped to empty, while a path into
  // a sub-folder is kept.
  EXPECT_EQ(Theme.Main.Music, "");
  EXPECT_EQ(Theme.Help.Music, "sub/tune.mp3");
}

TEST_F(ThemeScreensTest, EveryScreenSectionIsAskedFor) {
  // RequestedSections records every section name the loader asks for; prefix lists appear with a
  // trailing "*", as Top5TextNumber* does.
  const auto& asked = Theme.RequestedSections();
  for (const char* section : {"WelcomeBackground",
                              "LoadingStaticProgress",
                              "ProfilePasswordButton3",
                              "MainButtonExit",
                              "ModeButtonTournament",
                              "NameButtonPlayer6",
                              "LevelButtonDynamic",
                              "NowPlayingCollectionPlayer",
                              "SongCover",
                              "SongEqualizer",
                              "SongButtonAvatar6",
                              "SongMenuDownloadStaticProgress",
                              "SongDetailsButtonBack",
                              "JukeboxCover",
                              "SongLoadingTextDesc",
                              "Sing3P3ScoreText",
                              "SingSingData",
                              "ScoreScore",
                              "ScoreStaticLevelRound6",
                              "Top5TextNumber*",
                              "OptionsButtonNetwork",
                              "OptionsGraphicsSelectResolution",
                              "OptionsRecordTextConsole",
                              "OptionsNetworkSelectAutoSongUpdatesArrowRight",
                              "HelpTextDescription",
                              "HelpCollectionLegend"})
    EXPECT_TRUE(asked.count(section)) << section;
}

} // namespace
} // namespace vx
