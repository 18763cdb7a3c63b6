/*
 * Checks the menu-music link in two cases. With no theme and skin it names nothing. With the
 * shipped theme and skin published as globals, connecting the link and playing the menu music
 * loads the file resolved from the skin's path and the theme's music, and the offline output
 * renders it.
 */
#include "app/menu_music_link.h"

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "core/commandline.h"
#include "render/colors.h"
#include "support/scoped_global.h"
#include "support/test_support.h"
#include "theme/skin.h"
#include "theme/theme.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace vx {
namespace {

TEST(MenuMusicLink, NothingLoadedNamesNothing) {
  EXPECT_EQ(MenuMusicOf(nullptr, nullptr), (std::pair<std::string, std::string>()));
}

// The shipped theme and skin published as the game's, the menu music
// connected, and the menu heard on an offline output.
TEST(MenuMusicLink, TheLoadingScreensCallPlaysTheShippedMenuMusic) {
  const std::string data = (test::SourceDir() / "data").string();
  TColors colors;
  TTheme theme;
  theme.SetColors(&colors);
  theme.SetLanguage(nullptr);
  theme.SetFolder(data + "/Themes/");
  theme.LoadList();
  ASSERT_FALSE(theme.Themes.empty());
  // Loads the first theme the list found.
  ASSERT_TRUE(theme.LoadTheme(theme.Themes[0].Name, 0));
  TSkin skin;
  skin.SetOptions(nullptr);
  skin.LoadList(data + "/Skins/");
  ASSERT_TRUE(skin.LoadSkin("Lumen"));
  test::ScopedGlobal<TTheme> themeGlobal(Theme, &theme);
  test::ScopedGlobal<TSkin> skinGlobal(Skin, &skin);

  TCommandLine args({"vocalumen"});
  test::ScopedGlobal<TCommandLine> argsGlobal(CommandLine, &args);
  auto backend = std::make_unique<TOfflineAudioBackend>();
  // The raw pointer is kept before the backend is moved into the music, so the test can still
  // render from it.
  TOfflineAudioBackend* devices = backend.get();
  TMusic music;
  music.UseBackend(std::move(backend));
  music.Init();
  test::ScopedGlobal<TMusic> musicGlobal(Music, &music);

  ConnectMenuMusic();
  TMusicVocalumen().PlayMenuMusic();
  TMusicVocalumen::SetMenuMusicSource(nullptr);
  // The expected file is resolved separately, then compared with what the music actually opened.
  const auto played = TMusicVocalumen::MenuMusicFile(skin.SkinPath, theme.Main.Music);
  ASSERT_TRUE(played.has_value());
  EXPECT_EQ(music.FileName(), *played);
  EXPECT_FALSE(music.Finished());
  // A single nonzero sample shows the music was mixed into the output, not only loaded.
  auto out = devices->Render(44100);
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; }));
}

} // namespace
} // namespace vx
