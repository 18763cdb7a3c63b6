#include "screens/sing/sing_lyrics_lines.h"

#include "config/options.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "songs/song.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vx {

namespace {

// The colour setting whose palette entry is grey: the lines then need
// darker words to stand out.
constexpr int32_t kGreyColor = 25;

TRGB NamedColor(std::string_view name) { return Colors ? Colors->GetColor(name) : TRGB{1, 1, 1}; }

void SetNormal(TMenuLyrics& line, const TRGB& c) {
  line.ColR = c.R;
  line.ColG = c.G;
  line.ColB = c.B;
}

void SetSung(TMenuLyrics& line, const TRGB& c) {
  line.ColSR = c.R;
  line.ColSG = c.G;
  line.ColSB = c.B;
}

void Place(TMenuLyrics& line, float x, float y) {
  line.Clear();
  line.XR = x;
  line.YR = y;
  line.AlignI = 1;
  line.MaxWidth = LyricsMaxWidth(DrawMetrics().RenderW);
}

// The lines are centred on the canvas the theme is laid out on.
float CanvasCentre() { return DrawMetrics().RenderW / 2; }

const TSentence* LineOf(const TSongPart& part, int32_t line) {
  return line >= 0 && line < part.GetSentencesCount() ? &part.Sentences[size_t(line)] : nullptr;
}

double NoteEnd(const TNote& note) { return double(note.BeatStart) + double(note.BeatLength); }

} // namespace

TSingLyrics::TSingLyrics(const TLyricsMeasure& measure)
    : Main(measure), Sub(measure), Translate(measure), Name(measure) {}

void TSingLyrics::SetUp(const TSongPart& part, const TOptionsSettings& settings, bool translation) {
  FTranslation = translation;
  FDuet = false;
  FName.clear();
  Name.Clear();
  SetUpLook(settings);
  FLine = -1;
  ShowLine(part, 0);
}

void TSingLyrics::SetUpDuet(const TSongPart& part, const TOptionsSettings& settings, float y,
                            int32_t player, const std::string& name) {
  FTranslation = false;
  FDuet = true;
  FName = name;
  SetUpLook(settings);
  Main.YR = y;
  const std::string shade = "P" + std::to_string(std::clamp(player, 0, 5) + 1);
  SetNormal(Main, NamedColor(shade + "Dark"));
  SetSung(Main, NamedColor(shade + "Lightest"));
  Place(Name, 0, y - 17);
  Name.AlignI = 0;
  Name.SizeR = 9;
  Name.FontStyleI = 1;
  SetNormal(Name, NamedColor(shade + "Light"));
  FLine = -1;
  ShowLine(part, 0);
}

// The name sits over the left end of its line, wherever the line's words
// begin.
void TSingLyrics::PlaceName() {
  Name.Clear();
  if (FName.empty())
    return;
  Name.XR = Main.Words().empty() ? CanvasCentre() : Main.ClientX();
  Name.AddWord(FName);
}

void TSingLyrics::SetUpLook(const TOptionsSettings& settings) {
  Place(Main, CanvasCentre(), 495);
  Main.ScaleR = 1.4f;
  Place(Sub, CanvasCentre(), 535);
  Place(Translate, CanvasCentre(), 12);

  struct TFontLook {
    int32_t Font;
    float Size, Grey;
  };
  static constexpr TFontLook kFonts[3] = {{0, 14, 0.6f}, {1, 14, 0.6f}, {2, 13.5f, 0.8f}};
  if (settings.LyricsFont >= 0 && settings.LyricsFont < 3) {
    const TFontLook& look = kFonts[settings.LyricsFont];
    for (TMenuLyrics* line : {&Main, &Sub, &Translate}) {
      line->FontStyleI = look.Font;
      line->SizeR = look.Size;
    }
    SetNormal(Sub, {look.Grey, look.Grey, look.Grey});
  }

  const bool grey = settings.Color == kGreyColor;
  SetNormal(Main, NamedColor(grey ? "ColorDarkest" : "ColorDark"));
  SetSung(Main, grey ? TRGB{1, 1, 1} : NamedColor("ColorDarkest2"));
  if (FTranslation)
    SetNormal(Translate, NamedColor(grey ? "ColorDarkest" : "ColorLight"));

  // The settings name the effects from the first shown style on.
  if (settings.LyricsEffect >= 0 && settings.LyricsEffect <= 3)
    Main.StyleI = kLyricsFill + settings.LyricsEffect;
}

void TSingLyrics::ShowLine(const TSongPart& part, int32_t line) {
  FLine = line;
  FWord = -1;
  Main.AddPart(part, line);
  if (FDuet) {
    Sub.Clear();
    PlaceName();
    return;
  }
  if (line + 1 < part.GetSentencesCount())
    Sub.AddPart(part, line + 1);
  else
    Sub.Clear();
  if (FTranslation)
    Translate.AddTranslate(part, line);
}

void TSingLyrics::Update(const TSongPart& part, float midBeat) {
  if (!std::isfinite(midBeat))
    return;
  const double floored = std::floor(double(midBeat));
  const int32_t beat = int32_t(std::clamp(floored, double(INT32_MIN), double(INT32_MAX)));
  const int32_t line = part.GetSentenceNumAtBeat(beat);
  if (line != FLine)
    ShowLine(part, line);

  // Marked whenever the word being sung changes, not only on the beat a word
  // starts: a slow frame that jumps over that beat still marks its word.
  if (beat >= 0) {
    const int32_t word = WordAtBeat(part, FLine, beat);
    if (word != FWord) {
      FWord = word;
      Main.SetSelected(word);
    }
  }

  const float done = ProgressAt(part, FLine, midBeat);
  // A zoomed word is let go once the line is sung, so it rests in its
  // normal colour until the next line comes.
  const TSentence* sentence = LineOf(part, FLine);
  if (Main.StyleI == kLyricsZoom && done == 1 && sentence && !sentence->Notes.empty() &&
      double(midBeat) > NoteEnd(sentence->Notes.back()))
    Main.SetSelected(-1);
  Main.SetDone(done);
}

void TSingLyrics::Resume() {
  Main.SetSelected(-1);
  FWord = -1;
}

void TSingLyrics::Draw() const {
  if (FDuet)
    Name.Draw();
  else
    Sub.Draw();
  Main.Draw();
  if (FTranslation)
    Translate.Draw();
}

void TSingLyrics::Clear() {
  Main.Clear();
  Sub.Clear();
  Translate.Clear();
  Name.Clear();
  FLine = -1;
  FWord = -1;
}

int32_t TSingLyrics::WordAtBeat(const TSongPart& part, int32_t line, int32_t beat) {
  const TSentence* sentence = LineOf(part, line);
  if (!sentence)
    return -1;
  int32_t word = -1;
  for (int32_t i = 0; i < sentence->GetNotesCount(); ++i)
    if (sentence->Notes[size_t(i)].BeatStart <= beat)
      word = i;
  return word;
}

float TSingLyrics::ProgressAt(const TSongPart& part, int32_t line, float midBeat) {
  const TSentence* sentence = LineOf(part, line);
  double done = 1;
  if (sentence)
    for (const TNote& note : sentence->Notes) {
      const double mid = midBeat;
      if (mid >= note.BeatStart && mid <= NoteEnd(note))
        // A note of no length is over as soon as it starts.
        done = note.BeatLength > 0 ? (mid - note.BeatStart) / note.BeatLength : 1;
    }
  return float(std::min(done, 1.0));
}

} // namespace vx
