#pragma once
// The online check for a newer version of the game.
//
// No service is built in: the address comes from the settings ([Net]
// VersionService, whose default the build may name), and the check asks it
// only over HTTPS with the server's certificate checked, so nobody on the
// way can read who plays or show a false update notice.
//
// The main menu starts a check each time it is shown and polls for the answer
// each frame; the request runs on a thread of its own, so the frame never
// waits for the network:
//
//   OnShow: NetVocalumen->StartVersionCheck(Options->Settings.VersionCheck != 0);
//   Draw:   if (auto answer = NetVocalumen->TakeVersionAnswer()) FNewVersion = *answer;
//           notice shown when IsNewerVersion(FNewVersion, GameVersion())

#include "net/net.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vx {

// The game's own version, e.g. "1.1.0" (the project version of the build).
const char* GameVersion();

// True when remote names a later release than local. The dotted numbers are
// compared part by part (1.10.0 > 1.9.3), a missing part counts as 0; a
// pre-release suffix after '-' ("1.2.0-rc1") comes before the release itself;
// build metadata after '+' is ignored. When either text is not a version
// (empty, or not starting with a number) the answer is false.
bool IsNewerVersion(const std::string& remote, const std::string& local);

// What the service may name as a version: 1 to 32 characters, each a digit, a
// letter, '.', '+' or '-'.
bool IsAcceptableVersionText(const std::string& text);

class TNetVocalumen {
public:
  // The service's answer holds the stable version at kVersionPath.
  static constexpr const char* kVersionPath = "versions.stable.name";

  // True for an https:// address with a host and no spaces or control
  // characters: the only kind of address a check is made to.
  static bool IsSecureServiceUrl(const std::string& url);

  // An empty or insecure address makes every check end at once, empty.
  // `limits` are taken with HttpsOnly set, whatever they say.
  explicit TNetVocalumen(std::string serviceUrl = {}, TNetLimits limits = {});
  // Cancels a check in flight and waits for its thread, which then ends at
  // once (at worst within the request's time limit).
  ~TNetVocalumen();
  TNetVocalumen(const TNetVocalumen&) = delete;
  TNetVocalumen& operator=(const TNetVocalumen&) = delete;

  // Returns at once. With enabled false (or no usable service) nothing
  // connects and an empty answer is ready at once; a check still running
  // then is cancelled and its answer dropped, since the player switched the
  // check off while it ran. While a check is still running, starting again
  // does nothing: the running check's answer is the one to come.
  void StartVersionCheck(bool enabled);
  // The answer of the last check once it is in, then none until the next
  // one's: the stable version text, or empty when the check failed or is off.
  std::optional<std::string> TakeVersionAnswer();
  bool CheckRunning() const;

  // One check in the calling thread, blocking up to the request's time limit.
  std::string GetVersionSync() const;

  const std::string& ServiceUrl() const { return FServiceUrl; }
  const TNetLimits& Limits() const { return FLimits; }
  // The User-Agent of every request, "Vocalumen <version>".
  std::string Agent() const;

private:
  std::string RequestVersion(TNet& net) const;
  void RunCheck(TNet& net);

  // Ends a check that may be running and waits for its thread.
  void EndRunningCheck(std::unique_lock<std::mutex>& lock);

  const std::string FServiceUrl;
  const TNetLimits FLimits;

  mutable std::mutex FMutex;
  std::thread FWorker;                // the check's thread, joined before the next or at the end
  std::shared_ptr<TNet> FRunningNet;  // the running check's client, for the cancel
  bool FRunning = false;              // a check's thread has not yet delivered its answer
  bool FDropRunning = false;          // the running check's answer is not wanted any more
  std::optional<std::string> FAnswer; // delivered, not yet taken
};

// The version check: published by the application while it runs (null before and
// after, and in tests that do not set it).
extern TNetVocalumen* NetVocalumen;

} // namespace vx
