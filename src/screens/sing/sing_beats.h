#pragma once
// The singing itself, frame by frame: the singers' capture, the current line,
// the metronome click, each detection beat scored from what the microphones
// heard, and the bonus of every line that ends. The sing screen feeds it the
// clock; it draws nothing, so tests run it with the offline sound devices and
// a tone source of their own.

#include "game/record_tone_source.h"

#include <array>
#include <cstdint>
#include <functional>

namespace vx {

class TSong;
class TSongPart;
struct TSingClock;

class TSingBeats {
public:
  TSingBeats() = default;
  ~TSingBeats();
  TSingBeats(const TSingBeats&) = delete;
  TSingBeats& operator=(const TSingBeats&) = delete;

  // A new line to show (the current line of part `part` changed).
  std::function<void(int32_t part, int32_t line)> OnNewSentence;
  // A line of part `part` was sung to its end and its bonus given.
  std::function<void(int32_t part, int32_t line)> OnSentenceEnd;

  // A song starts: one player per singer with scores cleared, their lines
  // empty, the scoring listening to `source` (the capture buffers when
  // null), and capture started when anyone sings. `freeplay` scores
  // nothing. In a duet each singer sings the part SongPartOfSinger gives,
  // with `swapParts` as the song menu left it.
  void Start(TSong& song, int32_t singers, bool freeplay, TToneSource* source = nullptr,
             bool swapParts = false);
  // One frame at `clock`. `position` is where the music is (-1 when it
  // cannot say); beats at or before `pausedTime` were scored before a pause
  // and are not scored again.
  void Process(const TSingClock& clock, double position, double pausedTime);

  // No song: nothing is processed until the next Start.
  void Clear() { FSong = nullptr; }

  int32_t Singers() const { return FSingers; }
  // The last detection beat scored (-1 before the first).
  int32_t LastDetectedBeat() const { return FLastBeatD; }

  // The first line of `part` whose last note ends on `beat`, is worth
  // something and has a length; -1 when none does.
  static int32_t SentenceEndingAt(const TSongPart& part, int32_t beat);

private:
  void GiveEveryPlayerTheLine(int32_t part, int32_t line);
  void NewSentence(int32_t part, int32_t line);
  void NewBeatClick(int32_t beat);
  void SentenceEnd(int32_t part, int32_t line, bool pastPausePoint);
  bool EndsAfterStart(int32_t part, int32_t line) const;

  TSong* FSong = nullptr;
  int32_t FSingers = 0;
  bool FFreeplay = false;
  bool FCapturing = false;
  int32_t FLastBeatD = -1;
  std::array<int32_t, 6> FLastSingerBeatD{-1, -1, -1, -1, -1, -1};
  TRecordToneSource FRecordSource;
  TToneSource* FSource = nullptr;
};

} // namespace vx
