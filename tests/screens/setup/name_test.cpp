// The name screen: each player on a profile of their own, profiles stepped,
// renamed by typing, made and deleted, and the choice confirmed onto disk.
#include "config/options.h"
#include "game/game_mode.h"
#include "game/profile.h"
#include "screens/setup/screen_name.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/display.h"
#include "ui/input.h"

#include <gtest/gtest.h>

#include <set>

namespace vx {
namespace {

namespace fs = std::filesystem;

// A screen that carries only its name. It fills the registry slots the name screen can fade to or
// back to, so a test can check which slot a fade aims at without building those screens.
class TStandIn : public TScreen {
public:
  explicit TStandIn(const std::string& name) : TScreen(name) {}
};

// Each test gets its own temporary folder, game mode and profile store. The ScopedGlobal members
// are declared after Mode and Profiles, so they are destroyed first and give the globals back
// while both objects still exist.
class NameScreen : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  test::TempDir Dir;
  TGameMode Mode;
  TProfile Profiles;
  test::ScopedGlobal<TGameMode> ModeGlobal{GameMode, &Mode};
  test::ScopedGlobal<TProfile> ProfileGlobal{Profile, &Profiles};

  void SetUp() override {
    // The store points into the test's own temporary folder and is loaded before any showing. With
    // that folder empty, the first showing is expected to make one profile per player.
    Profiles.SetFolder((Dir.path() / "Profiles").string());
    Profiles.LoadProfiles();
    Game.Registry().ScreenLevel = std::make_unique<TStandIn>("ScreenLevel");
    Game.Registry().ScreenMicrophoneCount = std::make_unique<TStandIn>("ScreenMicrophoneCount");
    Game.Registry().ScreenPlayerCount = std::make_unique<TStandIn>("ScreenPlayerCount");
    Game.Registry().ScreenName = std::make_unique<TScreenName>();
  }

  // ASSERT_TRUE in a void helper only returns from the helper. A failed create is reported, but
  // the calling test goes on running.
  void MakeProfiles(std::initializer_list<const char*> names) {
    for (const char* name : names)
      ASSERT_TRUE(Profiles.CreateProfile(name)) << name;
  }

  // A normal game for `players` singers, every slot set to the player's own
  // position, then a new screen shown, as the chain shows it afresh.
  TScreenName& Open(int32_t players, TGameModeType mode = gmModeNormal) {
    Mode.SetMode(mode);
    Mode.SetMicrophones(players);
    Mode.SetSingers(players);
    Mode.SetPlayers(players);
    // Every slot up to kMaxPlayers is set, not just the first `players`, so a slot never starts
    // with a value left over from an earlier Open in the same test.
    for (int32_t i = 0; i < TGameMode::kMaxPlayers; ++i)
      Game.Options().Settings.ProfileNum[size_t(i)] = i;
    ShowAfresh();
    // Sounds from the showing are dropped, so a test sees only the sounds of its own key presses.
    Game.ClearSounds();
    return Screen();
  }

  // A new TScreenName per showing starts with no focus, typing or armed delete left over. Tests
  // that change ProfileNum after Open call this so the new value is read at show time.
  void ShowAfresh() {
    Game.Registry().ScreenName = std::make_unique<TScreenName>();
    Game.Show(&Game.Registry().ScreenName);
  }

  // The static_cast relies on SetUp and ShowAfresh having placed a TScreenName in this slot.
  TScreenName& Screen() { return static_cast<TScreenName&>(*Game.Registry().ScreenName); }
  int32_t Slot(int32_t player) { return Game.Options().Settings.ProfileNum[size_t(player)]; }
  // The character argument is always 0, so this sends only keys that type nothing; typing goes
  // through Game.Type instead.
  void Press(uint32_t key, uint32_t modifiers = 0) { Game.Press(key, 0, modifiers); }
  // Compares the address of the registry slot the fade targets, not a screen pointer.
  bool FadingTo(std::unique_ptr<TScreen>& slot) { return Game.Display().NextScreen == &slot; }
};

// On an empty folder, four players get four distinct profiles. Each slot holds its own index, and
// each caption is that profile's name.
TEST_F(NameScreen, AFreshFolderGetsAProfileForEveryPlayerAndEachShowsItsOwn) {
  TScreenName& screen = Open(4);
  ASSERT_EQ(4, Profiles.GetProfilesCount());
  std::set<std::string> shown;
  for (int32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(i, Slot(i));
    EXPECT_EQ(Profiles.Profile[size_t(i)].Name, screen.Caption(i));
    shown.insert(screen.Caption(i));
  }
  EXPECT_EQ(4u, shown.size());
  EXPECT_EQ("", screen.Caption(4)); // past the players: nothing, never a crash
}

// Three profiles, with slots -1, 7 and -1. Slot 0 becomes 0, slot 1 is pulled back from 7 to the
// last index, 2, and slot 2 becomes its own index, 2.
TEST_F(NameScreen, UnsetAndStaleSlotsComeInsideTheList) {
  MakeProfiles({"Ada", "Ben", "Cleo"});
  Mode.SetMode(gmModeNormal);
  Mode.SetSingers(3);
  Mode.SetPlayers(3);
  Game.Options().Settings.ProfileNum = {-1, 7, -1, 0, 0, 0};
  Game.Show(&Game.Registry().ScreenName);
  EXPECT_EQ(0, Slot(0)); // -1 takes the player's own position
  EXPECT_EQ(2, Slot(1)); // past the end comes back to the last
  EXPECT_EQ(2, Slot(2));
  // Profile 1 is still Ben, yet player 1 shows Cleo, so the caption follows the corrected slot 2
  // and not the stale 7.
  EXPECT_EQ("Ben", Profiles.Profile[1].Name);
  EXPECT_EQ("Cleo", Screen().Caption(1));
}

// For 3 players: two Rights focus player 2, and Up moves its slot from 2 to 1, which player 1
// already holds. Return then gives no fade, the back sound, and a console line containing "own".
TEST_F(NameScreen, ADuplicateChoiceIsRefusedForEveryPlayerCount) {
  MakeProfiles({"Ada", "Ben", "Cleo", "Dora", "Emil", "Fay"});
  for (int32_t players = 2; players <= 6; ++players) {
    SCOPED_TRACE(players);
    TScreenName& screen = Open(players);
    // The last player steps back onto the profile of the one before.
    for (int32_t i = 1; i < players; ++i)
      Press(keys::Right);
    EXPECT_EQ(players - 1, screen.FocusedPlayer());
    Game.Press(keys::Up);
    EXPECT_EQ(players - 2, Slot(players - 1));
    Game.ClearSounds();
    Press(keys::Return);
    EXPECT_FALSE(Game.Display().Fading());
    EXPECT_EQ(std::vector<std::string>{"back"}, Game.Sounds());
    EXPECT_NE(std::string::npos, screen.ConsoleText().find("own")) << screen.ConsoleText();
  }
}

// Key 0 means the wheel. From slot 0, Down gives 1, 2 and then wraps to 0. Up from 0 wraps to 2.
// Wheel up steps back to 1, like Up, and wheel down forward to 2.
TEST_F(NameScreen, StepsWrapAroundTheListByKeysAndWheel) {
  MakeProfiles({"Ada", "Ben", "Cleo"});
  Open(1);
  struct Case {
    int32_t Key; // 0: the wheel
    bool WheelUp;
    int32_t Slot;
  } cases[] = {{keys::Down, false, 1}, {keys::Down, false, 2}, {keys::Down, false, 0},
               {keys::Up, false, 2},   {0, true, 1},           {0, false, 2}};
  for (const Case& c : cases) {
    if (c.Key)
      Press(uint32_t(c.Key));
    else
      Screen().ParseMouseScroll(0, c.WheelUp);
    EXPECT_EQ(c.Slot, Slot(0));
    EXPECT_EQ(Profiles.Profile[size_t(c.Slot)].Name, Screen().Caption(0));
  }
}

// F1+7 is F8, which arms a delete. Left disarms it, so the next Return confirms the names and
// fades to the level screen, and all three profiles remain.
TEST_F(NameScreen, F8ThenAnotherKeyCancelsAndF8ThenReturnDeletes) {
  MakeProfiles({"Ada", "Ben", "Cleo"});
  Open(1);
  Press(keys::Down); // Ben
  Press(keys::F1 + 7);
  Press(keys::Left); // any other key cancels
  Press(keys::Return);
  EXPECT_EQ(3, Profiles.GetProfilesCount());
  EXPECT_TRUE(FadingTo(Game.Registry().ScreenLevel)); // the Return confirmed instead
}

// Deleting index 1 selects 0. Deleting index 2 selects the previous one, 1. Deleting index 0 has
// no previous, so it selects the new last index, 1, which is Cleo.
TEST_F(NameScreen, DeletingSelectsThePreviousProfileOrTheLastAfterTheFirst) {
  struct Case {
    int32_t Deleted, Selected;
    std::vector<std::string> Left;
  } cases[] = {{1, 0, {"Ada", "Cleo"}}, {0, 1, {"Ben", "Cleo"}}, {2, 1, {"Ada", "Ben"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Deleted);
    // Both the store and the folder on disk are emptied, so each case starts from the same three
    // profiles at indexes 0 to 2.
    Profiles.ClearProfiles();
    fs::remove_all(Dir.path() / "Profiles");
    MakeProfiles({"Ada", "Ben", "Cleo"});
    Open(1);
    // Set after Open, then shown again, so the screen takes its focus from the index to be
    // deleted.
    Game.Options().Settings.ProfileNum[0] = c.Deleted;
    ShowAfresh();
    Press(keys::F1 + 7);
    Press(keys::Return);
    ASSERT_EQ(2, Profiles.GetProfilesCount());
    EXPECT_EQ(c.Left[0], Profiles.Profile[0].Name);
    EXPECT_EQ(c.Left[1], Profiles.Profile[1].Name);
    EXPECT_EQ(c.Selected, Slot(0));
    EXPECT_EQ(Profiles.Profile[size_t(c.Selected)].Name, Screen().Caption(0));
    EXPECT_FALSE(Game.Display().Fading()); // the Return deleted, nothing more
  }
}

// Removing the last profile leaves one freshly named profile at index 0 in slot 0. Ada's folder is
// also gone from disk.
TEST_F(NameScreen, DeletingTheOnlyProfileMakesAFreshOne) {
  MakeProfiles({"Ada"});
  Open(1);
  Press(keys::F1 + 7);
  Press(keys::Return);
  ASSERT_EQ(1, Profiles.GetProfilesCount());
  EXPECT_NE("Ada", Profiles.Profile[0].Name);
  EXPECT_EQ(0, Slot(0));
  EXPECT_EQ(Profiles.Profile[0].Name, Screen().Caption(0));
  EXPECT_FALSE(fs::exists(Dir.path() / "Profiles" / "Ada"));
}

// F1+4 is F5. The new profile is added at index 2 and given only to the focused player 1; player 0
// keeps slot 0.
TEST_F(NameScreen, F5MakesARandomProfileForTheFocusedPlayer) {
  MakeProfiles({"Ada", "Ben"});
  Open(2);
  Press(keys::Right);
  Press(keys::F1 + 4);
  ASSERT_EQ(3, Profiles.GetProfilesCount());
  EXPECT_EQ(2, Slot(1));
  EXPECT_EQ(0, Slot(0));
  EXPECT_EQ(Profiles.Profile[2].Name, Screen().Caption(1));
}

// With either Control key held, the 'a' is not added, so the caption stays "Ada".
TEST_F(NameScreen, ControlHeldTypesNothing) {
  MakeProfiles({"Ada"});
  Open(1);
  Game.Press('a', U'a', kmLCtrl);
  Game.Press('a', U'a', kmRCtrl);
  EXPECT_EQ("Ada", Screen().Caption(0));
}

// Three Backspaces empty "Ada". The '/' is refused and named on the console line. The table then
// checks the character rule directly, including letters from non-Latin scripts as allowed.
TEST_F(NameScreen, RefusedCharactersAreNotTypedAndTheLineSaysWhy) {
  MakeProfiles({"Ada"});
  Open(1);
  for (int i = 0; i < 3; ++i)
    Press(keys::Backspace);
  Game.Type("a/");
  EXPECT_NE(std::string::npos, Screen().ConsoleText().find('/')) << Screen().ConsoleText();
  Game.Type("b");
  EXPECT_EQ("ab", Screen().Caption(0));
  EXPECT_EQ("", Screen().ConsoleText()); // a good character clears the complaint
  for (char32_t refused : std::u32string_view(U"\"*:<>?\\|\t\x7F"))
    EXPECT_FALSE(TScreenName::IsNameCharacter(refused)) << uint32_t(refused);
  for (char32_t allowed : std::u32string_view(U"aZ09 -_.ŁЖか"))
    EXPECT_TRUE(TScreenName::IsNameCharacter(allowed)) << uint32_t(allowed);
}

// ë, か and な each take several bytes in UTF-8, yet one Backspace removes exactly one of them:
// "Zoë" becomes "Zo", and "Zoかな" becomes "Zoか".
TEST_F(NameScreen, BackspaceDropsOneWholeCharacter) {
  MakeProfiles({"Zoë"});
  Open(1);
  Press(keys::Backspace);
  EXPECT_EQ("Zo", Screen().Caption(0));
  Game.Type("かな");
  Press(keys::Backspace);
  EXPECT_EQ("Zoか", Screen().Caption(0));
}

// Player 0 replaces Ada with Łukasz. Player 1 keeps Ben and appends Анна. On confirm, the names
// reach the mode and the settings. A second store read from the same folder finds both new names
// and no Ada, so the rename is on disk and not only in memory.
TEST_F(NameScreen, ANameTypedAndConfirmedIsSavedAndReadBack) {
  MakeProfiles({"Ada", "Ben"});
  Open(2);
  for (int i = 0; i < 3; ++i)
    Press(keys::Backspace);
  Game.Type("Łukasz");
  Press(keys::Right);
  Game.Type("Анна");
  Press(keys::Return);
  EXPECT_TRUE(FadingTo(Game.Registry().ScreenLevel));
  EXPECT_EQ(std::vector<std::string>{"start"}, Game.Sounds());
  EXPECT_EQ("Łukasz", Mode.GetPlayerDataName(0));
  EXPECT_EQ("BenАнна", Mode.GetPlayerDataName(1));
  EXPECT_EQ("Łukasz", Game.Options().Settings.Name[0]);

  TProfile reread;
  reread.SetFolder((Dir.path() / "Profiles").string());
  reread.LoadProfiles();
  EXPECT_NE(-1, reread.GetProfileNumber("Łukasz"));
  EXPECT_NE(-1, reread.GetProfileNumber("BenАнна"));
  EXPECT_EQ(-1, reread.GetProfileNumber("Ada"));
}

// With the name emptied, Return gives only the back sound and no fade.
TEST_F(NameScreen, AnEmptyNameIsRefused) {
  MakeProfiles({"Ada"});
  Open(1);
  for (int i = 0; i < 3; ++i)
    Press(keys::Backspace);
  Press(keys::Return);
  EXPECT_FALSE(Game.Display().Fading());
  EXPECT_EQ(std::vector<std::string>{"back"}, Game.Sounds());
}

// A normal game goes back to the microphone count, a party to the player count. FinishFade ends
// the first fade before the party showing begins.
TEST_F(NameScreen, EscapeGoesBackToTheCountThatLedHere) {
  MakeProfiles({"Ada", "Ben"});
  Open(2);
  Press(keys::Escape);
  EXPECT_TRUE(FadingTo(Game.Registry().ScreenMicrophoneCount));
  EXPECT_EQ(std::vector<std::string>{"back"}, Game.Sounds());
  Game.FinishFade();

  Open(2, gmModeParty);
  Press(keys::Escape);
  EXPECT_TRUE(FadingTo(Game.Registry().ScreenPlayerCount));
}

// A party with 2 singers out of 3 players has three buttons. At progress 0.25 the two singers'
// buttons are drawn at width scale 0.25, while the third stays at 1.
TEST_F(NameScreen, TheSingersButtonsGrowWithTheAnimation) {
  MakeProfiles({"Ada", "Ben", "Cleo"});
  Mode.SetMode(gmModeParty);
  Mode.SetSingers(2);
  Mode.SetPlayers(3);
  Game.Show(&Game.Registry().ScreenName);
  ASSERT_EQ(3u, Screen().Button.size());
  Screen().SetAnimationProgress(0.25f);
  EXPECT_FLOAT_EQ(0.25f, Screen().Button[0]->DrawObject.ScaleW);
  EXPECT_FLOAT_EQ(0.25f, Screen().Button[1]->DrawObject.ScaleW);
  EXPECT_FLOAT_EQ(1.0f, Screen().Button[2]->DrawObject.ScaleW);
}

} // namespace
} // namespace vx
