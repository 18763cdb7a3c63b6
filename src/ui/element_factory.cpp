/*
 * Turns a theme type name, or a record loaded from the theme, into a live element.
 * CreateElementFromTheme loads the record when a theme is published and hands it to
 * CreateElementData, which picks the subclass by the record's Typ. Initialize then runs on the new
 * element before CreateChildren builds its subtree from the theme.
 */
#include "ui/element.h"

#include "theme/theme.h"
#include "ui/decorative.h"
#include "ui/menu_button.h"
#include "ui/menu_static.h"
#include "ui/menu_text.h"

namespace vx {

std::unique_ptr<TElement> TElementFactory::CreateElement() const {
  return std::make_unique<TElement>();
}

std::unique_ptr<TElement> TElementFactory::CreateElementType(const std::string& type) const {
  if (type == "static")
    return std::make_unique<TMenuStatic>();
  if (type == "text")
    return std::make_unique<TMenuText>();
  if (type == "button")
    return std::make_unique<TMenuButton>();
  if (type == "effect")
    return std::make_unique<TMenuEffect>();
  if (type == "background")
    return std::make_unique<TMenuBackground>();
  if (type == "particles")
    return std::make_unique<TMenuParticles>();
  // Unknown types, and the empty Typ of a default record, fall back to a plain element.
  return std::make_unique<TElement>();
}

std::unique_ptr<TElement> TElementFactory::CreateElementData(const TElementData& data) const {
  std::unique_ptr<TElement> element = CreateElementType(data.Typ);
  // The current and rest states start equal, so the element begins at rest.
  element->ElementData = data;
  element->ElementDataOrig = data;
  return element;
}

std::unique_ptr<TElement>
TElementFactory::CreateElementFromTheme(const std::string& sectionName,
                                        const std::string& parentFullName) const {
  TElementData data;
  // Without a theme, the element is built from a default-constructed record.
  if (Theme)
    data = Theme->ThemeLoadElement(sectionName, parentFullName);
  std::unique_ptr<TElement> element = CreateElementData(data);
  element->Initialize();
  element->CreateChildren();
  return element;
}

} // namespace vx
