#pragma once
// Draws one singer's notes frame: the pulsing glows behind the song's notes,
// the notes of the current line, and over them what the singer sang, with
// the note being sung growing and a star over each perfect note as it ends.
// Golden notes throw sparkles, in the model step: drawing adds none, so a
// frame drawn twice throws no more of them. Everything goes through the
// current draw target, so tests can record it.

#include "game/notes_frame.h"
#include "render/colors.h"
#include "screens/sing/sing_notes_layout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace vx {

class TEffects;
class TNoteMods;
class TPlayers;
class TSong;
class TTextureEntry;
struct TSingClock;

// What one frame of the notes needs to know about the song being sung.
struct TSingDrawState {
  TSong* Song = nullptr; // its header's resolution may be doubled
  const TPlayers* Players = nullptr;
  const TSingClock* Clock = nullptr;
  float LineAlpha = 1;         // the main lyric line's, which the notes fade with
  float SecondLineAlpha = 1;   // a duet's part 2 line's, which its notes fade with
  double PausedTime = 0;       // the furthest music position a pause began at
  float TimeSkip = 0;          // seconds of the model step throwing sparkles
  TEffects* Effects = nullptr; // sparkles; none when null
  const TNoteMods* Mods = nullptr;
  float ScreenX = 0; // the current monitor's column
  int32_t ScreenCur = 0;
  float ScreenAspectW = 1;

  float LineAlphaOf(int32_t part) const { return part == 1 ? SecondLineAlpha : LineAlpha; }
};

// The textures of one strip: left end, middle, right end.
using TStripTextures = std::array<uint32_t, 3>;

class TSingDraw {
public:
  TSingDrawState State;

  TSingDraw() {
    // The sing screen's frame: notes run from X 20 over 760 units.
    FNotesFrame.X = 20;
    FNotesFrame.Width = 760;
  }

  TNotesFrame FNotesFrame;
  float FNotesW = 0, FNotesH = 0;

  // Resolution doubled as needed, then the note modifiers move the frame.
  void ManipulateNotesFrame(TNotesFrame& frame);
  // `part` is the 0-based part of the song whose line is drawn (1 only in a
  // duet); `player` the 0-based singer whose colour glows.
  void DrawSentenceBG(const TNotesFrame& frame, int32_t part, int32_t player);
  void DrawSentence(const TNotesFrame& frame, int32_t part, bool editor);
  // What singer `playerNum` sang in their part's current line.
  void DrawSentenceSang(const TNotesFrame& frame, int32_t playerNum);
  // One model step of State.TimeSkip seconds: the golden notes of the line
  // and those `playerNum` sang in `frame` throw sparkles into State.Effects,
  // on the first monitor only (a second one shows the same singers).
  void AddGoldenSparkles(const TNotesFrame& frame, int32_t playerNum);
  // Opaque black over the whole canvas.
  void DrawBlackBackground();
  void DrawNoteStar(float alpha, float y, float x);

  // The note textures of player 1..6 (0 the grey song note) and the glows;
  // 0 where a texture is missing.
  static TStripTextures NoteTextures(int32_t index);
  static TStripTextures GlowTextures(int32_t index);

  // The part the singer sings; 0 without players.
  int32_t PartOfPlayer(int32_t playerNum) const;

private:
  struct TStripDraw {
    TNoteStrip Strip;
    TStripTextures Textures;
    float Alpha = 1;
    TRGB Tint{1, 1, 1};
  };
  // Rap notes: warm beads; a note longer than this many beats shows as many.
  static constexpr TRGB kRapTint{1.0f, 0.62f, 0.3f};
  static constexpr int32_t kMaxRapBeads = 256;
  struct TGoldenNote {
    int32_t Index;
    TNoteStrip Strip;
    float NoteAlpha;
  };
  struct TStar {
    float Alpha, X, Y;
  };
  struct TSungLayout {
    std::vector<TGoldenNote> Golden;
    std::vector<TStar> Stars;
  };
  // The strips (FStrips) of the line's notes, and which of them are golden.
  std::vector<TGoldenNote> LayOutSentence(const TNotesFrame& frame, int32_t part);
  // The strips of what the singer sang in the line, its golden notes and
  // the stars over its perfect notes.
  TSungLayout LayOutSentenceSang(const TNotesFrame& frame, int32_t playerNum);
  void LayOutRapNote(const TNotesFrame& frame, const TSentence& line, const TNote& note,
                     const TStripTextures& textures, float alpha);
  // The note placed and moved by the note modifiers.
  TNote Placed(const TNotesFrame& frame, const TSentence& line, const TNote& note, float height);
  const TSentence* CurrentLine(int32_t part) const;
  // All left ends, then all middles, then all right ends; a texture is bound
  // only when it changes.
  void DrawStrips(int16_t direction);
  void AddSparkles(int32_t noteNum, bool golden, const TNoteStrip& strip, float chancePerUnit,
                   float alpha);

  std::vector<TStripDraw> FStrips;
};

// The notes view of the sing screens: published by the application while
// it runs (null before and after, and in tests that do not set it).
extern TSingDraw* SingDraw;

} // namespace vx
