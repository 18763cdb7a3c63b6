/*
 * Holds a screen's widgets, routes keyboard focus and mouse events to them, and draws them in
 * depth order. The Add methods append owned widgets to per-type lists and, for widgets that take
 * focus, a TInteract naming the list and the index. SelInteraction indexes Interactions, and
 * SetInteraction deselects the previous widget before selecting the new one. Each frame, Draw
 * paints the background, the effects and the foreground, which DrawFGSorted rebuilds into
 * FDrawList, sorts by Z and draws through DrawEntry. Colour changes reach the widgets through
 * onColorChange, which rewrites only colours named as theme colours.
 */
#include "ui/screen.h"

#include "config/options.h"
#include "core/commandline.h"
#include "core/log.h"
#include "core/vxtime.h"
#include "render/colors.h"
#include "render/draw.h"
#include "render/draw_target.h"
#include "render/graphics.h"
#include "render/particles.h"
#include "render/text.h"
#include "render/texture.h"
#include "theme/skin.h"
#include "theme/theme.h"
#include "ui/debug_overlay.h"
#include "ui/decorative.h"
#include "ui/display.h"

#include <cmath>

namespace vx {

namespace {

// Null without a command line; Draw then treats every layer as switched on.
const TCommandLineSettings* Switches() { return CommandLine ? &CommandLine->Settings : nullptr; }

// Gives an empty name when no skin is loaded.
std::string SkinFile(const std::string& name) { return Skin ? Skin->GetTextureFileName(name) : ""; }

} // namespace

// --- collections and containers ----------------------------------------------

TMenuCollection::TMenuCollection(const TThemeCollection& themeCollection)
    : FThemeCollection(themeCollection) {
  // Each record becomes its own widget; Draw walks them in record order, statics before texts.
  for (const TThemeStatic& s : themeCollection.Static)
    Static.push_back(std::make_unique<TMenuStatic>(s));
  for (const TThemeText& t : themeCollection.Text)
    Text.push_back(std::make_unique<TMenuText>(t));
}

void TMenuCollection::Draw(float px, float py) {
  if (!FThemeCollection.Visible)
    return;
  // The collection's offset, with XS scaled by the screen aspect, is added to the caller's
  // position and passed to every member.
  const float x = px + FThemeCollection.X + FThemeCollection.XS / DrawMetrics().ScreenAspectW;
  const float y = py + FThemeCollection.Y;
  for (auto& s : Static) {
    s->Model(float(TimeSkip));
    s->ViewOld(x, y);
  }
  for (auto& t : Text) {
    t->Model(float(TimeSkip));
    t->ViewOld(x, y);
  }
}

void TMenuCollection::Recolor() {
  for (auto& s : Static) {
    // Only statics named with a theme colour change; fixed colours keep their values.
    if (!Colors || !TColors::IsThemeColor(s->FThemeStatic.Color))
      continue;
    TRGB rgb = Colors->GetColor(s->FThemeStatic.Color);
    s->FThemeStatic.ColR = rgb.R;
    s->FThemeStatic.ColG = rgb.G;
    s->FThemeStatic.ColB = rgb.B;
    s->RecolorOld();
  }
}

TMenuContainer::~TMenuContainer() = default;

void TMenuContainer::ClearAllObjects() {
  // The buttons belong to someone else from here on.
  for (auto& b : FButtons)
    (void)b.release();
  // Clearing now drops only released, empty pointers, unlike RemoveAllButtons, which destroys the
  // buttons.
  FButtons.clear();
}

void TMenuContainer::AddButton(const TThemeButton& themeButton) {
  FButtons.push_back(std::make_unique<TMenuButton>(themeButton));
}

void TMenuContainer::RemoveAllButtons() { FButtons.clear(); }

TMenuButton* TMenuContainer::GetButton(int32_t buttonNumber) const {
  // Out-of-range numbers, negative ones included, give nullptr.
  if (buttonNumber < 0 || buttonNumber >= int32_t(FButtons.size()))
    return nullptr;
  return FButtons[size_t(buttonNumber)].get();
}

void TMenuContainer::Draw(float x, float y) {
  std::vector<TObjectSorted> order;
  for (size_t i = 0; i < FButtons.size(); ++i)
    order.push_back({FButtons[i]->DrawObject.Z, 1, int32_t(i)});
  // One part only: plain ascending depth, equal depths in insertion order.
  std::stable_sort(order.begin(), order.end(),
                   [](const TObjectSorted& a, const TObjectSorted& b) { return a.Z < b.Z; });
  for (const TObjectSorted& o : order) {
    TMenuButton& b = *FButtons[size_t(o.Index)];
    b.Model(float(TimeSkip));
    b.ViewOld(x, y);
  }
}

void TMenuContainer::InteractionChange(int32_t interactionNumber) {
  // Numbers outside the buttons leave the focus as it is.
  if (interactionNumber < 0 || interactionNumber >= int32_t(FButtons.size()))
    return;
  // An invalid previous focus has no button to deselect.
  if (TMenuButton* old = GetButton(FInteraction))
    old->SetSelect(false);
  FInteraction = interactionNumber;
  FButtons[size_t(interactionNumber)]->SetSelect(true);
}

std::string TMenuContainer::Dump() const {
  std::string text = "Container:";
  for (size_t i = 0; i < FButtons.size(); ++i)
    text += "  Button [" + std::to_string(i) + "]:\r\n" + FButtons[i]->Dump();
  return text;
}

// --- sorting -----------------------------------------------------------------

void SortDrawList(std::vector<TObjectSorted>& list) {
  // In place and stable, without the buffers a stable sort allocates: the
  // list is short and mostly in order already, and it is sorted every frame.
  auto key = [](const TObjectSorted& o) { return o.Z <= 0.5f ? 0 : 1; };
  // Entries with Z up to 0.5 form the group drawn first; within a group, lower Z draws first.
  auto before = [&](const TObjectSorted& a, const TObjectSorted& b) {
    const int ka = key(a), kb = key(b);
    return ka != kb ? ka < kb : a.Z < b.Z;
  };
  // Insertion sort: the strict comparison never moves an item past an equal one, so two entries of
  // Z 0.3 keep their list order, and a list already in order costs one comparison per item.
  for (size_t i = 1; i < list.size(); ++i) {
    const TObjectSorted item = list[i];
    size_t j = i;
    while (j > 0 && before(item, list[j - 1])) {
      list[j] = list[j - 1];
      --j;
    }
    list[j] = item;
  }
}

// --- the screen --------------------------------------------------------------

TScreen::TScreen(std::string screenName)
    : Effects(std::make_unique<TEffects>()), FScreenName(std::move(screenName)) {}

TScreen::~TScreen() = default;

void TScreen::OnShow(bool fast) {
  Log().Debug("TScreen.OnShow (Name = \"" + FScreenName + "\")");
  TElement::OnShow(fast);
}

void TScreen::OnShowFinish() {
  Log().Debug("TScreen.OnShowFinish (Name = \"" + FScreenName + "\")");
  TElement::OnShowFinish();
}

void TScreen::Show(bool fast) {
  Log().Info("TScreen.Show (Name = \"" + FScreenName + "\")");
  TElement::Show(fast);
}

void TScreen::ShowFinish() {
  Log().Info("TScreen.ShowFinish (Name = \"" + FScreenName + "\")");
  TElement::ShowFinish();
}

void TScreen::OnHide(bool) { Log().Info("TScreen.Hide (Name = \"" + FScreenName + "\")"); }

// --- building ----------------------------------------------------------------

void TScreen::LoadBasic(const TThemeBasic& basic, const std::set<std::string>& placedByName) {
  // Only the address is kept, so the record must outlive the screen: BackgroundEffect and
  // onColorChange read it later.
  pBasic = &basic;
  AddBackground(basic.Background);
  if (!basic.StaticVignette.Tex.empty())
    StaticVignette = AddStatic(basic.StaticVignette);
  // A legend collection is made only when it has a static or a text; otherwise CollectionLegend is
  // left unset.
  if (!basic.CollectionLegend.Static.empty() || !basic.CollectionLegend.Text.empty())
    CollectionLegend = AddCollection(basic.CollectionLegend);
  // Statics whose names are in placedByName are left out.
  for (const TThemeStatic& s : basic.Static)
    if (!placedByName.count(s.Name))
      AddStatic(s);
  for (const TThemeText& t : basic.Text)
    AddText(t);
}

void TScreen::AddBackground(const TThemeBackground& background) {
  // With no texture the background name stays empty, and DrawBG falls back to its plain fill.
  if (background.Tex.empty())
    return;
  std::string file = SkinFile(background.Tex);
  // Without a texture manager only the file name is stored, which still marks the background as
  // set.
  if (Texture)
    FBackgroundTexture = Texture->GetDrawObject(file, background.Typ, false, 0, -1);
  else
    FBackgroundTexture.Name = file;
  FBackgroundTexture.ColR = background.ColR;
  FBackgroundTexture.ColG = background.ColG;
  FBackgroundTexture.ColB = background.ColB;
}

int32_t TScreen::AddStatic(const TThemeStatic& themeStatic) {
  TThemeStatic record = themeStatic;
  // A record with no type gets "Font Black".
  if (record.Typ.empty())
    record.Typ = "Font Black";
  Static.push_back(std::make_unique<TMenuStatic>(record));
  // The Add methods return positions in their lists, which stay valid while nothing is removed.
  return int32_t(Static.size()) - 1;
}

int32_t TScreen::AddText(const TThemeText& themeText) {
  Text.push_back(std::make_unique<TMenuText>(themeText));
  return int32_t(Text.size()) - 1;
}

int32_t TScreen::AddButton(const TThemeButton& themeButton) {
  Button.push_back(std::make_unique<TMenuButton>(themeButton));
  const int32_t index = int32_t(Button.size()) - 1;
  // Registers the button as focusable, with the neighbour targets the theme gives for the four
  // directions.
  AddInteraction(itButton, index, themeButton.KeyLeft, themeButton.KeyRight, themeButton.KeyUp,
                 themeButton.KeyDown);
  return index;
}

int32_t TScreen::AddButton(float x, float y, float w, float h, const std::string& name) {
  TThemeButton record;
  record.Tex = name;
  record.Typ = "plain";
  // Selected and deselected geometry are the same, so only colour and intensity change with focus:
  // white at full intensity against gray at half.
  record.X = record.SX = record.DX = x;
  record.Y = record.SY = record.DY = y;
  record.W = record.SW = record.DW = w;
  record.H = record.SH = record.DH = h;
  record.SColor = "white";
  record.SInt = 1;
  record.SAlpha = 1;
  record.DColor = "gray";
  record.DInt = 0.5f;
  record.DAlpha = 1;
  // -1 names no interaction, so InteractKey ignores direction keys on this button.
  record.KeyLeft = record.KeyRight = record.KeyUp = record.KeyDown = -1;
  return AddButton(record);
}

int32_t TScreen::AddSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
                           const std::vector<std::string>& optionNames) {
  Selects.push_back(std::make_unique<TSelect>(themeSelect, std::move(binding), optionNames));
  const int32_t index = int32_t(Selects.size()) - 1;
  AddInteraction(itSelect, index);
  return index;
}

int32_t TScreen::AddSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
                           const std::string& category, const std::string& option) {
  std::vector<std::string> names;
  // Without options, or without the named option, the select gets an empty list. Each value shows
  // its translated name, or its ini name when the translation is empty.
  if (Options)
    if (const auto* entry = Options->FindOption(category, option))
      for (const auto& value : entry->Settings)
        names.push_back(value.TranslatedName.empty() ? value.IniName : value.TranslatedName);
  return AddSelect(themeSelect, std::move(binding), names);
}

int32_t TScreen::AddSwitch(const TThemeSwitch& themeSwitch) {
  Log().Debug("AddSwitch");
  Switch.push_back(std::make_unique<TMenuSwitch>(themeSwitch));
  const int32_t index = int32_t(Switch.size()) - 1;
  AddInteraction(itSwitch, index);
  return index;
}

int32_t TScreen::AddCollection(const TThemeCollection& themeCollection) {
  Collection.push_back(std::make_unique<TMenuCollection>(themeCollection));
  return int32_t(Collection.size()) - 1;
}

void TScreen::AddInteraction(TInteractionType type, int32_t num, int32_t keyLeft, int32_t keyRight,
                             int32_t keyUp, int32_t keyDown) {
  Interactions.push_back({type, num, keyLeft, keyRight, keyUp, keyDown});
  // Every added interaction moves the focus back to the first one.
  SetInteraction(0);
}

void TScreen::RemoveButtons() {
  Button.clear();
  // Clears every interaction, not only the buttons', and resets the focus to the first.
  Interactions.clear();
  SetInteraction(0);
}

// --- focus -------------------------------------------------------------------

void TScreen::SetWidgetSelected(const TInteract& interact, bool value) {
  // A Num outside its list is ignored; song entries have no widget to select.
  const size_t n = size_t(interact.Num);
  switch (interact.Typ) {
  case itButton:
    if (n < Button.size())
      Button[n]->SetSelect(value);
    break;
  case itSelect:
    if (n < Selects.size())
      Selects[n]->SetSelect(value);
    break;
  case itText:
    if (n < Text.size())
      Text[n]->SetSelected(value);
    break;
  case itSwitch:
    if (n < Switch.size())
      Switch[n]->SetSelect(value);
    break;
  case itSongs: break;
  }
}

void TScreen::SetInteraction(int32_t num) {
  // The old widget is deselected first so that two are never shown selected; num is stored even
  // when it is invalid.
  if (ValidInteraction(SelInteraction))
    SetWidgetSelected(Interactions[size_t(SelInteraction)], false);
  SelInteraction = num;
  if (ValidInteraction(num))
    SetWidgetSelected(Interactions[size_t(num)], true);
}

bool TScreen::InteractionSelectable(int32_t i) const {
  // i must be a valid index; only buttons can refuse focus, and every other type is selectable.
  const TInteract& it = Interactions[size_t(i)];
  if (it.Typ != itButton)
    return true;
  return size_t(it.Num) < Button.size() && Button[size_t(it.Num)]->Selectable;
}

void TScreen::InteractStep(int32_t step) {
  const int32_t count = int32_t(Interactions.size());
  if (count == 0)
    return;
  // One round at most: a screen whose buttons are all unselectable ends
  // where it started.
  int32_t next = SelInteraction;
  for (int32_t tries = 0; tries < count; ++tries) {
    // The double modulo keeps the index in range for negative steps: with 5 interactions, stepping
    // -1 from 0 gives (-1 % 5 + 5) % 5 = 4.
    next = ((next + step) % count + count) % count;
    if (InteractionSelectable(next))
      break;
  }
  SetInteraction(next);
}

void TScreen::InteractNext() { InteractStep(1); }

void TScreen::InteractPrev() { InteractStep(-1); }

void TScreen::InteractNextLimit() {
  // Stops at the last interaction instead of wrapping to the first.
  if (SelInteraction < int32_t(Interactions.size()) - 1)
    InteractNext();
}

void TScreen::InteractPrevLimit() {
  if (SelInteraction > 0)
    InteractPrev();
}

void TScreen::InteractKey(int32_t key) {
  if (key == ikPrevious) {
    InteractPrev();
    return;
  }
  if (!ValidInteraction(SelInteraction) || key < ikLeft || key > ikDown)
    return;
  const TInteract& current = Interactions[size_t(SelInteraction)];
  // Indexed by key directly, so this order must follow the codes ikLeft to ikDown.
  const int32_t targets[] = {current.KeyLeft, current.KeyRight, current.KeyUp, current.KeyDown};
  const int32_t target = targets[key];
  // Theme targets that name no interaction are ignored.
  if (!ValidInteraction(target))
    return;
  SetInteraction(target);
}

void TScreen::InteractInc() {
  Log().Debug("Interact Inc");
  if (!ValidInteraction(SelInteraction))
    return;
  const TInteract& it = Interactions[size_t(SelInteraction)];
  // Only selects respond to increment and decrement.
  if (it.Typ == itSelect && size_t(it.Num) < Selects.size())
    Selects[size_t(it.Num)]->SelectNextOption();
}

void TScreen::InteractDec() {
  if (!ValidInteraction(SelInteraction))
    return;
  const TInteract& it = Interactions[size_t(SelInteraction)];
  if (it.Typ == itSelect && size_t(it.Num) < Selects.size())
    Selects[size_t(it.Num)]->SelectPrevOption();
}

// --- mouse -------------------------------------------------------------------

bool TScreen::InRegion(float x, float y, const TRect& rect) {
  // Edges count as inside.
  return x >= rect.Left && x <= rect.Right && y >= rect.Top && y <= rect.Bottom;
}

int32_t TScreen::InteractAt(float x, float y) const {
  int32_t result = -1;
  // Buttons and switches compete by depth: the highest Z wins, and on equal Z the earlier
  // interaction wins, since only a strictly higher Z replaces it. Anything at or below -100 is
  // never hit.
  float best = -100;
  for (size_t i = 0; i < Interactions.size(); ++i) {
    const TInteract& it = Interactions[i];
    const size_t n = size_t(it.Num);
    if (it.Typ == itButton && n < Button.size()) {
      const TMenuButton& b = *Button[n];
      if (b.FThemeButton.Visible && b.Selectable && InRegion(x, y, b.DisplayRectOld()) &&
          b.DrawObject.Z > best) {
        result = int32_t(i);
        best = b.DrawObject.Z;
      }
    } else if (it.Typ == itSelect && n < Selects.size()) {
      // A select wins as soon as it is hit, whatever the depth of buttons or switches found before
      // or after it.
      if (InRegion(x, y, Selects[n]->DisplayRect()))
        return int32_t(i);
    } else if (it.Typ == itSwitch && n < Switch.size()) {
      const TMenuSwitch& s = *Switch[n];
      if (s.FThemeSwitch.Visible && InRegion(x, y, s.DisplayRect()) && s.Texture.Z > best) {
        result = int32_t(i);
        best = s.Texture.Z;
      }
    }
  }
  return result;
}

TRect TScreen::InteractionRect(const TInteract& interact) const {
  const size_t n = size_t(interact.Num);
  if (interact.Typ == itSelect && n < Selects.size())
    return Selects[n]->DisplayRect();
  if (interact.Typ == itSwitch && n < Switch.size())
    return Switch[n]->DisplayRect();
  // Buttons and other types get an empty rectangle, so offsets taken from it are the point itself.
  return {};
}

void TScreen::ParseMouseOver(int32_t i, float x, float y) {
  if (!ValidInteraction(i))
    return;
  if (i != SelInteraction)
    SetInteraction(i);
  const TInteract& it = Interactions[size_t(i)];
  const TRect r = InteractionRect(it);
  // The widget receives the point relative to its own top-left corner, truncated to whole units.
  const int32_t rx = int32_t(x - r.Left), ry = int32_t(y - r.Top);
  if (it.Typ == itSelect && size_t(it.Num) < Selects.size())
    Selects[size_t(it.Num)]->ParseMouseOver(rx, ry);
  else if (it.Typ == itSwitch && size_t(it.Num) < Switch.size())
    Switch[size_t(it.Num)]->ParseMouseOver(rx, ry);
}

bool TScreen::ParseMouseLeftClick(int32_t i, int32_t x, int32_t y) {
  if (!ValidInteraction(i))
    return true;
  const TInteract& it = Interactions[size_t(i)];
  const size_t n = size_t(it.Num);
  const TRect r = InteractionRect(it);
  if (it.Typ == itButton && n < Button.size() && Button[n]->Selectable)
    return ParseKeyboard(13, 0, true);
  if (it.Typ == itSelect && n < Selects.size())
    return Selects[n]->ParseMouseLeftClick(x - r.Left, y - r.Top);
  if (it.Typ == itSwitch && n < Switch.size())
    return Switch[n]->ParseMouseLeftClick(x - r.Left, y - r.Top);
  return true;
}

void TScreen::ParseMouseScroll(int32_t i, bool up) {
  if (!ValidInteraction(i))
    return;
  const TInteract& it = Interactions[size_t(i)];
  if (it.Typ == itSelect && size_t(it.Num) < Selects.size())
    Selects[size_t(it.Num)]->ParseMouseScroll(up);
}

bool TScreen::ParseMouse(int32_t action, int32_t x, int32_t y) {
  // Right-button presses are handled first, and their result is returned unless a left click
  // replaces it.
  bool result = action == maRightDown ? ParseMouseRightClick() : true;
  // Window pixels become render units before any hit test.
  const TRenderPoint p = WindowToRender(x, y);
  if (action == maMove && Display)
    Display->Mouse = p;
  // A screen with nothing to click treats any left press as key 13.
  if (action == maLeftDown && Interactions.empty())
    return ParseKeyboard(13, 0, true);
  if (action == maLeftUp)
    ParseMouseLeftClickUp();
  if (action == maMove || action == maLeftDown) {
    const int32_t i = InteractAt(float(p.X), float(p.Y));
    ParseMouseOver(i, float(p.X), float(p.Y));
    if (i >= 0 && action == maLeftDown && Interactions[size_t(i)].Typ != itText)
      result = ParseMouseLeftClick(i, p.X, p.Y);
  }
  const int32_t i = InteractAt(float(p.X), float(p.Y));
  // Wheel events reach only a select under the pointer.
  if (action == maWheelUp)
    ParseMouseScroll(i, true);
  else if (action == maWheelDown)
    ParseMouseScroll(i, false);
  return result;
}

// --- drawing -----------------------------------------------------------------

void TScreen::SetText(int32_t index, const std::string& text) {
  if (index < 0 || size_t(index) >= Text.size())
    return;
  TMenuText& t = *Text[size_t(index)];
  // Setting the same text again would lay its lines out again.
  if (t.FTextFull != text)
    t.SetTextOld(text);
}

const std::string& TScreen::TextOf(int32_t index) const {
  // A function-static empty string, so the returned reference stays valid for an invalid index.
  static const std::string kNone;
  if (index < 0 || size_t(index) >= Text.size())
    return kNone;
  return Text[size_t(index)]->FTextFull;
}

void TScreen::SetStaticVisible(int32_t index, bool visible) {
  if (index >= 0 && size_t(index) < Static.size())
    Static[size_t(index)]->FThemeStatic.Visible = visible;
}

void TScreen::FadeTo(PScreen screen) {
  if (Display)
    Display->RequestFade(screen);
}

void TScreen::Step(float seconds) {
  // Only the song widgets advance with time here; the others move in Model when they are drawn.
  for (auto* widgets : {&FSingNotes, &FSingData, &FMenuScore})
    for (auto& widget : *widgets)
      widget->Step(seconds);
}

bool TScreen::Draw() {
  const TCommandLineSettings* s = Switches();
  // Each layer can be switched off from the command line; the return value is always true.
  if (!s || !s->DrawBGOff)
    DrawBG();
  if (!s || !s->DrawEffectsOff)
    Effects->Draw(1);
  if (!s || !s->DrawFGOff)
    DrawFGSorted(0);
  DrawDebug();
  return true;
}

void TScreen::DrawBG() {
  if (Display)
    Display->Device().DisableDepthTest();
  const TCanvasView& view = DrawMetrics().View;
  if (!FBackgroundTexture.Name.empty()) {
    // Fitted as it is drawn: the window may have changed its shape.
    FitBackground(FBackgroundTexture, view);
    DrawTextureObject(FBackgroundTexture);
  } else if (Display && Screens && Display->ActualScreen == &Screens->ScreenWelcome) {
    DrawColorRect(view.Left, view.Top, view.W(), view.H(), 0.2, 0.2, 0.2);
  }
}

void TScreen::DrawFG() {
  Log().Debug("DrawFG");
  // Draws in a fixed order, without sorting: collections, statics, texts, buttons, switches,
  // selects, each drawn over the ones before. Unlike the sorted path, it also passes invisible
  // buttons to ViewOld.
  for (auto& c : Collection)
    c->Draw(0, 0);
  for (auto& s : Static) {
    s->Model(float(TimeSkip));
    s->ViewOld(0, 0);
  }
  for (auto& t : Text) {
    t->Model(float(TimeSkip));
    t->ViewOld(0, 0);
  }
  for (auto& b : Button) {
    b->Model(float(TimeSkip));
    b->ViewOld(0, 0);
  }
  for (auto& s : Switch)
    s->Draw(0, 0);
  for (auto& s : Selects)
    s->Draw();
  Log().Debug("DrawFG -> Finish");
}

void TScreen::BuildDrawList() {
  // Typ codes 0 to 9 (5 unused) say which list Index points into and must match DrawEntry. Song
  // widgets and switches get Z 0; invisible buttons are left out.
  std::vector<TObjectSorted>& list = FDrawList;
  list.clear();
  for (size_t i = 0; i < Static.size(); ++i)
    list.push_back({Static[i]->FDrawObject.Z, 0, int32_t(i)});
  for (size_t i = 0; i < Button.size(); ++i)
    if (Button[i]->FThemeButton.Visible)
      list.push_back({Button[i]->DrawObject.Z, 1, int32_t(i)});
  for (size_t i = 0; i < Selects.size(); ++i)
    list.push_back({Selects[i]->Texture.Z, 2, int32_t(i)});
  for (size_t i = 0; i < Text.size(); ++i)
    list.push_back({Text[i]->FThemeText.Z, 3, int32_t(i)});
  for (size_t i = 0; i < Collection.size(); ++i)
    list.push_back({Collection[i]->FThemeCollection.Z, 4, int32_t(i)});
  for (size_t i = 0; i < FSingNotes.size(); ++i)
    list.push_back({0, 6, int32_t(i)});
  for (size_t i = 0; i < FSingData.size(); ++i)
    list.push_back({0, 7, int32_t(i)});
  for (size_t i = 0; i < FMenuScore.size(); ++i)
    list.push_back({0, 8, int32_t(i)});
  for (size_t i = 0; i < Switch.size(); ++i)
    list.push_back({0, 9, int32_t(i)});
}

void TScreen::DrawEntry(const TObjectSorted& entry) {
  const size_t n = size_t(entry.Index);
  const float dt = float(TimeSkip);
  // Each entry gets the same Model then ViewOld calls as the unsorted path; an unknown Typ draws
  // nothing.
  switch (entry.Typ) {
  case 0:
    Static[n]->Model(dt);
    Static[n]->ViewOld(0, 0);
    break;
  case 1:
    Button[n]->Model(dt);
    Button[n]->ViewOld(0, 0);
    break;
  case 2: Selects[n]->Draw(); break;
  case 3:
    Text[n]->Model(dt);
    Text[n]->ViewOld(0, 0);
    break;
  case 4: Collection[n]->Draw(0, 0); break;
  case 6: FSingNotes[n]->Draw(); break;
  case 7: FSingData[n]->Draw(); break;
  case 8: FMenuScore[n]->Draw(); break;
  case 9: Switch[n]->Draw(0, 0); break;
  }
}

bool TScreen::DrawFGSorted(int32_t part) {
  // The list is rebuilt and sorted on every call, so widgets added or depths changed since the
  // last frame take effect at once.
  BuildDrawList();
  SortDrawList(FDrawList);
  // By index: an entry's drawing must not see the list move under it.
  for (size_t k = 0; k < FDrawList.size(); ++k) {
    const TObjectSorted entry = FDrawList[k];
    // Part 0 draws everything, part 1 only Z below 0, and part 2 only Z at or above 0.
    if (part == 1 && !(entry.Z < 0))
      continue;
    if (part == 2 && !(entry.Z >= 0))
      continue;
    DrawEntry(entry);
  }
  return true;
}

// --- particles and colours ---------------------------------------------------

const TThemeEffect* TScreen::BackgroundEffect() const {
  if (!pBasic || !Theme)
    return nullptr;
  // Effect numbers count from 1, and 0 or an out-of-range number means none: Effect 2 is
  // Theme->Effect[1].
  const int32_t effect = pBasic->Background.Effect;
  if (effect < 1 || effect > int32_t(Theme->Effect.size()))
    return nullptr;
  return &Theme->Effect[size_t(effect - 1)];
}

void TScreen::CalculateEffects(bool global) {
  const TThemeEffect* effect = BackgroundEffect();
  if (!effect)
    return;
  // Particles go to the shared effects when global is set, else to this screen's own.
  TEffects* target = global ? vx::Effects : Effects.get();
  if (target)
    EmitThemeParticles(*effect, float(TimeSkip), *target);
}

void TScreen::onColorChange() {
  if (!Colors)
    return;
  auto themed = [](const std::string& name) { return TColors::IsThemeColor(name); };
  // A background tinted with a theme colour follows it like the widgets.
  if (pBasic && themed(pBasic->Background.Color) && !FBackgroundTexture.Name.empty()) {
    const TRGB rgb = Colors->GetColor(pBasic->Background.Color);
    FBackgroundTexture.ColR = rgb.R;
    FBackgroundTexture.ColG = rgb.G;
    FBackgroundTexture.ColB = rgb.B;
  }
  for (auto& s : Static)
    if (themed(s->FThemeStatic.Color)) {
      TRGB rgb = Colors->GetColor(s->FThemeStatic.Color);
      s->FThemeStatic.ColR = rgb.R;
      s->FThemeStatic.ColG = rgb.G;
      s->FThemeStatic.ColB = rgb.B;
      s->RecolorOld();
    }
  for (auto& c : Collection)
    c->Recolor();
  // Selected and deselected colours follow their theme names separately; RecolorOld runs only
  // after both are updated.
  auto recolorButton = [&](TMenuButton& b) {
    TThemeButton& t = b.FThemeButton;
    if (themed(t.SColor)) {
      TRGB rgb = Colors->GetColor(t.SColor);
      t.SColR = rgb.R, t.SColG = rgb.G, t.SColB = rgb.B;
    }
    if (themed(t.DColor)) {
      TRGB rgb = Colors->GetColor(t.DColor);
      t.DColR = rgb.R, t.DColG = rgb.G, t.DColB = rgb.B;
    }
    b.RecolorOld();
  };
  for (auto& b : Button)
    recolorButton(*b);
  // Each select has six colour pairs; all are updated before Recolor and Refresh run.
  for (auto& s : Selects) {
    TThemeSelect& t = s->FThemeSelect;
    auto follow = [&](const std::string& name, float& r, float& g, float& b) {
      if (!themed(name))
        return;
      const TRGB rgb = Colors->GetColor(name);
      r = rgb.R, g = rgb.G, b = rgb.B;
    };
    follow(t.Color, t.ColR, t.ColG, t.ColB);
    follow(t.DColor, t.DColR, t.DColG, t.DColB);
    follow(t.TColor, t.TColR, t.TColG, t.TColB);
    follow(t.TDColor, t.TDColR, t.TDColG, t.TDColB);
    follow(t.STColor, t.STColR, t.STColG, t.STColB);
    follow(t.STDColor, t.STDColR, t.STDColG, t.STDColB);
    s->Recolor();
    s->Refresh();
    // The arrows are buttons of the select.
    for (TMenuButton* arrow : {s->ButtonLeft.get(), s->ButtonRight.get()})
      if (arrow)
        recolorButton(*arrow);
  }
}

// --- debug overlay -----------------------------------------------------------

void TScreen::DrawDebug() {
  // Draws nothing without options, without a debug level of at least 1, or without the text
  // renderer.
  if (!Options || Options->Settings.Debug < 1 || !vx::Text)
    return;
  DrawDebugOverlay(Options->Settings.Debug, DrawMetrics().ScreenAspectW);
}

} // namespace vx
