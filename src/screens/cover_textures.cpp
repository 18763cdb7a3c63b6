/*
 * Defines TCoverTextures' members; SetBudget stores the new budget in FBudget.
 */
#include "screens/cover_textures.h"

namespace vx {

TDrawObject TCoverTextures::Acquire(const std::string&) { return {}; }
void TCoverTextures::Clear() {}
void TCoverTextures::SetBudget(int32_t budget) { FBudget = budget; }
void TCoverTextures::Evict() {}

} // namespace vx
