#pragma once
// One line of lyrics on the sing screen: its words (one per note of a song
// line), where each word sits, which words are sung and how far into the
// current one the singer is, and what each presentation style prints for
// them. The line itself never touches the graphics: Prints() lists what to
// print and Draw() hands that list to the lyrics printer, which goes through
// the game's text renderer.

#include "render/colors.h"
#include "screens/sing/sing_lyrics_print.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

class TSongPart;

struct TLyricsWord {
  float X = 0, Y = 0, Size = 0, Width = 0;
  std::string Text;
  float ColR = 1, ColG = 1, ColB = 1; // the word's current colour
  float Scale = 1;
  float Done = 0; // 0..1, the part of the word already sung
  int32_t FontStyle = 0;
  bool Italic = false;
  bool Selected = false;
};

// The presentation styles of a line.
constexpr int32_t kLyricsPlain = 0; // every word in its own colour
constexpr int32_t kLyricsFill = 1;  // words turn to the sung colour once begun
constexpr int32_t kLyricsZoom = 2;  // the current word starts large and shrinks
constexpr int32_t kLyricsSlide = 3; // the current word's colour wipes across it
constexpr int32_t kLyricsNone = 4;  // nothing is shown

// The width of `text` in `font` at `size`, squeezed horizontally by `squeeze`.
using TLyricsMeasure =
    std::function<float(std::string_view text, int32_t font, float size, float squeeze)>;

// No line is ever wider than this many units on the 800-unit canvas; on a
// wider one, 50 units less than the canvas.
constexpr float kLyricsMaxWidth = 750;
constexpr float LyricsMaxWidth(float canvasW) { return canvasW - 50; }

class TMenuLyrics {
public:
  // Words are measured with the game's text renderer unless `measure` is given.
  explicit TMenuLyrics(TLyricsMeasure measure = {});

  float XR = 0, YR = 0;             // the centre (centred) or left end of the line, and its top
  float MaxWidth = kLyricsMaxWidth; // a longer line is squeezed to this
  int32_t AlignI = 0;               // 1 centred on XR, anything else left-aligned at XR
  float LineAlphaI = 1;
  float SizeR = 14; // text size of new words
  float ScaleR = 1; // zoom given to a selected word
  int32_t StyleI = kLyricsPlain;
  int32_t FontStyleI = 0;                // 0 normal, 1 bold, 2 outline
  float ColR = 1, ColG = 1, ColB = 1;    // words not yet sung
  float ColSR = 1, ColSG = 1, ColSB = 1; // sung words
  bool Italic = false;                   // for the next words added
  bool Visible = true;

  void AddWord(std::string_view text);
  // The words of song line `lineNum`, squeezed to fit; a line number outside
  // the part gives an empty line.
  void AddPart(const TSongPart& part, int32_t lineNum);
  // The translation of song line `lineNum` as one word, squeezed to fit.
  void AddTranslate(const TSongPart& part, int32_t lineNum);
  void Clear();

  // The word being sung; -1 for none. Every word is reset first, so a
  // selection that goes back (a rewind, a pause) leaves no word marked sung
  // that is not; an index that is no word selects none.
  int32_t Selected() const { return FSelected; }
  void SetSelected(int32_t value);
  // How far into the selected word the singer is (0..1); 0 without one.
  float Done() const;
  void SetDone(float value);

  // The first word's left end; 0 without words.
  float ClientX() const { return FWords.empty() ? 0 : FWords.front().X; }
  float StretchScale() const { return FStretchScale; }
  const std::vector<TLyricsWord>& Words() const { return FWords; }
  const std::string& LineText() const { return FText; }
  // The shader effect the words are printed with.
  std::string_view Effect() const { return FontStyleI > 1 ? "emboss" : "embossalpha"; }

  // What the line's style prints, in order; `screenX` is the display's
  // current screen column.
  std::vector<TLyricsPrint> Prints(float screenX = 0) const;
  // Prints the line through the game's text renderer.
  void Draw() const;

private:
  void MeasureStretch(std::string_view text);
  void Realign();
  TRGBA Normal() const { return {ColR, ColG, ColB, LineAlphaI}; }
  TRGBA Sung() const { return {ColSR, ColSG, ColSB, LineAlphaI}; }
  TLyricsPrint PrintOf(const TLyricsWord& word, const TRGBA& color, float shift) const;
  TLyricsPrint ZoomedPrint(const TLyricsWord& word, float shift) const;
  bool SelectsRun() const { return StyleI == kLyricsFill || StyleI == kLyricsSlide; }

  TLyricsMeasure FMeasure;
  std::vector<TLyricsWord> FWords;
  std::string FText;
  int32_t FSelected = -1;
  float FStretchScale = 1;
};

} // namespace vx
