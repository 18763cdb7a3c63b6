#pragma once
// The companion's HTTPS and WebSocket server: serves the page folder, covers
// and pairing, carries phones' messages to a TCompanionHost, and enforces
// every limit on connections. Runs on its own thread; Send and Disconnect may
// be called from any thread and never wait for the network.

#include "net/companion/companion_host.h"

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace vx::companion {

struct TServerLimits {
  int MaxConnections = 64; // TLS handshakes included: six phones' worth and room
  // A phone's browser opens up to six connections for the page and its
  // covers, besides its socket; two phones may share an address (a guest
  // network that shows its phones behind one).
  int MaxConnectionsPerAddress = 16;
  std::chrono::milliseconds HandshakeTimeout{3000}; // TLS
  std::chrono::milliseconds RequestTimeout{10000};  // each HTTP request
  std::chrono::milliseconds IdleTimeout{60000};     // a WebSocket with no message
  size_t MaxHeaderBytes = 8 * 1024;
  size_t MaxBodyBytes = 4 * 1024;
  size_t MaxMessageBytes = 4 * 1024;
  double MessagesPerSecond = 20;
  double MessageBurst = 40;
  // Binary messages (a phone's microphone: a frame every 10 to 20 ms) have a
  // budget of their own.
  double AudioFramesPerSecond = 120;
  double AudioFrameBurst = 60;
  size_t MaxQueuedMessages = 64; // waiting to be sent, per connection
  size_t MaxQueuedBytes = 256 * 1024;
  uint64_t MaxServedFileBytes = 8u << 20; // page files and covers
};

struct TServerConfig {
  std::string BindAddress = "0.0.0.0";
  uint16_t Port = 0; // 0: any free port, see Port()
  std::filesystem::path CertificateFile;
  std::filesystem::path KeyFile;
  std::filesystem::path PageFolder;
  TServerLimits Limits;
};

// Why the server closed a connection itself. Each reason's log lines are
// limited (kDropLinesPerMinute, then one line telling how many more).
enum class TDrop {
  TooManyConnections, // over all, or from one address
  Timeout,            // handshake, request or idle WebSocket
  BadRequest,         // malformed or oversized HTTP request
  Oversized,          // WebSocket message over the limit
  Flood,              // messages faster than the budget
  SlowReader,         // outgoing queue full
  Binary,             // a binary message the host refused (no microphone, or malformed)
  HostRefused,        // OnText answered false
  Disconnected,       // Disconnect(phone), or its session ended while it opened
  Replaced,           // the same phone opened a newer WebSocket
  HostFailed,         // a host call threw
  Count
};

struct TServerStats {
  int OpenConnections = 0; // TCP connections, handshakes included
  int OpenWebSockets = 0;
  std::array<int64_t, static_cast<size_t>(TDrop::Count)> Drops{};
  int64_t Dropped(TDrop reason) const { return Drops[static_cast<size_t>(reason)]; }
};

class TCompanionServer : public TCompanionOutlet {
public:
  TCompanionServer();
  ~TCompanionServer() override; // Stop()
  TCompanionServer(const TCompanionServer&) = delete;
  TCompanionServer& operator=(const TCompanionServer&) = delete;

  // Listens and starts the server's thread. Empty on success, else why not
  // (port in use, certificate or key unusable, already started). The host
  // must outlive Stop().
  std::string Start(const TServerConfig& config, TCompanionHost& host);
  // Closes every connection (the host hears OnClose for open sockets) and
  // joins the thread. Safe to call twice.
  void Stop();
  bool Running() const;
  // The port listened on (the chosen one when the config said 0).
  uint16_t Port() const;
  TServerStats Stats() const;

  void Send(TPhoneId phone, std::string text) override;
  void Disconnect(TPhoneId phone) override;

  class TImpl; // opaque: the sessions in the .cpp reach it

private:
  std::unique_ptr<TImpl> FImpl;
};

const char* DropName(TDrop reason);
inline constexpr int kDropLinesPerMinute = 10;

} // namespace vx::companion
