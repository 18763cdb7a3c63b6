#pragma once
// What the companion page's browser tests share.
#include "net/companion/companion_server.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace vx::test {

// Sends through whichever server runs now: a test may stop the server and
// start another (the game's network gone for a moment) under one service.
struct TRunningServerOutlet : companion::TCompanionOutlet {
  std::unique_ptr<companion::TCompanionServer>& Server;
  explicit TRunningServerOutlet(std::unique_ptr<companion::TCompanionServer>& server)
      : Server(server) {}
  void Send(companion::TPhoneId phone, std::string text) override {
    Server->Send(phone, std::move(text));
  }
  void Disconnect(companion::TPhoneId phone) override { Server->Disconnect(phone); }
};

// Calls `pump` (what the game does each frame) every 10 ms until `done`;
// false when `timeout` passed first.
inline bool PumpUntil(const std::function<bool()>& done, const std::function<void()>& pump,
                      std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

} // namespace vx::test
