#pragma once
// Whole games with Phones On: the server listens on the loopback only, on a
// port that was free a moment before (tests run side by side).
#include "app/sung_game.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstdint>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace vx::test {

// A port of 127.0.0.1 that the system handed out just now (0 when none).
inline uint16_t FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return 0;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  uint16_t port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

// Phones On in the game's config.ini, on 127.0.0.1 and `port`.
inline void TurnPhonesOn(const TSungGame& game, uint16_t port) {
  ASSERT_NE(0, port) << "no free port on the loopback";
  const std::filesystem::path config = game.Game() / "config.ini";
  std::string text = ReadFile(config);
  const std::string net = "[Net]\nVersionCheck=Off\n";
  const size_t at = text.find(net);
  ASSERT_NE(std::string::npos, at) << text;
  text.insert(at + net.size(),
              "Phones=On\nPhonesAddress=127.0.0.1\nPhonesPort=" + std::to_string(port) + "\n");
  WriteFile(config, text);
}

} // namespace vx::test
