#pragma once
// The song selection screen, the jukebox and the song menu on a small
// generated library: fourteen songs whose artists start with A, B or C (three
// categories when tabs are on), with the game's other screens built around
// them and a sing screen double that records how it was started.

#include "audio/music.h"
#include "audio/sound_engine.h"
#include "config/options.h"
#include "game/game_mode.h"
#include "game/note_mods.h"
#include "game/profile.h"
#include "render/draw_target.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/browser/screen_jukebox.h"
#include "screens/browser/screen_song.h"
#include "screens/browser/screen_song_menu.h"
#include "screens/shell/screen_registry.h"
#include "screens/sing/sing_start.h"
#include "songs/songs.h"
#include "support/gl_context.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "ui/display.h"

#include <memory>
#include <optional>
#include <string>

namespace vx::test {

// Stands in for the sing screen: keeps what it was told.
class TSingDouble : public TScreen, public TSingModeTarget {
public:
  TSingDouble() : TScreen("ScreenSing") { ElementData.Visible = false; }
  void SetSingModes(const TSingModes& modes) override { Modes = modes; }
  void SetScreenAfterQuit(int32_t screenNum) override { AfterQuit = screenNum; }
  std::optional<TSingModes> Modes;
  std::optional<int32_t> AfterQuit;
};

inline void WriteLibrary(const std::filesystem::path& root, int32_t count) {
  static const char* const kArtists[] = {"Amber", "Birch", "Cedar"};
  for (int32_t i = 0; i < count; ++i) {
    const std::string n = (i < 10 ? "0" : "") + std::to_string(i);
    const std::string artist = std::string(kArtists[i % 3]) + " " + n;
    WriteFile(root / (artist + " - Song " + n) / "song.txt",
              "#TITLE:Song " + n + "\n#ARTIST:" + artist + "\n#BPM:100\n: 0 1 0 la\n");
  }
}

// Two songs: "Duo - Two Voices", a duet whose parts are called Ann and Bo,
// and "Solo - One Voice", a song of one part. Sorted by artist the duet
// comes first.
inline void WriteDuetLibrary(const std::filesystem::path& root) {
  WriteFile(root / "Duo - Two Voices" / "song.txt",
            "#TITLE:Two Voices\n#ARTIST:Duo\n#P1:Ann\n#P2:Bo\n#TAGS:Love, 80s\n#BPM:100\n"
            "P1\n: 0 4 5 Hel\n- 6\nP2\n: 8 4 7 lo\nE\n");
  WriteFile(root / "Solo - One Voice" / "song.txt",
            "#TITLE:One Voice\n#ARTIST:Solo\n#BPM:100\n: 0 4 5 la\nE\n");
}

class SongScreensFixture {
public:
  static constexpr int32_t kSongs = 14;

  // `songFolder` empty: the generated library. With `glTextures` the
  // screens are built on the OpenGL context current now and draw there.
  explicit SongScreensFixture(const std::string& songFolder = "", int32_t songs = kSongs,
                              bool glTextures = false) {
    if (glTextures)
      UseGLTextures(FGLTextures);
    std::string folder = songFolder;
    if (folder.empty()) {
      WriteLibrary(FDir.path(), songs);
      folder = FDir.path().string();
    }
    FSaved = {CatSongs, GameMode, Profile, NoteMods};
    CatSongs = &Cat;
    GameMode = &Mode;
    Profile = &Profiles;
    NoteMods = &Mods;
    Mode.SetMicrophones(1);
    // The name screen makes profiles when it shows: never in the current folder.
    Profiles.SetFolder((FProfilesDir.path() / "Profiles").string() + "/");
    Game.UseLibrary(folder);
    Game.Songs().LoadSongsFromDir(folder + "/");
    Options().Settings.Tabs = 0;
    Options().Settings.SongDisplay = 1;
    Options().Settings.QuitConfirmation = 0;
    Music->SetSoundsPath((SourceDir() / "data" / "Sounds").string() + "/");
    Music->Init();
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
  }

  ~SongScreensFixture() {
    // The screens go while the list they show is still there.
    Game.Registry().ScreenSong.reset();
    Game.Registry().ScreenJukebox.reset();
    Game.Registry().ScreenSongMenu.reset();
    CatSongs = FSaved.Cat;
    GameMode = FSaved.Mode;
    Profile = FSaved.Profiles;
    NoteMods = FSaved.Mods;
  }

  TOptions& Options() { return Game.Options(); }
  TScreenSong& Song() { return static_cast<TScreenSong&>(*Game.Registry().ScreenSong); }
  TScreenJukebox& Jukebox() { return static_cast<TScreenJukebox&>(*Game.Registry().ScreenJukebox); }
  TScreenSongMenu& Menu() { return static_cast<TScreenSongMenu&>(*Game.Registry().ScreenSongMenu); }

  // Opens a browser screen the way the game does (the main menu or the level
  // screen builds its library view first) and lets one frame lay it out.
  TScreenSongBrowser& Open(int32_t screenNum) {
    if (screenNum == 0) {
      Song().Reset();
      Game.Show(&Game.Registry().ScreenSong);
    } else {
      Jukebox().RecreateSongs();
      Game.Show(&Game.Registry().ScreenJukebox);
    }
    Game.Frame();
    return Browser(screenNum);
  }
  TScreenSongBrowser& Browser(int32_t screenNum) {
    return screenNum == 0 ? static_cast<TScreenSongBrowser&>(Song())
                          : static_cast<TScreenSongBrowser&>(Jukebox());
  }

  TSingDouble& InstallSingScreen() {
    auto sing = std::make_unique<TSingDouble>();
    TSingDouble& ref = *sing;
    Game.Registry().ScreenSing = std::move(sing);
    return ref;
  }

  bool BackSoundPlays() {
    TMusicBass* bass = Music->Bass();
    return bass && bass->FBassBack != 0 && bass->Engine().IsActive(bass->FBassBack);
  }
  bool MusicPlays() {
    TMusicBass* bass = Music->Bass();
    return bass && bass->FBass != 0 && bass->Engine().IsActive(bass->FBass);
  }

  void AddProfiles(int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      TProfileEntry entry;
      entry.Name = "Singer " + std::to_string(i);
      entry.Dir = entry.Name + "/";
      Profiles.Profile.push_back(entry);
    }
  }

private:
  // Before the harness: the fonts and screens it frees use them.
  TGLTextureDevice FGLDevice;
  TTextureManager FGLTextures{&FGLDevice};
  TempDir FDir;
  TempDir FProfilesDir;

public:
  TScreenHarness Game;
  TCatSongs Cat;
  TGameMode Mode;
  TProfile Profiles;
  TNoteMods Mods;

private:
  struct TSaved {
    TCatSongs* Cat;
    TGameMode* Mode;
    TProfile* Profiles;
    TNoteMods* Mods;
  } FSaved{};
};

} // namespace vx::test
