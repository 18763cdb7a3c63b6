/*
 * Keeps cover textures in least-recently-used order. FUsed lists paths with the newest first, and
 * FIndex maps each path to its list node and its cache flag. Lookup, moving to the front and
 * eviction from the back therefore never search the list. The default cover stays outside both and
 * only its cache flag is tracked. All releases go through the global Texture manager, and without
 * it Acquire hands out a blank object and holds nothing.
 */
#include "screens/browser/cover_textures.h"

#include <algorithm>

namespace vx {

namespace {

// This is a white, opaque, unscaled object with full texture coordinates and no texture.
TDrawObject Blank(const std::string& path) {
  TDrawObject d;
  d.Name = path;
  d.Size = d.ScaleW = d.ScaleH = d.Int = d.Alpha = 1;
  d.ColR = d.ColG = d.ColB = 1;
  d.TexX2 = d.TexY2 = 1;
  return d;
}

// Through the name index: the manager may list thousands of covers.
void Release(const std::string& path, bool fromCache) {
  if (!Texture)
    return;
  if (TTextureEntry* entry = Texture->FindTextureEntry(path, fromCache))
    Texture->RemoveTexture(entry);
}

} // namespace

TDrawObject TCoverTextures::Acquire(const std::string& path) {
  if (!Texture || path.empty())
    return Blank(path);
  TDrawObject d = Texture->GetDrawObject(path, "Plain", true, 0, 0);
  if (path == FDefault) {
    FDefaultFromCache = d.FromCache;
    return d;
  }
  if (auto found = FIndex.find(path); found != FIndex.end()) {
    // splice relinks the existing node to the front, so the iterator stored in FIndex stays valid.
    FUsed.splice(FUsed.begin(), FUsed, found->second.Used);
    found->second.FromCache = d.FromCache;
    return d;
  }
  FUsed.push_front(path);
  // The entry is inserted before evicting, so the new front is never the one dropped.
  FIndex[path] = THeld{FUsed.begin(), d.FromCache};
  Evict();
  return d;
}

bool TCoverTextures::Touch(const std::string& path) {
  if (!Texture || path.empty())
    return false;
  if (path == FDefault)
    return Texture->FindTextureEntry(path, FDefaultFromCache) != nullptr;
  auto found = FIndex.find(path);
  if (found == FIndex.end())
    return false;
  // Someone else may have released it (a full cover that shared it).
  if (!Texture->FindTextureEntry(path, found->second.FromCache)) {
    // The texture is already gone, so only the bookkeeping is dropped and nothing is released.
    FUsed.erase(found->second.Used);
    FIndex.erase(found);
    return false;
  }
  FUsed.splice(FUsed.begin(), FUsed, found->second.Used);
  return true;
}

bool TCoverTextures::HoldsFromFile(const std::string& path) const {
  if (path == FDefault)
    return !FDefaultFromCache;
  auto found = FIndex.find(path);
  return found != FIndex.end() && !found->second.FromCache;
}

void TCoverTextures::Clear() {
  for (const auto& [path, held] : FIndex)
    Release(path, held.FromCache);
  FIndex.clear();
  FUsed.clear();
}

void TCoverTextures::SetBudget(int32_t budget) {
  FBudget = budget;
  Evict();
}

void TCoverTextures::Evict() {
  // The front is the one just asked for: it stays whatever the budget.
  while (int32_t(FUsed.size()) > std::max(FBudget, 1)) {
    // oldest refers into the list and is used before pop_back destroys it. For example, budget 2
    // holding C, B, A releases A.
    const std::string& oldest = FUsed.back();
    auto found = FIndex.find(oldest);
    if (found != FIndex.end()) {
      Release(oldest, found->second.FromCache);
      FIndex.erase(found);
    }
    FUsed.pop_back();
  }
}

} // namespace vx
