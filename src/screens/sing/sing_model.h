#pragma once
// What the sing screen knows without drawing anything: the song being
// performed, the clock read from the music every frame, when the song is
// over, and where the screen goes next (the next song of the jukebox, the
// jukebox, the song selection or the score screen). The screen turns the
// answers into fades and widgets; tests drive this part with the offline
// sound devices and no window.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vx {

class TPlaylist;
class TSong;

// The clock of the current frame, shared by everything drawn while a song
// runs (notes, lyrics, overlays).
struct TSingClock {
  float CurrentTime = 0; // music position in seconds
  float TotalTime = 0;   // length of the song in seconds
  float MidBeat = 0;     // lyric beat
  int32_t CurrentBeat = 0, OldBeat = -1;
  float MidBeatC = 0; // click beat
  int32_t CurrentBeatC = 0, OldBeatC = 0;
  float MidBeatD = 0; // detection beat, late enough for the voice to be captured
  int32_t CurrentBeatD = 0, OldBeatD = 0;
  float FracBeatD = 0;
  // Each singer's own detection beat: a singer whose microphone hears sooner
  // than the slowest is scored sooner (a phone's voice comes later than a
  // sound card's). CurrentBeatD is the slowest's, when lines end.
  std::array<int32_t, 6> SingerBeatD{};
};

// A plain value of the sing family rather than a published pointer: it holds
// numbers only, so nothing in it can outlive what it names, and the many
// readers of a running song need no null checks.
extern TSingClock SingClock;

// "-mm:ss" for the time left, rounded to the nearest second with halves to
// even; never below "-00:00", and "-00:00" for a time that is no number.
std::string RemainingTimeText(double totalTime, double currentTime);

// The three beat counters at `currentTime` for a song with `gapMs` to beat 0;
// the detection beat lags 106 ms and half a beat behind the lyric beat, and
// `micDelay` seconds more for a microphone path that hears late. Singer i's
// own detection beat lags `singerDelays[i]` (micDelay for those not given),
// and the common one the longest of them all.
void AdvanceBeats(TSingClock& clock, const TSong& song, double currentTime, double micDelay = 0,
                  const std::vector<double>& singerDelays = {});

// The song still runs while its music plays and its end time (ms, 0 for the
// end of the audio) has not passed.
bool SongStillRunning(bool musicFinished, int32_t finishMs, double currentTime);

// The song-information fade: the alpha factors of the info panel and of its
// texts, `sinceStart` seconds after the song's start: in from 1.2 s (the
// panel first, the texts 0.3 s later), out between 5 and 6 s.
struct TInfoAlpha {
  float Panel = 0, Texts = 0;
};
TInfoAlpha SongInfoAlpha(double sinceStart);

// Where the screen goes when it is left or the song ends.
enum class TSingExit {
  None,          // stays
  SameScreen,    // the next jukebox song: fade to the sing screen itself
  Jukebox,       // back to the jukebox with the song selected
  SongSelection, // back to the song selection
  Score,         // the score screen of the singers
};

class TSingModel {
public:
  // Modes, set by whoever starts a song (song menu, jukebox).
  bool ModLyrics = true;
  bool ModFreeplay = false;
  bool ModTranslate = false;
  bool ModJukebox = false;
  // A duet's parts change singers (the song menu's choice).
  bool ModSwapParts = false;
  // After a song without singers: 0 the song selection, 1 the jukebox.
  int32_t ScreenAfterQuit = 0;
  // The songs jukebox playback steps through (not owned); none: the
  // categorised list's visible songs.
  TPlaylist* Playlist = nullptr;

  bool FadeOut = false;
  bool Paused = false;
  // The furthest music position at which a pause began during this song.
  double PausedTime = 0;
  // The song is still running in this frame.
  bool FSinging = false;

  // Takes the categorised list's selected song as the current song, reads it
  // whole, opens its music unless that is open already (its instrumental
  // with the guide voice when it has them, see sing_stems.h), moves it to
  // the song's start and sets up the clock. False (logged) when there is no song
  // to play: the selection is no song, or its file cannot be read.
  bool LoadSong();
  // The music of the song that is loaded opened and can play.
  bool MusicReady() const { return FMusicReady; }
  // The song's audio file named as the player knows it (its name in the
  // song's folder) when it could not be opened; empty otherwise.
  const std::string& UnplayableMusic() const { return FUnplayableMusic; }
  // The song's file was read: it can be sung and scored.
  bool SongLoaded() const { return FSongLoaded; }
  // Starts the music once per showing.
  void StartMusic();
  // One frame: reads the clock and decides whether the song still runs.
  void Tick();
  // The song is over: it has finished showing, is not paused and no longer
  // runs.
  bool SongEnded(bool showFinished) const { return !Paused && showFinished && !FSinging; }
  const std::string& TimeText() const { return FTimeText; }

  // The end of a song reached by itself: the next song in the jukebox,
  // otherwise the way out. None while the screen is already leaving.
  TSingExit FinishSong();
  // Logs every singer's total and its parts.
  void LogResults() const;
  // Stops the capture (with singers) and the music.
  void OnSongFinish();
  // The next or previous visible song of the jukebox; the screen fades to
  // itself to show it.
  TSingExit JukeboxNextSong();
  TSingExit JukeboxPreviousSong();
  // Leaving the screen: where to.
  TSingExit LeaveScreen();

  // The music stops; going on, it replays the last three seconds before the
  // furthest point paused at, so the singer finds the way back in.
  void Pause();
  void Resume();

private:
  TSingExit JukeboxStep(bool forward);
  TPlaylist& Songs() const;
  bool OpenSongMusic(const TSong& song);
  bool OpenSongAudio(const TSong& song);
  void InitClock(const TSong& song);
  void UpdateClock();

  bool FMusicReady = false;
  bool FMusicStarted = false;
  // Jukebox songs in a row that could not be played: once every visible
  // song failed, the jukebox is left instead of going round for ever.
  int32_t FFailedInARow = 0;
  bool FSongLoaded = false;
  std::vector<double> FSingerDelays; // seconds, by singer, for this song
  std::string FTimeText;
  std::string FUnplayableMusic;
};

// The number of singers of the game being played (0 without a game mode).
int32_t CurrentSingers();

} // namespace vx
