/*
 * Base of every element in a theme tree. CreateFromTheme loads an element's data, keeps a copy as
 * its rest pose (ElementDataOrig), lets the subclass initialize, and then builds the children
 * through the factory. State changes such as Show, Hide, Hover and Select walk the tree and queue
 * key frames that lead from the present or last queued state to the rest pose, altered by type.
 * Model counts those frames down, interpolates Alpha, Y and H, and fires the matching finish
 * handler. View draws an element and then its children, offset by its position, and ParseMouse
 * maps window points into the canvas to select the child under the pointer.
 */
#include "ui/element.h"

#include "core/commandline.h"
#include "core/log.h"
#include "core/platform.h"
#include "core/text.h"
#include "render/colors.h"
#include "render/draw_target.h"
#include "theme/theme.h"

#include <cmath>
#include <sstream>

namespace vx {

TElementFactory* ElementFactory = nullptr;

namespace {

// nearbyint uses the current rounding mode; under the default mode, halves go to the even
// neighbour (2.5 gives 2).
float Round(float value) { return std::nearbyint(value); }

bool SlowAnimations() { return CommandLine && CommandLine->Settings.SlowAnimations; }

// Theme times and delays below zero would leave a key frame that never ends.
float NonNegative(float seconds) { return seconds > 0 ? seconds : 0; }

std::string FloatText(float value) {
  std::ostringstream out;
  // The classic locale keeps a point as the decimal separator in debug text, whatever the user's
  // locale.
  out.imbue(std::locale::classic());
  out << value;
  return out.str();
}

} // namespace

TRenderPoint WindowToRender(int32_t x, int32_t y) {
  const TDrawMetrics& m = DrawMetrics();
  // Until the window size is known, every point maps to 0, 0.
  if (m.ScreenW <= 0 || m.ScreenH <= 0)
    return {};
  const double screens = m.Screens > 0 ? m.Screens : 1;
  // Folds an x that spans all monitors back into one: the fractional part is the position within
  // its monitor. Example: 2 monitors, ScreenW 3840 and x 2880 give across 1.5 and fraction 0.5, so
  // with View from 0 to 800 the render x is 400.
  double across = screens * double(x) / double(m.ScreenW);
  double fraction = across - std::floor(across);
  double rx = std::nearbyint(m.View.Left + fraction * m.View.W());
  // Rounding could land past the right edge, so the value is clamped to it.
  if (rx > m.View.Right)
    rx = m.View.Right;
  double ry = std::nearbyint(m.View.Top + double(y) / double(m.ScreenH) * m.View.H());
  return {int32_t(rx), int32_t(ry)};
}

TElement::TElement() { SetDefaults(); }

TElement::~TElement() = default;

void TElement::SetDefaults() {
  ElementData.AnimationState = 0;
  ElementData.AnimationProgress = 0;
  ElementData.ShowAnimationType = "normal";
  ElementData.ShowAnimationTime = 1.0f;
  ElementData.HideAnimationType = "hidden";
  ElementData.HideAnimationTime = 1.0f;
  ElementData.Display = true;
  ElementData.Visible = false;
  // The rest pose is captured after the defaults, so an element built without a theme still has a
  // pose for its key frames to return to.
  ElementDataOrig = ElementData;
}

void TElement::CreateFromTheme(const std::string& sectionName, const std::string& parentFullName) {
  // Order matters: defaults reset fields the theme leaves unset, Initialize sees the loaded data,
  // and children come last, with this element's FullName as their parent.
  SetDefaults();
  CreateSelf(sectionName, parentFullName);
  Initialize();
  CreateChildren();
}

void TElement::CreateSelf(const std::string& sectionName, const std::string& parentFullName) {
  // Without a theme, the defaults stay.
  if (Theme)
    ElementData = Theme->ThemeLoadElement(sectionName, parentFullName);
  ElementDataOrig = ElementData;
}

void TElement::CreateChildren() {
  if (!Theme || !ElementFactory)
    return;
  // Sections FullName + 1 ... + 100 that name an element, gaps allowed.
  for (const std::string& section : Theme->ElementChildSections(ElementData))
    AddElement(ElementFactory->CreateElementFromTheme(section, ElementData.FullName));
}

// --- per frame ---------------------------------------------------------------

bool TElement::Model(float timeSkip) {
  // Self before children; the result is always false.
  ModelSelf(timeSkip);
  for (auto& child : Elements)
    child->Model(timeSkip);
  return false;
}

void TElement::ModelSelf(float timeSkip) {
  // AnimationTimer runs at real speed; only the key frames are slowed fivefold by slow animations.
  ElementData.AnimationTimer += timeSkip;
  const float dt = SlowAnimations() ? timeSkip / 5 : timeSkip;
  // By index: a finish notification may queue new key frames.
  for (size_t i = 0; i < Animations.size(); ++i)
    AnimateKeyFrame(i, dt);
  RemoveFinishedKeyFrames();
}

void TElement::AnimateKeyFrame(size_t index, float dt) {
  // AnimationTimeStart counts down past zero, and p is how far past its start the frame is, as a
  // fraction of its length. Example: start 0.5 and length 1 give, after 1 s, start -0.5 and p 0.5.
  Animations[index].AnimationTimeStart -= dt;
  const TElementAnimationKeyFrame& k = Animations[index];
  float p = -k.AnimationTimeStart / k.AnimationTimeLength;
  // A frame that has not started (p below 0), or a zero-length frame exactly at its start (0 / 0),
  // leaves the element untouched.
  if (!(p >= 0))
    return;
  // While a frame runs, the element takes the frame's start visibility; when it ends, the finish
  // visibility.
  ElementData.Visible = k.AnimationStartElementData.Visible;
  // A zero-length frame gets an infinite p once started, so it finishes at once.
  if (p > 1 || std::isnan(p)) {
    ElementData.Visible = k.AnimationFinishElementData.Visible;
    const std::string event = k.AnimationEvent;
    p = 1;
    // Copy what is needed before the notification: it may grow the queue.
    const TElementData start = k.AnimationStartElementData;
    const TElementData finish = k.AnimationFinishElementData;
    FireFinish(event);
    // The final values are written after the handler, so they override any Alpha, Y or H the
    // handler set.
    ElementData.Alpha = start.Alpha + (finish.Alpha - start.Alpha) * p;
    ElementData.Y = start.Y + p * (finish.Y - start.Y);
    ElementData.H = start.H + p * (finish.H - start.H);
    return;
  }
  const TElementData& s = k.AnimationStartElementData;
  const TElementData& f = k.AnimationFinishElementData;
  ElementData.Alpha = s.Alpha + (f.Alpha - s.Alpha) * p;
  ElementData.Y = s.Y + p * (f.Y - s.Y);
  ElementData.H = s.H + p * (f.H - s.H);
}

void TElement::FireFinish(const std::string& event) {
  // Unknown events fire nothing.
  if (event == "show")
    OnShowFinish();
  else if (event == "hide")
    OnHideFinish();
  else if (event == "hover")
    OnHoverFinish();
  else if (event == "unhover")
    OnUnhoverFinish();
  else if (event == "select")
    OnSelectFinish();
  else if (event == "deselect")
    OnDeselectFinish();
}

void TElement::RemoveFinishedKeyFrames() {
  // A frame is removed when start + length < 0, which matches the p > 1 test of AnimateKeyFrame,
  // so each finish handler fires once. The loop runs backwards so erasing keeps the remaining
  // indices valid.
  for (size_t i = Animations.size(); i-- > 0;) {
    const TElementAnimationKeyFrame& k = Animations[i];
    if (k.AnimationTimeStart + k.AnimationTimeLength < 0)
      Animations.erase(Animations.begin() + std::ptrdiff_t(i));
  }
}

void TElement::AddAnimationKeyFrame(const std::string& type, const std::string& event, float delay,
                                    float time) {
  Log().Debug("TElement.AddAnimationKeyFrame name=" + ElementData.Name + ", type=" + type);
  // "none" queues nothing, so no finish handler fires for that change.
  if (type == "none")
    return;
  TElementAnimationKeyFrame k;
  float start = 0;
  // With an empty queue, the frame starts now from the element's present state. Otherwise it
  // starts 0.001 s after the last queued frame ends, from that frame's end state. Example: a last
  // frame with start -0.2 and length 1 ends 0.8 s from now, so a new one with delay 0.5 starts at
  // 1.301.
  if (Animations.empty()) {
    k.AnimationStartElementData = ElementData;
  } else {
    const TElementAnimationKeyFrame& last = Animations.back();
    start = last.AnimationTimeStart + last.AnimationTimeLength + 0.001f;
    k.AnimationStartElementData = last.AnimationFinishElementData;
  }
  k.AnimationTimeStart = start + NonNegative(delay);
  k.AnimationTimeLength = NonNegative(time);
  k.AnimationType = type;
  k.AnimationEvent = event;
  // Every frame ends at the rest pose, altered below by type; types not listed animate straight
  // back to it.
  k.AnimationFinishElementData = ElementDataOrig;

  TElementData& s = k.AnimationStartElementData;
  TElementData& f = k.AnimationFinishElementData;
  const TElementData& rest = ElementDataOrig;
  if (type == "normal") {
    s.Visible = true;
    f.Visible = true;
  } else if (type == "hidden") {
    f.Visible = false;
  } else if (type == "fade") {
    f.Alpha = 0;
    f.Visible = false;
  } else if (type == "fade 1") {
    s.Visible = true;
    f.Alpha = 1.0f;
    f.Visible = true;
  } else if (type == "fade 0.5") {
    s.Visible = true;
    f.Alpha = 0.5f;
    f.Visible = true;
  } else if (type == "fade 0") {
    f.Alpha = 0;
  } else if (type == "slide up & down") {
    f.H = 0;
    // Collapses to a line through the vertical middle: Y 100 and H 40 at rest give Y 120 and H 0.
    f.Y = rest.Y + rest.H * 0.5f;
    f.Visible = false;
  } else if (type == "fade & slide up & down") {
    f.Alpha = 0;
    f.H = 0;
    f.Y = rest.Y + rest.H * 0.5f;
    f.Visible = false;
  }
  Animations.push_back(std::move(k));
}

// --- drawing -----------------------------------------------------------------

void TElement::ViewSelf(float, float) {
  // Draws an untextured, unblended rectangle in the element's colour at its own X and Y; ax and ay
  // are not used. Texturing and blending are turned back on for the next drawer.
  TDrawTarget& target = DrawTarget();
  target.SetTexturing(false);
  target.SetBlending(false);
  const TElementData& d = ElementData;
  const TRGBA color{d.ColR, d.ColG, d.ColB, 1.0f};
  TQuad quad;
  quad[0] = {d.X, d.Y, 0, 0, 0, color};
  quad[1] = {d.X, d.Y + d.H, 0, 0, 1, color};
  quad[2] = {d.X + d.W, d.Y + d.H, 0, 1, 1, color};
  quad[3] = {d.X + d.W, d.Y, 0, 1, 0, color};
  target.DrawQuad(quad);
  target.SetTexturing(true);
  target.SetBlending(true);
}

void TElement::ViewChildren(float ax, float ay) {
  // ApplyGeometry keeps this at 1, so XS is added unscaled.
  const float aspectW = DrawMetrics().ScreenAspectW;
  for (auto& child : Elements)
    child->View(ax + ElementData.X + ElementData.XS / aspectW, ay + ElementData.Y);
}

void TElement::View(float ax, float ay) {
  // A hidden element also hides its whole subtree.
  if (!ElementData.Visible)
    return;
  ViewSelf(ax, ay);
  ViewChildren(ax, ay);
}

// --- state changes -----------------------------------------------------------

void TElement::OnShow(bool fast) {
  // A fast show skips the animation and makes the element visible and enabled at once.
  if (fast) {
    OnShowFinish();
    return;
  }
  TElementData& d = ElementData;
  const std::string& hide = d.HideAnimationType;
  // Starts from where the hide animation left the element, so the show leads from that pose back
  // to rest. Example: with "fade & slide up & down", Y 100 and H 40, the show starts at alpha 0, Y
  // 120 and H 0.
  if (hide == "fade") {
    d.Alpha = 0;
  } else if (hide == "slide up & down") {
    d.Y = d.Y + d.H / 2;
    d.H = 0;
  } else if (hide == "fade & slide up & down") {
    d.Alpha = 0;
    d.Y = d.Y + d.H / 2;
    d.H = 0;
  }
  AddAnimationKeyFrame(d.ShowAnimationType, "show", d.ShowAnimationDelay, d.ShowAnimationTime);
  // A selected element queues its select look to follow the show, taking only 0.001 s.
  if (d.Selected)
    AddAnimationKeyFrame(d.SelectAnimationType, "select", d.SelectAnimationDelay, 0.001f);
}

void TElement::OnShowFinish() {
  ElementData.Visible = true;
  Enable();
}

void TElement::OnHideStart(bool fast) {
  // Disabled first so the element takes no input during the hide animation; OnShowFinish enables
  // it again.
  Disable();
  if (fast) {
    OnHideFinish();
    return;
  }
  AddAnimationKeyFrame(ElementData.HideAnimationType, "hide", ElementData.HideAnimationDelay,
                       ElementData.HideAnimationTime);
}

void TElement::OnHideFinish() { ElementData.Visible = false; }

void TElement::OnHover() {
  ElementData.Hovered = true;
  AddAnimationKeyFrame(ElementData.HoverAnimationType, "hover", ElementData.HoverAnimationDelay,
                       ElementData.HoverAnimationTime);
}

void TElement::OnUnhover() {
  ElementData.Hovered = false;
  // Unhover and deselect return with the show animation type, but with the hover (or select) delay
  // and time.
  AddAnimationKeyFrame(ElementData.ShowAnimationType, "unhover", ElementData.HoverAnimationDelay,
                       ElementData.HoverAnimationTime);
}

void TElement::OnSelect() {
  ElementData.Selected = true;
  AddAnimationKeyFrame(ElementData.SelectAnimationType, "select", ElementData.SelectAnimationDelay,
                       ElementData.SelectAnimationTime);
}

void TElement::OnDeselect() {
  ElementData.Selected = false;
  AddAnimationKeyFrame(ElementData.ShowAnimationType, "deselect", ElementData.SelectAnimationDelay,
                       ElementData.SelectAnimationTime);
}

void TElement::OnPress() {
  ElementData.Pressed = true;
  SetAnimationState(11);
}

void TElement::OnUnpress() {
  ElementData.Pressed = false;
  SetAnimationState(8);
}

void TElement::RecolorSelf() {
  // Looks up the colour only when Colors exists and IsThemeColor accepts the name; otherwise the
  // explicit ColR, ColG and ColB stay.
  if (!Colors || !TColors::IsThemeColor(ElementData.Color))
    return;
  TRGB rgb = Colors->GetColor(ElementData.Color);
  ElementData.ColR = rgb.R;
  ElementData.ColG = rgb.G;
  ElementData.ColB = rgb.B;
}

void TElement::Show(bool fast) {
  // Only a displayable element that is not yet visible starts showing; the children are visited
  // either way.
  if (ElementData.Display && !ElementData.Visible)
    OnShow(fast);
  for (auto& child : Elements)
    child->Show(fast);
}

void TElement::ShowFinish() { OnShowFinish(); }

void TElement::Hide(bool fast) {
  // The children are still hidden even when this element already was.
  if (ElementData.Visible)
    OnHideStart(fast);
  for (auto& child : Elements)
    child->Hide(fast);
}

void TElement::Deselect() {
  if (ElementData.Selectable && ElementData.Selected)
    OnDeselect();
  for (auto& child : Elements)
    child->Deselect();
}

void TElement::Recolor() {
  RecolorSelf();
  for (auto& child : Elements)
    child->Recolor();
}

void TElement::Hover() {
  if (ElementData.Hoverable && !ElementData.Hovered)
    OnHover();
  for (auto& child : Elements)
    child->Hover();
}

void TElement::Unhover() {
  if (ElementData.Hoverable && ElementData.Hovered)
    OnUnhover();
  for (auto& child : Elements)
    child->Unhover();
}

void TElement::Select() {
  if (ElementData.Selectable && !ElementData.Selected)
    OnSelect();
  for (auto& child : Elements)
    child->Select();
}

void TElement::Press() {
  // The base Press does not call OnPress; it only forwards to the children.
  for (auto& child : Elements)
    child->Press();
}

void TElement::Unpress() {
  for (auto& child : Elements)
    child->Unpress();
}

void TElement::Enable() {
  ElementData.Enabled = true;
  for (auto& child : Elements)
    child->Enable();
}

void TElement::Disable() {
  ElementData.Enabled = false;
  for (auto& child : Elements)
    child->Disable();
}

// --- input -------------------------------------------------------------------

bool TElement::ParseKeyboard(uint32_t, char32_t, bool) { return true; }

bool TElement::ParseMouseRightClick() { return ParseKeyboard(27, 0, true); }

bool TElement::ParseMouse(int32_t action, int32_t x, int32_t y) {
  // A disabled element swallows mouse input.
  if (!ElementData.Enabled)
    return true;
  // Button presses go to the keyboard path, not to the child under the pointer.
  if (action == maRightDown)
    return ParseMouseRightClick();
  if (action == maLeftDown)
    return ParseKeyboard(13, 0, true);
  TRenderPoint p = WindowToRender(x, y);
  // ElementAt takes y before x.
  TElement* child = ElementAt(float(p.Y), float(p.X));
  // Moving over a selectable child selects it and deselects the others.
  if (child && action == maMove && child->ElementData.Selectable)
    SelectChild(child->Name());
  return true;
}

TElement* TElement::ElementAt(float y, float x) const {
  TElement* best = nullptr;
  // Among the children containing the point, the one with the highest Z wins. Edges count, ties
  // keep the earlier child, and a child at Z -100 or lower is never found.
  float bestZ = -100;
  for (const auto& child : Elements) {
    TRecS r = child->DisplayRect();
    bool inside = x >= r.Left && x <= r.Right && y >= r.Top && y <= r.Bottom;
    if (inside && child->ElementData.Z > bestZ) {
      best = child.get();
      bestZ = child->ElementData.Z;
    }
  }
  return best;
}

TRecS TElement::DisplayRect() const {
  const TElementData& d = ElementData;
  const float s = d.Size, a = d.AlignH;
  const float aspectW = DrawMetrics().ScreenAspectW;
  TRecS r;
  // AlignH shifts the box left by AlignH half-widths. Example: X 100, W 200, Size 1 and no XS or
  // WS give 100 to 300 with AlignH 0, and 0 to 200 with AlignH 1.
  r.Left = Round(d.X - d.W * s * a / 2 + (d.XS - a * s * d.WS / 2) / aspectW);
  r.Right = Round(d.W * s + s * d.WS / aspectW) + r.Left;
  r.Top = Round(d.Y);
  r.Bottom = Round(d.Y + d.H);
  // A negative size would give a reversed rectangle, so the edges are swapped to keep hit tests
  // working.
  if (r.Right < r.Left)
    std::swap(r.Left, r.Right);
  return r;
}

// --- children ----------------------------------------------------------------

void TElement::AddElement(std::unique_ptr<TElement> element) {
  // Null elements are ignored.
  if (element)
    Elements.push_back(std::move(element));
}

void TElement::RemoveElement(int32_t elementNum) {
  // Out-of-range indices are ignored.
  if (elementNum < 0 || elementNum >= int32_t(Elements.size()))
    return;
  Elements.erase(Elements.begin() + elementNum);
}

void TElement::RemoveElementByType(const std::string& typ) {
  // Backwards, so erasing keeps the remaining indices valid.
  for (size_t i = Elements.size(); i-- > 0;)
    if (Elements[i]->ElementData.Typ == typ)
      Elements.erase(Elements.begin() + std::ptrdiff_t(i));
}

TElement* TElement::GetElement(std::string_view elementName) const {
  // Compares ignoring ASCII case; the first match wins.
  for (const auto& child : Elements)
    if (EqualsIgnoreAsciiCase(child->Name(), elementName))
      return child.get();
  return nullptr;
}

bool TElement::IsChildSelected(std::string_view childName) const {
  TElement* child = GetElement(childName);
  return child && child->ElementData.Selected;
}

std::string TElement::GetSelectedChildName() const {
  std::string name;
  // With several selected children, the last one's name is returned; the result is empty when none
  // is selected.
  for (const auto& child : Elements)
    if (child->ElementData.Selected)
      name = child->Name();
  return name;
}

void TElement::SelectChild(std::string_view childName) {
  TElement* child = GetElement(childName);
  // Nothing changes if the child is missing, not selectable or already selected, so repeated mouse
  // moves over it do not queue new animations.
  if (!child || !child->ElementData.Selectable || child->ElementData.Selected)
    return;
  // The others are deselected first, so their deselect frames are queued before this select.
  DeselectChildrenExcept(childName);
  child->Select();
}

void TElement::DeselectChildrenExcept(std::string_view childName) {
  // Uses the same case-insensitive comparison as GetElement, so the chosen child is never
  // deselected here.
  for (auto& child : Elements)
    if (!EqualsIgnoreAsciiCase(child->Name(), childName))
      child->Deselect();
}

void TElement::SelectFirstChild() {
  for (const auto& child : Elements)
    if (child->ElementData.Selectable) {
      SelectChild(child->Name());
      return;
    }
}

// --- debugging ---------------------------------------------------------------

std::string TElement::DebugElementsString() const {
  const TElementData& d = ElementData;
  // Key frames and then children are appended, each on a part separated by a carriage return, with
  // children described recursively.
  std::string text = d.Typ + " KeyFrames(" + std::to_string(Animations.size()) + ")" + " Alpha(" +
                     FloatText(d.Alpha) + ")" + " SectionName(" + d.SectionName + ")" + " Name(" +
                     d.Name + ")" + " FullName(" + d.FullName + ")";
  for (size_t i = 0; i < Animations.size(); ++i)
    text += "\r-" + std::to_string(i) + " StartAlpha(" +
            FloatText(Animations[i].AnimationStartElementData.Alpha) + ")" + " FinishAlpha(" +
            FloatText(Animations[i].AnimationFinishElementData.Alpha) + ")";
  for (size_t i = 0; i < Elements.size(); ++i)
    text += "\r#" + std::to_string(i) + " " + Elements[i]->DebugElementsString();
  return text;
}

void TElement::DebugElements() const {
  ShowMessage("Vocalumen Debug Elements", DebugElementsString());
}

} // namespace vx
