#pragma once
// A phone for the companion server's tests and benchmark: HTTPS and WebSocket
// over TLS verified against the server's own certificate for 127.0.0.1, with
// every wait bounded. Beast stays inside the .cpp.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vx::test {

using namespace std::chrono_literals;

struct THttpReply {
  int Status = 0;                             // 0: no answer (refused, closed, timed out)
  std::map<std::string, std::string> Headers; // names in lower case
  std::string Body;
  std::string Header(const std::string& lowerName) const {
    auto found = Headers.find(lowerName);
    return found == Headers.end() ? std::string() : found->second;
  }
};

using THeaders = std::vector<std::pair<std::string, std::string>>;

class TCompanionClient {
public:
  TCompanionClient(uint16_t port, std::filesystem::path certificate);
  ~TCompanionClient();
  TCompanionClient(const TCompanionClient&) = delete;
  TCompanionClient& operator=(const TCompanionClient&) = delete;

  // A TCP connection only, no TLS yet.
  bool ConnectTcp();
  // TCP and the TLS handshake, the certificate verified.
  bool Connect();
  // One request on the connection (connecting first when not connected).
  THttpReply Request(const std::string& method, const std::string& target,
                     const std::string& body = {}, const THeaders& headers = {});
  // Upgrades to a WebSocket on /ws: the answer's status (101 when open).
  int OpenSocket(const std::string& cookie, std::optional<std::string> origin = std::nullopt);
  std::string OwnOrigin() const;

  bool SendText(const std::string& text);
  bool SendBinary(const std::string& bytes);
  bool SendPing();
  // The next text message; nothing when the socket closed or nothing came.
  std::optional<std::string> ReadText(std::chrono::milliseconds timeout = 5s);
  // Reads until the server closes the socket: true when it did in time.
  bool WaitClosed(std::chrono::milliseconds timeout = 5s);
  // The close code the server sent, once closed (0 when none).
  int CloseCode() const { return FCloseCode; }

  // Bytes written as they are inside the TLS stream (half a frame, half a
  // request), or on the bare TCP socket (half a TLS record).
  bool WriteInsideTls(const std::string& bytes);
  bool WriteTcp(const std::string& bytes);
  // Drops the TCP connection without any goodbye.
  void Abort();

  // Reads every message on a thread of its own from now on, counting them.
  void StartDraining();
  int64_t Drained() const { return FDrained; }

private:
  struct TState;
  std::unique_ptr<TState> F;
  uint16_t FPort;
  int FCloseCode = 0;
  std::atomic<int64_t> FDrained{0};
};

// Polls `condition` until it holds or `timeout` passes.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 5s);

} // namespace vx::test
