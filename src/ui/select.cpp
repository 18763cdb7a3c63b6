/*
 * Builds and runs two settings widgets. TSelect is a caption bar with an options background drawn
 * offset from it, option texts and two arrows, and it mirrors one integer through a
 * TSelectBinding: SetSelectOpt writes the value back, and Refresh recolours the texts to match. In
 * normal mode each option has its own text, laid out in a row, and stepping wraps around. In
 * "slide" mode only Fields texts exist, TextOptT keeps all the names, Refresh shows a window of
 * them around the choice, and stepping stops at either end. TMenuSwitch cycles through the
 * ';'-separated state names of its record on each click, and eases its picture between the
 * deselected and selected geometry as it draws.
 */
#include "ui/select.h"

#include "core/log.h"
#include "core/vxtime.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "ui/widget_support.h"

#include <algorithm>

namespace vx {

namespace {

constexpr float kOptionsWidth = 460; // the options background
constexpr float kOptionMargin = 35;  // from either end of the background
constexpr float kNormalSpacing = 85; // between option texts in "normal" mode
constexpr float kNormalIndent = 40;  // of the first option text
constexpr float kCaptionX = 15, kTextY = 5, kTextSize = 10;
constexpr int32_t kStretch = 2;

// A theme-record text that stays at (x, 5) and size 10 in both looks.
TThemeText FixedText(const std::string& text, float x, float width) {
  TThemeText t;
  t.Text = text;
  t.X = t.SelectX = t.DeselectX = x;
  t.Y = t.SelectY = t.DeselectY = kTextY;
  t.W = width;
  t.WStyle = kStretch;
  t.Size = t.SelectSize = t.DeselectSize = kTextSize;
  t.Visible = true;
  return t;
}

void SetColour(TDrawObject& d, float r, float g, float b) {
  d.ColR = r;
  d.ColG = g;
  d.ColB = b;
}

void SetColour(TThemeText& t, float r, float g, float b) {
  t.ColR = r;
  t.ColG = g;
  t.ColB = b;
}

// The remainder in [0, count), also for negative values: -1 % 3 is -1 in C++, so it becomes 2.
// count must not be 0, and both callers check that first.
int32_t PositiveModulo(int32_t value, int32_t count) {
  const int32_t m = value % count;
  return m < 0 ? m + count : m;
}

// Strictly inside the arrow's current drawn place.
bool ArrowContains(const TMenuButton& arrow, float dx, float dy) {
  const TDrawObject& d = arrow.DrawObject;
  return d.X < dx && dx < d.X + d.W && d.Y < dy && dy < d.Y + d.H;
}

} // namespace

// The lambdas keep the field's address, so the field must outlive every copy of the binding.
TSelectBinding TSelectBinding::Of(int32_t& field) {
  int32_t* target = &field;
  return {[target] { return *target; }, [target](int32_t value) { *target = value; }};
}

// --- building ------------------------------------------------------------------

TSelect::TSelect()
    : TextMain(std::make_unique<TMenuText>()), ButtonLeft(std::make_unique<TMenuButton>()),
      ButtonRight(std::make_unique<TMenuButton>()) {}

TSelect::TSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
                 const std::vector<std::string>& optionNames)
    : FThemeSelect(themeSelect) {
  const TThemeSelect& t = FThemeSelect;
  Texture = widget::LoadPicture(widget::SkinTextureFile(t.Tex), "Font Black", -1);
  Texture.X = float(t.X);
  Texture.Y = float(t.Y);
  Texture.W = float(t.W);
  Texture.H = float(t.H);
  Texture.Slice = t.SliceMain;
  Texture.Reflection = t.Reflection;
  Texture.ReflectionSpacing = t.ReflectionSpacing;

  TextureSBG = widget::LoadPicture(widget::SkinTextureFile(t.TexSBG), "Font Black", -1);
  // X is relative to the bar, because Draw passes the bar's place when drawing the background; the
  // background therefore starts SkipX past the bar's right end.
  TextureSBG.X = float(t.W + t.SkipX);
  TextureSBG.Y = 0;
  TextureSBG.W = kOptionsWidth;
  TextureSBG.H = float(t.H);
  TextureSBG.Slice = t.SliceOptions;

  // The caption starts 15 in from the bar's left and is 30 narrower than the bar, leaving 15 off
  // each side.
  TThemeText caption = FixedText(t.Text, kCaptionX, float(t.W) - 2 * kCaptionX);
  caption.SI = t.TInt;
  caption.DI = t.TDInt;
  caption.SA = t.TA;
  caption.DA = t.TDA;
  TextMain = std::make_unique<TMenuText>(caption);

  ButtonLeft = std::make_unique<TMenuButton>(t.ButtonArrowLeft);
  ButtonRight = std::make_unique<TMenuButton>(t.ButtonArrowRight);

  // The binding goes in before any option, since AddOption reads it to mark the bound choice;
  // SetSelectedData also writes the current value back through Set.
  SetSelectedData(std::move(binding));
  // Gives the bar, the background and the caption their deselected colours.
  SetSelect(false);
  for (const std::string& name : optionNames)
    AddOption(name);
}

TSelect::~TSelect() = default;

void TSelect::SetSelectedData(TSelectBinding binding) {
  FBinding = std::move(binding);
  // Without a getter the current SelectOptInt is kept, and it is only reapplied and written back.
  SetSelectOpt(FBinding.Get ? FBinding.Get() : SelectOptInt);
}

// SelectOptInt and the binding stay as they are; the following AddOption calls rebuild the texts.
void TSelect::RemoveOptions() {
  TextOpt.clear();
  TextOptT.clear();
}

void TSelect::AddOption(const std::string& name) {
  const TThemeSelect& t = FThemeSelect;
  // Slide mode makes a text only for the first Fields names; later names go to TextOptT alone, and
  // Refresh shows them in those slots.
  if (!SlideMode() || int32_t(TextOpt.size()) < t.Fields) {
    const float i = float(TextOpt.size());
    const float span = TextureSBG.W - 2 * kOptionMargin;
    float x = 0, align = 0;
    if (!SlideMode()) {
      // Normal mode lays out a row starting 40 past the background's start, 85 apart. With W 300
      // and SkipX 10, the third option (i = 2) sits at 310 + 170 + 40 = 520.
      x = float(t.W + t.SkipX) + kNormalSpacing * i + kNormalIndent;
    } else if (t.Fields < 2) {
      // A single slot is centred over the span.
      x = span / 2 + TextureSBG.X + kOptionMargin;
      align = 1;
    } else {
      // Several slots spread from margin to margin, and align runs from 0 at the first slot to 2
      // at the last. With Fields 3 the span is 460 - 70 = 390, so the slots get x = SBG.X + 35, +
      // 230 and + 425, with align 0, 1 and 2.
      const float share = i / float(t.Fields - 1);
      x = TextureSBG.X + kOptionMargin + share * span;
      align = share * 2;
    }
    TThemeText option = FixedText({}, x, span);
    option.Align = align;
    SetColour(option, t.STDColR, t.STDColG, t.STDColB);
    option.SI = t.STInt;
    option.DI = option.I = t.STDInt;
    TextOpt.push_back(std::make_unique<TMenuText>(option));
  }
  // Once the slide slots are full, this overwrites the last slot's text; the Refresh at the end
  // writes the window's names back.
  if (!TextOpt.empty())
    TextOpt.back()->SetTextOld(name);
  if (SlideMode())
    TextOptT.push_back(name);
  // When the option that the bound value names has just been added, the value is set again so that
  // option is marked and written back. With a bound value of 2, this happens on the third
  // AddOption.
  const int32_t bound = FBinding.Get ? FBinding.Get() : SelectOptInt;
  if (int32_t(TextOpt.size()) == bound + 1)
    SetSelectOpt(bound);
  Refresh();
}

void TSelect::UpdateSelectedOptions(const std::vector<std::string>& optionNames) {
  RemoveOptions();
  for (const std::string& name : optionNames)
    AddOption(name);
  Refresh();
}

// --- choosing ------------------------------------------------------------------

void TSelect::SetSelectOpt(int32_t value) {
  // The value is not range-checked; an index with no option marks none.
  SelectOptInt = value;
  if (FBinding.Set)
    FBinding.Set(value);
  Refresh();
}

// The chosen option text in the chosen colours, the others in the plain ones.
void TSelect::MarkOption(size_t i, bool chosen) {
  const TThemeSelect& t = FThemeSelect;
  TThemeText& text = TextOpt[i]->FThemeText;
  if (chosen)
    SetColour(text, t.STColR, t.STColG, t.STColB);
  else
    SetColour(text, t.STDColR, t.STDColG, t.STDColB);
  text.I = chosen ? t.STInt : t.STDInt;
  TextOpt[i]->SetSelected(chosen);
}

void TSelect::Refresh() {
  const TThemeSelect& t = FThemeSelect;
  if (!SlideMode()) {
    for (size_t i = 0; i < TextOpt.size(); ++i)
      MarkOption(i, int32_t(i) == SelectOptInt);
    return;
  }
  // A window of Fields names over all of them, keeping the choice inside.
  const int32_t n = int32_t(TextOptT.size());
  const int32_t f = t.Fields;
  int32_t first = 0;
  // With 10 names and 5 slots, (f - 1) / 2 is 2. Choice 0 shows names 0-4, and choice 5 shows 3-7
  // with it in the middle. Choice 8 is past 10 - 2 - 1 = 7, so it shows the last five, 5-9. With
  // no more names than slots, the window starts at 0.
  if (f < n) {
    first = std::max(0, SelectOptInt - (f - 1) / 2);
    if (SelectOptInt > n - (f - 1) / 2 - 1)
      first = n - f;
  }
  // The chosen name stands out by its colour as in "normal" mode; the mark
  // alone changes the intensity too little to read.
  for (size_t i = 0; i < TextOpt.size(); ++i) {
    const int32_t name = first + int32_t(i);
    // Slots past the last name keep whatever text they had.
    if (name >= 0 && name < n)
      TextOpt[i]->SetTextOld(TextOptT[size_t(name)]);
    MarkOption(i, name == SelectOptInt);
  }
}

void TSelect::SelectNextOption() {
  if (!SlideMode()) {
    const int32_t count = int32_t(TextOpt.size());
    // Normal mode wraps from the last option to the first; an empty list does nothing.
    if (count > 0)
      SetSelectOpt(PositiveModulo(SelectOptInt + 1, count));
    return;
  }
  // Slide mode stops at the last name instead of wrapping.
  if (SelectOptInt < int32_t(TextOptT.size()) - 1)
    SetSelectOpt(SelectOptInt + 1);
}

void TSelect::SelectPrevOption() {
  if (!SlideMode()) {
    const int32_t count = int32_t(TextOpt.size());
    // Adding count keeps the sum non-negative for the wrap: choice 0 with 3 options goes to 2.
    if (count > 0)
      SetSelectOpt(PositiveModulo(SelectOptInt + count - 1, count));
    return;
  }
  // Slide mode stops at the first name.
  if (SelectOptInt >= 1 && !TextOptT.empty())
    SetSelectOpt(SelectOptInt - 1);
}

// --- look ----------------------------------------------------------------------

void TSelect::SetSelect(bool value) {
  FSelectBool = value;
  Recolor();
  // An arrow left lit by the mouse goes dark with the widget; selecting the widget does not light
  // the arrows.
  if (!value) {
    ButtonLeft->SetSelect(false);
    ButtonRight->SetSelect(false);
  }
}

void TSelect::Recolor() {
  const TThemeSelect& t = FThemeSelect;
  TextMain->SetSelected(FSelectBool);
  if (FSelectBool) {
    SetColour(Texture, t.ColR, t.ColG, t.ColB);
    SetColour(TextureSBG, t.ColR, t.ColG, t.ColB);
    SetColour(TextMain->FThemeText, t.TColR, t.TColG, t.TColB);
  } else {
    SetColour(Texture, t.DColR, t.DColG, t.DColB);
    SetColour(TextureSBG, t.DColR, t.DColG, t.DColB);
    SetColour(TextMain->FThemeText, t.TDColR, t.TDColG, t.TDColB);
  }
}

void TSelect::Draw() {
  const TThemeSelect& t = FThemeSelect;
  // Progress eases toward 1 while selected, so intensity and opacity fade between the D and
  // selected theme values; at p 0.5 with DInt 0.4 and Int 1, the intensity is 0.7.
  SelectProgress = widget::StepProgress(SelectProgress, FSelectBool);
  const float p = SelectProgress;
  Texture.Int = TextureSBG.Int = t.DInt + (t.Int - t.DInt) * p;
  Texture.Alpha = TextureSBG.Alpha = t.DA + p * (t.A - t.DA);
  DrawTextureObject(Texture);
  // The background's place is relative to the bar, so the bar's X and Y are passed as the offset.
  DrawTextureObject(TextureSBG, Texture.X, Texture.Y);
  const float timeSkip = float(TimeSkip);
  for (TMenuButton* arrow : {ButtonLeft.get(), ButtonRight.get()}) {
    if (!arrow)
      continue;
    arrow->Model(timeSkip);
    // Arrows are placed relative to the background, which is itself relative to the bar.
    arrow->ViewOld(Texture.X + TextureSBG.X, Texture.Y + TextureSBG.Y);
  }
  // The scaled part XS is divided by the screen aspect before it is added to the bar's X.
  const float tx = Texture.X + Texture.XS / DrawMetrics().ScreenAspectW;
  TextMain->Model(timeSkip);
  TextMain->ViewOld(tx, Texture.Y);
  for (auto& option : TextOpt) {
    option->Model(timeSkip);
    option->ViewOld(tx, Texture.Y);
  }
}

TRect TSelect::DisplayRect() const {
  const float aw = DrawMetrics().ScreenAspectW;
  const float skip = float(FThemeSelect.SkipX);
  const TDrawObject& bar = Texture;
  const TDrawObject& bg = TextureSBG;
  TRect r;
  // With ScaleRes 0 the aspect factor is 1. Align 0, XS 0 and X 100 give Left 100. With W 300,
  // SkipX 10 and ScaleW 1, the background has X 310 and W 460, so Right is (10 + 460) + 310 + 100
  // = 880.
  r.Left = widget::RoundToInt((bar.XS - (skip + bar.W) * bar.Align / 2) * bar.ScaleW *
                                  (1 - (1 - 1 / aw) * bar.ScaleRes) +
                              bar.X);
  r.Top = widget::RoundToInt(bar.Y);
  // The options background sits relative to the bar: without the bar's own
  // place the right edge would fall short of the right arrow.
  r.Right = widget::RoundToInt((1 - (1 - 1 / aw) * bg.ScaleRes) * ((skip + bg.W) * bg.ScaleW) +
                               bg.X + bar.X);
  r.Bottom = widget::RoundToInt(double(bar.Y) + bar.H);
  // A negative width or scale can put Right to the left of Left; the swap keeps the rectangle
  // ordered.
  if (r.Right < r.Left)
    std::swap(r.Left, r.Right);
  return r;
}

// --- mouse ---------------------------------------------------------------------

void TSelect::ParseMouseOver(int32_t x, int32_t y) {
  // The point is shifted by the background's offset to match the arrows' places; points on an edge
  // do not count.
  const float dx = float(x) - TextureSBG.X, dy = float(y) - TextureSBG.Y;
  ButtonLeft->SetSelect(ArrowContains(*ButtonLeft, dx, dy));
  ButtonRight->SetSelect(ArrowContains(*ButtonRight, dx, dy));
}

int32_t TSelect::ArrowAt(int32_t x, int32_t y) const {
  const float dx = float(x) - TextureSBG.X, dy = float(y) - TextureSBG.Y;
  // The left arrow is tested first, so where the two arrows overlap, the point counts as the left
  // one.
  if (ArrowContains(*ButtonLeft, dx, dy))
    return -1;
  if (ArrowContains(*ButtonRight, dx, dy))
    return 1;
  return 0;
}

bool TSelect::ParseMouseLeftClick(int32_t x, int32_t y) {
  const int32_t arrow = ArrowAt(x, y);
  if (arrow < 0)
    SelectPrevOption();
  else if (arrow > 0)
    SelectNextOption();
  // Reports the click as handled even when it lands off both arrows.
  return true;
}

void TSelect::ParseMouseScroll(bool up) {
  // Scrolling up goes to the previous option.
  if (up)
    SelectPrevOption();
  else
    SelectNextOption();
}

// --- switch ------------------------------------------------------------------

namespace {

// Splits on ';' and keeps empty pieces: "a;b" gives a and b, "a;" gives a and an empty name, and
// an empty text gives one empty name. After the last piece, start passes the size and the loop
// ends.
std::vector<std::string> SplitStates(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(';', start), text.size());
    names.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

float Mix(float from, float to, float p) { return from + (to - from) * p; }

} // namespace

TMenuSwitch::TMenuSwitch(const TThemeSwitch& themeSwitch) : FThemeSwitch(themeSwitch) {
  const TThemeSwitch& t = FThemeSwitch;
  Texture = widget::ButtonPicture(t);
  // Texture2 starts as a copy of the main picture and gets its own file only when Tex2 names one.
  Texture2 = Texture;
  if (!t.Tex2.empty())
    Texture2 = widget::LoadPicture(widget::SkinTextureFile(t.Tex2), t.Typ, -1);
  Texture2.Alpha = 0;
  for (const TThemeStatic& s : t.Static)
    Static.push_back(std::make_unique<TMenuStatic>(s));
  for (const TThemeText& text : t.Text)
    Text.push_back(std::make_unique<TMenuText>(text));
  // Colours both pictures as deselected before any state text is set.
  SetSelect(false);
  // The names must exist before SetState, because SetState only shows a name that the list has.
  StateTextList = SplitStates(t.StateTexts);
  SetState(t.State);
  // Stays hidden until something sets Visible; Draw still steps the progress meanwhile.
  FThemeSwitch.Visible = false;
}

TMenuSwitch::~TMenuSwitch() = default;

void TMenuSwitch::SetSelect(bool value) {
  SelectBool = value;
  const TThemeSwitch& t = FThemeSwitch;
  const float r = value ? t.SColR : t.DColR, g = value ? t.SColG : t.DColG,
              b = value ? t.SColB : t.DColB, i = value ? t.SInt : t.DInt;
  for (TDrawObject* d : {&Texture, &Texture2}) {
    SetColour(*d, r, g, b);
    d->Int = i;
  }
  // Deselecting leaves the main picture's opacity as it was; the second picture shows, at SAlpha,
  // only while deselected.
  if (value)
    Texture.Alpha = t.SAlpha;
  Texture2.Alpha = value ? 0 : t.SAlpha;
}

void TMenuSwitch::SetState(int32_t value) {
  State = value;
  // An index outside the names is still stored, but it leaves the text unchanged.
  if (!Text.empty() && value >= 0 && value < int32_t(StateTextList.size()))
    Text.front()->SetText(StateTextList[size_t(value)]);
}

void TMenuSwitch::NextState() {
  const int32_t next = State + 1;
  // Wraps to 0 after the last name, and also when there are no names.
  SetState(next < int32_t(StateTextList.size()) ? next : 0);
}

bool TMenuSwitch::ParseMouseLeftClick(int32_t, int32_t) {
  NextState();
  return true;
}

void TMenuSwitch::Draw(float px, float py) {
  // Stepped before the visibility check, so a hidden switch still eases toward its state.
  SelectProgress = widget::StepProgress(SelectProgress, SelectBool);
  if (!FThemeSwitch.Visible)
    return;
  const float p = SelectProgress;
  const TThemeSwitch& t = FThemeSwitch;
  // Each place and size eases linearly from its D to its S theme value; at p 0.25, DX 100 and SX
  // 120 give X 105.
  Texture.X = Mix(t.DX, t.SX, p);
  Texture.XS = Mix(t.DXS, t.SXS, p);
  Texture.Y = Mix(t.DY, t.SY, p);
  Texture.W = Mix(t.DW, t.SW, p);
  Texture.WS = Mix(t.DWS, t.SWS, p);
  Texture.H = Mix(t.DH, t.SH, p);
  Texture.Z = Mix(t.DZ, t.SZ, p);
  Texture.Size = Mix(t.DSize, t.SSize, p);
  Texture.Int = Mix(t.DInt, t.SInt, p);
  DrawTextureObject(Texture, px, py);
  // Statics and texts are placed from the picture's eased origin.
  const float ox = px + Texture.X + Texture.XS / DrawMetrics().ScreenAspectW;
  const float oy = py + Texture.Y;
  for (auto& s : Static)
    s->View(ox, oy);
  for (auto& text : Text)
    text->View(ox, oy);
}

void TMenuSwitch::Recolor() {
  Log().Debug("Recolor");
  const TThemeSwitch& t = FThemeSwitch;
  const bool s = SelectBool;
  SetColour(Texture, s ? t.SColR : t.DColR, s ? t.SColG : t.DColG, s ? t.SColB : t.DColB);
  Texture.Int = s ? t.SInt : t.DInt;
  // When deselected, the main picture gets DAlpha; the second picture takes the same colour and
  // intensity but keeps its own opacity.
  Texture.Alpha = s ? t.SAlpha : t.DAlpha;
  SetColour(Texture2, s ? t.SColR : t.DColR, s ? t.SColG : t.DColG, s ? t.SColB : t.DColB);
  Texture2.Int = Texture.Int;
}

// Grown about the vertical centre by the switch's eased Size.
TRect TMenuSwitch::DisplayRect() const { return widget::GrownRect(Texture); }

} // namespace vx
