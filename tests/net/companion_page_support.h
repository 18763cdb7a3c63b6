#pragma once
// What the companion page's browser tests share.
#include "net/companion/companion_server.h"

#include <memory>
#include <string>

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

} // namespace vx::test
