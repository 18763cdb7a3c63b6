#pragma once
// Cover cache and category covers.
// Foundation stage: they exist and load nothing.

#include <string>

namespace vx {

class TCovers {
public:
  TCovers() = default;
  virtual ~TCovers() = default;
  void LoadList() {}
};

class TCategoryCovers {
public:
  TCategoryCovers() = default;
  virtual ~TCategoryCovers() = default;
  void SetFolder(const std::string& folder) { FFolder = folder; }
  void Load() {}

private:
  std::string FFolder;
};

} // namespace vx
