#pragma once
// A small song library made on the spot (real WAV audio, song files and
// JPEG pictures) and the game around the sing screen: the shipped theme, the
// offline sound devices whose music advances only with the frames a test
// runs, the categorised list, and stand-ins for the screens the sing screen
// leaves to.

#include "audio/backend_offline.h"
#include "audio/music.h"
#include "audio/sound_engine.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "game/scoring.h"
#include "render/draw_target.h"
#include "render/image.h"
#include "render/text.h"
#include "render/texture.h"
#include "screens/shell/screen_registry.h"
#include "screens/sing/screen_sing.h"
#include "screens/sing/sing_model.h"
#include "songs/song.h"
#include "songs/songs.h"
#include "support/gl_context.h"
#include "support/scoped_global.h"
#include "support/screen_harness.h"
#include "support/test_support.h"
#include "theme/theme.h"
#include "ui/display.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vx::test {

// A JPEG of two colours: the left half `left`, the right half `right`.
inline std::string TwoColourJpeg(int32_t w, int32_t h, std::array<uint8_t, 3> left,
                                 std::array<uint8_t, 3> right) {
  TImage image(w, h, 3);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const auto& c = x < w / 2 ? left : right;
      std::copy(c.begin(), c.end(), image.Pixel(x, y));
    }
  return EncodeJpeg(image, 90);
}

// A singer who sings every note of their part exactly at the beat being
// scored, or stays silent; it keeps the beats it was listened at.
class TExactSinger : public TToneSource {
public:
  bool Silent = false;
  int32_t Asked = 0;
  std::vector<int32_t> AskedAt;
  TDetectedTone DetectTone(int32_t playerNum) override {
    ++Asked;
    AskedAt.push_back(SingClock.CurrentBeatD);
    if (Silent || !CurrentSong)
      return {};
    const TPlayer* player = Players ? Players->Player(playerNum) : nullptr;
    const TSongPart& part = CurrentSong->PartAt(player ? player->SongPart : 0);
    const float pitch = part.GetNotePitchAtBeat(SingClock.CurrentBeatD);
    return {true, float(((int32_t(pitch) % 12) + 12) % 12)};
  }
};

struct TTestSong {
  std::string Artist, Title;
  double Seconds = 1.0;
  // "audio" (a WAV of Seconds), "garbage" (not audio) or "missing".
  std::string Audio = "audio";
  bool Background = false, Cover = false;
  std::string ExtraHeader = {}; // more "#TAG:value" lines
  std::string Notes = ": 0 4 0 la\n: 8 4 2 la\n";
};

// Writes one folder per song below `root`.
inline void WriteSongs(const std::filesystem::path& root, const std::vector<TTestSong>& songs) {
  int n = 0;
  for (const TTestSong& s : songs) {
    const std::filesystem::path dir = root / (s.Artist + " - " + s.Title);
    std::filesystem::create_directories(dir);
    std::string text = "#TITLE:" + s.Title + "\n#ARTIST:" + s.Artist + "\n#MP3:music.wav\n";
    text += "#BPM:300\n#GAP:0\n";
    if (s.Background) {
      text += "#BACKGROUND:back.jpg\n";
      WriteFile(dir / "back.jpg", TwoColourJpeg(320, 240, {200, 40, 40}, {40, 40, 200}));
    }
    if (s.Cover) {
      text += "#COVER:cover.jpg\n";
      WriteFile(dir / "cover.jpg", TwoColourJpeg(128, 128, {40, 200, 40}, {40, 200, 40}));
    }
    text += s.ExtraHeader;
    text += s.Notes + "E\n";
    WriteFile(dir / "song.txt", text);
    if (s.Audio == "audio")
      WriteFile(dir / "music.wav", SineWav(s.Seconds, 330 + 110 * n));
    else if (s.Audio == "garbage")
      WriteFile(dir / "music.wav", "This is no sound at all.\n");
    ++n;
  }
}

// The game around the sing screen with a library of `songs`.
class TSingGame {
public:
  // With `glTextures` the screens are built on the OpenGL context current
  // now: pictures and fonts go to the graphics card and drawing goes there.
  explicit TSingGame(const std::vector<TTestSong>& songs, bool glTextures = false) {
    if (glTextures)
      UseGLTextures(GLTextures);
    WriteSongs(Folder.path(), songs);
    Game.UseLibrary(Folder.path().string());
    Game.Songs().LoadSongsFromDir(Folder.path().string());
    Cat.SetSortOrder(sArtist);
    Cat.Rebuild(Game.Songs());
    vx::Music->Init();
    Devices = &static_cast<TOfflineAudioBackend&>(vx::Music->Bass()->Engine().Backend());
    InstallScreenCreators(Game.Registry());
    while (Game.Registry().LoadNextScreen()) {
    }
    // Stand-ins for the screens being written elsewhere.
    Game.Registry().ScreenJukebox = std::make_unique<TScreen>("ScreenJukebox");
    Game.Registry().ScreenSong = std::make_unique<TScreen>("ScreenSong");
    Game.Registry().ScreenScore = nullptr;
  }

  TScreenSing& Sing() { return static_cast<TScreenSing&>(*Game.Registry().ScreenSing); }
  PScreen SingSlot() { return &Game.Registry().ScreenSing; }

  // The categorised list's index of the song by `artist`.
  int32_t IndexOf(const std::string& artist) const {
    for (int32_t i = 0; i < Cat.GetSongCount(); ++i)
      if (Cat.Entry(i)->Header.Artist == artist)
        return i;
    return -1;
  }
  std::string CurrentArtist() const { return CurrentSong ? CurrentSong->Header.Artist : ""; }
  // The file name of the music that is open.
  std::string MusicFile() const {
    return std::filesystem::path(vx::Music->FileName()).parent_path().filename().string();
  }

  // Jukebox playback from the song by `artist`, as the jukebox starts it.
  void StartJukebox(const std::string& artist) {
    TSingModel& s = Sing().State;
    s.ModJukebox = true;
    s.ModLyrics = false;
    s.ModFreeplay = false;
    s.ModTranslate = false;
    s.ScreenAfterQuit = 1;
    Cat.Selected = IndexOf(artist);
    Game.Show(SingSlot());
  }

  // The sing screen for the first song, as a normal game starts it:
  // `singers` singers, lyrics on, the microphones hearing `voice`.
  void StartSinging(int32_t singers, TToneSource* voice, bool freeplay = false) {
    Mode.SetSingers(singers);
    TSingModel& s = Sing().State;
    s.ModJukebox = false;
    s.ModLyrics = true;
    s.ModFreeplay = freeplay;
    Sing().UseToneSource(voice);
    Cat.Selected = 0;
    Game.Show(SingSlot());
  }

  // One frame (1/60 s unless given): the sound devices play it, then the
  // game draws it.
  void Frame(double seconds = 1.0 / 60) {
    Devices->Render(int32_t(std::lrint(seconds * 44100)));
    Game.Frame(seconds);
  }
  void Play(double seconds) {
    for (int i = 0; i < int(std::lrint(seconds * 60)); ++i)
      Frame();
  }
  // Plays until a fade starts (at most `seconds`); true when one did.
  bool PlayUntilFade(double seconds) {
    for (int i = 0; i < int(std::lrint(seconds * 60)); ++i) {
      Frame();
      if (Game.Display().Fading())
        return true;
    }
    return false;
  }
  void FinishFade() {
    for (int i = 0; i < 600 && Game.Display().Fading(); ++i)
      Frame();
  }
  TScreen* FadingTo() { return Game.Display().Next(); }

  // Before the harness: the fonts and screens it frees use them.
  TGLTextureDevice GLDevice;
  TTextureManager GLTextures{&GLDevice};
  TempDir Folder;
  TScreenHarness Game;
  TCatSongs Cat;
  ScopedGlobal<TCatSongs> CatGlobal{CatSongs, &Cat};
  TGameMode Mode;
  ScopedGlobal<TGameMode> ModeGlobal{GameMode, &Mode};
  ScopedGlobal<TSong> CurrentGlobal{CurrentSong, nullptr};
  TOfflineAudioBackend* Devices = nullptr;
};

// A song sung on the sing screen as a normal game starts it: the game's
// players and scoring published, an exact singer listened to.
class TSungSong {
public:
  explicit TSungSong(const std::vector<TTestSong>& songs) : Game(songs) {}
  // Shows the sing screen for the first song with `singers` singers.
  void Start(int32_t singers) { Game.StartSinging(singers, &Singer); }

  TSingGame Game;
  TPlayers ThePlayers;
  TScoring TheScoring;
  ScopedGlobal<TPlayers> PlayersGlobal{Players, &ThePlayers};
  ScopedGlobal<TScoring> ScoringGlobal{Scoring, &TheScoring};
  TExactSinger Singer;
};

} // namespace vx::test
