#pragma once
// The clock the companion's pieces read: seconds from any fixed start. Tests
// give their own, so expiry and refill are tested without waiting.

#include <chrono>
#include <functional>

namespace vx::companion {

using TClock = std::function<double()>;

// Seconds of the steady clock.
inline TClock SteadySeconds() {
  return [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
}

} // namespace vx::companion
