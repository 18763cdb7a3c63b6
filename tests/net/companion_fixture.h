/*
 * Builds a running companion server for the HTTPS and WebSocket tests. SetUp makes a certificate
 * and key, a page folder holding one index.html, and a cover file; Start hands the server a
 * loopback config together with TFakeHost, and TearDown stops it. TFakeHost guards its records
 * with one mutex, so tests can read pairs, texts and counts through its getters while the server
 * calls in. Client builds a TCompanionClient that trusts the generated certificate, and Phone goes
 * one step further to an open socket whose welcome has been read.
 */
#pragma once
// A companion server on loopback with a fake host, its own certificate and a
// page folder in a temporary folder, for the server's tests.

#include "net/companion/certificate.h"
#include "net/companion/companion_server.h"
#include "net/companion_client.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <mutex>
#include <set>
#include <stdexcept>

namespace vx::test {

// Pairs with the token "good" (phone 1) or "good2" (phone 2), answers
// "echo:<x>" with "<x>#1" and "<x>#2", refuses "bye" after answering it,
// throws at "throw".
class TFakeHost : public companion::TCompanionHost {
public:
  // The two tokens differ only in their last character.
  static constexpr const char* kSession1 = "sessionAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1";
  static constexpr const char* kSession2 = "sessionAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2";

  companion::TPairResult Pair(const companion::TPairRequest& request) override {
    std::lock_guard lock(FMutex);
    Pairs.push_back(request);
    companion::TPairResult result;
    // Any other token, or a request with only a code, is refused with an error and no phone.
    if (request.Token == "good" || request.Token == "good2") {
      result.Paired = true;
      result.Phone = request.Token == "good" ? 1 : 2;
      result.Session = request.Token == "good" ? kSession1 : kSession2;
      result.Name = request.Name;
    } else {
      result.Error = "wrong token";
    }
    return result;
  }
  std::optional<companion::TPhoneId> Session(std::string_view token) override {
    if (token == kSession1)
      return 1;
    if (token == kSession2)
      return 2;
    return std::nullopt;
  }
  // RefusedPhone is checked first, so a phone set in both is refused without a throw; neither case
  // counts as opened.
  bool OnOpen(companion::TPhoneId phone, int64_t, companion::TReplies& replies) override {
    std::lock_guard lock(FMutex);
    if (phone == RefusedPhone)
      return false;
    if (phone == ThrowingPhone)
      throw std::runtime_error("the host failed");
    ++Opened;
    replies.Texts.push_back("welcome " + std::to_string(phone));
    return true;
  }
  bool OnText(companion::TPhoneId, int64_t, std::string_view text,
              companion::TReplies& replies) override {
    std::lock_guard lock(FMutex);
    // Every text is recorded, even one that then throws; echo replies are queued before the throw
    // check, and bye queues its reply before returning false.
    Texts.emplace_back(text);
    if (text.substr(0, 5) == "echo:") {
      replies.Texts.push_back(std::string(text.substr(5)) + "#1");
      replies.Texts.push_back(std::string(text.substr(5)) + "#2");
    }
    if (text == "throw")
      throw std::runtime_error("the host failed");
    if (text == "bye") {
      replies.Texts.push_back("bye-reply");
      return false;
    }
    return true;
  }
  void OnClose(companion::TPhoneId, int64_t) override {
    std::lock_guard lock(FMutex);
    ++Closed;
  }
  // Audio frames are taken when they start with "ok".
  bool OnBinary(companion::TPhoneId, int64_t, std::string_view frame) override {
    return frame.substr(0, 2) == "ok";
  }
  // Song 7 has a cover; song 9's "cover" is no JPEG picture.
  std::optional<std::string> CoverJpeg(int32_t songId) override {
    std::lock_guard lock(FMutex);
    // The file is read at each call, so a test can change it after the server starts.
    if (songId == 7)
      return ReadFile(Cover);
    if (songId == 9)
      return std::string("GIF89a not a jpeg");
    return std::nullopt;
  }

  // Each getter takes the lock and returns a copy, never a reference into guarded state.
  int OpenedCount() {
    std::lock_guard lock(FMutex);
    return Opened;
  }
  int ClosedCount() {
    std::lock_guard lock(FMutex);
    return Closed;
  }
  std::vector<std::string> ReceivedTexts() {
    std::lock_guard lock(FMutex);
    return Texts;
  }
  std::vector<companion::TPairRequest> PairRequests() {
    std::lock_guard lock(FMutex);
    return Pairs;
  }

  std::filesystem::path Cover;
  // Set before the server starts: OnOpen refuses or throws for this phone.
  companion::TPhoneId RefusedPhone = -1;
  companion::TPhoneId ThrowingPhone = -1;

private:
  std::mutex FMutex;
  std::vector<companion::TPairRequest> Pairs;
  std::vector<std::string> Texts;
  int Opened = 0;
  int Closed = 0;
};

class CompanionServerTest : public ::testing::Test {
protected:
  void SetUp() override {
    // ASSERT in SetUp skips the test body when no certificate could be made.
    auto files = companion::EnsureCertificate(Dir / "cert", {});
    ASSERT_TRUE(files);
    Files = *files;
    std::filesystem::create_directories(Dir / "page");
    WriteFile(Dir / "page" / "index.html", "<!doctype html><title>t</title>");
    Host.Cover = Dir / "cover.jpg";
    WriteFile(Host.Cover, "\xff\xd8\xff\xe0 not really a jpeg");
  }
  void TearDown() override { Server.Stop(); }

  companion::TServerConfig Config() const {
    // Client and Phone read the port back from Server.Port(), so whatever port the server binds
    // works.
    companion::TServerConfig config;
    config.BindAddress = "127.0.0.1";
    config.CertificateFile = Files.Certificate;
    config.KeyFile = Files.Key;
    config.PageFolder = Dir / "page";
    return config;
  }
  // An empty string means started; anything else is the error text, which ASSERT_EQ prints.
  void Start(const companion::TServerConfig& config) { ASSERT_EQ(Server.Start(config, Host), ""); }
  void Start() { Start(Config()); }

  std::unique_ptr<TCompanionClient> Client() {
    return std::make_unique<TCompanionClient>(Server.Port(), Files.Certificate);
  }
  // A client with an open WebSocket for phone 1 (its welcome read).
  std::unique_ptr<TCompanionClient> Phone(const char* session = TFakeHost::kSession1) {
    // EXPECT rather than ASSERT, since ASSERT cannot return a value; a failed upgrade still
    // returns the client and the test fails on later checks.
    auto client = Client();
    EXPECT_EQ(client->OpenSocket(session), 101);
    EXPECT_TRUE(client->ReadText().has_value());
    return client;
  }
  int64_t Drops(companion::TDrop reason) const { return Server.Stats().Dropped(reason); }

  TempDir Dir;
  companion::TCertificateFiles Files;
  TFakeHost Host;
  companion::TCompanionServer Server;
};

} // namespace vx::test
