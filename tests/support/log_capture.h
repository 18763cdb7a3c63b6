#pragma once
// Collects the lines of the game's log while it lives, from every thread.

#include "core/log.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

namespace vx::test {

class TLogCapture {
public:
  TLogCapture() {
    Log().SetLineObserver([this](std::string_view line) {
      std::lock_guard lock(FMutex);
      FLines.emplace_back(line);
    });
  }
  ~TLogCapture() { Log().SetLineObserver(nullptr); }
  TLogCapture(const TLogCapture&) = delete;
  TLogCapture& operator=(const TLogCapture&) = delete;

  // True when a line's text (after the time and level) starts with prefix
  // and holds every one of the words.
  bool Has(const std::string& prefix, const std::vector<std::string>& words = {}) const {
    std::lock_guard lock(FMutex);
    return std::any_of(FLines.begin(), FLines.end(), [&](const std::string& line) {
      auto text = line.find(" | ", line.find(" | ") + 3);
      if (text == std::string::npos || line.compare(text + 3, prefix.size(), prefix) != 0)
        return false;
      return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
        return line.find(word, text) != std::string::npos;
      });
    });
  }

  std::string All() const {
    std::lock_guard lock(FMutex);
    std::string all;
    for (const auto& line : FLines)
      all += line + "\n";
    return all;
  }

private:
  mutable std::mutex FMutex;
  std::vector<std::string> FLines;
};

} // namespace vx::test
