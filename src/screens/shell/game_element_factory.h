#pragma once
// The element factory of the game: the generic element types of the menus
// plus the game's own ("top5", the top-five list that builds its rows from
// the stored results).

#include "ui/element.h"

namespace vx {

class TGameElementFactory : public TElementFactory {
public:
  std::unique_ptr<TElement> CreateElementType(const std::string& type) const override;
};

} // namespace vx
