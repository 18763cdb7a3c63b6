#include "screens/sing/sing_lyrics_fade.h"

#include "songs/song.h"

#include <algorithm>

namespace vx {

namespace {

// A gap this long before a line's first note hides the line until shortly
// before it is sung.
constexpr double kLongGapSeconds = 13;
// The line shows fully this long before its first note, after fading in
// over the two seconds before that.
constexpr double kShownBeforeSeconds = 8;

double SecondsOf(const TSong& song, double beat) { return GetTimeFromBeat(song, beat); }

// Fully shown from kShownBeforeSeconds - 2 before the note, rising from 0
// at kShownBeforeSeconds before it.
float FadeInBefore(const TSong& song, double noteBeat, double midBeat) {
  const double left = SecondsOf(song, noteBeat) - SecondsOf(song, midBeat);
  return float(std::clamp((kShownBeforeSeconds - left) / 2, 0.0, 1.0));
}

void SetLines(TLyricFade& fade, float alpha) {
  fade.Main = fade.Sub = fade.Translate = std::max(alpha, 0.0f);
}

} // namespace

TLyricFade LyricFadeAt(const TSong& song, int32_t line, float midBeat, bool lyricsOn,
                       int32_t part) {
  const auto& lines = song.PartAt(part).Sentences;
  if (!song.Header.Lyrics || !lyricsOn || line < 0 || line >= int32_t(lines.size()))
    return {0, 0, 0, 0};
  TLyricFade fade;
  const TSentence& current = lines[size_t(line)];
  if (!current.Notes.empty() && midBeat < current.Notes.front().BeatStart) {
    const int32_t first = current.Notes.front().BeatStart;
    if (line > 0 && SecondsOf(song, first) - SecondsOf(song, current.Start) >= kLongGapSeconds) {
      SetLines(fade, FadeInBefore(song, first, midBeat));
    } else if (line == 0 && SecondsOf(song, first) >= kShownBeforeSeconds) {
      SetLines(fade, FadeInBefore(song, first, midBeat));
      fade.Statics = fade.Main;
    }
  }
  if (line + 1 < int32_t(lines.size())) {
    const TSentence& next = lines[size_t(line) + 1];
    if (!next.Notes.empty() &&
        SecondsOf(song, next.Notes.front().BeatStart) - SecondsOf(song, next.Start) >=
            kLongGapSeconds)
      fade.Sub = 0;
  }
  if (line + 1 == int32_t(lines.size()) && !current.Notes.empty()) {
    const TNote& last = current.Notes.back();
    const double end = double(last.BeatStart) + last.BeatLength;
    if (midBeat > end) {
      const double after = SecondsOf(song, midBeat) - SecondsOf(song, end);
      if (after >= 1) {
        fade.Main = float(std::max(1 - (after - 1), 0.0));
        fade.Statics = fade.Main;
        fade.Translate = fade.Main;
      }
    }
  }
  return fade;
}

} // namespace vx
