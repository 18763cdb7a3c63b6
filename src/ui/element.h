#pragma once
// The animated element: one record of theme data, its rest state, a queue of
// key frames that move alpha, vertical position and height, and a tree of
// children. Screens, the display, the pop-up and the themed widgets are all
// elements; the factory builds a tree from a theme section by its "Type".

#include "theme/theme_records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// One queued animation step.
struct TElementAnimationKeyFrame {
  float AnimationTimeStart = 0; // seconds until it starts; negative while it runs
  float AnimationTimeLength = 0;
  std::string AnimationType;
  std::string AnimationEvent; // "show", "hide", "hover", "unhover", "select", "deselect"
  TElementData AnimationStartElementData;
  TElementData AnimationFinishElementData;
};

// The rectangle hit tests use, in render units.
struct TRecS {
  float Top = 0, Left = 0, Right = 0, Bottom = 0;
};

// Mouse action codes of ParseMouse.
enum TMouseAction : int32_t {
  maOther = -1,
  maMove = 0,
  maLeftDown = 1,
  maRightDown = 2,
  maLeftUp = 3,
  maRightUp = 4,
  maWheelUp = 5,
  maWheelDown = 6,
};

// Window pixels to render units: the monitor under the pointer is folded onto
// the 800 x 600 canvas (nearest, halves to even). A screen size of 0 gives 0.
struct TRenderPoint {
  int32_t X = 0, Y = 0;
};
TRenderPoint WindowToRender(int32_t x, int32_t y);

class TElement {
public:
  TElement();
  virtual ~TElement();
  TElement(const TElement&) = delete;
  TElement& operator=(const TElement&) = delete;

  // Builds this element (and its children) from a theme section.
  void CreateFromTheme(const std::string& sectionName, const std::string& parentFullName);

  TElementData ElementData;     // the current state
  TElementData ElementDataOrig; // the rest state, as loaded
  std::vector<TElementAnimationKeyFrame> Animations;
  std::vector<std::unique_ptr<TElement>> Elements;

  // --- virtual operations -------------------------------------------------
  virtual void ModelSelf(float timeSkip);
  virtual void ViewSelf(float ax, float ay);
  virtual void ViewChildren(float ax, float ay);
  virtual void OnShow(bool fast);
  virtual void OnShowFinish();
  virtual void OnHideStart(bool fast);
  virtual void OnHideFinish();
  virtual void OnHover();
  virtual void OnHoverFinish() {}
  virtual void OnUnhover();
  virtual void OnUnhoverFinish() {}
  virtual void OnSelect();
  virtual void OnSelectFinish() {}
  virtual void OnDeselect();
  virtual void OnDeselectFinish() {}
  virtual void OnPress();
  virtual void OnUnpress();
  virtual void RecolorSelf();
  virtual void Initialize() {}
  virtual void View(float ax, float ay);
  virtual void Show(bool fast);
  virtual void ShowFinish();
  virtual void Hide(bool fast);
  virtual void Deselect();
  virtual void Recolor();
  // `charCode` is the whole typed code point (0 when none).
  virtual bool ParseKeyboard(uint32_t pressedKey, char32_t charCode, bool pressedDown);
  virtual bool ParseMouse(int32_t action, int32_t x, int32_t y);
  virtual bool ParseMouseRightClick();
  virtual TRecS DisplayRect() const;

  // --- tree and state -------------------------------------------------------
  // Advances own key frames, then every descendant's; returns false.
  bool Model(float timeSkip);
  void AddAnimationKeyFrame(const std::string& type, const std::string& event, float delay,
                            float time);
  void Hover();
  void Unhover();
  void Select();
  void Press();
  void Unpress();
  void Enable();
  void Disable();
  void SetAnimationState(int32_t state) { ElementData.AnimationState = state; }

  void AddElement(std::unique_ptr<TElement> element);
  // Out-of-range indices (negative or past the end) do nothing.
  void RemoveElement(int32_t elementNum);
  void RemoveElementByType(const std::string& typ);
  // The first child of that name, ignoring case; null when there is none.
  TElement* GetElement(std::string_view elementName) const;
  bool IsChildSelected(std::string_view childName) const;
  std::string GetSelectedChildName() const;
  void SelectChild(std::string_view childName);
  void DeselectChildrenExcept(std::string_view childName);
  void SelectFirstChild();
  // The child at a render point with the greatest depth above -100, or null.
  TElement* ElementAt(float y, float x) const;

  void DebugElements() const;
  std::string DebugElementsString() const;

  // The children of this element's theme section (FullName + 1 ... + 100).
  void CreateChildren();

  const std::string& Name() const { return ElementData.Name; }
  bool Visible() const { return ElementData.Visible; }

protected:
  void SetDefaults();
  void CreateSelf(const std::string& sectionName, const std::string& parentFullName);

private:
  void AnimateKeyFrame(size_t index, float dt);
  void RemoveFinishedKeyFrames();
  void FireFinish(const std::string& event);
};

// Builds elements by the theme's "Type". The application owns the one
// factory and publishes it as vx::ElementFactory.
class TElementFactory {
public:
  TElementFactory() = default;
  virtual ~TElementFactory() = default;

  std::unique_ptr<TElement> CreateElement() const;
  // "static", "text", "button", "effect", "background", "particles" (the game
  // adds "top5");
  // anything else is a plain element.
  virtual std::unique_ptr<TElement> CreateElementType(const std::string& type) const;
  std::unique_ptr<TElement> CreateElementData(const TElementData& data) const;
  std::unique_ptr<TElement> CreateElementFromTheme(const std::string& sectionName,
                                                   const std::string& parentFullName) const;
};

// The factory that builds the themes' elements: published by the application while it runs (null
// before and after, and in tests that do not set it).
extern TElementFactory* ElementFactory;

} // namespace vx
