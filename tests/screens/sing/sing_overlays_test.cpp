// What the sing screen draws round the notes: each singer's avatar in the
// score box, the microphone scope, the bar that leads in to a line, the
// band background that fades into black, and the frame rate it asks for.
#include "audio/record.h"
#include "config/options.h"
#include "core/vxtime.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/profile.h"
#include "screens/sing/sing_data.h"
#include "screens/sing/sing_model.h"
#include "screens/sing_test_support.h"
#include "ui/input.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

using test::TSingGame;
using test::TTestSong;

// --- avatars -------------------------------------------------------------------

class SingAvatars : public ::testing::Test {
protected:
  SingAvatars() {
    Profiles.SetFolder(Folder.path().string());
    for (const char* name : {"Ada", "Bo"})
      EXPECT_TRUE(Profiles.CreateProfile(name));
    const std::filesystem::path picture = Folder / "Ada" / "face.jpg";
    std::filesystem::copy_file(test::SourceDir() / "data" / "Songs" /
                                   "Pixel Parade - Midnight Arcade" / "cover.jpg",
                               picture);
    Profiles.Profile[0].AvatarName = "face.jpg";
    Profiles.Profile[1].AvatarName = "missing.jpg";
  }
  const TMenuCollection& Box(size_t i) { return *Data.Collections()[i]; }
  const TDrawObject& Avatar(size_t i) { return Box(i).Static[1]->FDrawObject; }
  bool LabelShown(size_t i) { return Box(i).Text[1]->FThemeText.Visible; }

  test::TScreenHarness Game;
  test::TempDir Folder;
  TProfile Profiles;
  test::ScopedGlobal<TProfile> ProfileGlobal{Profile, &Profiles};
  TPlayers ThePlayers;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  TMenuSingData Data{Game.Theme().Sing.SingData};
};

TEST_F(SingAvatars, ASingersPictureReplacesTheThemesAvatarAndItsLabel) {
  const std::string themeAvatar = Avatar(0).Name;
  ASSERT_FALSE(themeAvatar.empty());
  // Ada has a picture, Bo names one that is not there, the third player's
  // profile number is out of the list.
  Game.Options().Settings.ProfileNum = {0, 1, 7, 0, 0, 0};
  ThePlayers.SetCount(3);
  Data.Initialize(1, 3, 0);
  EXPECT_NE(Avatar(0).Name.find("face.jpg"), std::string::npos);
  EXPECT_FLOAT_EQ(1, Avatar(0).ColR);
  EXPECT_FLOAT_EQ(1, Avatar(0).Alpha);
  EXPECT_FALSE(LabelShown(0));
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(themeAvatar, Avatar(i).Name) << i;
    EXPECT_TRUE(LabelShown(i)) << i;
  }
  // The next song, sung by Bo alone, starts from the theme's avatar again.
  Game.Options().Settings.ProfileNum[0] = 1;
  Data.Initialize(1, 1, 0);
  EXPECT_EQ(themeAvatar, Avatar(0).Name);
  EXPECT_TRUE(LabelShown(0));
}

TEST_F(SingAvatars, AnAvatarNameThatLeavesTheProfileFolderIsNotShown) {
  const std::string themeAvatar = Avatar(0).Name;
  Profiles.Profile[1].AvatarName = "../Ada/face.jpg";
  Game.Options().Settings.ProfileNum = {1, 0, 0, 0, 0, 0};
  ThePlayers.SetCount(1);
  Data.Initialize(1, 1, 0);
  EXPECT_EQ(themeAvatar, Avatar(0).Name);
  EXPECT_TRUE(LabelShown(0));
}

// In a party round the box shows the picture of the round's singer, whose
// name it shows and whose result the score screen keeps, not that of the
// profile chosen for the player slot.
TEST_F(SingAvatars, InAPartyRoundTheBoxShowsTheRoundsSingersPicture) {
  const std::string themeAvatar = Avatar(0).Name;
  TGameMode party;
  test::ScopedGlobal<TGameMode> modeGlobal{GameMode, &party};
  party.SetMode(gmModeParty);
  party.SetMicrophones(1);
  party.SetSingers(1);
  party.SetPlayers(2);
  party.SetPlayerData(0, 1, "Bo");
  party.SetPlayerData(1, 0, "Ada");
  party.ModeReady();
  Game.Options().Settings.ProfileNum = {1, 0, 0, 0, 0, 0}; // the slot names Bo
  ThePlayers.SetCount(1);
  ASSERT_TRUE(party.NextRound()); // the second round: Ada sings
  ASSERT_EQ(party.GetPlayerNowPlayingName(0), "Ada");
  Data.Initialize(1, 1, 0);
  EXPECT_NE(Avatar(0).Name.find("face.jpg"), std::string::npos) << Avatar(0).Name;
  EXPECT_FALSE(LabelShown(0));
  ASSERT_FALSE(party.NextRound()); // two players, one microphone: two rounds
  party.SetRound(0);               // Bo again, who has no picture
  Data.Initialize(1, 1, 0);
  EXPECT_EQ(themeAvatar, Avatar(0).Name);
}

// --- oscilloscope --------------------------------------------------------------

class SingScope : public ::testing::Test {
protected:
  test::TScreenHarness Game;
  TRecord TheRecord;
  test::ScopedGlobal<TRecord> RecordGlobal{Record, &TheRecord};
  TPlayers ThePlayers;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
};

TEST_F(SingScope, SamplesAreBoostedAndClippedButTheFirst) {
  auto& samples = TheRecord.Buffer[1]->BufferArray;
  std::fill(samples.begin(), samples.end(), int16_t(0));
  samples[0] = 8192;
  samples[1] = 8192;  // 8 x 8192 is past the 16-bit limit
  samples[2] = -1000; // 8 x -1000 = -8000
  samples.back() = -32768;
  Game.Options().Settings.MicBoost = 3;
  const std::vector<TPoint2> p = TMenuSingData::OscilloscopePoints(1, 100, 200);
  ASSERT_EQ(p.size(), size_t(TBuffer::kLength));
  EXPECT_FLOAT_EQ(100, p[0].X);
  EXPECT_FLOAT_EQ(215, p.back().X);                    // 115 wide
  EXPECT_FLOAT_EQ(220 - 8192 * 40.0f / 65536, p[0].Y); // unboosted
  EXPECT_FLOAT_EQ(220 - 32767 * 40.0f / 65536, p[1].Y);
  EXPECT_FLOAT_EQ(220 + 8000 * 40.0f / 65536, p[2].Y);
  EXPECT_FLOAT_EQ(220, p[3].Y);
  EXPECT_FLOAT_EQ(240, p.back().Y);
  EXPECT_TRUE(TMenuSingData::OscilloscopePoints(6, 0, 0).empty());
  EXPECT_TRUE(TMenuSingData::OscilloscopePoints(-1, 0, 0).empty());
}

TEST_F(SingScope, OneGreyStripPerBoxOnlyWithTheSettingOn) {
  TMenuSingData data(Game.Theme().Sing.SingData);
  ThePlayers.SetCount(2);
  data.Initialize(1, 2, 0);
  Game.Options().Settings.Oscilloscope = 0;
  data.View();
  EXPECT_TRUE(Game.Target().LineStrips.empty());
  Game.Options().Settings.Oscilloscope = 1;
  data.View();
  ASSERT_EQ(Game.Target().LineStrips.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const TMenuCollection& box = *data.Collections()[i];
    const auto& strip = Game.Target().LineStrips[i];
    EXPECT_FLOAT_EQ(0.5f, strip.Color.R);
    EXPECT_FLOAT_EQ(box.FThemeCollection.X + box.Static[0]->FDrawObject.X - 65,
                    strip.Points.front().X);
    EXPECT_FLOAT_EQ(box.FThemeCollection.Y + box.Static[0]->FDrawObject.Y + 50,
                    strip.Points.front().Y); // silence sits in the middle
  }
}

// --- the sing screen -----------------------------------------------------------

class SingScreenDrawing : public ::testing::Test {
protected:
  void Start(bool jukebox) {
    Game.Mode.SetSingers(jukebox ? 0 : 1);
    TSingModel& s = Game.Sing().State;
    s.ModJukebox = jukebox;
    s.ModLyrics = !jukebox;
    s.ModFreeplay = false;
    Game.Cat.Selected = 0;
    Game.Game.Show(Game.SingSlot());
  }
  // The quads drawn by the last frame.
  const std::vector<TQuad>& Frame() {
    Game.Game.ClearDrawing();
    Game.Frame();
    return Game.Game.Target().Quads;
  }

  // The notes begin a second in, so the first line has a lead-in.
  TSingGame Game{{{"Alpha", "Late", 3.0, "audio", true, false, "#GAP:1000\n"}}};
  TPlayers ThePlayers;
  test::ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
};

TEST_F(SingScreenDrawing, TheBandBackgroundFadesIntoBlackAtItsTopAndBottom) {
  Game.Game.Options().Settings.MovieSize = 0;
  Start(true);
  ASSERT_TRUE(Game.Sing().HasSongPicture());
  const auto& quads = Frame();
  struct TRow {
    float Top, Bottom, TopAlpha, BottomAlpha;
  };
  for (const TRow& row : {TRow{110, 130, 0, 1}, TRow{130, 470, 1, 1}, TRow{470, 490, 1, 0}}) {
    const auto found = std::find_if(quads.begin(), quads.end(), [&](const TQuad& q) {
      return q[0].Y == row.Top && q[1].Y == row.Bottom && q[0].X == 0 && q[2].X == 800;
    });
    ASSERT_NE(found, quads.end()) << row.Top;
    const TQuad& q = *found;
    EXPECT_FLOAT_EQ(row.TopAlpha, q[0].Color.A) << row.Top;
    EXPECT_FLOAT_EQ(row.TopAlpha, q[3].Color.A) << row.Top;
    EXPECT_FLOAT_EQ(row.BottomAlpha, q[1].Color.A) << row.Top;
    // Each screen row shows the picture's row at the same height.
    EXPECT_NEAR(q[1].T / q[0].T, row.Bottom / row.Top, 1e-4) << row.Top;
  }
}

TEST_F(SingScreenDrawing, ABarLeadsInToTheFirstLineAndTheScreenAsksForMoreFrames) {
  FPSLimit = 60;
  Start(false);
  Game.FinishFade();
  Game.Play(0.1);
  EXPECT_EQ(200, FPSLimit);
  // Half a second before the first note: 10 beats of a 30-beat lead-in.
  while (SingClock.MidBeat < -10)
    Game.Frame();
  const auto& quads = Frame();
  const auto bar = std::find_if(quads.begin(), quads.end(), [](const TQuad& q) {
    return q[0].Y == 496 && q[1].Y == 530 && q[2].X - q[1].X == 50;
  });
  ASSERT_NE(bar, quads.end());
  const TMenuLyrics& line = Game.Sing().Lyrics().Main;
  const float p = (SingClock.MidBeat + 30) / 30;
  EXPECT_NEAR(p * (line.ClientX() - 20 - 50) + 20, (*bar)[0].X, 0.01);
  EXPECT_FLOAT_EQ(0, (*bar)[0].Color.A); // clear on the left
  EXPECT_FLOAT_EQ(1, (*bar)[3].Color.A);
  EXPECT_FLOAT_EQ(line.ColSR, (*bar)[3].Color.R);
  // Once the line has begun the bar is gone.
  while (SingClock.MidBeat < 1)
    Game.Frame();
  const auto& later = Frame();
  EXPECT_TRUE(std::none_of(later.begin(), later.end(),
                           [](const TQuad& q) { return q[0].Y == 496 && q[1].Y == 530; }));
}

} // namespace
} // namespace vx
