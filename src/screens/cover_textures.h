#pragma once
// The textures of the covers on screen, within a fixed budget: a cover gets
// its texture (from the cover cache) when it comes on screen, and the least
// recently used ones are released once the budget is exceeded, so memory
// does not grow with the number of songs scrolled past.

#include "render/texture.h"

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>

namespace vx {

class TCoverTextures {
public:
  static constexpr int32_t kDefaultBudget = 256;

  explicit TCoverTextures(int32_t budget = kDefaultBudget) : FBudget(budget) {}

  // The draw object of a cover picture (taken from the cover cache when it
  // holds the picture), marking it used now. Textures over the budget are
  // released, the least recently used first; the one asked for stays.
  TDrawObject Acquire(const std::string& path);
  // Releases every texture this object made.
  void Clear();

  int32_t Budget() const { return FBudget; }
  void SetBudget(int32_t budget);
  int32_t Count() const { return int32_t(FUsed.size()); }
  bool Holds(const std::string& path) const { return FIndex.count(path) != 0; }

private:
  void Evict();

  int32_t FBudget;
  // Most recently used first.
  std::list<std::string> FUsed;
  std::unordered_map<std::string, std::list<std::string>::iterator> FIndex;
};

} // namespace vx
