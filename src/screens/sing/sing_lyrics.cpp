/*
 * Lays out one lyric line word by word and turns its state into a list of print requests. AddPart
 * and AddTranslate clear the line, pick one horizontal squeeze from the whole text's width, then
 * add words measured with that squeeze. AddWord places each word after the previous one and
 * Realign recentres them. SetSelected and SetDone mark sung words, and Prints builds the style's
 * output, which Draw hands to PrintLyrics with the effect and squeeze.
 */
#include "screens/sing/sing_lyrics.h"

#include "render/text.h"
#include "screens/sing/sing_lyrics_print.h"
#include "songs/song.h"
#include "ui/display.h"

#include <algorithm>
#include <cmath>

namespace vx {

namespace {

float TextRendererWidth(std::string_view text, int32_t font, float size, float squeeze) {
  if (!Text)
    return 0;
  // Measuring leaves the renderer as it was, for whoever prints next.
  const TCharacterPrintData before = Text->Characters().PrintData();
  Text->SetFont(font);
  Text->SetSize(size);
  Text->SetScaleWidth(squeeze);
  const float width = Text->GetWidth(text);
  Text->SetFont(before.Font);
  Text->SetSize(before.Size * 20);
  Text->SetScaleWidth(before.ScaleWidth);
  return width;
}

bool ValidLine(const TSongPart& part, int32_t lineNum) {
  return lineNum >= 0 && lineNum < part.GetSentencesCount();
}

} // namespace

// An empty measure falls back to TextRendererWidth, so FMeasure is always callable.
TMenuLyrics::TMenuLyrics(TLyricsMeasure measure)
    : FMeasure(measure ? std::move(measure) : TLyricsMeasure(TextRendererWidth)) {}

void TMenuLyrics::AddWord(std::string_view text) {
  TLyricsWord word;
  word.X = FWords.empty() ? XR : FWords.back().X + FWords.back().Width;
  word.Y = YR;
  word.Size = SizeR;
  word.FontStyle = FontStyleI;
  word.Text = std::string(text);
  // The width uses the squeeze already in FStretchScale, so MeasureStretch has to run before the
  // words are added.
  word.Width = FMeasure(text, FontStyleI, SizeR, FStretchScale);
  word.ColR = ColR;
  word.ColG = ColG;
  word.ColB = ColB;
  word.Italic = Italic;
  FWords.push_back(std::move(word));
  Realign();
}

void TMenuLyrics::AddPart(const TSongPart& part, int32_t lineNum) {
  Clear();
  if (ValidLine(part, lineNum)) {
    const TSentence& line = part.Sentences[size_t(lineNum)];
    std::string joined;
    for (const TNote& note : line.Notes)
      joined += note.Text.View();
    // The whole line is measured once, unsqueezed, so that every word shares one squeeze.
    MeasureStretch(joined);
    for (const TNote& note : line.Notes) {
      // Italic stays as the last note left it, so it carries over to any word added later.
      Italic = note.FreeStyle();
      AddWord(note.Text.View());
    }
    FText = std::move(joined);
  }
  // Resets every word's colour, scale and Done share, selecting no word.
  SetSelected(-1);
}

void TMenuLyrics::AddTranslate(const TSongPart& part, int32_t lineNum) {
  Clear();
  Italic = false;
  if (ValidLine(part, lineNum)) {
    const std::string_view translation = part.Sentences[size_t(lineNum)].Translation.View();
    // A translation runs longer than its line as often as not: it is held
    // to the same width as the sung words.
    MeasureStretch(translation);
    AddWord(translation);
    FText = std::string(translation);
  }
  SetSelected(-1);
}

void TMenuLyrics::Clear() {
  FWords.clear();
  FText.clear();
  FSelected = -1;
  FStretchScale = 1;
}

void TMenuLyrics::MeasureStretch(std::string_view text) {
  const float width = FMeasure(text, FontStyleI, SizeR, 1);
  // For example, text 900 wide with MaxWidth 750 gives 0.8333, while text that fits keeps 1.
  FStretchScale = width > MaxWidth ? MaxWidth / width : 1;
}

void TMenuLyrics::Realign() {
  if (AlignI != 1 || FWords.empty())
    return;
  float total = 0;
  for (const TLyricsWord& word : FWords)
    total += word.Width;
  // For example, XR 400 with widths 100 and 50 gives a total of 150: the first word sits at 325,
  // the second at 425, and the line ends at 475.
  FWords.front().X = XR - total / 2;
  for (size_t i = 1; i < FWords.size(); ++i)
    FWords[i].X = FWords[i - 1].X + FWords[i - 1].Width;
}

void TMenuLyrics::SetSelected(int32_t value) {
  for (TLyricsWord& word : FWords) {
    word.Selected = false;
    word.ColR = ColR;
    word.ColG = ColG;
    word.ColB = ColB;
    word.Done = 0;
    word.Scale = 1;
  }
  FSelected = value >= 0 && size_t(value) < FWords.size() ? value : -1;
  if (FSelected >= 0) {
    // Fill and Slide mark every word up to the selected one as sung and done, while the other
    // styles mark only the selected word.
    const int32_t first = SelectsRun() ? 0 : FSelected;
    for (int32_t i = first; i <= FSelected; ++i) {
      TLyricsWord& word = FWords[size_t(i)];
      word.Selected = true;
      word.ColR = ColSR;
      word.ColG = ColSG;
      word.ColB = ColSB;
      word.Scale = ScaleR;
      if (SelectsRun())
        word.Done = 1;
    }
  }
  Realign();
}

float TMenuLyrics::Done() const { return FSelected >= 0 ? FWords[size_t(FSelected)].Done : 0; }

void TMenuLyrics::SetDone(float value) {
  if (FSelected < 0)
    return;
  // A share outside 0..1 (or none at all) would throw the zoomed word
  // across the screen.
  FWords[size_t(FSelected)].Done = value >= 0 ? std::min(value, 1.0f) : 0;
}

TLyricsPrint TMenuLyrics::PrintOf(const TLyricsWord& word, const TRGBA& color, float shift) const {
  TLyricsPrint p;
  p.Text = word.Text;
  p.Font = word.FontStyle;
  p.Size = word.Size;
  p.Italic = word.Italic;
  p.X = word.X + shift;
  p.Y = word.Y;
  p.Color = color;
  return p;
}

TLyricsPrint TMenuLyrics::ZoomedPrint(const TLyricsWord& word, float shift) const {
  // h runs from 1 when the word starts to 0 when it is sung, so the size shrinks from Size * Scale
  // to Size; for example, Size 14, Scale 1.4 and Done 0.5 give 16.8. X moves left by half the
  // extra width so the word grows around its middle, and Y rises with it.
  const float h = 1 - word.Done;
  TLyricsPrint p = PrintOf(word, {word.ColR, word.ColG, word.ColB, LineAlphaI}, 0);
  p.Size = word.Size + h * (word.Size * word.Scale - word.Size);
  p.X = word.X - h * word.Width * (word.Scale - 1) / 2 + (h + 1) * shift;
  p.Y = word.Y - h * 1.5f * word.Size * (word.Scale - 1);
  return p;
}

std::vector<TLyricsPrint> TMenuLyrics::Prints(float screenX) const {
  std::vector<TLyricsPrint> out;
  // Each screen column shifts every word by 10 units, and the zoomed word by up to twice that.
  const float shift = 10 * screenX;
  auto own = [&](const TLyricsWord& w) { return TRGBA{w.ColR, w.ColG, w.ColB, LineAlphaI}; };
  switch (StyleI) {
  case kLyricsNone: break;
  case kLyricsFill:
    for (const TLyricsWord& w : FWords)
      out.push_back(PrintOf(w, w.Done != 0 ? Sung() : Normal(), shift));
    break;
  case kLyricsZoom:
    // Selected words are listed after the rest so they print on top.
    for (const TLyricsWord& w : FWords)
      if (!w.Selected)
        out.push_back(PrintOf(w, own(w), shift));
    for (const TLyricsWord& w : FWords)
      if (w.Selected)
        out.push_back(ZoomedPrint(w, shift));
    break;
  case kLyricsSlide:
    for (const TLyricsWord& w : FWords) {
      TLyricsPrint p = PrintOf(w, own(w), shift);
      if (w.Done > 0 && w.Done < 1) {
        p.Slide = true;
        p.Done = w.Done;
        p.Color2 = Normal();
      }
      out.push_back(std::move(p));
    }
    break;
  // Plain and any unknown style print each word in its own colour.
  default:
    for (const TLyricsWord& w : FWords)
      out.push_back(PrintOf(w, own(w), shift));
  }
  return out;
}

void TMenuLyrics::Draw() const {
  if (!Visible)
    return;
  const float screenX = Display ? float(Display->ScreenX) : 0;
  PrintLyrics(Prints(screenX), Effect(), FStretchScale);
}

} // namespace vx
