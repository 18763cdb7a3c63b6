#pragma once
// The base of every full-screen menu: its themed widgets, a background, its
// own particles and the ordered list of focusable widgets ("interactions"),
// with focus movement, mouse routing and depth-sorted drawing.

#include "render/particles.h"
#include "render/texture.h"
#include "theme/theme_screens.h"
#include "ui/element.h"
#include "ui/menu_button.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"
#include "ui/select.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace vx {

class TScreen;
// A reference to one screen slot of the registry: the display and FadeTo
// compare slots, never bare screen objects.
using PScreen = std::unique_ptr<TScreen>*;

enum TInteractionType : uint8_t { itButton, itSelect, itText, itSongs, itSwitch };

struct TInteract {
  TInteractionType Typ = itButton;
  int32_t Num = 0;
  int32_t KeyLeft = -1, KeyRight = -1, KeyUp = -1, KeyDown = -1;
};

// Direction codes of InteractKey.
enum TInteractKey : int32_t { ikLeft = 0, ikRight = 1, ikUp = 2, ikDown = 3, ikPrevious = 100 };

// Widgets of the singing view (notes, player data, score bars) sit in the
// sorted drawing at depth 0; their screens add them. The screen's model step
// advances them once a frame; drawing them, once per monitor, changes nothing.
class TSortedWidget {
public:
  virtual ~TSortedWidget() = default;
  virtual void Step(float seconds) { (void)seconds; }
  // The monitor being drawn (DrawMetrics().ScreenCur).
  virtual void Draw() = 0;
};

// A group of statics and texts placed together.
class TMenuCollection {
public:
  explicit TMenuCollection(const TThemeCollection& themeCollection);
  TThemeCollection FThemeCollection;
  std::vector<std::unique_ptr<TMenuStatic>> Static;
  std::vector<std::unique_ptr<TMenuText>> Text;
  void Draw(float px, float py);
  void Recolor();
};

// A depth-sorted set of buttons with a focus of its own (the song browser).
class TMenuContainer {
public:
  TMenuContainer() = default;
  ~TMenuContainer();
  void ClearAllObjects();
  void AddButton(const TThemeButton& themeButton);
  void RemoveAllButtons();
  int32_t GetButtonCount() const { return int32_t(FButtons.size()); }
  TMenuButton* GetButton(int32_t buttonNumber) const;
  void Draw(float x, float y);
  void InteractionChange(int32_t interactionNumber);
  void InteractionStep(bool) {}
  std::string Dump() const;

  std::vector<std::unique_ptr<TMenuButton>> FButtons;
  int32_t FInteraction = -1;
};

// One entry of the per-frame draw list.
struct TObjectSorted {
  float Z = 0;
  int32_t Typ =
      0; // 0 static, 1 button, 2 select, 3 text, 4 collection, 6..8 sing widgets, 9 switch
  int32_t Index = 0;
};
// Low part (depth <= 0.5) first, each part by ascending depth, equal depths
// in building order.
void SortDrawList(std::vector<TObjectSorted>& list);

class TScreen : public TElement {
public:
  explicit TScreen(std::string screenName = "TScreen");
  ~TScreen() override;

  // The name the log, the debug tools and the input script know the screen by.
  const std::string& ScreenName() const { return FScreenName; }

  TDrawObject FBackgroundTexture;
  bool FBlurBg = false;
  int32_t FAnimationState = 0;
  float FAnimationProgress = 0;
  std::vector<std::unique_ptr<TSortedWidget>> FSingNotes, FSingData, FMenuScore;
  const TThemeBasic* pBasic = nullptr;
  int32_t StaticVignette = -1;
  int32_t CollectionLegend = -1;
  std::vector<TInteract> Interactions;
  std::vector<std::unique_ptr<TMenuStatic>> Static;
  std::vector<std::unique_ptr<TMenuText>> Text;
  std::vector<std::unique_ptr<TMenuButton>> Button;
  std::vector<std::unique_ptr<TSelect>> Selects;
  std::vector<std::unique_ptr<TMenuCollection>> Collection;
  std::vector<std::unique_ptr<TMenuSwitch>> Switch;
  std::unique_ptr<TEffects> Effects;
  int32_t SelInteraction = 0;
  bool FShowFinish = false;

  // --- screen operations -------------------------------------------------
  // Advances the screen's state by `seconds` of game time. The display calls
  // it once per frame, before drawing, for the screen shown and (during a
  // fade) the one coming; drawing reads that state and changes none of it, so
  // a frame drawn twice (a second monitor, a screenshot) looks the same.
  // The base steps the sorted widgets; a screen's own step calls it.
  virtual void Step(float seconds);
  virtual void DrawBG();
  virtual void DrawFG();
  virtual void DrawDebug();
  virtual bool Draw();
  virtual void OnHide(bool fast);
  virtual void ParseMouseOver(int32_t i, float x, float y);
  virtual bool ParseMouseLeftClick(int32_t i, int32_t x, int32_t y);
  virtual void ParseMouseLeftClickUp() {}
  virtual void ParseMouseScroll(int32_t i, bool up);
  virtual void SetAnimationProgress(float) {}
  virtual void InteractKey(int32_t key);
  virtual void InteractNext();
  virtual void InteractPrev();

  // --- element overrides -------------------------------------------------
  void OnShow(bool fast) override;
  void OnShowFinish() override;
  void Show(bool fast) override;
  void ShowFinish() override;
  bool ParseMouse(int32_t action, int32_t x, int32_t y) override;

  // --- building ----------------------------------------------------------
  // Background, vignette, legend, statics and texts of a screen's record.
  // The statics named in `placedByName` are left out of the record's list:
  // the screen adds (and hides or moves) those itself.
  void LoadBasic(const TThemeBasic& basic, const std::set<std::string>& placedByName = {});
  void AddBackground(const TThemeBackground& background);
  int32_t AddStatic(const TThemeStatic& themeStatic);
  int32_t AddText(const TThemeText& themeText);
  int32_t AddButton(const TThemeButton& themeButton);
  // A plain button without theme record.
  int32_t AddButton(float x, float y, float w, float h, const std::string& name);
  // `category` and `option` name the setting in the settings store, whose
  // translated value names become the options.
  int32_t AddSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
                    const std::string& category, const std::string& option);
  int32_t AddSelect(const TThemeSelect& themeSelect, TSelectBinding binding,
                    const std::vector<std::string>& optionNames);
  int32_t AddSwitch(const TThemeSwitch& themeSwitch);
  int32_t AddCollection(const TThemeCollection& themeCollection);
  void AddInteraction(TInteractionType type, int32_t num, int32_t keyLeft = 0, int32_t keyRight = 0,
                      int32_t keyUp = 0, int32_t keyDown = 0);
  void RemoveButtons();

  // --- focus and helpers -------------------------------------------------
  void SetInteraction(int32_t num);
  void InteractNextLimit();
  void InteractPrevLimit();
  void InteractInc();
  void InteractDec();
  int32_t InteractAt(float x, float y) const;
  static bool InRegion(float x, float y, const TRect& rect);
  void FadeTo(PScreen screen);
  bool DrawFGSorted(int32_t part);
  void CalculateEffects(bool global);
  void onColorChange();

  // A text or static by its index; an index the theme did not provide is
  // ignored (and reads as empty).
  void SetText(int32_t index, const std::string& text);
  const std::string& TextOf(int32_t index) const;
  void SetStaticVisible(int32_t index, bool visible);

  // The theme effect this screen's background emits, or null.
  const TThemeEffect* BackgroundEffect() const;

private:
  bool ValidInteraction(int32_t i) const { return i >= 0 && i < int32_t(Interactions.size()); }
  void SetWidgetSelected(const TInteract& interact, bool value);
  bool InteractionSelectable(int32_t i) const;
  void InteractStep(int32_t step);
  // Fills FDrawList; the vector is kept so drawing a frame allocates nothing.
  void BuildDrawList();
  void DrawEntry(const TObjectSorted& entry);
  TRect InteractionRect(const TInteract& interact) const;

  std::string FScreenName;
  std::vector<TObjectSorted> FDrawList;
};

} // namespace vx
