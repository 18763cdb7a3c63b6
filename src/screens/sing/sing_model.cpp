/*
 * Holds the sing screen's state without drawing anything. LoadSong takes the selected song, reads
 * its file, opens its music and sets up the shared SingClock. StartMusic then plays it once, and
 * Tick reads the music position each frame, advances the beat counters and decides whether the
 * song still runs. FinishSong, the jukebox steps and LeaveScreen turn FSongLoaded,
 * FUnplayableMusic and FFailedInARow into a TSingExit. Pause and Resume stop the music and restart
 * it three seconds before the furthest paused position.
 */
#include "screens/sing/sing_model.h"

#include "audio/mic_delay.h"
#include "audio/music.h"
#include "core/files.h"
#include "core/log.h"
#include "game/game_mode.h"
#include "game/players.h"
#include "screens/sing/playlist.h"
#include "screens/sing/sing_stems.h"
#include "songs/song.h"
#include "songs/songs.h"

#include <algorithm>
#include <cmath>

namespace vx {

TSingClock SingClock;

int32_t CurrentSingers() { return GameMode ? GameMode->Singers() : 0; }

// --- pure helpers ------------------------------------------------------------

std::string RemainingTimeText(double totalTime, double currentTime) {
  // Bounded before rounding: a time read from a hostile file may be huge.
  const double left = std::clamp(totalTime - currentTime, 0.0, 1e7);
  // clamp passes a NaN through unchanged, so the isfinite check is what turns it into 0. For
  // example, total 200.0 and current 74.6 leave 125.4, which rounds to 125, giving m 2, s 5 and
  // "-02:05".
  const long r = std::isfinite(left) ? std::lrint(left) : 0;
  const long m = r / 60, s = r % 60;
  std::string text = "-";
  if (m < 10)
    text += "0";
  text += std::to_string(m) + ":";
  if (s < 10)
    text += "0";
  return text + std::to_string(s);
}

void AdvanceBeats(TSingClock& clock, const TSong& song, double currentTime, double micDelay,
                  const std::vector<double>& singerDelays) {
  // GAP is in milliseconds and beat 0 lies at the gap, so the gap is taken off the music time.
  const double gap = song.Header.GAP / 1000.0;
  clock.OldBeat = clock.CurrentBeat;
  clock.MidBeat = float(GetMidBeat(song, currentTime - gap));
  clock.CurrentBeat = int32_t(std::floor(clock.MidBeat));
  clock.OldBeatC = clock.CurrentBeatC;
  // The click beat is read at the same moment as the lyric beat, so both counters hold the same
  // values.
  clock.MidBeatC = float(GetMidBeat(song, currentTime - gap));
  clock.CurrentBeatC = int32_t(std::floor(clock.MidBeatC));
  // For example, GAP 1000 and currentTime 5.0 give a detection time of 5.0 - 1.106 = 3.894 s.
  const double detectionTime = currentTime - (song.Header.GAP + 46 + 60) / 1000.0;
  auto delayOf = [&](size_t singer) {
    return singer < singerDelays.size() ? singerDelays[singer] : micDelay;
  };
  // The first given singer delay replaces micDelay, so micDelay only counts for the common beat
  // when singerDelays is empty.
  double slowest = micDelay;
  for (size_t i = 0; i < singerDelays.size(); ++i)
    slowest = i == 0 ? singerDelays[i] : std::max(slowest, singerDelays[i]);
  clock.OldBeatD = clock.CurrentBeatD;
  clock.MidBeatD = float(GetMidBeat(song, detectionTime - slowest) - 0.5);
  clock.CurrentBeatD = int32_t(std::floor(clock.MidBeatD));
  // The position inside the current detection beat, from 0 up to below 1.
  clock.FracBeatD = clock.MidBeatD - float(clock.CurrentBeatD);
  // All six slots are filled whatever the number of singers; slots past the end of singerDelays
  // use micDelay.
  for (size_t i = 0; i < clock.SingerBeatD.size(); ++i)
    clock.SingerBeatD[i] =
        int32_t(std::floor(float(GetMidBeat(song, detectionTime - delayOf(i)) - 0.5)));
}

bool SongStillRunning(bool musicFinished, int32_t finishMs, double currentTime) {
  // With finishMs 90000 the song runs up to and including 90.0 s and stops once currentTime goes
  // beyond it.
  return !musicFinished && (finishMs == 0 || finishMs >= currentTime * 1000);
}

// For example, x 1.35 gives panel 0.5 and texts 0; x 1.65 gives 1 and 0.5; x 5.5 gives 0.5 for
// both. Exactly 1.2, and anything from 6 on, give 0.
TInfoAlpha SongInfoAlpha(double x) {
  if (x > 1.2 && x < 1.5)
    return {float((x - 1.2) / 0.3), 0};
  if (x >= 1.5 && x < 1.8)
    return {1, float((x - 1.5) / 0.3)};
  if (x >= 1.8 && x < 5)
    return {1, 1};
  if (x >= 5 && x < 6)
    return {float(6 - x), float(6 - x)};
  return {0, 0};
}

// --- a song's start ----------------------------------------------------------

namespace {

// The selected entry of the categorised list when it is a song.
TSong* SelectedSong() {
  if (!CatSongs)
    return nullptr;
  TSong* entry = CatSongs->Entry(CatSongs->Selected);
  // An entry flagged Main is not taken as a song.
  return entry && !entry->Main ? entry : nullptr;
}

std::string SongFile(const TSong& song) {
  // The folder and file name are joined as paths and then turned back into UTF-8.
  return PathToUtf8(Utf8ToPath(song.Header2.Dir) / Utf8ToPath(song.Header2.FileName));
}

} // namespace

bool TSingModel::LoadSong() {
  // Every per-song flag is reset first, so a failure below leaves nothing set from the previous
  // song.
  FUnplayableMusic.clear();
  FadeOut = false;
  Paused = false;
  PausedTime = 0;
  FSinging = false;
  FSongLoaded = false;
  FMusicReady = false;
  FMusicStarted = false;
  TSong* song = SelectedSong();
  if (!song) {
    Log().Error("TScreenSing.LoadSong: the selected entry is no song");
    CurrentSong = nullptr;
    ++FFailedInARow;
    return false;
  }
  CurrentSong = song;
  Log().Info("TScreenSing.LoadSong: \"" + song->Header.Artist + " - " + song->Header.Title + "\"");
  const std::string file = SongFile(*song);
  if (!song->LoadFromFile(file)) {
    Log().Error("TScreenSing.LoadSong: cannot read the song file \"" + file + "\"");
    // One empty part with no sentences makes UpdateClock skip the beat counters for this song.
    song->Parts.assign(1, TSongPart());
    ++FFailedInARow;
    InitClock(*song);
    return false;
  }
  song->RefreshExtData();
  FSongLoaded = true;
  FMusicReady = OpenSongMusic(*song);
  // Unplayable music counts as a failure toward the jukebox's round; playable music resets the
  // count.
  FUnplayableMusic = FMusicReady ? std::string() : song->Header.MP3;
  FFailedInARow = FMusicReady ? 0 : FFailedInARow + 1;
  if (Music) {
    const double start = song->Header.Start;
    // A start beyond the music's length, or music that is not ready, falls back to 0. For example,
    // Start 30 on a 20-second file plays from 0.
    Music->MoveTo(FMusicReady && Music->GetMusicLength() > start ? start : 0.0);
    Music->SetMusicVolume(1.0);
  }
  InitClock(*song);
  UpdateClock();
  return true;
}

// The song's instrumental when it has one that plays, with its voice alone
// as the guide; otherwise its audio file.
bool TSingModel::OpenSongMusic(const TSong& song) {
  if (!Music)
    return false;
  // The instrumental is tried first; the plain audio file is opened only when there is none.
  const bool instrumental = OpenInstrumental(*Music, song);
  if (!instrumental && !OpenSongAudio(song))
    return false;
  SetUpGuideVoice(*Music, song, instrumental);
  return true;
}

// The browser usually opened the song's music already (the preview); a
// preview file or another song's music is replaced by the song's own.
bool TSingModel::OpenSongAudio(const TSong& song) {
  const std::string file = song.ResolveFile(song.Header.MP3);
  if (file.empty()) {
    Log().Error("TScreenSing.LoadSong: the audio file \"" + song.Header.MP3 +
                "\" is not in the song's folder \"" + song.Header2.Dir + "\"");
    Music->Stop();
    return false;
  }
  const TMusicBass* bass = Music->Bass();
  // Music already loaded from this same file is kept open rather than reopened.
  if (bass && bass->Loaded() && Music->FileName() == file)
    return true;
  Music->Close();
  if (!Music->OpenMusic(file)) {
    Log().Error("TScreenSing.LoadSong: cannot open the audio file \"" + file + "\"");
    return false;
  }
  return true;
}

void TSingModel::InitClock(const TSong& song) {
  // Which device each singer sings into stays the same all song long.
  FSingerDelays = SingerDelaysSeconds(CurrentSingers());
  SingClock.CurrentTime = song.Header.Start;
  SingClock.TotalTime = float(Music ? Music->GetMusicLength() : 0.0);
  if (song.Header.Finish > 0)
    SingClock.TotalTime = float(song.Header.Finish / 1000.0);
  // Every song starts before its first beat, so beat 0 is an event of its own.
  SingClock.CurrentBeat = SingClock.OldBeat = -1;
  SingClock.CurrentBeatC = SingClock.OldBeatC = -1;
  SingClock.CurrentBeatD = SingClock.OldBeatD = -1;
}

void TSingModel::StartMusic() {
  // FMusicStarted is cleared only by LoadSong, so music plays at most once per loaded song.
  if (FMusicStarted || !Music)
    return;
  FMusicStarted = true;
  // The flag is set even without playable music, so later calls do nothing.
  if (FMusicReady)
    Music->Play();
}

// --- every frame -------------------------------------------------------------

void TSingModel::UpdateClock() {
  if (Music)
    SingClock.CurrentTime = float(Music->Position());
  const TSong* song = CurrentSong;
  // In jukebox mode, or when part 0 has no sentences, the beat counters stay as they were.
  if (!ModJukebox && song && !song->PartAt(0).Sentences.empty())
    AdvanceBeats(SingClock, *song, SingClock.CurrentTime, MicDelaySeconds(), FSingerDelays);
  FTimeText = RemainingTimeText(SingClock.TotalTime, SingClock.CurrentTime);
}

void TSingModel::Tick() {
  // Cleared first, so a paused frame reports the song as not running.
  FSinging = false;
  if (Paused)
    return;
  UpdateClock();
  // No music counts as finished.
  const bool finished = !Music || Music->Finished();
  const int32_t finishMs = CurrentSong ? CurrentSong->Header.Finish : 0;
  FSinging = FSongLoaded && SongStillRunning(finished, finishMs, SingClock.CurrentTime);
}

// --- the end of a song and the ways out --------------------------------------

TSingExit TSingModel::FinishSong() {
  // Once the screen fades out, repeated calls return None, so the exit is decided only once.
  if (FadeOut)
    return TSingExit::None;
  Log().Debug(std::string("Draw -> Start finish: Music.Finished = ") +
              (!Music || Music->Finished() ? "True" : "False"));
  if (ModJukebox)
    return JukeboxNextSong();
  LogResults();
  OnSongFinish();
  return LeaveScreen();
}

// What each singer made of the song, as it ends by itself.
void TSingModel::LogResults() const {
  if (!Players)
    return;
  for (int32_t i = 0; i < CurrentSingers(); ++i) {
    const TPlayer* player = Players->Player(i);
    if (!player)
      continue;
    const TPlayerScore& s = player->Score;
    const std::string name = GameMode ? GameMode->GetPlayerNowPlayingName(i) : std::string();
    Log().Info("TScreenSing: singer " + std::to_string(i + 1) + " \"" + name + "\" scored " +
               std::to_string(s.ScoreTotalI()) + " (notes " + std::to_string(s.ScoreI()) +
               ", line bonus " + std::to_string(s.ScoreLineI()) + ", golden notes " +
               std::to_string(s.ScoreGoldenI()) + ")");
  }
}

void TSingModel::OnSongFinish() {
  if (!Music)
    return;
  // Capture is stopped only when someone sings.
  if (CurrentSingers() > 0)
    Music->CaptureStop();
  Music->Stop();
}

TSingExit TSingModel::JukeboxNextSong() { return JukeboxStep(true); }
TSingExit TSingModel::JukeboxPreviousSong() { return JukeboxStep(false); }

namespace {

// Without a playlist of its own the jukebox goes round the categorised
// list's visible songs.
class TVisibleSongs : public TPlaylist {
public:
  int32_t SongCount() const override { return CatSongs ? CatSongs->GetVisibleSongsCount() : 0; }
  void Advance(bool forward) override {
    if (!CatSongs)
      return;
    if (forward)
      CatSongs->SelectNextVisibleSong();
    else
      CatSongs->SelectPreviousVisibleSong();
  }
  void Return() override {}
};

} // namespace

TPlaylist& TSingModel::Songs() const {
  // One function-local instance without state, shared by every model; it is used when no playlist
  // is set.
  static TVisibleSongs visible;
  return Playlist ? *Playlist : visible;
}

TSingExit TSingModel::JukeboxStep(bool forward) {
  Log().Info(forward ? "TScreenSing.JukeboxNextSong" : "TScreenSing.JukeboxPreviousSong");
  OnSongFinish();
  const int32_t count = Songs().SongCount();
  // The round is given up once as many songs in a row failed as there are songs. For example, 3
  // songs and 3 failures leave the jukebox.
  if (count == 0 || FFailedInARow >= count) {
    Log().Error("TScreenSing.JukeboxNextSong: no song of the jukebox can be played");
    return LeaveScreen();
  }
  Songs().Advance(forward);
  return TSingExit::SameScreen;
}

TSingExit TSingModel::LeaveScreen() {
  // Setting FadeOut here makes later FinishSong calls return None.
  FadeOut = true;
  if (ModJukebox) {
    Songs().Return();
    return TSingExit::Jukebox;
  }
  // A song that could not be read, or whose music could not be played, was
  // never sung: nothing to score.
  if (CurrentSingers() > 0 && FSongLoaded && FUnplayableMusic.empty())
    return TSingExit::Score;
  if (!FUnplayableMusic.empty())
    return TSingExit::SongSelection;
  if (!FSongLoaded)
    return TSingExit::SongSelection;
  return ScreenAfterQuit == 1 ? TSingExit::Jukebox : TSingExit::SongSelection;
}

// --- pause -------------------------------------------------------------------

void TSingModel::Pause() {
  if (Paused)
    return;
  Paused = true;
  // Without music the position is -1 and PausedTime stays put. Keeping the maximum stops a pause
  // inside the replayed seconds from pulling the replay point back.
  const double position = Music ? Music->Position() : -1;
  if (position > PausedTime)
    PausedTime = position;
  if (Music)
    Music->Stop();
}

void TSingModel::Resume() {
  if (!Paused)
    return;
  Paused = false;
  if (!Music || !FMusicReady)
    return;
  // For example, a furthest pause at 62.4 s replays from 59.4 s, and one at 1.5 s replays from 0.
  Music->MoveTo(std::max(0.0, PausedTime - 3.0));
  Music->Play();
}

} // namespace vx
