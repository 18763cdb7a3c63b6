// The top five: the best results of every profile for the song at the
// difficulty, in rows that appear one after another, and the way on.
#include "score_fixture.h"

#include "screens/sing/screen_sing.h"
#include "theme/theme.h"
#include "ui/element.h"
#include "ui/input.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// Members are built in the order they are declared, so Game exists before F takes a reference to
// it; every test gets a fresh harness and fixture.
class Top5Screen : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  test::ScoreFixture F{Game};

  // Stores `score` for profile `p` at `level` as the score screen does.
  void Store(int32_t p, int32_t level, int32_t score, int32_t part = 0) {
    const TSongHeader& h = F.Song.Header;
    // Clearing and then loading from disk before adding means the new result joins what the file
    // already holds. PrepareThree relies on this when it gives profile 2 a second result at
    // another difficulty.
    F.TheScores.ClearScoresForProfile(p);
    ASSERT_TRUE(F.TheScores.LoadScoresForProfile(p));
    ASSERT_TRUE(F.TheScores.AddScore(p, h.Artist, h.Title, h.Creator, level, score, part));
    ASSERT_TRUE(F.TheScores.SaveScoresForProfile(p));
  }
  TElement& Row(int32_t i) {
    TElement* row = F.List().Row(i);
    // EXPECT_NE records a failure naming the row index but lets the test go on.
    EXPECT_NE(row, nullptr) << i;
    return *row;
  }
  std::string RowText(int32_t i, const char* name) {
    auto* text = dynamic_cast<TMenuText*>(Row(i).GetElement(name));
    return text ? text->ElementData.Text : "<none>";
  }
  // The theme's row as the list builds it, before it is moved into place.
  TElementData ThemeRowPart(const char* name) {
    // A row built straight from the theme keeps its original position and delays, which the
    // expected values below are offset from. A null name returns the row's own data.
    auto row = ElementFactory->CreateElementFromTheme("TopFiveTopFiveList1", "TopFiveTopFiveList");
    return name ? row->GetElement(name)->ElementDataOrig : row->ElementDataOrig;
  }
  void PrepareThree() {
    F.MakeProfiles({"Anna", "Björn", "Chiara"});
    F.SetDifficulty(1);
    // The scores 7000, 9000 and 8000 at difficulty 1 order the rows Björn, Chiara, Anna.
    Store(0, 1, 7000);
    Store(1, 1, 9000);
    Store(2, 1, 8000);
    // If difficulty 2 were counted, this 9900 would put Chiara first.
    Store(2, 2, 9900); // another difficulty: not listed
  }
};

TEST_F(Top5Screen, ThreeResultsMakeThreeRowsAtTheirPlacesAndDelays) {
  PrepareThree();
  F.ShowTop5();
  ASSERT_EQ(F.List().PlayersCount(), 3);
  const TElementData row = ThemeRowPart(nullptr);
  const char* names[] = {"Björn", "Chiara", "Anna"};
  const char* scores[] = {"9000", "8000", "7000"};
  for (int32_t i = 0; i < 3; ++i) {
    // Each row sits 50 below the one before it, so row 2 is at the theme's Y plus 100.
    EXPECT_FLOAT_EQ(Row(i).ElementDataOrig.Y, row.Y + 50.0f * float(i)) << i;
    EXPECT_EQ(RowText(i, "TextName"), names[i]);
    EXPECT_EQ(RowText(i, "TextNumber"), std::to_string(i + 1));
    EXPECT_EQ(RowText(i, "TextScore"), scores[i]);
    // Every part of a row waits 0.05 longer per rank: the first row adds 0.05 to the theme's delay
    // and the third adds 0.15.
    for (const char* part : {"TextName", "TextScore", "StaticPlayerBox", "TextNumber"})
      EXPECT_NEAR(Row(i).GetElement(part)->ElementDataOrig.ShowAnimationDelay,
                  ThemeRowPart(part).ShowAnimationDelay + 0.05f * float(i + 1), 1e-5)
          << part << " " << i;
  }
  EXPECT_EQ(F.List().Row(3), nullptr);
  EXPECT_EQ(Game.Registry().ScreenTop5->GetElement("TextArtistTitle")->ElementData.Text,
            "Mira Vale - Paper Lanterns");
  EXPECT_EQ(Game.Registry().ScreenTop5->GetElement("TextDifficulty")->ElementData.Text,
            "Difficulty: Medium");
}

// A duet's results are the song's results, each row telling the part it was
// sung in: the part's name from the song, else the language's "Part 2".
TEST_F(Top5Screen, OnADuetEachRowTellsThePartSung) {
  F.MakeProfiles({"Anna", "Björn", "Chiara"});
  F.SetDifficulty(1);
  F.Song.Parts.resize(2);
  F.Song.Header.Duet = true;
  F.Song.Header.PartNames = {"Ann", ""};
  Store(0, 1, 7000, 1);
  Store(1, 1, 9000, 2);
  // Part 0 stores no part, so the row gets no suffix.
  Store(2, 1, 8000, 0); // sung before the song was a duet
  F.ShowTop5();
  ASSERT_EQ(F.List().PlayersCount(), 3);
  // Part 2 has an empty name in the song, so the language's text is used. Two spaces separate the
  // name from the bracket.
  EXPECT_EQ(RowText(0, "TextName"), "Björn  (Part 2)");
  EXPECT_EQ(RowText(1, "TextName"), "Chiara");
  EXPECT_EQ(RowText(2, "TextName"), "Anna  (Ann)");

  // The same results of a song of one part name no part.
  F.Song.Parts.resize(1);
  F.Song.Header.Duet = false;
  F.ShowTop5();
  EXPECT_EQ(RowText(0, "TextName"), "Björn");
  EXPECT_EQ(RowText(2, "TextName"), "Anna");
}

TEST_F(Top5Screen, EveryShowingHasTheSameShowTime) {
  PrepareThree();
  const float theme = F.List().ElementDataOrig.ShowAnimationTime;
  F.ShowTop5();
  const float first = F.List().ElementDataOrig.ShowAnimationTime;
  // The list's show time grows by the three rows' delays, 0.05 + 0.10 + 0.15 = 0.30 over the
  // theme's value.
  EXPECT_NEAR(first, theme + 0.05f + 0.10f + 0.15f, 1e-5);
  Game.Tick(0.5);
  // A second showing must neither add the delays again nor keep the previous rows.
  F.ShowTop5();
  EXPECT_FLOAT_EQ(F.List().ElementDataOrig.ShowAnimationTime, first);
  EXPECT_FLOAT_EQ(F.List().ElementData.ShowAnimationTime, first);
  EXPECT_EQ(F.List().PlayersCount(), 3);
  EXPECT_EQ(F.List().Elements.size(), 3u); // the old rows are gone
}

TEST_F(Top5Screen, TheRowsAppearOneAfterAnother) {
  PrepareThree();
  F.ShowTop5();
  auto nameVisible = [&](int32_t i) { return Row(i).GetElement("TextName")->ElementData.Visible; };
  const float delay = ThemeRowPart("TextName").ShowAnimationDelay;
  // At delay + 0.07 the first row, due at delay + 0.05, is shown and the third, due at + 0.15, is
  // not. After another 0.1, at + 0.17, the third is shown too.
  Game.Tick(delay + 0.07);
  EXPECT_TRUE(nameVisible(0));
  EXPECT_FALSE(nameVisible(2));
  Game.Tick(0.1);
  EXPECT_TRUE(nameVisible(2));
}

TEST_F(Top5Screen, NoResultMeansNoRows) {
  F.MakeProfiles({"Anna"});
  F.SetDifficulty(0);
  F.ShowTop5();
  EXPECT_EQ(F.List().PlayersCount(), 0);
  EXPECT_TRUE(F.List().Elements.empty());
}

TEST_F(Top5Screen, AnAvatarTakesThePlaceOfTheRankNumber) {
  F.MakeProfiles({"Anna", "Björn"});
  F.SetDifficulty(0);
  Store(0, 0, 5000);
  Store(1, 0, 4000);
  // Profile 0 gets an avatar file that exists; profile 1 names one that does not, so its row keeps
  // the rank number.
  test::WriteFile(F.Profiles.ProfileFolder(0) / "me.jpg", EncodeJpeg(TImage(32, 32, 3), 90));
  F.Profiles.Profile[0].AvatarName = "me.jpg";
  F.Profiles.Profile[1].AvatarName = "missing.jpg";
  F.ShowTop5();
  Game.Tick(1.0);
  auto* number0 = Row(0).GetElement("TextNumber");
  auto* number1 = Row(1).GetElement("TextNumber");
  auto* box0 = dynamic_cast<TMenuStatic*>(Row(0).GetElement("StaticPlayerBox"));
  auto* box1 = dynamic_cast<TMenuStatic*>(Row(1).GetElement("StaticPlayerBox"));
  ASSERT_TRUE(box0 && box1);
  EXPECT_FALSE(number0->ElementData.Display);
  EXPECT_FALSE(number0->ElementData.Visible);
  EXPECT_NE(box0->FDrawObject.Name.find("me.jpg"), std::string::npos) << box0->FDrawObject.Name;
  EXPECT_FLOAT_EQ(box0->ElementData.ColR, 1.0f);
  EXPECT_TRUE(number1->ElementData.Display);
  EXPECT_TRUE(number1->ElementData.Visible);
  EXPECT_EQ(box1->FDrawObject.Name.find("missing"), std::string::npos);
}

TEST_F(Top5Screen, DynamicScoresAreGroupedOthersArePlain) {
  // Only Dynamic scores are grouped by dots; unlike FormatScore, no zeros are padded in front.
  EXPECT_EQ(FormatTop5Score(1234567, true), "1.234.567");
  EXPECT_EQ(FormatTop5Score(1230, false), "1230");
  EXPECT_EQ(FormatTop5Score(50, false), "50");
}

TEST_F(Top5Screen, ReturnPressedTwiceContinuesOnce) {
  PrepareThree();
  F.ShowTop5();
  Game.Press(keys::Return);
  // The second press comes while the first change is under way and must not start another.
  Game.Press(keys::Return);
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenSong);
  Game.FinishFade();
  Game.Tick(0.5);
  EXPECT_EQ(Game.Display().ActualScreen, &Game.Registry().ScreenSong);
  EXPECT_FALSE(Game.Display().Fading());
}

TEST_F(Top5Screen, LeavingLetsGoOfTheLoadedResults) {
  PrepareThree();
  F.ShowTop5();
  // Showing the list loads each profile's results into memory. Escape empties them all, and
  // showing again rereads the files.
  EXPECT_FALSE(F.Profiles.Profile[1].Song.empty());
  Game.Press(keys::Escape);
  Game.FinishFade();
  for (const TProfileEntry& entry : F.Profiles.Profile)
    EXPECT_TRUE(entry.Song.empty()) << entry.Name;
  // Shown again, it reads them from disk.
  F.ShowTop5();
  EXPECT_EQ(F.List().PlayersCount(), 3);
}

TEST_F(Top5Screen, AfterTheJukeboxItGoesBackToTheJukebox) {
  // A sing screen set to quit to 1 makes the top five continue to the jukebox instead of song
  // selection.
  Game.Registry().ScreenSing = std::make_unique<TScreenSing>();
  static_cast<TScreenSing&>(*Game.Registry().ScreenSing).SetScreenAfterQuit(1);
  F.ShowTop5();
  Game.Press(keys::Return);
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenJukebox);
}

TEST_F(Top5Screen, APartyGoesOnToTheNextRoundAndAfterTheLastToTheMainMenu) {
  F.MakeProfiles({"Anna", "Björn", "Chiara"});
  F.Mode.SetMode(gmModeParty);
  F.Mode.SetMicrophones(1);
  F.Mode.SetSingers(1);
  F.Mode.SetPlayers(2);
  F.Mode.SetPlayerData(0, 0, "Anna");
  F.Mode.SetPlayerData(1, 1, "Björn");
  // Two players with one singer each time give two rounds, as the assert checks.
  F.Mode.ModeReady();
  ASSERT_EQ(F.Mode.Rounds(), 2);
  F.ShowTop5();
  // Keypad Enter counts as confirming: it moves to round 1 and opens the now-playing screen.
  Game.Press(keys::KPEnter);
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenNowPlaying);
  EXPECT_EQ(F.Mode.Round(), 1);
  Game.FinishFade();
  F.ShowTop5();
  // On the last round, Backspace ends the party at the main menu without moving the round on.
  Game.Press(keys::Backspace);
  EXPECT_EQ(Game.Display().NextScreen, &Game.Registry().ScreenMain);
  EXPECT_EQ(F.Mode.Round(), 1);
}

TEST_F(Top5Screen, CtrlHAndCtrlSHideAndShowTheList) {
  PrepareThree();
  F.ShowTop5();
  Game.Tick(1.0);
  // A plain 'h' must leave the list alone. The 1.5-second ticks give each hide or show animation
  // time to finish.
  Game.Press('h');
  Game.Tick(1.5);
  EXPECT_TRUE(F.List().ElementData.Visible); // without Ctrl: nothing
  Game.Press('h', U'h', kmLCtrl);
  Game.Tick(1.5);
  EXPECT_FALSE(F.List().ElementData.Visible);
  // Either Ctrl key works: left Ctrl hides the list and right Ctrl shows it.
  Game.Press('s', U's', kmRCtrl);
  Game.Tick(1.5);
  EXPECT_TRUE(F.List().ElementData.Visible);
}

} // namespace
} // namespace vx
