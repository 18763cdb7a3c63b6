// The companion server's limits on who connects and how: connections per
// address, one WebSocket per phone, sessions ended while a socket opens, a
// host that throws, covers that are links or no JPEG, the TLS versions and
// ciphers, and log lines that do not flood.
#include "net/companion_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace vx::test {
namespace {

using companion::TDrop;

// Phone() takes one of the address's slots and the loop fills the rest, so the next client is
// refused and counted once as TooManyConnections. Aborting one connection brings the open count to
// share - 1, and a fresh request then succeeds.
TEST_F(CompanionServerTest, OneAddressHasOnlyItsShareOfConnections) {
  Start();
  const int share = companion::TServerLimits{}.MaxConnectionsPerAddress;
  // The per-address share must be below the server-wide maximum, so the refusal here is due to the
  // address and not to the whole server.
  ASSERT_LT(share, companion::TServerLimits{}.MaxConnections);
  std::vector<std::unique_ptr<TCompanionClient>> open;
  open.push_back(Phone());
  for (int i = 1; i < share; ++i) {
    open.push_back(Client());
    ASSERT_TRUE(open.back()->Connect());
  }
  auto oneTooMany = Client();
  EXPECT_FALSE(oneTooMany->Connect());
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::TooManyConnections) == 1; }));
  open.back()->Abort();
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == share - 1; }));
  EXPECT_EQ(Client()->Request("GET", "/").Status, 200);
}

// Sockets are matched by session. A second socket for kSession1 closes the older one with code
// 1001, counts one Replaced drop and reaches the host's close once. Meanwhile the other session's
// socket keeps working and the count of open sockets stays at 2.
TEST_F(CompanionServerTest, ANewSocketOfTheSamePhoneClosesTheOlder) {
  Start();
  auto older = Phone(TFakeHost::kSession1);
  auto other = Phone(TFakeHost::kSession2);
  auto newer = Phone(TFakeHost::kSession1);
  EXPECT_TRUE(older->WaitClosed());
  EXPECT_EQ(older->CloseCode(), 1001);
  EXPECT_EQ(Drops(TDrop::Replaced), 1);
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));
  // A message sent to id 1 arrives on the newer socket, so the replacement answers to the same id
  // as the one it closed.
  Server.Send(1, "to the newer");
  EXPECT_EQ(newer->ReadText(), "to the newer");
  ASSERT_TRUE(other->SendText("echo:still"));
  EXPECT_EQ(other->ReadText(), "still#1");
  EXPECT_EQ(Server.Stats().OpenWebSockets, 2);
}

TEST_F(CompanionServerTest, ASocketWhoseSessionEndedWhileOpeningIsClosed) {
  // The upgrade still answers 101, but the socket then closes with 1008 before any welcome. The
  // host's open and close counts stay at 0, and the connection is gone afterwards.
  Host.RefusedPhone = 1;
  Start();
  auto phone = Client();
  ASSERT_EQ(phone->OpenSocket(TFakeHost::kSession1), 101);
  EXPECT_FALSE(phone->ReadText().has_value()) << "no welcome";
  EXPECT_EQ(phone->CloseCode(), 1008);
  EXPECT_EQ(Drops(TDrop::Disconnected), 1);
  EXPECT_EQ(Host.OpenedCount(), 0);
  EXPECT_EQ(Host.ClosedCount(), 0) << "the host never took it in";
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 0; }));
  EXPECT_EQ(Server.Stats().OpenWebSockets, 0);
}

TEST_F(CompanionServerTest, AHostThatThrowsEndsOnlyThatConnectionAndHearsOnClose) {
  // Both the throwing phone and one still opening close with 1011. Each counts as a HostFailed
  // drop and still reaches the host's close, and a new phone afterwards echoes normally, so the
  // failure stays with its own connection.
  Host.ThrowingPhone = 2;
  Start();
  TLogCapture log;
  auto phone = Phone(TFakeHost::kSession1);
  ASSERT_TRUE(phone->SendText("throw"));
  EXPECT_TRUE(phone->WaitClosed());
  EXPECT_EQ(phone->CloseCode(), 1011);
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));

  auto opening = Client();
  ASSERT_EQ(opening->OpenSocket(TFakeHost::kSession2), 101);
  EXPECT_FALSE(opening->ReadText().has_value());
  EXPECT_EQ(opening->CloseCode(), 1011);
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 2; }));

  EXPECT_EQ(Drops(TDrop::HostFailed), 2);
  EXPECT_TRUE(log.Has("Companion server: dropped connection", {"the host failed"})) << log.All();
  auto again = Phone(TFakeHost::kSession1);
  ASSERT_TRUE(again->SendText("echo:fine"));
  EXPECT_EQ(again->ReadText(), "fine#1");
}

TEST_F(CompanionServerTest, CoversAreNothingButJpeg) {
  Start();
  // Cover requests carry the session cookie; with the original cover the answer is 200.
  const THeaders cookie{{"Cookie", std::string("__Host-vx_session=") + TFakeHost::kSession1}};
  EXPECT_EQ(Client()->Request("GET", "/covers/7.jpg", {}, cookie).Status, 200);

  std::filesystem::remove(Host.Cover);
  // A file that is HTML and not a JPEG is refused with 404 even at the same path, so the content
  // decides and not just the name.
  WriteFile(Host.Cover, "<html>not a picture</html>");
  EXPECT_EQ(Client()->Request("GET", "/covers/7.jpg", {}, cookie).Status, 404);
}

// A bare OpenSSL client offering only the given TLS versions and ciphers:
// the cipher agreed on, or empty when the handshake failed.
std::string Handshake(uint16_t port, int minVersion, int maxVersion, const char* ciphers) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0)
    return {};
  // Five-second send and receive timeouts make a silent server fail the handshake instead of
  // hanging the test.
  timeval wait{5, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string agreed;
  SSL_CTX* context = SSL_CTX_new(TLS_client_method());
  if (context && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    SSL_CTX_set_security_level(context, 0); // so that old versions are offered at all
    SSL_CTX_set_min_proto_version(context, minVersion);
    SSL_CTX_set_max_proto_version(context, maxVersion);
    SSL_CTX_set_cipher_list(context, ciphers);
    SSL* ssl = SSL_new(context);
    SSL_set_fd(ssl, fd);
    // The cipher name is kept only on a completed handshake; any failure leaves agreed empty.
    if (SSL_connect(ssl) == 1)
      agreed = SSL_get_cipher_name(ssl);
    SSL_free(ssl);
  }
  SSL_CTX_free(context);
  ::close(fd);
  return agreed;
}

TEST_F(CompanionServerTest, TlsIsAtLeast12WithForwardSecretAeadCiphersOfTheServersChoice) {
  Start();
  struct TCase {
    const char* Name;
    int MinVersion, MaxVersion;
    const char* Ciphers;
    const char* Agreed; // empty: refused
  };
  // Old versions, CBC and non-forward-secret suites are refused. When the client prefers ChaCha20
  // but also offers AES-GCM, the server picks AES-GCM by its own order, yet ChaCha20 alone is
  // still accepted.
  const TCase cases[] = {
      {"TLS 1.1", TLS1_VERSION, TLS1_1_VERSION, "ALL:@SECLEVEL=0", ""},
      {"TLS 1.2 with CBC", TLS1_2_VERSION, TLS1_2_VERSION,
       "ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES128-SHA", ""},
      {"TLS 1.2 without forward secrecy", TLS1_2_VERSION, TLS1_2_VERSION,
       "AES128-GCM-SHA256:AES256-GCM-SHA384", ""},
      {"TLS 1.2, the client preferring ChaCha20", TLS1_2_VERSION, TLS1_2_VERSION,
       "ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES128-GCM-SHA256",
       "ECDHE-ECDSA-AES128-GCM-SHA256"},
      {"TLS 1.2, ChaCha20 only", TLS1_2_VERSION, TLS1_2_VERSION, "ECDHE-ECDSA-CHACHA20-POLY1305",
       "ECDHE-ECDSA-CHACHA20-POLY1305"},
      {"TLS 1.3", TLS1_3_VERSION, TLS1_3_VERSION, "DEFAULT", "TLS_AES_256_GCM_SHA384"},
  };
  for (const TCase& c : cases)
    EXPECT_EQ(Handshake(Server.Port(), c.MinVersion, c.MaxVersion, c.Ciphers), c.Agreed) << c.Name;
}

TEST_F(CompanionServerTest, DropsOfOneKindAreLoggedTenTimesAMinuteThenCounted) {
  Start();
  TLogCapture log;
  std::vector<std::unique_ptr<TCompanionClient>> clients;
  for (int i = 0; i < companion::TServerLimits{}.MaxConnectionsPerAddress; ++i) {
    clients.push_back(Client());
    ASSERT_TRUE(clients.back()->Connect());
  }
  // Thirteen refusals are ten logged lines plus three left over, which the server reports as "3
  // more" when it stops.
  for (int i = 0; i < 13; ++i) {
    auto refused = Client();
    refused->ConnectTcp();
  }
  ASSERT_TRUE(WaitUntil([&] { return Drops(TDrop::TooManyConnections) == 13; }));
  // The search restarts one character past each hit, so every occurrence of the text in the
  // captured log is counted.
  auto count = [&](const std::string& text) {
    size_t n = 0;
    for (size_t at = log.All().find(text); at != std::string::npos;
         at = log.All().find(text, at + 1))
      ++n;
    return n;
  };
  const std::string open = std::to_string(companion::TServerLimits{}.MaxConnectionsPerAddress);
  EXPECT_EQ(count("(too many connections): " + open + " open from this address"), 10u) << log.All();
  // The summary of the uncounted drops appears only after Stop, so it is checked after stopping.
  Server.Stop();
  EXPECT_EQ(count("3 more (too many connections)"), 1u) << log.All();
}

} // namespace
} // namespace vx::test
