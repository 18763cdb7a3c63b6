// The companion server's WebSockets: messages both ways, every reason a
// connection is dropped, and stopping with phones connected.
#include "net/companion_fixture.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <thread>

namespace vx::test {
namespace {

using companion::TDrop;

// Each "echo:" text gets two numbered replies from the fake host, as "a#1" and "a#2" show; reading
// all four in sequence proves that replies to one phone keep the order in which they were
// produced.
TEST_F(CompanionServerTest, MessagesReachTheHostAndRepliesComeBackInOrder) {
  Start();
  auto phone = Phone();
  EXPECT_EQ(Host.OpenedCount(), 1);
  ASSERT_TRUE(phone->SendText("echo:a"));
  ASSERT_TRUE(phone->SendText("echo:b"));
  for (const char* expected : {"a#1", "a#2", "b#1", "b#2"})
    EXPECT_EQ(phone->ReadText(), expected);
  EXPECT_EQ(Host.ReceivedTexts(), (std::vector<std::string>{"echo:a", "echo:b"}));
  EXPECT_EQ(Server.Stats().OpenWebSockets, 1);
}

TEST_F(CompanionServerTest, SendAndDisconnectFromAnotherThreadReachOnlyThatPhone) {
  Start();
  auto first = Phone(TFakeHost::kSession1);
  auto second = Phone(TFakeHost::kSession2);
  // All 50 sends, the send to session 2 and the disconnect are made from a thread other than the
  // test's and finish before any phone reads, so the disconnect must not overtake data already
  // queued for session 1.
  std::thread game([&] {
    for (int i = 0; i < 50; ++i)
      Server.Send(1, "n" + std::to_string(i));
    Server.Send(2, "for two");
    Server.Disconnect(1);
  });
  game.join();
  // All 50 texts arrive in order before the close, and the close carries 1000, the WebSocket code
  // for a normal closure.
  for (int i = 0; i < 50; ++i)
    ASSERT_EQ(first->ReadText(), "n" + std::to_string(i));
  EXPECT_TRUE(first->WaitClosed());
  EXPECT_EQ(first->CloseCode(), 1000);
  // Session 2 still gets its text and keeps working after session 1 is gone, so disconnecting one
  // connection touches no other.
  EXPECT_EQ(second->ReadText(), "for two");
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));
  ASSERT_TRUE(second->SendText("echo:still here"));
  EXPECT_EQ(second->ReadText(), "still here#1");
  EXPECT_EQ(Drops(TDrop::Disconnected), 1);
}

// Each kind of message that ends a connection, with the drop it counts and
// the close code the phone sees.
TEST_F(CompanionServerTest, HostileMessagesCloseTheConnection) {
  // Act drives the phone into the condition, Reason is the drop the server must count, and
  // CloseCode is the code the phone must read back.
  struct TCase {
    const char* Name;
    void (*Act)(TCompanionClient& phone);
    TDrop Reason;
    int CloseCode;
  };
  const TCase cases[] = {
      {"refused by the host",
       [](TCompanionClient& phone) {
         ASSERT_TRUE(phone.SendText("bye"));
         EXPECT_EQ(phone.ReadText(), "bye-reply");
       },
       TDrop::HostRefused, 1008},
      {"over 4 KiB", [](TCompanionClient& phone) { phone.SendText(std::string(4097, 'x')); },
       TDrop::Oversized, 1009},
      {"binary", [](TCompanionClient& phone) { phone.SendBinary("\x01\x02"); }, TDrop::Binary,
       1003},
      {"a flood",
       [](TCompanionClient& phone) {
         // Sending stops as soon as a send fails, which happens once the server has closed the
         // connection, so 400 is only an upper bound.
         for (int i = 0; i < 400 && phone.SendText("{}"); ++i) {
         }
       },
       TDrop::Flood, 1008},
      {"a flood of audio",
       [](TCompanionClient& phone) {
         for (int i = 0; i < 400 && phone.SendBinary("ok, ten milliseconds of a voice"); ++i) {
         }
       },
       TDrop::Flood, 1008},
      {"a flood of pings",
       [](TCompanionClient& phone) {
         for (int i = 0; i < 400 && phone.SendPing(); ++i) {
         }
       },
       TDrop::Flood, 0},
  };
  Start();
  // Drops() is a total over the whole run, and two kinds of flood share TDrop::Flood, so the
  // expected count per reason is kept here: 1 after "a flood" and 2 after "a flood of audio".
  std::map<TDrop, int64_t> dropsSeen;
  for (const auto& testCase : cases) {
    SCOPED_TRACE(testCase.Name);
    // A fresh capture for each case, so the log check below sees only this case's drop line.
    TLogCapture log;
    const int closedBefore = Host.ClosedCount();
    auto phone = Phone();
    testCase.Act(*phone);
    EXPECT_TRUE(phone->WaitClosed());
    EXPECT_EQ(phone->CloseCode(), testCase.CloseCode);
    const int64_t drops = ++dropsSeen[testCase.Reason];
    EXPECT_TRUE(WaitUntil([&] { return Drops(testCase.Reason) == drops; }));
    // The host's close count rises by exactly one per case, so each dropped phone reaches the
    // host's close handler once.
    EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == closedBefore + 1; }));
    EXPECT_TRUE(
        log.Has("Companion server: dropped connection", {companion::DropName(testCase.Reason)}));
  }
  // "bye", and of the flood no more than its burst and what a second refills.
  EXPECT_LE(Host.ReceivedTexts().size(), 1u + 40u + 20u);
  // After six dropped connections the same server still serves a fresh phone.
  auto phone = Phone();
  ASSERT_TRUE(phone->SendText("echo:x"));
  EXPECT_EQ(phone->ReadText(), "x#1");
}

TEST_F(CompanionServerTest, TheNinthConnectionIsRefusedWhileEightAreOpen) {
  companion::TServerConfig config = Config();
  config.Limits.MaxConnections = 8;
  config.Limits.MaxConnectionsPerAddress = 8; // every test client comes from 127.0.0.1
  Start(config);
  TLogCapture log;
  // Two phones, five plain WebSocket clients and one bare TCP connection make eight: 2 + 5 + 1.
  std::vector<std::unique_ptr<TCompanionClient>> open;
  open.push_back(Phone(TFakeHost::kSession1));
  open.push_back(Phone(TFakeHost::kSession2));
  for (int i = 0; i < 5; ++i) {
    open.push_back(Client());
    ASSERT_TRUE(open.back()->Connect());
  }
  open.push_back(Client());
  ASSERT_TRUE(open.back()->ConnectTcp()); // a handshake not begun counts too
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 8; }));

  auto ninth = Client();
  // The ninth Connect fails and is counted as TooManyConnections, not as any other drop.
  EXPECT_FALSE(ninth->Connect());
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::TooManyConnections) == 1; }));
  EXPECT_TRUE(log.Has("Companion server: dropped connection", {"too many connections"}));

  // Aborting the bare TCP connection frees a slot, taking the count from 8 to 7, after which an
  // ordinary HTTP request is served again.
  open.back()->Abort();
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 7; }));
  EXPECT_EQ(Client()->Request("GET", "/").Status, 200);
}

TEST_F(CompanionServerTest, APhoneThatDoesNotReadIsDropped) {
  Start();
  TLogCapture log;
  auto slow = Phone(TFakeHost::kSession1);
  auto other = Phone(TFakeHost::kSession2);
  // 1000 messages of 16 KiB, about 16 MiB, go to session 1, which never reads, so its outgoing
  // data piles up until the server drops it; the 10 s wait leaves room for that.
  const std::string big(16 * 1024, 'q');
  for (int i = 0; i < 1000; ++i)
    Server.Send(1, big);
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::SlowReader) == 1; }, std::chrono::seconds(10)));
  EXPECT_TRUE(log.Has("Companion server: dropped connection", {"not reading"}));
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));
  ASSERT_TRUE(other->SendText("echo:fine"));
  EXPECT_EQ(other->ReadText(), "fine#1");
}

TEST_F(CompanionServerTest, ClientsVanishingMidMessageLeaveTheServerServing) {
  companion::TServerConfig config = Config();
  // All four half-finished clients below must fit at once, which needs the per-address limit
  // raised to 4.
  config.Limits.MaxConnectionsPerAddress = 4; // every test client comes from 127.0.0.1
  Start(config);
  auto halfRequest = Client();
  ASSERT_TRUE(halfRequest->Connect());
  ASSERT_TRUE(halfRequest->WriteInsideTls("GET /index.html HTTP/1.1\r\nHo"));
  auto halfRecord = Client();
  ASSERT_TRUE(halfRecord->Connect());
  ASSERT_TRUE(halfRecord->WriteTcp(std::string("\x17\x03\x03\x01\x00\xaa\xbb", 7)));
  auto halfFrame = Phone();
  // A masked text frame announcing 100 bytes, then only 3 of them.
  ASSERT_TRUE(halfFrame->WriteInsideTls(std::string("\x81\xe4\x01\x02\x03\x04xyz", 9)));
  auto halfHandshake = Client();
  ASSERT_TRUE(halfHandshake->ConnectTcp());
  ASSERT_TRUE(halfHandshake->WriteTcp(std::string("\x16\x03\x01\x02\x00\x01", 6)));
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 4; }));

  // Each client is aborted while the server still holds its unfinished request, record, frame or
  // handshake.
  for (auto* client : {halfRequest.get(), halfRecord.get(), halfFrame.get(), halfHandshake.get()})
    client->Abort();
  EXPECT_TRUE(WaitUntil([&] { return Server.Stats().OpenConnections == 0; }));
  // Only halfFrame opened a WebSocket with the host, so exactly one close reaches it.
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));
  EXPECT_EQ(Client()->Request("GET", "/").Status, 200);
  auto phone = Phone();
  ASSERT_TRUE(phone->SendText("echo:ok"));
  EXPECT_EQ(phone->ReadText(), "ok#1");
}

TEST_F(CompanionServerTest, SilentWebSocketIsClosedAfterTheIdleTime) {
  companion::TServerConfig config = Config();
  // The phone sends nothing, so after 300 ms the server itself must end the connection.
  config.Limits.IdleTimeout = std::chrono::milliseconds(300);
  Start(config);
  auto phone = Phone();
  EXPECT_TRUE(phone->WaitClosed());
  EXPECT_TRUE(WaitUntil([&] { return Drops(TDrop::Timeout) == 1; }));
  EXPECT_TRUE(WaitUntil([&] { return Host.ClosedCount() == 1; }));
}

TEST_F(CompanionServerTest, StopReturnsWithConnectionsOpenAndClosesThem) {
  Start();
  auto first = Phone(TFakeHost::kSession1);
  auto second = Phone(TFakeHost::kSession2);
  auto pending = Client();
  ASSERT_TRUE(pending->Connect());
  ASSERT_TRUE(pending->WriteInsideTls("GET / HTTP/1.1\r\n"));
  auto bare = Client();
  ASSERT_TRUE(bare->ConnectTcp());
  Server.Send(1, "last words");
  // Stop returns while both phones are connected and has already told the host of both closes,
  // since the count is checked at once without WaitUntil; the pending HTTP request and the bare
  // TCP connection never reached the host and are not counted.
  Server.Stop();
  EXPECT_FALSE(Server.Running());
  EXPECT_EQ(Host.ClosedCount(), 2);
  EXPECT_TRUE(first->WaitClosed());
  EXPECT_TRUE(second->WaitClosed());
  Server.Send(1, "after the end"); // ignored, not queued forever
  // Disconnect and a second Stop on a stopped server must also just return.
  Server.Disconnect(1);
  Server.Stop();
}

} // namespace
} // namespace vx::test
