#pragma once
// A tiny HTTP (or HTTPS) server on a loopback address for the network tests. It serves
// one connection at a time on its own thread, reads the request head and
// answers every request with the same raw bytes (status line and headers
// included). Answers can be held back until the test releases them. Every
// wait, the server's own included, is bounded.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "support/test_support.h"

namespace vx::test {

class TTlsIdentity;

enum class TTransport { Plain, Tls };

class TLoopbackServer {
public:
  // Listens on address, on a port the system picks. Ok() is false when the
  // address cannot be bound (127.0.0.2 on a system without it, for example).
  // With TLS the server shows a certificate of its own making for 127.0.0.1,
  // which a client trusts through CertificateFile().
  explicit TLoopbackServer(std::string response, std::string address = "127.0.0.1",
                           TTransport transport = TTransport::Plain);
  ~TLoopbackServer();
  TLoopbackServer(const TLoopbackServer&) = delete;
  TLoopbackServer& operator=(const TLoopbackServer&) = delete;

  bool Ok() const { return FListen >= 0; }
  uint16_t Port() const { return FPort; }
  std::string Url() const;                       // http://address:port/ (https:// with TLS)
  std::filesystem::path CertificateFile() const; // empty without TLS

  int Accepts() const;
  std::string LastRequest() const;

  // Answers wait until Release. A client that hangs up before its answer
  // (while the server reads its request or holds the answer) is noticed.
  void HoldAnswers();
  void Release();

  // Bounded waits; true when the event happened in time.
  bool WaitForAccepts(int count, std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool WaitForClientGone(std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The raw text of an HTTP answer: status, headers and body. Without a
  // Content-Length the body ends where the server closes the connection.
  static std::string Answer(int status, const std::string& body, bool withLength = true,
                            const std::string& extraHeaders = "");

private:
  class TClientStream;
  void Serve();
  void Handle(TClientStream& client);
  void Stop();

  const std::string FResponse;
  const std::string FAddress;
  TempDir FPemFolder;
  std::unique_ptr<TTlsIdentity> FTls;
  int FListen = -1;
  uint16_t FPort = 0;
  std::thread FThread;

  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  bool FStop = false;
  bool FHold = false;
  bool FClientGone = false;
  int FAccepts = 0;
  std::string FLastRequest;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening.
class TClosedPort {
public:
  TClosedPort();
  ~TClosedPort();
  uint16_t Port() const { return FPort; }

private:
  int FSocket = -1;
  uint16_t FPort = 0;
};

} // namespace vx::test
