// The song selection screen's own keys, its profile mode and its ways out.
#include "screens/song_screens_fixture.h"

#include "audio/music.h"
#include "screens/shell/screen_help.h"
#include "screens/shell/screen_popup.h"
#include "songs/song.h"
#include "ui/input.h"

#include <gtest/gtest.h>
#include <set>

namespace vx {
namespace {

// F2 and F3 are taken as F1 + 1 and F1 + 2. This relies on the key codes being consecutive.
constexpr uint32_t kF2Key = keys::F1 + 1, kF3Key = keys::F1 + 2;

class SongScreen : public ::testing::Test {
protected:
  // Screen 0 of the fixture is the song screen, so the cast to TScreenSong holds.
  TScreenSong& Open() { return static_cast<TScreenSong&>(F.Open(0)); }
  const std::string& Console() {
    TScreenSong& s = F.Song();
    return s.Text[size_t(s.TextConsole)]->FTextFull;
  }
  // This returns a reference into the settings, so tests can both set and read a slot's profile.
  int32_t& ProfileNum(size_t singer) { return F.Options().Settings.ProfileNum[singer]; }
  TScreenHelp& Help() { return static_cast<TScreenHelp&>(*F.Game.Registry().ScreenHelp); }
  TScreenPopup& Popup() { return static_cast<TScreenPopup&>(*F.Game.Registry().ScreenPopup); }

  test::SongScreensFixture F;
};

TEST_F(SongScreen, IsBuiltFromTheThemeWithItsCoversAfterItsOwnButtons) {
  TScreenSong& song = Open();
  for (int32_t b : song.FButtonAvatar)
    EXPECT_GE(b, 0);
  EXPECT_GE(song.ButtonLeft, 0);
  EXPECT_GE(song.ButtonRight, 0);
  EXPECT_GE(song.ButtonCover, 0);
  EXPECT_GE(song.TextConsole, 0);
  // Cover buttons start right after the screen's own cover button. Nothing else is placed between
  // them.
  EXPECT_EQ(F.Song().View().ButtonCoverStart, song.ButtonCover + 1);
  EXPECT_TRUE(song.FInitialized);
  EXPECT_FALSE(song.FTextureAvatar[0].Name.empty()); // the theme's picture, kept
  // One microphone: one avatar.
  EXPECT_TRUE(song.Button[size_t(song.FButtonAvatar[0])]->FThemeButton.Visible);
  EXPECT_FALSE(song.Button[size_t(song.FButtonAvatar[1])]->FThemeButton.Visible);
}

TEST_F(SongScreen, TabAndCtrlRPickRandomSongs) {
  TScreenSong& song = Open();
  std::set<int32_t> seen;
  for (int i = 0; i < 40; ++i) {
    // Even presses send Ctrl+R and odd presses send Tab, 20 of each.
    F.Game.Press(i % 2 ? uint32_t(keys::Tab) : uint32_t('r'), 0, i % 2 ? 0 : int(kmLCtrl));
    seen.insert(song.Selected());
  }
  EXPECT_GT(seen.size(), 3u);
  EXPECT_EQ(F.Song().Model().FilterStr, ""); // Ctrl+R is no filter letter
}

TEST_F(SongScreen, PlusAndMinusChangeTheChessboardRowsWithinOneToTen) {
  Open();
  struct TStep {
    uint32_t Key;
    char32_t Character;
    int32_t Presses;
    int32_t Rows;
  };
  const TStep steps[] = {
      {'-', U'-', 3, 7},  {keys::KPMinus, U'-', 5, 10},
      {'-', U'-', 1, 10}, {keys::KPPlus, U'+', 4, 6},
      {'=', U'+', 5, 1},  {'+', U'+', 2, 1},
  };
  F.Song().Model().ChessCountH = 4;
  for (const TStep& s : steps) {
    for (int i = 0; i < s.Presses; ++i)
      F.Game.Press(s.Key, s.Character);
    EXPECT_EQ(F.Song().Model().ChessCountH, s.Rows) << s.Key;
  }
}

TEST_F(SongScreen, CtrlKeysStepDebugTextureFormatAndNoteModesAndTypeNoFilter) {
  Open();
  TOptionsSettings& settings = F.Options().Settings;
  settings.Debug = 2;
  settings.TextureFormat = 3;
  const int32_t mods = F.Mods.Mode();
  // Two presses of Ctrl+D take Debug from 2 back to 0. The Shift press changes nothing.
  F.Game.Press('d', U'd', kmLCtrl);
  F.Game.Press('d', U'd', kmLCtrl);
  F.Game.Press('d', U'D', kmLCtrl | kmLShift); // not with Shift
  // One press of right Ctrl+F takes TextureFormat from 3 to 0.
  F.Game.Press('f', U'f', kmRCtrl);
  F.Game.Press('m', U'm', kmLCtrl);
  EXPECT_EQ(settings.Debug, 0);
  EXPECT_EQ(settings.TextureFormat, 0);
  EXPECT_NE(F.Mods.Mode(), mods);
  EXPECT_EQ(F.Song().Model().FilterStr, "");
}

TEST_F(SongScreen, F1ShowsTheHelpPageOfTheGameModeAndNoneInATournament) {
  struct TCase {
    TGameModeType Mode;
    bool Shown;
    int32_t Page;
  };
  const TCase cases[] = {
      {gmModeNormal, true, 2}, {gmModeParty, true, 3}, {gmModeTournament, false, 0}};
  for (const TCase& c : cases) {
    // Each case sets the mode before opening the screen. The final fade is finished so the next
    // case starts on a settled display.
    F.Mode.SetMode(c.Mode);
    Open();
    F.Game.Press(keys::F1);
    EXPECT_EQ(Help().Visible(), c.Shown) << c.Mode;
    if (c.Shown) {
      EXPECT_EQ(Help().Page(), c.Page);
    }
    F.Game.Press(keys::Escape); // closes the help, if shown
    EXPECT_FALSE(Help().Visible());
    F.Game.FinishFade();
  }
}

TEST_F(SongScreen, EscapeInAPartyAsksToLeaveItAndInATournamentDoesNothing) {
  F.Mode.SetMode(gmModeParty);
  TScreenSong& song = Open();
  F.Game.Press(keys::Escape);
  EXPECT_TRUE(Popup().Visible());
  // In a party, Escape only opens the exit popup and starts no fade until the choice is confirmed.
  EXPECT_EQ(Popup().Mode(), pmExitPartyMode);
  EXPECT_FALSE(F.Game.Display().Fading());
  F.Game.Tick(0.5);
  F.Game.Press(keys::Left); // from the default No to Yes
  F.Game.Press(keys::Return);
  EXPECT_TRUE(F.BackSoundPlays());
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenMain);
  F.Game.FinishFade();

  // In a tournament, Escape neither asks nor leaves, and the song screen stays current.
  F.Mode.SetMode(gmModeTournament);
  Open();
  F.Game.Press(keys::Escape);
  EXPECT_FALSE(Popup().Visible());
  EXPECT_FALSE(F.Game.Display().Fading());
  EXPECT_EQ(F.Game.Current(), &song);
}

TEST_F(SongScreen, ProfileModeWalksRoundTheSingersBothWays) {
  F.Mode.SetMicrophones(4);
  F.AddProfiles(4);
  for (size_t i = 0; i < 4; ++i)
    ProfileNum(i) = int32_t(i);
  TScreenSong& song = Open();
  const int32_t cover = song.SelInteraction;
  F.Game.Press(kF2Key);
  ASSERT_TRUE(song.ProfileMode);
  EXPECT_EQ(song.SelectedSinger(), 0);
  // With four singers, Left from singer 0 wraps to 3. Right from 3 wraps back to 0.
  const int32_t walk[][2] = {{keys::Left, 3}, {keys::Left, 2}, {keys::Right, 3}, {keys::Right, 0}};
  for (const auto& step : walk) {
    F.Game.Press(uint32_t(step[0]));
    EXPECT_EQ(song.SelectedSinger(), step[1]);
  }
  // Profile keys move no song and type no filter.
  F.Game.Press('a', U'a');
  EXPECT_EQ(F.Song().Model().FilterStr, "");
  F.Game.Press(keys::Escape);
  EXPECT_FALSE(song.ProfileMode);
  // Leaving profile mode puts the selection back on the same cover interaction.
  EXPECT_EQ(song.SelInteraction, cover);
  EXPECT_EQ(F.Game.Current(), &song);
  EXPECT_FALSE(F.Game.Display().Fading());
}

TEST_F(SongScreen, LeavingProfileModeIsRefusedWhileTwoSingersShareAProfile) {
  F.Mode.SetMicrophones(5);
  F.AddProfiles(5);
  // Singers 1 and 4 share profile 1, so Return is refused and the console explains why.
  const int32_t chosen[] = {0, 1, 2, 3, 1};
  for (size_t i = 0; i < 5; ++i)
    ProfileNum(i) = chosen[i];
  TScreenSong& song = Open();
  F.Game.Press(kF2Key);
  F.Game.Press(keys::Return);
  EXPECT_TRUE(song.ProfileMode);
  EXPECT_EQ(Console(), "Every singer needs a profile of their own");
  // The fifth singer steps on through the taken profiles to the free one.
  F.Game.Press(keys::Left);
  ASSERT_EQ(song.SelectedSinger(), 4);
  const int32_t expected[] = {2, 3, 4};
  for (int32_t p : expected) {
    F.Game.Press(keys::Up);
    EXPECT_EQ(ProfileNum(4), p);
  }
  EXPECT_EQ(F.Mode.GetPlayerNowPlayingName(4), "Singer 4");
  const TMenuButton& avatar = *song.Button[size_t(song.FButtonAvatar[4])];
  ASSERT_FALSE(avatar.Text.empty());
  EXPECT_EQ(avatar.Text.front()->FTextFull, "Singer 4");
  // The change back to 3 makes F2 refuse. Up to the free profile 4 lets F2 leave and clears the
  // console.
  F.Game.Press(keys::Down); // back to 3: taken again
  F.Game.Press(kF2Key);
  EXPECT_TRUE(song.ProfileMode);
  F.Game.Press(keys::Up);
  F.Game.Press(kF2Key);
  EXPECT_FALSE(song.ProfileMode);
  EXPECT_EQ(Console(), "");
}

TEST_F(SongScreen, ProfileKeysWithoutProfilesOrWithAStaleSlotStaySafe) {
  F.Mode.SetMicrophones(2);
  // There are no profiles yet, so slot 0's 7 and slot 1's -1 both point nowhere. The keys must
  // leave them untouched.
  ProfileNum(0) = 7; // left from a larger profile list
  ProfileNum(1) = -1;
  TScreenSong& song = Open();
  F.Game.Press(kF2Key);
  for (uint32_t key : {keys::Up, keys::Down, keys::Right, keys::Up})
    F.Game.Press(key);
  EXPECT_EQ(ProfileNum(0), 7);
  EXPECT_EQ(ProfileNum(1), -1);
  // Nobody shares a profile that does not exist: the way out stays open.
  F.Game.Press(keys::Return);
  EXPECT_FALSE(song.ProfileMode);

  F.AddProfiles(2);
  F.Game.Press(kF2Key);
  F.Game.Press(keys::Down); // the stale slot starts again from the list's end
  // With two profiles, Down on the out-of-range slot moves it to the last index, 1.
  EXPECT_EQ(ProfileNum(0), 1);
  F.Game.Press(keys::Right);
  F.Game.Press(keys::Up); // and the empty one from its start
  // Up on the slot holding -1 moves it to index 0.
  EXPECT_EQ(ProfileNum(1), 0);
}

TEST_F(SongScreen, AnAvatarShowsItsSingersPictureAndTheThemesWithoutOne) {
  test::TempDir folder;
  F.Profiles.SetFolder(folder.path().string());
  F.AddProfiles(3);
  // Singer 1 gets a real picture, copied from a song's cover. Singer 2's file holds no picture.
  F.Profiles.Profile[1].AvatarName = "face.jpg";
  F.Profiles.Profile[2].AvatarName = "broken.jpg";
  std::filesystem::create_directories(folder / "Singer 2");
  test::WriteFile(folder / "Singer 2" / "broken.jpg", "no picture in here");
  const std::filesystem::path picture = folder / "Singer 1" / "face.jpg";
  std::filesystem::create_directories(picture.parent_path());
  std::filesystem::copy_file(test::SourceDir() / "data" / "Songs" /
                                 "Pixel Parade - Midnight Arcade" / "cover.jpg",
                             picture);
  ProfileNum(0) = 0;
  TScreenSong& song = Open();
  const TMenuButton& avatar = *song.Button[size_t(song.FButtonAvatar[0])];
  // Singer 0 has no picture, so the avatar draws the theme's texture.
  EXPECT_EQ(avatar.DrawObject.Name, song.FTextureAvatar[0].Name);
  F.Game.Press(kF2Key);
  F.Game.Press(keys::Up); // Singer 1, who has a picture
  EXPECT_NE(avatar.DrawObject.Name, song.FTextureAvatar[0].Name);
  EXPECT_NE(avatar.DrawObject.Name.find("face.jpg"), std::string::npos);
  // Both the drawn colour and the button's two intensities are checked once the singer's own
  // picture is shown.
  EXPECT_FLOAT_EQ(avatar.DrawObject.ColR, 1);
  EXPECT_FLOAT_EQ(avatar.FThemeButton.DInt, avatar.FThemeButton.SInt);
  F.Game.Press(keys::Up); // Singer 2, whose picture is damaged: the theme's
  EXPECT_EQ(avatar.DrawObject.Name, song.FTextureAvatar[0].Name);
  F.Game.Press(keys::Down);
  F.Game.Press(keys::Down); // back to Singer 0: the theme's picture again
  EXPECT_EQ(avatar.DrawObject.Name, song.FTextureAvatar[0].Name);
}

// In a party round the button shows the round's singer: the name and the
// picture both, never the picture of the profile chosen for the slot.
TEST_F(SongScreen, InAPartyRoundAnAvatarShowsTheRoundsSingersPicture) {
  test::TempDir folder;
  F.Profiles.SetFolder(folder.path().string());
  F.AddProfiles(2);
  F.Profiles.Profile[1].AvatarName = "face.jpg";
  const std::filesystem::path picture = folder / "Singer 1" / "face.jpg";
  std::filesystem::create_directories(picture.parent_path());
  std::filesystem::copy_file(test::SourceDir() / "data" / "Songs" /
                                 "Pixel Parade - Midnight Arcade" / "cover.jpg",
                             picture);
  ProfileNum(0) = 0; // the slot names Singer 0, who has no picture
  F.Mode.SetMode(gmModeParty);
  F.Mode.SetMicrophones(1);
  F.Mode.SetSingers(1);
  // There are two party players and one singer per round. The second round after ModeReady puts
  // Singer 1 on the slot.
  F.Mode.SetPlayers(2);
  F.Mode.SetPlayerData(0, 0, "Singer 0");
  F.Mode.SetPlayerData(1, 1, "Singer 1");
  F.Mode.ModeReady();
  ASSERT_TRUE(F.Mode.NextRound()); // the second round: Singer 1 sings
  TScreenSong& song = Open();
  const TMenuButton& avatar = *song.Button[size_t(song.FButtonAvatar[0])];
  ASSERT_FALSE(avatar.Text.empty());
  EXPECT_EQ(avatar.Text.front()->FTextFull, "Singer 1");
  EXPECT_NE(avatar.DrawObject.Name.find("face.jpg"), std::string::npos) << avatar.DrawObject.Name;
}

// Back from a song's top five, the song itself plays on; from anywhere else
// the selected song's preview starts again.
TEST(SongScreenPreview, ShowingRestartsThePreviewUnlessComingBackFromTheTopFive) {
  test::SongScreensFixture f((test::SourceDir() / "data" / "Songs").string());
  TScreenSong& song = static_cast<TScreenSong&>(f.Open(0));
  f.Game.Tick(0.5);
  // This is the file of the preview that is playing now, kept for comparing after each return.
  const std::string preview = Music->FileName();
  ASSERT_FALSE(preview.empty());
  // Another song's audio stands for the song just sung.
  const TSong* other = f.Cat.Entry(song.Selected() + 2);
  ASSERT_NE(other, nullptr);
  const std::string sung = other->ResolveFile(other->Header.MP3);
  ASSERT_NE(sung, preview);
  auto& registry = f.Game.Registry();
  // A plain screen is enough for the top five, since only the fade away and back matters.
  registry.ScreenTop5 = std::make_unique<TScreen>("ScreenTop5");
  for (PScreen from : {&registry.ScreenTop5, &registry.ScreenMain}) {
    f.Game.Display().RequestFade(from);
    f.Game.FinishFade();
    ASSERT_TRUE(Music->OpenMusic(sung));
    Music->Play();
    f.Game.Display().RequestFade(&registry.ScreenSong);
    f.Game.FinishFade();
    ASSERT_EQ(f.Game.Current(), &song);
    // Only a return from the top five keeps the sung file playing. The return from the main screen
    // plays another file.
    EXPECT_EQ(Music->FileName() == sung, from == &registry.ScreenTop5);
    EXPECT_TRUE(f.MusicPlays());
  }
}

TEST_F(SongScreen, ProfileModeIsOnlyForANormalGame) {
  F.Mode.SetMode(gmModeParty);
  TScreenSong& song = Open();
  F.Game.Press(kF2Key);
  // In a party, F2 does not enter profile mode.
  EXPECT_FALSE(song.ProfileMode);
}

TEST_F(SongScreen, TheMouseWheelMovesTheChessboardRows) {
  TScreenSong& song = Open();
  const int32_t w = F.Song().Model().ChessCountW;
  // There must be more songs than one row holds, so one wheel step down has a row to reach.
  ASSERT_LT(w, test::SongScreensFixture::kSongs);
  F.Game.Mouse(maWheelDown, 5, 5);
  // One wheel step moves a whole row. From song 0 that is index ChessCountW.
  EXPECT_EQ(song.Selected(), w);
  F.Game.Mouse(maWheelUp, 5, 5);
  EXPECT_EQ(song.Selected(), 0);
}

TEST_F(SongScreen, FreeSingingStartsAnyLibrarySongInANormalGameOnly) {
  test::TSingDouble& sing = F.InstallSingScreen();
  TScreenSong& song = Open();
  // The selected song is a plain library song, not one marked Enabled. F3 must still start it.
  ASSERT_FALSE(F.Cat.Entry(song.Selected())->Enabled) << "a plain library song";
  F.Mode.SetMode(gmModeParty);
  // In a party, F3 starts nothing and begins no fade.
  F.Game.Press(kF3Key);
  EXPECT_FALSE(sing.Modes);
  EXPECT_FALSE(F.Game.Display().Fading());

  F.Mode.SetMode(gmModeNormal);
  F.Game.Press(kF3Key);
  ASSERT_TRUE(sing.Modes);
  EXPECT_EQ(*sing.Modes, TSingModes::Freestyle());
  // Free singing clears the singers and selects the song in the catalogue.
  EXPECT_EQ(F.Mode.Singers(), 0);
  EXPECT_EQ(F.Cat.Selected, song.Selected());
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenSing);
}

TEST_F(SongScreen, SingInTheMainMenuSetsAGameUpBeforeTheSongScreen) {
  F.Game.Show(&F.Game.Registry().ScreenMain);
  F.Game.Press(keys::Return); // Sing
  // Sing goes to the mode screen first, not straight to the song screen.
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenMode);
}

TEST_F(SongScreen, JukeboxInTheMainMenuRebuildsTheJukeboxLibraryFirst) {
  F.Game.Show(&F.Game.Registry().ScreenMain);
  F.Game.Press(keys::Down);
  F.Game.Press(keys::Return); // Jukebox
  EXPECT_EQ(F.Cat.GetSongCount(), test::SongScreensFixture::kSongs);
  // The jukebox screen holds its own buttons plus one cover button per song.
  EXPECT_EQ(int32_t(F.Jukebox().Button.size()),
            F.Jukebox().View().ButtonCoverStart + test::SongScreensFixture::kSongs);
  EXPECT_EQ(F.Game.Display().NextScreen, &F.Game.Registry().ScreenJukebox);
}

} // namespace
} // namespace vx
