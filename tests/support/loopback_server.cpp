#include "support/loopback_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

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

TLoopbackServer::TLoopbackServer(std::string response, std::string address)
    : FResponse(std::move(response)), FAddress(std::move(address)) {
  FListen = BindLoopback(FAddress, FPort);
  if (FListen >= 0 && ::listen(FListen, 8) != 0) {
    ::close(FListen);
    FListen = -1;
  }
  if (FListen >= 0)
    FThread = std::thread([this] { Serve(); });
}

TLoopbackServer::~TLoopbackServer() {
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

std::string TLoopbackServer::Url() const {
  return "http://" + FAddress + ":" + std::to_string(FPort) + "/";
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
    Handle(client);
    ::close(client);
  }
}

void TLoopbackServer::Handle(int client) {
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
    int ready = WaitReadable(client);
    if (ready < 0)
      return;
    if (ready == 0)
      continue;
    ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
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
    if (WaitReadable(client) == 1 && ::recv(client, buffer, sizeof buffer, 0) <= 0)
      return clientGone();
  }

  size_t sent = 0;
  while (sent < FResponse.size() && !stopping()) {
    ssize_t n = ::send(client, FResponse.data() + sent, FResponse.size() - sent, MSG_NOSIGNAL);
    if (n <= 0)
      return; // the client stopped reading: that is what some tests want
    sent += static_cast<size_t>(n);
  }
  ::shutdown(client, SHUT_WR);
}

TClosedPort::TClosedPort() { FSocket = BindLoopback("127.0.0.1", FPort); }

TClosedPort::~TClosedPort() {
  if (FSocket >= 0)
    ::close(FSocket);
}

} // namespace vx::test
