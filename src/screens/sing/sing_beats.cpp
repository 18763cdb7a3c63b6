#include "screens/sing/sing_beats.h"

#include "audio/music.h"
#include "audio/record.h"
#include "config/options.h"
#include "game/players.h"
#include "game/scoring.h"
#include "screens/sing/sing_model.h"
#include "songs/song.h"

#include <algorithm>

namespace vx {

namespace {

// Holds the capture buffers still while the beat events read them, so the
// capture callback never writes under the scoring.
class TBuffersLock {
public:
  TBuffersLock() {
    if (Record)
      Record->LockBuffers();
  }
  ~TBuffersLock() {
    if (Record)
      Record->UnlockBuffers();
  }
  TBuffersLock(const TBuffersLock&) = delete;
  TBuffersLock& operator=(const TBuffersLock&) = delete;
};

// A song without a usable resolution clicks every fourth beat, the usual one.
int32_t ClickResolution(const TSong& song) {
  return song.Header.Resolution > 0 ? song.Header.Resolution : 4;
}

} // namespace

TSingBeats::~TSingBeats() {
  if (Scoring && (Scoring->ToneSource() == &FRecordSource || Scoring->ToneSource() == FSource))
    Scoring->SetToneSource(nullptr);
}

void TSingBeats::Start(TSong& song, int32_t singers, bool freeplay, TToneSource* source,
                       bool swapParts) {
  FSong = &song;
  FSingers = std::max(singers, 0);
  FFreeplay = freeplay;
  FLastBeatD = -1;
  FLastSingerBeatD.fill(-1);
  FSource = source ? source : &FRecordSource;
  for (TSongPart& part : song.Parts)
    part.Akt = 0;
  if (Players) {
    Players->RemoveAll();
    Players->SetCount(FSingers);
    const int32_t parts = int32_t(song.Parts.size());
    for (int32_t i = 0; i < FSingers; ++i)
      if (TPlayer* player = Players->Player(i)) {
        player->ResetForSong();
        player->SongPart = SongPartOfSinger(i, parts, swapParts);
      }
  }
  if (Scoring) {
    Scoring->SetToneSource(FSource);
    Scoring->SetFreeplay(freeplay);
  }
  for (int32_t part = 0; part < int32_t(song.Parts.size()); ++part)
    GiveEveryPlayerTheLine(part, 0);
  if (FSingers > 0 && Music)
    Music->StartRecord();
}

// Every singer of `part` keeps one entry per line of it up to `line`,
// however far a frame jumped, so a line is never scored into another's entry.
void TSingBeats::GiveEveryPlayerTheLine(int32_t part, int32_t line) {
  if (!Players || FSingers == 0)
    return;
  for (int32_t i = 0; i < FSingers; ++i) {
    TPlayer* player = Players->Player(i);
    if (player && player->SongPart == part && int32_t(player->Sentence.size()) < line + 1)
      player->Sentence.resize(size_t(line) + 1);
  }
}

void TSingBeats::Process(const TSingClock& clock, double position, double pausedTime) {
  if (!FSong)
    return;
  bool anyLines = false;
  for (int32_t index = 0; index < int32_t(FSong->Parts.size()); ++index) {
    TSongPart& part = FSong->Parts[size_t(index)];
    if (part.Sentences.empty())
      continue;
    anyLines = true;
    const int32_t oldLine = part.Akt;
    part.Akt = part.GetSentenceNumAtBeat(clock.CurrentBeat);
    if (part.Akt != oldLine)
      NewSentence(index, part.Akt);
  }
  if (!anyLines)
    return;

  const TBuffersLock lock;
  if (clock.CurrentBeatC != clock.OldBeatC)
    NewBeatClick(clock.CurrentBeatC);
  if (FFreeplay)
    return;
  const bool pastPausePoint = position < 0 || position > pausedTime;
  // Only each singer's newest beat is scored (what a skipped beat heard is
  // gone), each on its own detection beat.
  for (int32_t i = 0; i < FSingers && size_t(i) < FLastSingerBeatD.size(); ++i) {
    const int32_t beat = clock.SingerBeatD[size_t(i)];
    if (beat < 0 || beat == FLastSingerBeatD[size_t(i)])
      continue;
    FLastSingerBeatD[size_t(i)] = beat;
    if (pastPausePoint && Scoring)
      Scoring->NewNoteCheckPlayer(i, beat);
  }
  if (clock.CurrentBeatD < 0 || clock.CurrentBeatD == FLastBeatD)
    return;
  // Lines end on the slowest singer's beat, when everyone's notes of them
  // are scored; a line that ended on a skipped beat still gets its bonus.
  const int32_t firstEnd = clock.CurrentBeatD > FLastBeatD ? FLastBeatD + 1 : clock.CurrentBeatD;
  FLastBeatD = clock.CurrentBeatD;
  for (int32_t beat = std::max(firstEnd, 0); beat <= clock.CurrentBeatD; ++beat)
    for (int32_t part = 0; part < int32_t(FSong->Parts.size()); ++part)
      if (const int32_t line = SentenceEndingAt(FSong->Parts[size_t(part)], beat);
          line >= 0 && EndsAfterStart(part, line))
        SentenceEnd(part, line, pastPausePoint);
}

// A song with a start time skips the lines before it: nobody sang them, so
// they get no rating (the first beat would otherwise rate them all Awful).
bool TSingBeats::EndsAfterStart(int32_t part, int32_t line) const {
  const double start = FSong->Header.Start;
  if (!(start > 0))
    return true;
  const TNote& last = FSong->Parts[size_t(part)].Sentences[size_t(line)].Notes.back();
  return GetTimeFromBeat(*FSong, double(last.BeatStart) + last.BeatLength) > start;
}

void TSingBeats::NewSentence(int32_t part, int32_t line) {
  GiveEveryPlayerTheLine(part, line);
  if (OnNewSentence)
    OnNewSentence(part, line);
}

void TSingBeats::NewBeatClick(int32_t beat) {
  if (!Options || Options->Settings.BeatClick != 1 || !Music)
    return;
  const int32_t resolution = ClickResolution(*FSong);
  const int64_t shifted = int64_t(beat) + resolution + FSong->Parts.front().NotesGAP;
  if (((shifted % resolution) + resolution) % resolution == 0)
    Music->PlayClick();
}

void TSingBeats::SentenceEnd(int32_t part, int32_t line, bool pastPausePoint) {
  // A line ending again in the stretch replayed after a pause was rated
  // before it: its pop-up would restart the next line's rating from the
  // points that line already earned.
  if (!pastPausePoint)
    return;
  if (Players && FSingers > 0) {
    GiveEveryPlayerTheLine(part, line);
    Players->CalculateLineBonusOfPart(part, line);
  }
  if (OnSentenceEnd)
    OnSentenceEnd(part, line);
}

int32_t TSingBeats::SentenceEndingAt(const TSongPart& part, int32_t beat) {
  const auto& lines = part.Sentences;
  for (size_t i = 0; i < lines.size(); ++i) {
    const TSentence& line = lines[i];
    if (line.Notes.empty() || line.ExtData.Value <= 0)
      continue;
    const TNote& last = line.Notes.back();
    if (last.BeatLength > 0 && int64_t(last.BeatStart) + last.BeatLength == int64_t(beat) + 1)
      return int32_t(i);
  }
  return -1;
}

} // namespace vx
