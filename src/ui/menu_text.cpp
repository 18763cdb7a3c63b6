/*
 * Lays text out into lines and prints each line twice, a shadow shifted down and right under the
 * coloured text. Both setters split the text through LinesFor and store the result in FTextLine;
 * ViewSelf (element data) and ViewOld (theme record) each fill a TLinePrint from their own data
 * and hand it, with FTextLine, to PrintLines. All measuring and printing go through the shared
 * Text renderer, so every caller sets font and size first.
 */
#include "ui/menu_text.h"

#include "core/vxtime.h"
#include "render/draw_target.h"
#include "render/text.h"
#include "ui/widget_support.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vx {

namespace {

// Values of WStyle: only kWrapMultiLine splits the text into lines, and only kWrapStretch squeezes
// the first line to fit the width.
constexpr int32_t kWrapMultiLine = 1;
constexpr int32_t kWrapStretch = 2;
constexpr char kCarriageReturn = '\r';

// The width a text may take: the fixed part plus the aspect-scaled part.
float AvailableWidth(float w, float ws) { return ws / DrawMetrics().ScreenAspectW + w; }

// The lines for `value` in a wrapping style; nothing when a multi-line text
// has no room at all (its previous lines stay).
std::optional<std::vector<std::string>> LinesFor(const std::string& value, int32_t style,
                                                 int32_t font, float size, float w, float ws) {
  if (style != kWrapMultiLine || !Text)
    return std::vector<std::string>{value};
  // Room is judged by the plain sum of the two widths; zero or less means no line fits, and the
  // caller keeps the lines it already had.
  if (!(w + ws > 0))
    return std::nullopt;
  Text->SetFont(font);
  Text->SetSize(size);
  return WrapTextLines(value, AvailableWidth(w, ws),
                       [](std::string_view s) { return Text->GetWidth(s); });
}

// How one set of lines is printed: place, look and the two colours.
struct TLinePrint {
  int32_t Font = 0;
  float Size = 0;
  int32_t Style = 0;
  float Width = 0; // room for a stretched line
  float X = 0, Y = 0, LineHeight = 0, Align = 0;
  TRGBA Shadow, Color;
};

void PrintOne(const std::string& line, float x, float y, const TRGBA& color,
              std::string_view shader) {
  Text->SetPosition(x, y);
  Text->SetColor(color);
  widget::StartShader(shader);
  Text->Print(line);
  widget::StopShader(shader);
}

void PrintLines(const std::vector<std::string>& lines, const TLinePrint& p) {
  if (!Text)
    return;
  Text->SetFont(p.Font);
  Text->SetSize(p.Size);
  Text->SetItalic(false);
  Text->SetScaleWidth(1);
  // Only the first line is measured, and the scale only shrinks: a 250-unit line in a Width of 200
  // prints at 0.8 of its width, while a narrower line prints at full width.
  if (p.Style == kWrapStretch && !lines.empty() && p.Width > 0) {
    const float width = Text->GetWidth(lines.front());
    if (width > p.Width)
      Text->SetScaleWidth(p.Width / width);
  }
  // The shadow offset grows with the size: size 16 moves the shadow 2 units right and 2 down.
  const float shift = p.Size / 8;
  for (size_t i = 0; i < lines.size(); ++i) {
    const float y = p.Y + p.LineHeight * float(i);
    Text->SetAlign(p.Align);
    PrintOne(lines[i], p.X + shift, y + shift, p.Shadow, "blurshadow");
    PrintOne(lines[i], p.X, y, p.Color, "embossalpha");
  }
  // Font 0 is set back so the next user of the shared renderer does not inherit this font.
  Text->SetFont(0);
}

} // namespace

std::vector<std::string> WrapTextLines(const std::string& text, float width,
                                       const std::function<float(std::string_view)>& measure) {
  // Starts with one empty line, so empty text gives one empty line rather than none.
  std::vector<std::string> lines(1);
  const float space = measure(" ");
  float sum = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == kCarriageReturn) {
      lines.emplace_back();
      sum = 0;
      ++pos;
      continue;
    }
    const size_t end = std::min(text.find_first_of(" \r", pos), text.size());
    const std::string word = text.substr(pos, end - pos);
    // A space is consumed together with its word; a carriage return is left for the next pass,
    // which opens a new line.
    pos = end < text.size() && text[end] == ' ' ? end + 1 : end;
    if (word.empty())
      continue; // runs of spaces collapse
    const float w = measure(word);
    // Every word, including the first on a line, is charged a space. With width 100, a space of 5
    // and three words of 40, the sums are 45, then 90, then 135, which goes over, so the third
    // word starts a second line at 45.
    if (sum + space + w > width) {
      lines.emplace_back();
      sum = 0;
    }
    if (!lines.back().empty())
      lines.back() += ' ';
    lines.back() += word;
    sum += space + w;
  }
  return lines;
}

TMenuText::TMenuText() = default;

TMenuText::TMenuText(const TThemeText& themeText) : FThemeText(themeText) {
  SetTextOld(FThemeText.Text);
  FSelectBool = false;
}

void TMenuText::Initialize() { SetText(ElementData.Text); }

void TMenuText::SetText(const std::string& value) {
  const TElementData& e = ElementData;
  // The element keeps the new text even when LinesFor gives no lines and the old lines stay shown.
  ElementData.Text = value;
  if (auto lines = LinesFor(value, e.WStyle, e.Font, e.Size, e.W, e.WS))
    FTextLine = std::move(*lines);
}

void TMenuText::SetTextOld(const std::string& value) {
  const TThemeText& t = FThemeText;
  FTextFull = value;
  if (auto lines = LinesFor(value, t.WStyle, t.Font, t.Size, t.W, t.WS))
    FTextLine = std::move(*lines);
}

void TMenuText::ViewSelf(float ax, float ay) {
  const TElementData& e = ElementData;
  TLinePrint p;
  p.Font = e.Font;
  p.Size = e.Size;
  p.Style = e.WStyle;
  p.Width = AvailableWidth(e.W, e.WS);
  p.X = ax + e.X + e.XS / DrawMetrics().ScreenAspectW;
  p.Y = ay + e.Y;
  p.LineHeight = GetLineHeight();
  p.Align = e.AlignH;
  p.Shadow = {0, 0, 0, e.Alpha * 0.7f * e.Int};
  p.Color = {e.Int * e.ColR, e.Int * e.ColG, e.Int * e.ColB, e.Alpha};
  PrintLines(FTextLine, p);
}

void TMenuText::ViewOld(float px, float py) {
  TThemeText& t = FThemeText;
  // The record's position, size, intensity and alpha move between their deselected and selected
  // values before the visibility check, so a hidden text still follows its button. With DeselectY
  // 100, SelectY 80 and progress 0.5, Y becomes 90.
  FSelectProgress = widget::StepProgress(FSelectProgress, FSelectBool);
  const float s = FSelectProgress;
  t.Y = t.DeselectY + (t.SelectY - t.DeselectY) * s;
  t.Size = t.DeselectSize + s * (t.SelectSize - t.DeselectSize);
  t.I = t.DI + s * (t.SI - t.DI);
  t.A = t.DA + s * (t.SA - t.DA);
  if (!t.Visible)
    return;
  TLinePrint p;
  p.Font = t.Font;
  p.Size = t.Size;
  p.Style = t.WStyle;
  p.Width = AvailableWidth(t.W, t.WS);
  p.X = px + t.XS / DrawMetrics().ScreenAspectW + t.X;
  p.Y = py + t.Y;
  p.LineHeight = GetLineHeightOld();
  p.Align = t.Align;
  // The shadow here is the inverse of the text colour at 0.7 of its alpha, so white text at full
  // intensity casts a black shadow.
  p.Shadow = {1 - t.I * t.ColR, 1 - t.I * t.ColG, 1 - t.I * t.ColB, t.A * 0.7f};
  p.Color = {t.I * t.ColR, t.I * t.ColG, t.I * t.ColB, t.A};
  PrintLines(FTextLine, p);
}

int32_t TMenuText::GetLinesCount() const {
  // Judged by the record's WStyle, whichever path laid the lines out.
  return FThemeText.WStyle == kWrapMultiLine ? int32_t(FTextLine.size()) : 1;
}

float TMenuText::GetTextWidth() const {
  if (!Text)
    return 0;
  Text->SetFont(ElementData.Font);
  Text->SetSize(ElementData.Size);
  float widest = 0;
  for (const std::string& line : FTextLine)
    widest = std::max(widest, Text->GetWidth(line));
  return widest;
}

TRecS TMenuText::DisplayRect() const {
  const TElementData& e = ElementData;
  const float aw = DrawMetrics().ScreenAspectW;
  float w = 0;
  if (Text) {
    Text->SetFont(e.Font);
    Text->SetSize(e.Size);
    w = Text->GetWidth(e.Text);
  }
  TRecS r;
  // The whole element text is measured as one line. With X 400, width 100, AlignH 1, XS 0 and
  // aspect 1, Left is 350 and Right is 450; the height is three times the size.
  r.Left = std::nearbyint(e.X - w * e.AlignH / 2 + e.AlignH * e.XS / 2 / aw);
  r.Right = std::nearbyint(w / aw) + r.Left;
  r.Top = std::nearbyint(e.Y);
  r.Bottom = std::nearbyint(e.Size * 3 + e.Y);
  return r;
}

} // namespace vx
