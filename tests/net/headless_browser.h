#pragma once
// Headless Chromium for tests, driven over the DevTools protocol on loopback:
// started in its own process group with a temporary profile, killed by that
// group when the object goes (also when a test fails half-way). Every wait is
// bounded. Beast stays inside the .cpp.

#include <nlohmann/json.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vx::test {

using namespace std::chrono_literals;

class THeadlessBrowser {
public:
  // Starts Chromium with `profile` as its user data folder (made if missing)
  // and `flags` besides its own (e.g. a fake microphone). Error() tells why
  // it did not come up.
  explicit THeadlessBrowser(const std::filesystem::path& profile,
                            const std::vector<std::string>& flags = {});
  ~THeadlessBrowser();
  THeadlessBrowser(const THeadlessBrowser&) = delete;
  THeadlessBrowser& operator=(const THeadlessBrowser&) = delete;

  bool Ready() const { return FError.empty(); }
  const std::string& Error() const { return FError; }

  // One DevTools command on the page; its "result", or nothing (and
  // LastError() says why) on an error answer or when no answer came in time.
  std::optional<nlohmann::json> Call(const std::string& method, const nlohmann::json& params = {},
                                     std::chrono::milliseconds timeout = 10s);
  const std::string& LastError() const { return FLastError; }

  // Opens `url` and waits for the new document to finish loading. Only the
  // fragment changed: the page is not loaded again (about:blank first for that).
  bool Navigate(const std::string& url, std::chrono::milliseconds timeout = 15s);
  // The value of a JavaScript expression (promises awaited); nothing when it
  // threw (LastError() has the exception's text).
  std::optional<nlohmann::json> Evaluate(const std::string& expression,
                                         std::chrono::milliseconds timeout = 10s);
  // The same as a guest's tap would run it: what needs a user's gesture
  // (starting audio) is allowed.
  std::optional<nlohmann::json> EvaluateAsUser(const std::string& expression,
                                               std::chrono::milliseconds timeout = 10s);
  // Evaluates `expression` until it is true, calling `between` (when given)
  // between tries, e.g. to pump the game's side.
  bool WaitFor(const std::string& expression, std::chrono::milliseconds timeout = 10s,
               const std::function<void()>& between = {});
  // From the next page on, the page's policy refusals, script errors and
  // unhandled rejections are collected in window.__problems (an empty array
  // on a clean page).
  bool WatchForProblems();
  // The page's viewport as a phone: CSS pixels, device pixel ratio, touch.
  bool EmulatePhone(int width, int height, double scale);
  // A PNG of the viewport.
  bool Screenshot(const std::filesystem::path& png);

private:
  struct TSocket;
  bool Launch(const std::filesystem::path& profile, const std::vector<std::string>& flags);
  std::optional<nlohmann::json> Run(const std::string& expression, bool gesture,
                                    std::chrono::milliseconds timeout);
  bool Attach();

  int FPid = -1;
  uint16_t FPort = 0;
  std::unique_ptr<TSocket> FSocket;
  int64_t FNextId = 1;
  std::string FError, FLastError;
};

// A JavaScript string literal of `text`, for building expressions.
std::string JsString(const std::string& text);

} // namespace vx::test
