// The sound, lyrics and network settings screens: the buffer applied at
// once, Return and Escape, saving on the way out, and the mouse doing on
// every select what the keys do (recording screen included).
#include "options_screens_fixture.h"

#include "config/inifile.h"
#include "screens/shell/screen_registry.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::OptionsScreensFixture;

TEST(OptionsScreens, TheRegistryBuildsThemInTheirSlots) {
  test::TScreenHarness game;
  InstallScreenCreators(game.Registry());
  // LoadNextScreen is called until it returns false, so every screen the installed creators know
  // has been built.
  while (game.Registry().LoadNextScreen()) {
  }
  TScreens& r = game.Registry();
  EXPECT_TRUE(dynamic_cast<TScreenOptionsSound*>(r.ScreenOptionsSound.get()));
  EXPECT_TRUE(dynamic_cast<TScreenOptionsLyrics*>(r.ScreenOptionsLyrics.get()));
  EXPECT_TRUE(dynamic_cast<TScreenOptionsNetwork*>(r.ScreenOptionsNetwork.get()));
  EXPECT_TRUE(dynamic_cast<TScreenOptionsRecord*>(r.ScreenOptionsRecord.get()));
  // The slot found by name is the same member the screen lives in.
  EXPECT_EQ(r.SlotNamed("ScreenOptionsRecord"), &r.ScreenOptionsRecord);
  // A column of selects and an exit, the focus on the first select.
  EXPECT_EQ(r.ScreenOptionsSound->Selects.size(), 8u);
  EXPECT_EQ(r.ScreenOptionsLyrics->Selects.size(), 3u);
  EXPECT_EQ(r.ScreenOptionsNetwork->Selects.size(), 4u);
  // Eight selects and the exit button make nine interactions on the sound screen.
  EXPECT_EQ(r.ScreenOptionsSound->Interactions.size(), 9u);
  EXPECT_EQ(r.ScreenOptionsSound->SelInteraction, 0);
}

TEST(OptionsSound, UpdateBufferHandsTheLengthOrAutomaticToTheAudioLayer) {
  OptionsScreensFixture f;
  struct TCase {
    int32_t Index;
    int32_t Length;
  };
  // "Auto", the first and last fixed lengths, and indices that name no value,
  // which must never become a buffer of 0 ms.
  const TCase cases[] = {{0, -1}, {1, 30}, {5, 70}, {10, 120}, {11, -1}, {-3, -1}};
  for (const TCase& c : cases) {
    f.Settings().Buffer = c.Index;
    f.Sound().UpdateBuffer();
    // Each call must reach the audio layer, and back() needs a non-empty list.
    ASSERT_FALSE(f.Audio.BufferSizes.empty());
    EXPECT_EQ(f.Audio.BufferSizes.back(), c.Length) << c.Index;
  }
}

TEST(OptionsSound, StepsOnTheBufferApplyAtOnceByKeyArrowAndWheel) {
  OptionsScreensFixture f;
  f.Open(f.Registry().ScreenOptionsSound);
  const int32_t buffer = TScreenOptionsSound::kSelectBuffer;
  f.FocusByKeys(buffer);
  f.Game.Press(keys::Right);
  EXPECT_EQ(f.Settings().Buffer, 1);
  // The buffer goes from 0 ("Auto") to 1, and its length reaches the audio layer at once, before
  // the screen is left.
  EXPECT_EQ(f.Audio.BufferSizes, std::vector<int32_t>{30});
  f.Game.Press(keys::Left);
  EXPECT_EQ(f.Audio.BufferSizes, (std::vector<int32_t>{30, -1}));

  f.ClickArrow(buffer, true);
  f.ClickArrow(buffer, true);
  // Two clicks on the right arrow step from Auto to 30 ms, then to 40 ms.
  EXPECT_EQ(f.Audio.BufferSizes, (std::vector<int32_t>{30, -1, 30, 40}));
  f.Wheel(buffer, true);
  // A wheel-up step goes back one, from 40 ms to 30 ms.
  EXPECT_EQ(f.Audio.BufferSizes.back(), 30);
  // Another select leaves the buffer alone.
  f.FocusByKeys(0);
  f.Game.Press(keys::Right);
  f.Wheel(0, false);
  // Still only the five lengths from above: steps on the first select apply no buffer.
  EXPECT_EQ(f.Audio.BufferSizes.size(), 5u);
}

TEST(OptionsSound, TheGuideVoiceShowsItsSettingAndEscapeSavesTheStep) {
  for (const int32_t start : {0, 1}) {
    OptionsScreensFixture f;
    // Gives Escape an options menu to return to.
    f.Registry().ScreenOptions = std::make_unique<TScreen>("ScreenOptions");
    f.Settings().GuideVoice = start;
    f.Open(f.Registry().ScreenOptionsSound);
    const int32_t guide = TScreenOptionsSound::kSelectGuideVoice;
    const TSelect& select = *f.Sound().Selects[size_t(guide)];
    EXPECT_EQ(select.TextMain->FTextFull, "Guide voice");
    EXPECT_EQ(select.TextOptT, (std::vector<std::string>{"Off", "On"}));
    EXPECT_EQ(select.SelectOptInt, start);
    f.FocusByKeys(guide);
    f.Game.Press(start == 0 ? keys::Right : keys::Left);
    EXPECT_EQ(f.Settings().GuideVoice, 1 - start);
    f.Game.Press(keys::Escape);
    const TIniFile saved = TIniFile::Parse(test::ReadFile(f.ConfigFile()));
    // The setting is written as "On" or "Off", not as a number.
    EXPECT_EQ(saved.Get("Sound", "GuideVoice"), start == 0 ? "On" : "Off");
  }
}

TEST(OptionsScreens, ReturnOnASelectStaysEscapeSavesAndGoesBackToTheOptionsMenu) {
  for (int screen = 0; screen < 3; ++screen) {
    OptionsScreensFixture f;
    // A comment line and a section the game does not know, both of which saving must keep.
    test::WriteFile(f.ConfigFile(), "; kept as written\n[MyTool]\nWindow=left\n");
    // The options menu is another screen's work: any screen in its slot.
    f.Registry().ScreenOptions = std::make_unique<TScreen>("ScreenOptions");
    auto& slot = screen == 0   ? f.Registry().ScreenOptionsSound
                 : screen == 1 ? f.Registry().ScreenOptionsLyrics
                               : f.Registry().ScreenOptionsNetwork;
    f.Open(slot);
    f.Game.Press(keys::Left); // first select: MicBoost, LyricsFont, VersionCheck
    f.Game.Press(keys::Return);
    EXPECT_FALSE(f.Game.Display().Fading()) << screen;
    // Return must not have saved: the file is either absent or holds no MicBoost yet.
    EXPECT_FALSE(std::filesystem::exists(f.ConfigFile()) &&
                 test::ReadFile(f.ConfigFile()).find("MicBoost") != std::string::npos);
    f.Game.Press(keys::Escape);
    EXPECT_EQ(f.Game.Display().NextScreen, &f.Registry().ScreenOptions) << screen;
    const TIniFile saved = TIniFile::Parse(test::ReadFile(f.ConfigFile()));
    const char* expected[][3] = {{"Sound", "MicBoost", "Off"},
                                 {"Lyrics", "LyricsFont", "Bold"},
                                 {"Net", "VersionCheck", "Off"}};
    EXPECT_EQ(saved.Get(expected[screen][0], expected[screen][1]), expected[screen][2]);
    EXPECT_EQ(saved.Get("MyTool", "Window"), "left");
    // rfind from position 0 matches only at the very start, so the comment must still begin the
    // file.
    EXPECT_EQ(test::ReadFile(f.ConfigFile()).rfind("; kept as written\n", 0), 0u);
  }
}

TEST(OptionsScreens, ReturnOnTheExitLeavesAndWithoutAnOptionsMenuTheMainMenuIsTheWayBack) {
  OptionsScreensFixture f;
  f.Open(f.Registry().ScreenOptionsLyrics);
  f.Game.Press(keys::Up); // wraps to the exit button
  EXPECT_EQ(f.Lyrics().SelInteraction, f.Lyrics().ExitInteraction());
  f.Game.Press(keys::Return);
  // The fixture fills no ScreenOptions slot, so the way back is the main menu.
  EXPECT_EQ(f.Game.Display().NextScreen, &f.Registry().ScreenMain);
  // Leaving by the exit button saves too.
  EXPECT_TRUE(std::filesystem::exists(f.ConfigFile()));
}

TEST(OptionsScreens, ThePhonesButtonKeepsTheSettingsAndOpensThePhonesScreen) {
  OptionsScreensFixture f;
  TScreen& network = *f.Registry().ScreenOptionsNetwork;
  f.Open(f.Registry().ScreenOptionsNetwork);
  f.Game.Press(keys::Down, 0);
  f.Game.Press(keys::Down, 0);
  f.Game.Press(keys::Down, 0);
  f.Game.Press(keys::Right); // Phones: On
  EXPECT_EQ(1, f.Settings().Phones);
  // Puts the focus on the last interaction, the phones button.
  network.SetInteraction(int32_t(network.Interactions.size()) - 1);
  f.Game.Press(keys::Return);
  EXPECT_EQ(f.Game.Display().NextScreen, &f.Registry().ScreenPhones);
  // The Phones change was written before the phones screen opens.
  EXPECT_NE(std::string::npos, test::ReadFile(f.ConfigFile()).find("Phones=On"));
}

TEST(OptionsScreens, LeftAltF4EndsTheGameOtherKeysDoNot) {
  OptionsScreensFixture f;
  f.Open(f.Registry().ScreenOptionsNetwork);
  // Right Alt with F4, and a plain key, must not end the game.
  f.Game.Press(keys::F4, 0, kmRAlt);
  f.Game.Press('x');
  EXPECT_FALSE(f.Game.QuitRequested());
  f.Game.Press(keys::F4, 0, kmLAlt);
  EXPECT_TRUE(f.Game.QuitRequested());
}

// Every value the four screens edit, and what reached the audio layer.
std::vector<int32_t> Snapshot(OptionsScreensFixture& f) {
  // Collects every edited setting, each card entry's input and channels, every buffer length
  // handed to the audio layer and the count of Record/Input values, so two snapshots are equal
  // only when the whole outcome matches.
  const TOptionsSettings& s = f.Settings();
  std::vector<int32_t> v = {s.MicBoost,        s.ClickAssist,  s.BeatClick,
                            s.Threshold,       s.Echo,         s.PreviewVolume,
                            s.Buffer,          s.LyricsFont,   s.LyricsEffect,
                            s.Solmization,     s.VersionCheck, s.NetworkSongs,
                            s.AutoSongUpdates, s.Card,         s.MicDelay,
                            s.GuideVoice,      s.Phones,       s.Null};
  for (const TSoundCard& c : s.CardList)
    v.insert(v.end(), {c.Input, c.ChannelL, c.ChannelR});
  v.insert(v.end(), f.Audio.BufferSizes.begin(), f.Audio.BufferSizes.end());
  v.push_back(f.Options().GetSettingsCount("Record", "Input"));
  return v;
}

TEST(OptionsScreens, MouseAndKeysDoTheSameOnEverySelect) {
  const std::vector<TSoundCard> cards = {{"Headset", 0, 1, 0, true}, {"Mixer", 2, 0, 2, true}};
  for (int screen = 0; screen < 4; ++screen) {
    OptionsScreensFixture f({{"Headset", {"Default"}}, {"Mixer", {"Mic 1", "Mic 2", "Line"}}},
                            cards);
    TScreens& r = f.Registry();
    auto& slot = screen == 0   ? r.ScreenOptionsSound
                 : screen == 1 ? r.ScreenOptionsLyrics
                 : screen == 2 ? r.ScreenOptionsNetwork
                               : r.ScreenOptionsRecord;
    // Card 1 makes the recording screen edit the Mixer, whose three inputs give the input select
    // room to step both ways.
    f.Settings().Card = 1;
    // A copy taken once and restored before each way in.
    const TOptionsSettings start = f.Settings();
    for (size_t n = 0; n < slot->Selects.size(); ++n) {
      int32_t changed = 0;
      for (bool right : {true, false}) {
        // The same start for each way in: keys, an arrow, the wheel.
        std::vector<std::vector<int32_t>> results;
        std::vector<int32_t> before;
        for (int way = 0; way < 3; ++way) {
          f.Settings() = start;
          f.Audio.BufferSizes.clear();
          f.Open(slot);
          slot->OnShow(true); // shown afresh: the selects show the settings again
          before = Snapshot(f);
          const int32_t i = int32_t(n); // selects come first, in order
          if (way == 0) {
            f.FocusByKeys(i);
            f.Game.Press(right ? keys::Right : keys::Left);
          } else if (way == 1) {
            f.ClickArrow(i, right);
          } else {
            // Wheel up steps back and wheel down steps forward, so !right asks for the same
            // direction as the key.
            f.Wheel(i, !right);
          }
          results.push_back(Snapshot(f));
        }
        EXPECT_EQ(results[0], results[1]) << "screen " << screen << " select " << n;
        EXPECT_EQ(results[0], results[2]) << "screen " << screen << " select " << n;
        // Counts a direction whose key step changed anything; both directions start from the same
        // settings.
        changed += results[0] != before;
      }
      // Each select moves one way at least (the lists do not wrap).
      EXPECT_GE(changed, 1) << "screen " << screen << " select " << n;
    }
  }
}

} // namespace
} // namespace vx
