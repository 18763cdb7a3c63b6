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
  // Marks a cover used now when its texture is still there; false when it
  // must be acquired again. Costs no allocation, so it can run every frame.
  bool Touch(const std::string& path);
  // The skin's default cover, shared by every song without one: never
  // counted and never released here.
  void SetDefaultCover(const std::string& path) { FDefault = path; }
  const std::string& DefaultCover() const { return FDefault; }
  // Whether the texture held for `path` was read from the picture file (the
  // cache lacked it), so it is the same texture a full-size load finds.
  bool HoldsFromFile(const std::string& path) const;
  // Releases every texture this object made.
  void Clear();

  int32_t Budget() const { return FBudget; }
  void SetBudget(int32_t budget);
  int32_t Count() const { return int32_t(FUsed.size()); }
  bool Holds(const std::string& path) const { return FIndex.count(path) != 0; }

private:
  struct THeld {
    std::list<std::string>::iterator Used;
    bool FromCache = false;
  };
  void Evict();

  int32_t FBudget;
  std::string FDefault;
  bool FDefaultFromCache = false;
  // Most recently used first.
  std::list<std::string> FUsed;
  std::unordered_map<std::string, THeld> FIndex;
};

} // namespace vx
