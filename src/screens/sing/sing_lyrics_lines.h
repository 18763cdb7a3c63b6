#pragma once
// The three lyric lines of the sing screen and what moves them: the line
// being sung, the next line below it and the translation at the top. Fed the
// lyric beat every frame, it shows the song line that beat belongs to, marks
// the word being sung and how far into it the singer is. No drawing happens
// here but through the lines' own Draw.

#include "screens/sing/sing_lyrics.h"

#include <cstdint>
#include <string>

namespace vx {

class TSongPart;
struct TOptionsSettings;

class TSingLyrics {
public:
  // Words are measured with the game's text renderer unless `measure` is given.
  explicit TSingLyrics(const TLyricsMeasure& measure = {});

  TMenuLyrics Main, Sub, Translate;
  // A duet's part name, small above the part's line.
  TMenuLyrics Name;

  // Places, fonts, colours and the main line's style from the settings
  // (LyricsFont, LyricsEffect, Color), then the song's first two lines and,
  // with `translation`, the first line's translation.
  void SetUp(const TSongPart& part, const TOptionsSettings& settings, bool translation);
  // One part of a duet: its current line alone (no next line, no
  // translation) at height `y`, its words in the shades of singer `player`
  // (0-based), `name` above it.
  void SetUpDuet(const TSongPart& part, const TOptionsSettings& settings, float y, int32_t player,
                 const std::string& name);
  bool Duet() const { return FDuet; }
  // One frame at lyric beat `midBeat`.
  void Update(const TSongPart& part, float midBeat);
  // After a pause the music replays a few seconds: the word at the replayed
  // beat is marked afresh on the next frame.
  void Resume();
  // The next line, the main line, then the translation when it is shown.
  void Draw() const;
  // Every line empty, as when the screen is left.
  void Clear();

  // The song line on show (-1 before SetUp).
  int32_t Line() const { return FLine; }
  bool Translation() const { return FTranslation; }

  // The word of `line` being sung at `beat`: the last one begun; -1 before
  // the line's first word.
  static int32_t WordAtBeat(const TSongPart& part, int32_t line, int32_t beat);
  // How far into the word under `midBeat` the singer is: 1 between words
  // and after the last.
  static float ProgressAt(const TSongPart& part, int32_t line, float midBeat);

private:
  void ShowLine(const TSongPart& part, int32_t line);
  void SetUpLook(const TOptionsSettings& settings);

  void PlaceName();

  int32_t FLine = -1;
  int32_t FWord = -1; // the word last marked on the main line
  bool FTranslation = false;
  bool FDuet = false;
  std::string FName;
};

} // namespace vx
