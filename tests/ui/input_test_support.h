#pragma once
// A receiver that records what reaches it, for the input tests.

#include "ui/element.h"

#include <cstdint>
#include <functional>
#include <tuple>
#include <vector>

namespace vx::test {

class TRecordingReceiver : public TElement {
public:
  struct TKey {
    uint32_t Key;
    char32_t Character;
    bool PressedDown;
    bool operator==(const TKey&) const = default;
  };
  struct TMouse {
    int32_t Action, X, Y;
    bool operator==(const TMouse&) const = default;
  };

  bool Answer = true; // what the handlers return
  std::vector<TKey> Keys;
  std::vector<TMouse> Mouse;
  std::function<void(uint32_t)> OnKey; // called with every key received

  bool ParseKeyboard(uint32_t key, char32_t character, bool pressedDown) override {
    Keys.push_back({key, character, pressedDown});
    if (OnKey)
      OnKey(key);
    return Answer;
  }
  bool ParseMouse(int32_t action, int32_t x, int32_t y) override {
    Mouse.push_back({action, x, y});
    return Answer;
  }
};

} // namespace vx::test
