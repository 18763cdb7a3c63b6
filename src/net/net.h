#pragma once
// A small HTTP GET client. Whatever comes back from the network is treated as
// untrusted: the body is capped, only http and https are spoken, redirects are
// not followed, and every failure ends in an empty answer and a log line.

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace vx {

struct TNetLimits {
  long ConnectTimeoutMs = 2000;     // reaching the server
  long TotalTimeoutMs = 3000;       // the whole request, connect included
  std::size_t MaxBodyBytes = 65536; // a longer body fails the request
  bool HttpsOnly = false;           // refuse plain http before connecting
  // The certificates trusted instead of the system's (a PEM file); empty for
  // the system's. The server's certificate and name are always checked.
  std::string TrustedCertificates;
};

class TNet {
public:
  explicit TNet(TNetLimits limits = {});
  ~TNet();
  TNet(const TNet&) = delete;
  TNet& operator=(const TNet&) = delete;

  // The User-Agent sent with each request.
  void SetAgent(std::string value) { FAgent = std::move(value); }
  const std::string& Agent() const { return FAgent; }
  const TNetLimits& Limits() const { return FLimits; }

  // The body of the document at the URL. Empty when the request fails: no
  // connection, a time limit passed, a status outside 2xx (redirects
  // included), a body over the limit, a scheme other than http or https, or a
  // cancel. One request at a time per object.
  std::string GetSyncString(const std::string& url);
  // GetSyncString parsed as JSON; none when the request fails or the body is
  // not JSON.
  std::optional<nlohmann::json> GetSyncJSON(const std::string& url);

  // Safe from any thread while the object lives: the request in progress (and
  // every later one) ends at once with an empty answer.
  void Cancel();
  bool Cancelled() const { return FCancelled.load(); }

private:
  bool Perform(const std::string& url, std::string& body);

  TNetLimits FLimits;
  std::string FAgent;
  void* FMulti = nullptr; // CURLM*, kept for the object's life so Cancel can wake it
  std::atomic<bool> FCancelled{false};
};

} // namespace vx
