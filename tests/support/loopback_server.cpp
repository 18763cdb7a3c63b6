#include "support/loopback_server.h"

#include "support/loopback_tls.h"

#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>

namespace vx::test {
namespace {

using Clock = std::chrono::steady_clock;

// The longest the server waits for one request head or one held answer, so
// that a test that forgets to release still ends.
constexpr auto kMaxServeTime = std::chrono::seconds(20);
constexpr int kPollMs = 10;

// The tests talk to loopback only: a proxy from the environment must not
// step in between.
const bool kNoProxy = [] {
  for (const char* name :
       {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    ::unsetenv(name);
  return true;
}();

int BindLoopback(const std::string& address, uint16_t& port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in where{};
  where.sin_family = AF_INET;
  where.sin_port = 0;
  socklen_t size = sizeof where;
  if (::inet_pton(AF_INET, address.c_str(), &where.sin_addr) != 1 ||
      ::bind(fd, reinterpret_cast<sockaddr*>(&where), sizeof where) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&where), &size) != 0) {
    ::close(fd);
    return -1;
  }
  port = ntohs(where.sin_port);
  return fd;
}

// 1: readable, 0: nothing within the poll period, -1: error.
int WaitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  int n = ::poll(&p, 1, kPollMs);
  if (n < 0)
    return -1;
  return n > 0 ? 1 : 0;
}

} // namespace

// One accepted client, read and written through TLS when the server speaks it.
class TLoopbackServer::TClientStream {
public:
  TClientStream(int socket, SSL* session) : FSocket(socket), FSession(session) {}
  ~TClientStream() {
    if (FSession)
      SSL_free(FSession);
  }
  TClientStream(const TClientStream&) = delete;
  TClientStream& operator=(const TClientStream&) = delete;

  // 1: something to read, 0: nothing within the poll period, -1: error.
  int WaitReadable() const {
    if (FSession && SSL_pending(FSession) > 0)
      return 1;
    return vx::test::WaitReadable(FSocket);
  }
  long Receive(char* buffer, size_t size) {
    if (FSession)
      return SSL_read(FSession, buffer, int(size));
    return ::recv(FSocket, buffer, size, 0);
  }
  long Send(const char* data, size_t size) {
    if (FSession)
      return SSL_write(FSession, data, int(size));
    return ::send(FSocket, data, size, MSG_NOSIGNAL);
  }
  void EndWrites() {
    if (FSession)
      SSL_shutdown(FSession);
    ::shutdown(FSocket, SHUT_WR);
  }

private:
  int FSocket;
  SSL* FSession;
};

TLoopbackServer::TLoopbackServer(std::string response, std::string address, TTransport transport)
    : FResponse(std::move(response)), FAddress(std::move(address)) {
  if (transport == TTransport::Tls) {
    // A TLS write to a client that hung up must fail, not end the test.
    std::signal(SIGPIPE, SIG_IGN);
    FTls = std::make_unique<TTlsIdentity>(FPemFolder.path());
    if (!FTls->Ok())
      return;
  }
  FListen = BindLoopback(FAddress, FPort);
  if (FListen >= 0 && ::listen(FListen, 8) != 0) {
    ::close(FListen);
    FListen = -1;
  }
  if (FListen >= 0)
    FThread = std::thread([this] { Serve(); });
}

void TLoopbackServer::Stop() {
  {
    std::lock_guard lock(FMutex);
    FStop = true;
  }
  FChanged.notify_all();
  if (FThread.joinable())
    FThread.join();
  if (FListen >= 0)
    ::close(FListen);
}

TLoopbackServer::~TLoopbackServer() { Stop(); }

std::filesystem::path TLoopbackServer::CertificateFile() const {
  return FTls ? FTls->CertificateFile() : std::filesystem::path();
}

std::string TLoopbackServer::Url() const {
  return std::string(FTls ? "https://" : "http://") + FAddress + ":" + std::to_string(FPort) + "/";
}

int TLoopbackServer::Accepts() const {
  std::lock_guard lock(FMutex);
  return FAccepts;
}

std::string TLoopbackServer::LastRequest() const {
  std::lock_guard lock(FMutex);
  return FLastRequest;
}

void TLoopbackServer::HoldAnswers() {
  std::lock_guard lock(FMutex);
  FHold = true;
}

void TLoopbackServer::Release() {
  {
    std::lock_guard lock(FMutex);
    FHold = false;
  }
  FChanged.notify_all();
}

bool TLoopbackServer::WaitForAccepts(int count, std::chrono::milliseconds limit) {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, limit, [&] { return FAccepts >= count; });
}

bool TLoopbackServer::WaitForClientGone(std::chrono::milliseconds limit) {
  std::unique_lock lock(FMutex);
  return FChanged.wait_for(lock, limit, [&] { return FClientGone; });
}

std::string TLoopbackServer::Answer(int status, const std::string& body, bool withLength,
                                    const std::string& extraHeaders) {
  std::string text = "HTTP/1.1 " + std::to_string(status) + " Status\r\n";
  text += "Content-Type: application/json\r\nConnection: close\r\n";
  if (withLength)
    text += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  return text + extraHeaders + "\r\n" + body;
}

void TLoopbackServer::Serve() {
  for (;;) {
    {
      std::lock_guard lock(FMutex);
      if (FStop)
        return;
    }
    if (WaitReadable(FListen) != 1)
      continue;
    int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0)
      continue;
    timeval sendLimit{2, 0}; // a client that stops reading cannot hold the server
    ::setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &sendLimit, sizeof sendLimit);
    {
      std::lock_guard lock(FMutex);
      ++FAccepts;
    }
    FChanged.notify_all();
    if (FTls) {
      // A client that never finishes its handshake cannot hold the server.
      timeval receiveLimit{2, 0};
      ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &receiveLimit, sizeof receiveLimit);
    }
    SSL* session = FTls ? FTls->Accept(client) : nullptr;
    if (!FTls || session) {
      TClientStream stream(client, session);
      Handle(stream);
    } else {
      // A client that hung up during the handshake (a cancelled request) is
      // gone as surely as one that hangs up later.
      {
        std::lock_guard lock(FMutex);
        FClientGone = true;
      }
      FChanged.notify_all();
    }
    ::close(client);
  }
}

void TLoopbackServer::Handle(TClientStream& client) {
  const auto deadline = Clock::now() + kMaxServeTime;
  auto stopping = [&] {
    std::lock_guard lock(FMutex);
    return FStop || Clock::now() > deadline;
  };

  auto clientGone = [this] {
    {
      std::lock_guard lock(FMutex);
      FClientGone = true;
    }
    FChanged.notify_all();
  };

  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
    if (stopping())
      return;
    int ready = client.WaitReadable();
    if (ready < 0)
      return;
    if (ready == 0)
      continue;
    long n = client.Receive(buffer, sizeof buffer);
    if (n <= 0)
      return clientGone();
    request.append(buffer, static_cast<size_t>(n));
  }
  {
    std::lock_guard lock(FMutex);
    FLastRequest = request;
  }

  // While held, watch the client: a cancelled request hangs up.
  for (;;) {
    {
      std::lock_guard lock(FMutex);
      if (FStop || !FHold)
        break;
    }
    if (Clock::now() > deadline)
      return;
    if (client.WaitReadable() == 1 && client.Receive(buffer, sizeof buffer) <= 0)
      return clientGone();
  }

  size_t sent = 0;
  while (sent < FResponse.size() && !stopping()) {
    long n = client.Send(FResponse.data() + sent, FResponse.size() - sent);
    if (n <= 0)
      return; // the client stopped reading: that is what some tests want
    sent += static_cast<size_t>(n);
  }
  client.EndWrites();
}

TClosedPort::TClosedPort() { FSocket = BindLoopback("127.0.0.1", FPort); }

TClosedPort::~TClosedPort() {
  if (FSocket >= 0)
    ::close(FSocket);
}

} // namespace vx::test
