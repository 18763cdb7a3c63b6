/*
 * Maps the element type "top5" to a TMenuTop5 and passes every other type name to the generic
 * factory.
 */
#include "screens/shell/game_element_factory.h"

#include "screens/score/top5_menu.h"

namespace vx {

std::unique_ptr<TElement> TGameElementFactory::CreateElementType(const std::string& type) const {
  if (type == "top5")
    return std::make_unique<TMenuTop5>();
  return TElementFactory::CreateElementType(type);
}

} // namespace vx
