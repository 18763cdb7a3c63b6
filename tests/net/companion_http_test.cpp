// The companion server's HTTPS side: the page folder, pairing, covers, the
// WebSocket's door, request limits and the server's own start.
#include "net/companion/http_rules.h"
#include "net/companion_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

namespace vx::test {
namespace {

using companion::TDrop;

// Every reply, 404 and 400 included, must carry these three headers; the first test checks them
// for each case.
void ExpectSecurityHeaders(const THttpReply& reply) {
  EXPECT_EQ(reply.Header("content-security-policy"),
            "default-src 'self'; img-src 'self' data:; connect-src 'self'");
  EXPECT_EQ(reply.Header("x-content-type-options"), "nosniff");
  EXPECT_EQ(reply.Header("referrer-policy"), "no-referrer");
}

TEST_F(CompanionServerTest, ServesOnlyTheNamesInThePageFolderListing) {
  WriteFile(Dir / "page" / "app.js", "let x = 1;");
  WriteFile(Dir / "page" / "notes.txt", "no type we serve");
  WriteFile(Dir / "secret.html", "outside");
  std::filesystem::create_directories(Dir / "page" / "sub");
  WriteFile(Dir / "page" / "sub" / "inner.html", "in a subfolder");
  // A link inside the page folder pointing at a file outside it.
  std::filesystem::create_symlink(Dir / "secret.html", Dir / "page" / "link.html");
  const std::string absolute = (Dir / "secret.html").string();
  Start();

  struct TCase {
    const char* Target;
    int Status;
    const char* ContentType;
  };
  // Only plain names listed in the folder with a served type answer: text files, subfolders,
  // links, dot-dot or percent-escaped paths and absolute paths give 404, and a target without a
  // leading slash gives 400.
  const TCase cases[] = {
      {"/", 200, "text/html; charset=utf-8"},
      {"/index.html", 200, "text/html; charset=utf-8"},
      {"/index.html?x=1", 200, "text/html; charset=utf-8"},
      {"/app.js", 200, "text/javascript; charset=utf-8"},
      {"/missing.js", 404, nullptr},
      {"/notes.txt", 404, nullptr},
      {"/../secret.html", 404, nullptr},
      {"/%2e%2e/secret.html", 404, nullptr},
      {"/%2E%2E%2Fsecret.html", 404, nullptr},
      {"/%69ndex.html", 404, nullptr},
      {"//etc/passwd", 404, nullptr},
      {absolute.c_str(), 404, nullptr},
      {"/sub/inner.html", 404, nullptr},
      {"/sub", 404, nullptr},
      {"/link.html", 404, nullptr},
      {"/covers/abc.jpg", 404, nullptr},
      {"index.html", 400, nullptr},
  };
  auto client = Client();
  // All cases share one connection, and Request never reconnects while TLS is marked open, so a
  // reply that closed the connection would give Status 0 to every later case.
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Target);
    THttpReply reply = client->Request("GET", testCase.Target);
    EXPECT_EQ(reply.Status, testCase.Status);
    ExpectSecurityHeaders(reply);
    if (testCase.ContentType) {
      EXPECT_EQ(reply.Header("content-type"), testCase.ContentType);
    }
    EXPECT_EQ(reply.Body.find("outside"), std::string::npos);
    EXPECT_EQ(reply.Body.find("subfolder"), std::string::npos);
  }
  EXPECT_EQ(client->Request("GET", "/").Body, "<!doctype html><title>t</title>");
}

TEST_F(CompanionServerTest, PairingSetsAPrivateCookieOnlyForTheRightToken) {
  Start();
  TLogCapture log;
  auto client = Client();
  // The Origin is the server's own; the refused cases below show that a foreign one is turned
  // away.
  THttpReply good =
      client->Request("POST", "/api/pair", R"({"token":"good","name":"Anna"})",
                      {{"Content-Type", "application/json"}, {"Origin", client->OwnOrigin()}});
  EXPECT_EQ(good.Status, 200);
  EXPECT_EQ(good.Header("set-cookie"), std::string("__Host-vx_session=") + TFakeHost::kSession1 +
                                           "; Secure; HttpOnly; SameSite=Strict; Path=/");
  EXPECT_EQ(good.Header("cache-control"), "no-store");
  EXPECT_EQ(good.Body, R"({"name":"Anna","phone":1})");
  ExpectSecurityHeaders(good);

  struct TCase {
    const char* Body;
    THeaders Headers;
    int Status;
  };
  // A code with no token and the right token from a foreign origin get 403; a token of the wrong
  // JSON type, a body that is no object and broken JSON get 400.
  const TCase refused[] = {
      {R"({"token":"bad","name":"Bo"})", {}, 403},
      {R"({"code":"123456","name":"Bo"})", {}, 403},
      {R"({"token":"good","name":"Bo"})", {{"Origin", "https://elsewhere.example"}}, 403},
      {R"({"token":7,"name":"Bo"})", {}, 400},
      {R"(["token","good"])", {}, 400},
      {"{not json", {}, 400},
  };
  for (const auto& testCase : refused) {
    SCOPED_TRACE(testCase.Body);
    THttpReply reply = client->Request("POST", "/api/pair", testCase.Body, testCase.Headers);
    EXPECT_EQ(reply.Status, testCase.Status);
    EXPECT_EQ(reply.Header("set-cookie"), "");
    EXPECT_EQ(reply.Header("cache-control"), "no-store");
  }
  EXPECT_EQ(client->Request("GET", "/api/pair").Status, 405);

  auto pairs = Host.PairRequests();
  // The foreign-origin and malformed requests stop before the host; index 1 is the bad token and
  // index 2 the code.
  ASSERT_EQ(pairs.size(), 3u); // the good one and the two wrong tokens/codes
  EXPECT_EQ(pairs[0].Token, "good");
  EXPECT_EQ(pairs[0].Name, "Anna");
  EXPECT_EQ(pairs[0].Peer, "127.0.0.1");
  EXPECT_EQ(pairs[2].Code, "123456");
  EXPECT_EQ(log.All().find(TFakeHost::kSession1), std::string::npos);
  EXPECT_EQ(log.All().find("123456"), std::string::npos);
}

TEST_F(CompanionServerTest, RequestsOverTheSizeLimitsAreDropped) {
  Start();
  auto bigBody = Client();
  // A name of about 5000 bytes pushes the body over the server's limit; with no answer the client
  // reports Status 0.
  std::string body = R"({"token":"good","name":")" + std::string(5000, 'a') + R"("})";
  EXPECT_EQ(bigBody->Request("POST", "/api/pair", body).Status, 0);
  auto bigHeader = Client();
  EXPECT_EQ(bigHeader->Request("GET", "/", {}, {{"X-Filler", std::string(9000, 'b')}}).Status, 0);
  // Both count as BadRequest drops, the host never sees the oversized pair, and a fresh client is
  // still served afterwards.
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::BadRequest) == 2; }));
  EXPECT_TRUE(Host.PairRequests().empty());
  EXPECT_EQ(Client()->Request("GET", "/").Status, 200);
}

TEST_F(CompanionServerTest, CoversNeedASession) {
  Start();
  auto client = Client();
  THttpReply without = client->Request("GET", "/covers/7.jpg");
  EXPECT_EQ(without.Status, 401);
  EXPECT_EQ(without.Body.find("not really"), std::string::npos);
  // Another cookie comes first, so the session must be found among several.
  const THeaders cookie{
      {"Cookie", std::string("other=1; __Host-vx_session=") + TFakeHost::kSession1}};
  THttpReply with = client->Request("GET", "/covers/7.jpg", {}, cookie);
  EXPECT_EQ(with.Status, 200);
  EXPECT_EQ(with.Header("content-type"), "image/jpeg");
  EXPECT_EQ(with.Body, ReadFile(Host.Cover));
  // Cover 7 passes though it is only a JPEG start marker followed by text, while 9's GIF header is
  // refused; 8 has no cover at all.
  EXPECT_EQ(client->Request("GET", "/covers/8.jpg", {}, cookie).Status, 404);
  EXPECT_EQ(client->Request("GET", "/covers/9.jpg", {}, cookie).Status, 404)
      << "what is not a JPEG picture is not sent as one";
  EXPECT_EQ(client
                ->Request("GET", "/covers/7.jpg", {},
                          {{"Cookie", "__Host-vx_session=forgedforgedforged"}})
                .Status,
            401);
}

TEST_F(CompanionServerTest, WebSocketNeedsASessionAndTheServersOwnOrigin) {
  Start();
  TLogCapture log;
  EXPECT_EQ(Client()->OpenSocket(""), 401);
  EXPECT_EQ(Client()->OpenSocket("wrongwrongwrongwrongwrong"), 401);
  EXPECT_EQ(Client()->OpenSocket(TFakeHost::kSession1, "https://elsewhere.example"), 403);
  EXPECT_EQ(Client()->OpenSocket(TFakeHost::kSession1,
                                 "http://127.0.0.1:" + std::to_string(Server.Port())),
            403);
  // An empty origin is not sent at all, and is refused like a foreign host or the http scheme on
  // the right host and port.
  EXPECT_EQ(Client()->OpenSocket(TFakeHost::kSession1, ""), 403);
  // None of the refused upgrades reached the host.
  EXPECT_EQ(Host.OpenedCount(), 0);
  EXPECT_TRUE(log.Has("Companion server: WebSocket from a foreign origin refused"));
  // A plain GET on the socket path gets 426, Upgrade Required.
  EXPECT_EQ(Client()->Request("GET", "/ws").Status, 426);
  auto phone = Client();
  EXPECT_EQ(phone->OpenSocket(TFakeHost::kSession1), 101);
  EXPECT_EQ(phone->ReadText(), "welcome 1");
  EXPECT_EQ(log.All().find(TFakeHost::kSession1), std::string::npos);
}

TEST_F(CompanionServerTest, StartReportsABusyPortAndAnUnusableCertificate) {
  Start();
  companion::TServerConfig busy = Config();
  busy.Port = Server.Port();
  TFakeHost otherHost;
  companion::TCompanionServer second;
  EXPECT_NE(second.Start(busy, otherHost), "");
  EXPECT_FALSE(second.Running());

  companion::TServerConfig broken = Config();
  WriteFile(Dir / "broken.pem", "not a certificate");
  broken.CertificateFile = Dir / "broken.pem";
  companion::TCompanionServer third;
  EXPECT_NE(third.Start(broken, otherHost), "");

  companion::TServerConfig mismatched = Config();
  auto other = companion::EnsureCertificate(Dir / "other", {});
  ASSERT_TRUE(other);
  mismatched.KeyFile = other->Key;
  companion::TCompanionServer fourth;
  // A key that does not match the certificate gives an error that names the key.
  EXPECT_NE(fourth.Start(mismatched, otherHost).find("key"), std::string::npos);
}

TEST_F(CompanionServerTest, SlowHandshakesAndRequestsTimeOut) {
  companion::TServerConfig config = Config();
  config.Limits.HandshakeTimeout = std::chrono::milliseconds(1000);
  config.Limits.RequestTimeout = std::chrono::milliseconds(1000);
  Start(config);
  auto silent = Client();
  // silent never starts TLS; halfRequest finishes TLS and sends headers without the blank line
  // that ends them.
  ASSERT_TRUE(silent->ConnectTcp());
  auto halfRequest = Client();
  ASSERT_TRUE(halfRequest->Connect());
  ASSERT_TRUE(halfRequest->WriteInsideTls("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n"));
  // Both must be dropped for timeout within WaitUntil's default 5 s, while the clients are still
  // alive, so the server is the side that closes.
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::Timeout) == 2; }));
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 0; }));
}

TEST(CompanionHttpRulesTest, TargetsCookiesAndOrigins) {
  using namespace companion;
  EXPECT_EQ(CoverSongId("/covers/17.jpg"), 17);
  // 0 is a valid id, not a failure; below, a ten-digit number, a sign, a percent escape, another
  // extension or path all give no id.
  EXPECT_EQ(CoverSongId("/covers/0.jpg"), 0);
  for (const char* bad : {"/covers/.jpg", "/covers/-1.jpg", "/covers/1.png", "/covers/1/2.jpg",
                          "/covers/1234567890.jpg", "/covers/%31.jpg", "/cover/1.jpg"})
    EXPECT_FALSE(CoverSongId(bad)) << bad;
  // Spaces around the value are trimmed, and the name must match whole, not as a suffix.
  EXPECT_EQ(CookieValue("a=1; __Host-vx_session=abc ;b=2", "__Host-vx_session"), "abc");
  EXPECT_EQ(CookieValue("x__Host-vx_session=abc", "__Host-vx_session"), "");
  EXPECT_EQ(CookieValue("", "__Host-vx_session"), "");
  // Letters, digits, - and _ pass; a short token or one with ';' or a space fails.
  EXPECT_TRUE(IsSessionToken("abcdefghijklmnop-_09"));
  EXPECT_FALSE(IsSessionToken("short"));
  EXPECT_FALSE(IsSessionToken("abcdefghijklmnop; Domain=x"));
  // Only https counts, the host compares without case, the port must match exactly, and an empty
  // host never matches.
  EXPECT_TRUE(IsOwnOrigin("https://192.168.1.5:8443", "192.168.1.5:8443"));
  EXPECT_TRUE(IsOwnOrigin("https://Host.Local:1", "host.local:1"));
  EXPECT_FALSE(IsOwnOrigin("http://192.168.1.5:8443", "192.168.1.5:8443"));
  EXPECT_FALSE(IsOwnOrigin("https://192.168.1.5:8443", "192.168.1.5:8444"));
  EXPECT_FALSE(IsOwnOrigin("https://", ""));
  // The query is cut at the first '?', even when it holds a slash.
  EXPECT_EQ(TargetPath("/a?b=/c"), "/a");
}

TEST(CompanionHttpRulesTest, TokenBucketAllowsTheBurstThenTheRate) {
  using Clock = companion::TTokenBucket::TClock;
  const Clock::time_point start{};
  // Read as 20 a second with a burst of 40: the burst is spent at start, 10 ms refills 0.2 tokens
  // (none), and 60 ms refills 1.2 (one, leaving 0.2).
  companion::TTokenBucket bucket(20, 40, start);
  int taken = 0;
  // The cap of 100 ends the loop even if the bucket never refuses.
  while (bucket.Take(start) && taken < 100)
    ++taken;
  EXPECT_EQ(taken, 40);
  EXPECT_FALSE(bucket.Take(start + std::chrono::milliseconds(10)));
  EXPECT_TRUE(bucket.Take(start + std::chrono::milliseconds(60)));
  EXPECT_FALSE(bucket.Take(start + std::chrono::milliseconds(60)));
  // A long pause refills only up to the burst.
  taken = 0;
  // An hour would refill 72000 tokens, but only 40 can be taken.
  while (bucket.Take(start + std::chrono::hours(1)) && taken < 100)
    ++taken;
  EXPECT_EQ(taken, 40);
}

} // namespace
} // namespace vx::test
