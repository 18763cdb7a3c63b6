// What the companion server costs the game's thread: Send to six connected
// phones (real TLS WebSockets on loopback, each read on its own thread), timed
// on the calling thread only; between frames the server catches up, as it
// does between the game's frames.
#include "net/companion/certificate.h"
#include "net/companion/companion_server.h"
#include "net/companion_client.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <fstream>

namespace {

namespace companion = vx::companion;
constexpr int kPhones = 6;

std::string SessionOf(int phone) { return "benchsessiontoken" + std::to_string(phone); }

class TBenchHost : public companion::TCompanionHost {
public:
  companion::TPairResult Pair(const companion::TPairRequest&) override { return {}; }
  std::optional<companion::TPhoneId> Session(std::string_view token) override {
    for (int phone = 1; phone <= kPhones; ++phone)
      if (token == SessionOf(phone))
        return phone;
    return std::nullopt;
  }
  bool OnOpen(companion::TPhoneId, int64_t, companion::TReplies&) override { return true; }
  bool OnText(companion::TPhoneId, int64_t, std::string_view, companion::TReplies&) override {
    return true;
  }
  void OnClose(companion::TPhoneId, int64_t) override {}
  std::optional<std::string> CoverJpeg(int32_t) override { return std::nullopt; }
};

// A server with six phones connected, made once for the whole run.
struct TSixPhones {
  std::filesystem::path Folder =
      std::filesystem::temp_directory_path() / ("vx-bench-companion-" + std::to_string(::getpid()));
  TBenchHost Host;
  companion::TCompanionServer Server;
  std::vector<std::unique_ptr<vx::test::TCompanionClient>> Phones;
  std::string Error;

  TSixPhones() {
    auto files = companion::EnsureCertificate(Folder, {});
    if (!files) {
      Error = "no certificate";
      return;
    }
    companion::TServerConfig config;
    config.BindAddress = "127.0.0.1";
    config.CertificateFile = files->Certificate;
    config.KeyFile = files->Key;
    config.PageFolder = Folder;
    Error = Server.Start(config, Host);
    for (int phone = 1; phone <= kPhones && Error.empty(); ++phone) {
      Phones.push_back(
          std::make_unique<vx::test::TCompanionClient>(Server.Port(), files->Certificate));
      if (Phones.back()->OpenSocket(SessionOf(phone)) != 101)
        Error = "a phone could not connect";
      else
        Phones.back()->StartDraining();
    }
  }
  ~TSixPhones() {
    Phones.clear();
    Server.Stop();
    std::error_code ignored;
    std::filesystem::remove_all(Folder, ignored);
  }

  int64_t Received() const {
    int64_t total = 0;
    for (const auto& phone : Phones)
      total += phone->Drained();
    return total;
  }
};

TSixPhones& Phones() {
  static TSixPhones phones;
  return phones;
}

// A queue of twenty songs as the phones get it, about 3 KiB.
std::string QueueMessage() {
  std::string entries;
  for (int i = 0; i < 20; ++i)
    entries +=
        std::string(i ? "," : "") + R"({"entry":)" + std::to_string(i) + R"(,"song":{"id":)" +
        std::to_string(100 + i) +
        R"(,"artist":"Some Artist","title":"A Song Title","duet":false},"singer":"Anna","mine":false})";
  return R"({"type":"queue","now":null,"entries":[)" + entries + "]}";
}

// Sends `messages` to every phone each iteration, timing only the calls.
void RunFrames(benchmark::State& state, const std::vector<std::string>& messages) {
  TSixPhones& phones = Phones();
  if (!phones.Error.empty()) {
    state.SkipWithError(phones.Error.c_str());
    return;
  }
  int64_t expected = phones.Received();
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    for (const auto& message : messages)
      for (int phone = 1; phone <= kPhones; ++phone)
        phones.Server.Send(phone, message); // a copy per phone, as the game makes
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    expected += static_cast<int64_t>(messages.size()) * kPhones;
    if (!vx::test::WaitUntil([&] { return phones.Received() >= expected; })) {
      state.SkipWithError("the phones did not get every message");
      return;
    }
  }
  state.counters["dropped_slow_readers"] =
      static_cast<double>(phones.Server.Stats().Dropped(companion::TDrop::SlowReader));
}

void BM_CompanionSendQueueToSixPhones(benchmark::State& state) {
  RunFrames(state, {QueueMessage()});
}
BENCHMARK(BM_CompanionSendQueueToSixPhones)->UseManualTime()->Iterations(2000);

// A busy frame: the queue changed, what plays moved on, and a pong-sized
// note for each phone.
void BM_CompanionBusyFrameToSixPhones(benchmark::State& state) {
  RunFrames(
      state,
      {QueueMessage(),
       R"({"type":"now","song":{"id":17,"artist":"Some Artist","title":"A Song"},"singer":"Bo"})",
       R"({"type":"pong","t":123.4,"game":456.7})"});
}
BENCHMARK(BM_CompanionBusyFrameToSixPhones)->UseManualTime()->Iterations(2000);

} // namespace
