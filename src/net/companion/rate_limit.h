#pragma once
// A token bucket: `burst` tokens at most, refilled at `rate` a second. Not
// locked: each connection has its own, used on one thread.

#include "net/companion/companion_clock.h"

namespace vx::companion {

class TRateLimit {
public:
  TRateLimit(double ratePerSecond, double burst, TClock clock = SteadySeconds());

  // Takes one token; false when none is left.
  bool Take();
  // The tokens left now.
  double Available();

private:
  void Refill();

  double FRate, FBurst;
  TClock FClock;
  double FTokens;
  double FLast;
};

} // namespace vx::companion
