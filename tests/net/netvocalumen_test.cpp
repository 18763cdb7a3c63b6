/*
 * Tests the version check against loopback servers. Most tests start an HTTPS server with a
 * certificate made for the run, pass that certificate to the check through its limits, and build a
 * TNetVocalumen on the server's URL. They then assert the string the check yields, how many
 * connections the server accepted, and the log line naming the stage that gave up. GetVersionSync
 * covers parsing and transport failures. The asynchronous path is StartVersionCheck followed by
 * polling TakeVersionAnswer, which yields nothing while a request is out, an empty string when the
 * check is off or unusable, and each answer only once. Several tests make the server hold its
 * reply so they can watch the check mid-flight, then release the reply or cancel by switching the
 * check off or destroying it.
 */
#include "net/netvocalumen.h"

#include "support/log_capture.h"
#include "support/loopback_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

namespace vx {
namespace {

using test::TClosedPort;
using test::TLogCapture;
using test::TLoopbackServer;
using test::TTransport;

// The smallest body that carries the one path the check reads, versions.stable.name; many cases
// use it as the well-formed answer.
const std::string kStable = R"({"versions": {"stable": {"name": "1.3.0"}}})";

// Wraps a body in a full HTTP 200 response, as the loopback server will send it.
std::string Ok(const std::string& body) { return TLoopbackServer::Answer(200, body); }

// Builds a 200 response in which only the value of versions.stable.name varies. nameJson is
// inserted raw, so it must itself be JSON: R"("1.3.0")" gives a string, "1.3" a number and "null"
// a null.
std::string WithName(const std::string& nameJson) {
  return Ok(R"({"versions": {"stable": {"name": )" + nameJson + "}}}");
}

// The only kind of server the check talks to: HTTPS on loopback, with a
// certificate made for the run that the check is told to trust.
struct TSecureServer : TLoopbackServer {
  // The address parameter lets a second server bind elsewhere on loopback, as the redirect test
  // does with 127.0.0.2.
  explicit TSecureServer(std::string response, std::string address = "127.0.0.1")
      : TLoopbackServer(std::move(response), std::move(address), TTransport::Tls) {}
  // Returns the given limits with TrustedCertificates pointed at this server's certificate file.
  // Every other field keeps what the caller set, so a test can widen the timeouts and still trust
  // the server.
  TNetLimits Trusted(TNetLimits limits = {}) const {
    limits.TrustedCertificates = CertificateFile();
    return limits;
  }
};

// Polls as the main menu does each frame, for a bounded while.
std::optional<std::string> WaitForAnswer(TNetVocalumen& check) {
  // Twenty seconds bounds a check that never answers, so the test fails with nullopt instead of
  // blocking; the 2 ms sleep keeps the loop from spinning.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (auto answer = check.TakeVersionAnswer())
      return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return std::nullopt;
}

// One row of the parameterised table: the raw bytes the server sends, the version expected back,
// and the log source and words that must appear, so each rejection is traced to the stage that
// made it.
struct AnswerCase {
  const char* Name;
  std::string Response;
  std::string Version;  // what the check yields
  const char* LogStart; // the log line that tells why
  const char* LogWords;
};

// gtest finds this by argument lookup and uses it to print a failing parameter by its Name instead
// of raw bytes.
void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.Name; }

class VersionAnswer : public ::testing::TestWithParam<AnswerCase> {};

// Each case must cost exactly one connection, so no retry or second fetch can hide behind an empty
// result; on failure everything the log captured is printed.
TEST_P(VersionAnswer, YieldsTheStableNameOrEmptyWithAReason) {
  const auto& c = GetParam();
  TSecureServer server(c.Response);
  ASSERT_TRUE(server.Ok());
  TLogCapture log;
  TNetVocalumen check(server.Url(), server.Trusted());
  EXPECT_EQ(c.Version, check.GetVersionSync());
  EXPECT_EQ(1, server.Accepts());
  EXPECT_TRUE(log.Has(c.LogStart, {c.LogWords})) << log.All();
}

// 70000 bytes pushes the body past the default MaxBodyBytes of 65536 asserted below, both with a
// Content-Length and when the body runs until close.
const std::string kPadding(70000, ' ');
// 30000 opening brackets followed by 30000 closing ones form valid JSON of extreme depth; the
// expected outcome is an empty version with a "has no" log line.
const std::string kDeep = std::string(30000, '[') + std::string(30000, ']');

// The last lambda turns case names into test names, so each name must be unique and use only
// letters and digits. NameTooLong uses 33 characters, one more than the 32 that
// IsAcceptableVersionText allows. NotHttp passes empty LogWords, so only the log source has to
// match.
INSTANTIATE_TEST_SUITE_P(
    Answers, VersionAnswer,
    ::testing::Values(
        AnswerCase{"Valid", Ok(kStable), "1.3.0", "TNetVocalumen.GetVersion", "is 1.3.0"},
        AnswerCase{"OtherMembersIgnored",
                   Ok(R"({"motd": "hi", "versions": {"beta": {"name": "2.0.0-b1"},)"
                      R"( "stable": {"name": "1.2.5", "date": 20240101}}})"),
                   "1.2.5", "TNetVocalumen.GetVersion", "is 1.2.5"},
        AnswerCase{"EmptyName", WithName(R"("")"), "", "TNetVocalumen.GetVersion", "no version"},
        AnswerCase{"NoStable", Ok(R"({"versions": {"beta": {"name": "2.0"}}})"), "",
                   "TNetVocalumen.GetVersion", "has no versions.stable.name"},
        AnswerCase{"VersionsNotObject", Ok(R"({"versions": "1.3.0"})"), "",
                   "TNetVocalumen.GetVersion", "has no versions.stable.name"},
        AnswerCase{"RootArray", Ok(R"([{"versions": {"stable": {"name": "1.3.0"}}}])"), "",
                   "TNetVocalumen.GetVersion", "has no versions.stable.name"},
        AnswerCase{"DeeplyNested", Ok(kDeep), "", "TNetVocalumen.GetVersion", "has no"},
        AnswerCase{"NameNumber", WithName("1.3"), "", "TNetVocalumen.GetVersion", "not a string"},
        AnswerCase{"NameNull", WithName("null"), "", "TNetVocalumen.GetVersion", "not a string"},
        AnswerCase{"NameObject", WithName(R"({"major": 1})"), "", "TNetVocalumen.GetVersion",
                   "not a string"},
        AnswerCase{"NameTooLong", WithName('"' + std::string(33, '1') + '"'), "",
                   "TNetVocalumen.GetVersion", "not acceptable"},
        AnswerCase{"NameWithMarkup", WithName(R"("1.3.0<b>")"), "", "TNetVocalumen.GetVersion",
                   "not acceptable"},
        AnswerCase{"NameWithLineBreak", WithName(R"("1.3.0\nINFO forged")"), "",
                   "TNetVocalumen.GetVersion", "not acceptable"},
        AnswerCase{"NotJson", Ok("<html>1.3.0</html>"), "", "TNet.GetSyncJSON", "not JSON"},
        AnswerCase{"EmptyBody", Ok(""), "", "TNet.GetSyncJSON", "not JSON"},
        AnswerCase{"Status500", TLoopbackServer::Answer(500, kStable), "", "TNet.GetSyncString",
                   "HTTP status 500"},
        AnswerCase{"RedirectSameHost",
                   TLoopbackServer::Answer(302, kStable, true, "Location: /other\r\n"), "",
                   "TNet.GetSyncString", "HTTP status 302"},
        AnswerCase{"OversizedWithLength", Ok(kStable + kPadding), "", "TNet.GetSyncString",
                   "longer than"},
        AnswerCase{"OversizedUntilClose",
                   TLoopbackServer::Answer(200, kStable + kPadding, /*withLength=*/false), "",
                   "TNet.GetSyncString", "longer than"},
        AnswerCase{"NotHttp", "HELLO THERE\r\n\r\n", "", "TNet.GetSyncString", ""}),
    [](const auto& info) { return std::string(info.param.Name); });

// The agent must be "Vocalumen " plus GameVersion(). The raw request must carry it as a header
// that starts right after a CRLF, so a match inside another header does not count.
TEST(NetVocalumen, SendsTheGamesAgent) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  TNetVocalumen check(server.Url(), server.Trusted());
  EXPECT_EQ(std::string("Vocalumen ") + GameVersion(), check.Agent());
  check.GetVersionSync();
  EXPECT_NE(std::string::npos, server.LastRequest().find("\r\nUser-Agent: " + check.Agent()))
      << server.LastRequest();
}

// A check built with no arguments has an empty service URL and the default limits. Starting it,
// even with the check on, must end at once with an empty answer and a log line saying no service
// is set.
TEST(NetVocalumen, NoServiceIsBuiltInAndNoneIsAsked) {
  TLogCapture log;
  TNetVocalumen check;
  EXPECT_EQ("", check.ServiceUrl());
  EXPECT_TRUE(check.Limits().HttpsOnly);
  EXPECT_EQ(2000, check.Limits().ConnectTimeoutMs);
  EXPECT_EQ(3000, check.Limits().TotalTimeoutMs);
  EXPECT_EQ(65536u, check.Limits().MaxBodyBytes);
  check.StartVersionCheck(true);
  EXPECT_FALSE(check.CheckRunning());
  EXPECT_EQ(std::optional<std::string>(""), check.TakeVersionAnswer());
  EXPECT_TRUE(log.Has("TNetVocalumen.StartVersionCheck", {"no version service"})) << log.All();
}

// IsSecureServiceUrl is static, so the network is never touched. The table covers an upper-case
// scheme, a missing host, a space, control characters, DEL, a 3000-character path and strings with
// no scheme.
TEST(NetVocalumen, OnlyHttpsAddressesWithAHostAreUsable) {
  struct Case {
    std::string Url;
    bool Usable;
  };
  const Case cases[] = {
      {"https://127.0.0.1:8443/version.json", true},
      {"HTTPS://127.0.0.1/", true},
      {"https://releases.example/v", true},
      {"http://127.0.0.1/", false},
      {"ftp://127.0.0.1/", false},
      {"https://", false},
      {"https:///path", false},
      {"https://host/a b", false},
      {"https://host/\nINFO forged", false}, // would forge a log line
      {std::string("https://ho") + char(1) + "st/", false},
      {"https://host/" + std::string(1, char(0x7f)), false},
      {"https://host/" + std::string(3000, 'a'), false},
      {"", false},
      {"127.0.0.1", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.Usable, TNetVocalumen::IsSecureServiceUrl(c.Url)) << c.Url;
}

// A plain HTTP server, built without TTransport::Tls. The check refuses the URL before connecting,
// so the async and sync paths both yield empty and the server counts zero accepts.
TEST(NetVocalumen, PlainHttpIsNeverAsked) {
  TLoopbackServer plain(Ok(kStable));
  ASSERT_TRUE(plain.Ok());
  TLogCapture log;
  TNetVocalumen check(plain.Url());
  check.StartVersionCheck(true);
  EXPECT_EQ(std::optional<std::string>(""), check.TakeVersionAnswer());
  EXPECT_EQ("", check.GetVersionSync());
  EXPECT_EQ(0, plain.Accepts());
  EXPECT_TRUE(log.Has("TNetVocalumen.StartVersionCheck", {"not an https"})) << log.All();
}

// Built without Trusted(), so the check does not know the run's certificate. The TLS handshake
// must fail before any request bytes reach the server, which an empty LastRequest shows.
TEST(NetVocalumen, AServerWhoseCertificateIsNotTrustedGetsNoRequest) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  TLogCapture log;
  TNetVocalumen check(server.Url()); // the system's certificates only
  EXPECT_EQ("", check.GetVersionSync());
  EXPECT_EQ("", server.LastRequest()) << "the request went out before the certificate was checked";
  EXPECT_TRUE(log.Has("TNet.GetSyncString")) << log.All();
}

TEST(NetVocalumen, SwitchingTheCheckOffWhileItRunsDropsItsAnswer) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers();
  // A 60-second total limit ensures that only switching the check off, not a timeout, can end the
  // held request.
  TNetVocalumen check(server.Url(), server.Trusted({.ConnectTimeoutMs = 2000,
                                                    .TotalTimeoutMs = 60000,
                                                    .MaxBodyBytes = 65536,
                                                    .HttpsOnly = false,
                                                    .TrustedCertificates = {}}));
  check.StartVersionCheck(true);
  // Switched off once the request is out (before that, the handshake).
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Waiting for the request text shows the handshake is done and the request is truly out when the
  // check is switched off.
  while (server.LastRequest().empty() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  ASSERT_FALSE(server.LastRequest().empty());
  check.StartVersionCheck(false); // the player switched it off meanwhile
  EXPECT_FALSE(check.CheckRunning());
  // Switching off yields an empty answer at once, just like a check that was off from the start.
  EXPECT_EQ(std::optional<std::string>(""), check.TakeVersionAnswer());
  // The server must see the client disconnect while it is still holding its answer.
  EXPECT_TRUE(server.WaitForClientGone()) << "the running request was not cancelled";
  server.Release();
  // After the release, the server's late answer must not come through, since the empty answer has
  // already been taken.
  EXPECT_FALSE(check.TakeVersionAnswer().has_value()) << "the dropped answer came through";
  // Switched on again, the next showing asks anew.
  check.StartVersionCheck(true);
  EXPECT_EQ(std::optional<std::string>("1.3.0"), WaitForAnswer(check));
}

TEST(NetVocalumen, ClosedPortGivesEmpty) {
  TClosedPort closed;
  ASSERT_NE(0, closed.Port());
  TLogCapture log;
  TNetVocalumen check("https://127.0.0.1:" + std::to_string(closed.Port()) + "/");
  EXPECT_EQ("", check.GetVersionSync());
  EXPECT_TRUE(log.Has("TNet.GetSyncString")) << log.All();
}

TEST(NetVocalumen, RedirectToAnotherHostIsNotFollowed) {
  TSecureServer elsewhere(Ok(kStable), "127.0.0.2");
  if (!elsewhere.Ok())
    GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  TSecureServer server(
      TLoopbackServer::Answer(302, "", true, "Location: " + elsewhere.Url() + "\r\n"));
  ASSERT_TRUE(server.Ok());
  TNetVocalumen check(server.Url(), server.Trusted());
  EXPECT_EQ("", check.GetVersionSync());
  // One accept here and none at the other server show that the 302 ended the check without a
  // second request.
  EXPECT_EQ(1, server.Accepts());
  EXPECT_EQ(0, elsewhere.Accepts());
}

TEST(NetVocalumen, StartReturnsWhileTheServerHoldsItsAnswer) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers();
  TNetVocalumen check(server.Url(), server.Trusted());
  check.StartVersionCheck(true);
  // The server answers only when released below, so reaching here at all
  // shows the start did not wait for it.
  EXPECT_TRUE(check.CheckRunning());
  EXPECT_FALSE(check.TakeVersionAnswer().has_value());
  // Even after the connection is accepted, no answer exists until the reply is released.
  ASSERT_TRUE(server.WaitForAccepts(1));
  EXPECT_FALSE(check.TakeVersionAnswer().has_value());
  server.Release();
  EXPECT_EQ(std::optional<std::string>("1.3.0"), WaitForAnswer(check));
  EXPECT_FALSE(check.CheckRunning());
  EXPECT_FALSE(check.TakeVersionAnswer().has_value()) << "an answer is taken once";
}

// Extra starts while a request is out add no connection: after the release one answer arrives and
// the server has accepted once. A start after that makes a fresh request, as the accept count
// reaching 2 shows.
TEST(NetVocalumen, OneRequestAtATimeAndANewOneForEachStart) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers();
  TNetVocalumen check(server.Url(), server.Trusted());
  check.StartVersionCheck(true);
  ASSERT_TRUE(server.WaitForAccepts(1));
  check.StartVersionCheck(true); // the menu shown again while the first is out
  check.StartVersionCheck(true);
  server.Release();
  EXPECT_EQ(std::optional<std::string>("1.3.0"), WaitForAnswer(check));
  EXPECT_EQ(1, server.Accepts());
  check.StartVersionCheck(true); // nothing is cached
  EXPECT_EQ(std::optional<std::string>("1.3.0"), WaitForAnswer(check));
  EXPECT_EQ(2, server.Accepts());
}

// StartVersionCheck(false) yields an empty answer and logs "off" without connecting; the same
// object, started with the check on, then fetches normally.
TEST(NetVocalumen, CheckOffOpensNoConnection) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  TLogCapture log;
  TNetVocalumen check(server.Url(), server.Trusted());
  check.StartVersionCheck(false);
  EXPECT_FALSE(check.CheckRunning());
  EXPECT_EQ(std::optional<std::string>(""), check.TakeVersionAnswer());
  EXPECT_EQ(0, server.Accepts());
  EXPECT_TRUE(log.Has("TNetVocalumen.StartVersionCheck", {"off"})) << log.All();
  // The same server does see a check that is on.
  check.StartVersionCheck(true);
  EXPECT_EQ(std::optional<std::string>("1.3.0"), WaitForAnswer(check));
  EXPECT_EQ(1, server.Accepts());
}

// Takes the full three-second limit.
TEST(NetVocalumen, TooSlowAServerGivesEmptyAtTheTimeLimit) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers(); // released only when the server ends
  TLogCapture log;
  TNetVocalumen check(server.Url(), server.Trusted());
  check.StartVersionCheck(true);
  // The default TotalTimeoutMs of 3000 ends the held request well inside WaitForAnswer's 20
  // seconds, so the answer is an empty string rather than nullopt.
  EXPECT_EQ(std::optional<std::string>(""), WaitForAnswer(check));
  EXPECT_TRUE(log.Has("TNet.GetSyncString", {"within the time limit"})) << log.All();
  // The client must also have closed its connection after the time limit.
  EXPECT_TRUE(server.WaitForClientGone());
}

TEST(NetVocalumen, DestroyingWithARequestInFlightCancelsIt) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers();
  TLogCapture log;
  // A limit far beyond the test's own waits: only the cancel can end it.
  auto check =
      std::make_unique<TNetVocalumen>(server.Url(), server.Trusted({.ConnectTimeoutMs = 2000,
                                                                    .TotalTimeoutMs = 60000,
                                                                    .MaxBodyBytes = 65536,
                                                                    .HttpsOnly = false,
                                                                    .TrustedCertificates = {}}));
  check->StartVersionCheck(true);
  ASSERT_TRUE(server.WaitForAccepts(1));
  // Resetting the pointer runs the destructor while the server still holds its reply; the server
  // must then see the client leave, and the log must record the cancel.
  check.reset();
  EXPECT_TRUE(server.WaitForClientGone());
  EXPECT_TRUE(log.Has("TNet.GetSyncString", {"cancelled"})) << log.All();
}

TEST(NetVocalumen, DestroyingRightAfterStartIsSafe) {
  TSecureServer server(Ok(kStable));
  ASSERT_TRUE(server.Ok());
  server.HoldAnswers();
  // Each check is destroyed right after its start, so destruction meets the request at whatever
  // stage it has reached; the test passes if all twenty iterations finish.
  for (int i = 0; i < 20; ++i) {
    TNetVocalumen check(server.Url(), server.Trusted({.ConnectTimeoutMs = 2000,
                                                      .TotalTimeoutMs = 60000,
                                                      .MaxBodyBytes = 65536,
                                                      .HttpsOnly = false,
                                                      .TrustedCertificates = {}}));
    check.StartVersionCheck(true);
  }
  SUCCEED();
}

} // namespace
} // namespace vx
