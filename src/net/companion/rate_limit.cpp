#include "net/companion/rate_limit.h"

#include <algorithm>

namespace vx::companion {

TRateLimit::TRateLimit(double ratePerSecond, double burst, TClock clock)
    : FRate(std::max(0.0, ratePerSecond)), FBurst(std::max(0.0, burst)), FClock(std::move(clock)),
      FTokens(FBurst), FLast(FClock()) {}

void TRateLimit::Refill() {
  const double now = FClock();
  // A clock that steps back refills nothing rather than taking tokens away.
  if (now > FLast)
    FTokens = std::min(FBurst, FTokens + (now - FLast) * FRate);
  FLast = std::max(FLast, now);
}

bool TRateLimit::Take() {
  Refill();
  if (FTokens < 1.0)
    return false;
  FTokens -= 1.0;
  return true;
}

double TRateLimit::Available() {
  Refill();
  return FTokens;
}

} // namespace vx::companion
