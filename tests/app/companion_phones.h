#pragma once
// Whole games with Phones On: the server listens on the loopback only, on a
// port that was free a moment before (tests run side by side).
#include "app/sung_game.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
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

// The game's `number`-th screenshot (from 1) in game folder `game`.
inline std::filesystem::path Screenshot(const std::filesystem::path& game, int number) {
  char name[32];
  std::snprintf(name, sizeof name, "screenshot%04d.jpg", number);
  return game / "Screenshots" / name;
}

// Waits for a file of the game's, giving up early when the game has ended.
inline bool WaitForFile(const std::filesystem::path& file, const std::atomic<bool>& gameOver,
                        std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!std::filesystem::exists(file)) {
    if (gameOver || std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return true;
}

// What zbarimg reads off a picture: the QR code's text, or empty.
inline std::string ReadQrCode(const std::filesystem::path& picture) {
  const std::string command = "zbarimg --raw -q '" + picture.string() + "' 2>/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe)
    return {};
  std::string text;
  char buffer[512];
  while (size_t got = fread(buffer, 1, sizeof buffer, pipe))
    text.append(buffer, got);
  pclose(pipe);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
    text.pop_back();
  return text;
}

// The QR code on the game's `number`-th screenshot once it is taken (empty
// when it never was, or holds none): the picture may still be being written,
// so it is read again for a while.
inline std::string QrCodeOnScreenshot(const std::filesystem::path& game, int number,
                                      const std::atomic<bool>& gameOver) {
  using namespace std::chrono_literals;
  if (!WaitForFile(Screenshot(game, number), gameOver, 90s))
    return {};
  std::string text;
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while ((text = ReadQrCode(Screenshot(game, number))).empty() &&
         std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(200ms);
  return text;
}

} // namespace vx::test
