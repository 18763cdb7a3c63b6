/*
 * Tests TNet's synchronous GET against a local loopback server: the request it sends, its default
 * limits, the 64 KiB body limit with and without a stated length, refused schemes, failures that
 * give an empty string and a log line, JSON parsing, and cancelling before and during a request.
 * Each test builds its own server and TNet, and TLogCapture catches the log line a failure must
 * write.
 */
#include "net/net.h"

#include "support/log_capture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

using test::TClosedPort;
using test::TLogCapture;
using test::TLoopbackServer;

TEST(Net, ReturnsTheBodyAndSendsTheAgent) {
  TLoopbackServer server(TLoopbackServer::Answer(200, "hello\nworld"));
  ASSERT_TRUE(server.Ok());
  TNet net;
  net.SetAgent("Vocalumen 9.9.9");
  EXPECT_EQ("hello\nworld", net.GetSyncString(server.Url()));
  const std::string request = server.LastRequest();
  // find returns 0 only when the request begins with this request line, so the method, the path
  // "/" and HTTP/1.1 are checked together.
  EXPECT_EQ(0u, request.find("GET / HTTP/1.1\r\n")) << request;
  EXPECT_NE(std::string::npos, request.find("\r\nUser-Agent: Vocalumen 9.9.9\r\n")) << request;
  // Nothing that would ask the server for a compressed answer.
  EXPECT_EQ(std::string::npos, request.find("Accept-Encoding")) << request;
}

TEST(Net, DefaultLimitsAreTwoSecondsToConnectThreeInAllAnd64KiB) {
  TNet net;
  EXPECT_EQ(2000, net.Limits().ConnectTimeoutMs);
  EXPECT_EQ(3000, net.Limits().TotalTimeoutMs);
  EXPECT_EQ(65536u, net.Limits().MaxBodyBytes);
}

// WithLength tells the server whether to state the body's length; Accepted is whether TNet must
// hand the body back.
struct SizeCase {
  std::size_t Bytes;
  bool WithLength;
  bool Accepted;
};

// Lets gtest show a case as, for example, "65537 bytes with a length" in failure output instead of
// raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.Bytes << " bytes" << (c.WithLength ? " with" : " without") << " a length";
}

class NetBodyLimit : public ::testing::TestWithParam<SizeCase> {};

// The limit is checked at its edge: 65536 bytes pass, while 65537 bytes and 1 MiB (1 << 20) are
// refused.
TEST_P(NetBodyLimit, TakesUpTo64KiBAndNothingPast) {
  const auto& c = GetParam();
  const std::string body(c.Bytes, 'x');
  TLoopbackServer server(TLoopbackServer::Answer(200, body, c.WithLength));
  ASSERT_TRUE(server.Ok());
  TLogCapture log;
  TNet net;
  std::string got = net.GetSyncString(server.Url());
  if (c.Accepted) {
    EXPECT_EQ(body, got);
  } else {
    EXPECT_EQ("", got);
    EXPECT_TRUE(log.Has("TNet.GetSyncString", {"longer than 65536 bytes"})) << log.All();
  }
}

// With a length the answer is refused before its body; without one it is cut
// off when the body passes the limit.
INSTANTIATE_TEST_SUITE_P(
    Sizes, NetBodyLimit,
    ::testing::Values(SizeCase{65536, true, true}, SizeCase{65536, false, true},
                      SizeCase{65537, true, false}, SizeCase{65537, false, false},
                      SizeCase{1 << 20, true, false}, SizeCase{1 << 20, false, false}));

class NetRefusedScheme : public ::testing::TestWithParam<const char*> {};

TEST_P(NetRefusedScheme, SpeaksOnlyHttpAndHttps) {
  TLoopbackServer server(TLoopbackServer::Answer(200, "secret"));
  ASSERT_TRUE(server.Ok());
  std::string url = GetParam();
  const std::string port = std::to_string(server.Port());
  // "PORT" becomes the live server's port, so a client that did connect would show in Accepts();
  // zero accepts proves no connection was tried, and the file URL and the empty URL have no
  // placeholder.
  if (auto at = url.find("PORT"); at != std::string::npos)
    url.replace(at, 4, port);
  TNet net;
  EXPECT_EQ("", net.GetSyncString(url)) << url;
  EXPECT_EQ(0, server.Accepts()) << url;
}

INSTANTIATE_TEST_SUITE_P(Schemes, NetRefusedScheme,
                         ::testing::Values("ftp://127.0.0.1:PORT/", "gopher://127.0.0.1:PORT/",
                                           "dict://127.0.0.1:PORT/d:x", "telnet://127.0.0.1:PORT/",
                                           "file:///etc/hostname", ""));

TEST(Net, ClosedPortGivesEmptyAndALogLine) {
  TClosedPort closed;
  // The closed port must be a real, non-zero number for the failure to come from the refused
  // connection.
  ASSERT_NE(0, closed.Port());
  TLogCapture log;
  TNet net;
  EXPECT_EQ("", net.GetSyncString("http://127.0.0.1:" + std::to_string(closed.Port()) + "/"));
  EXPECT_TRUE(log.Has("TNet.GetSyncString")) << log.All();
}

TEST(Net, ErrorStatusGivesEmptyEvenWithABody) {
  TLoopbackServer server(TLoopbackServer::Answer(404, "not here"));
  ASSERT_TRUE(server.Ok());
  TLogCapture log;
  TNet net;
  EXPECT_EQ("", net.GetSyncString(server.Url()));
  EXPECT_TRUE(log.Has("TNet.GetSyncString", {"HTTP status 404"})) << log.All();
}

TEST(Net, GetSyncJsonParsesOrGivesNone) {
  TLoopbackServer json(TLoopbackServer::Answer(200, R"({"a": [1, 2]})"));
  TLoopbackServer text(TLoopbackServer::Answer(200, "{not json"));
  ASSERT_TRUE(json.Ok() && text.Ok());
  TNet net;
  auto value = net.GetSyncJSON(json.Url());
  ASSERT_TRUE(value.has_value());
  EXPECT_EQ(2, (*value)["a"][1].get<int>());
  // Text that is not JSON gives no value rather than an exception.
  EXPECT_FALSE(net.GetSyncJSON(text.Url()).has_value());
}

TEST(Net, AfterCancelNoRequestIsMade) {
  TLoopbackServer server(TLoopbackServer::Answer(200, "late"));
  ASSERT_TRUE(server.Ok());
  TNet net;
  net.Cancel();
  // A cancelled TNet stays cancelled: the next request makes no connection at all.
  EXPECT_TRUE(net.Cancelled());
  EXPECT_EQ("", net.GetSyncString(server.Url()));
  EXPECT_EQ(0, server.Accepts());
}

TEST(Net, CancelFromAnotherThreadEndsARequestInFlight) {
  TLoopbackServer server(TLoopbackServer::Answer(200, "late"));
  ASSERT_TRUE(server.Ok());
  // The server holds its answers, so the request stays in flight until something else ends it.
  server.HoldAnswers();
  TLogCapture log;
  // Limits far beyond the test's own waits: only the cancel can end it.
  TNet net({.ConnectTimeoutMs = 2000,
            .TotalTimeoutMs = 60000,
            .MaxBodyBytes = 65536,
            .HttpsOnly = false,
            .TrustedCertificates = {}});
  std::string got = "unset";
  std::thread request([&] { got = net.GetSyncString(server.Url()); });
  // Waiting for the accept puts the request in flight before Cancel, and WaitForClientGone then
  // shows the client closed its side; results are checked only after join, when the request thread
  // no longer writes `got`.
  const bool accepted = server.WaitForAccepts(1);
  net.Cancel();
  const bool gone = server.WaitForClientGone();
  request.join();
  EXPECT_TRUE(accepted);
  EXPECT_TRUE(gone);
  EXPECT_EQ("", got);
  EXPECT_TRUE(log.Has("TNet.GetSyncString", {"cancelled"})) << log.All();
}

} // namespace
} // namespace vx
