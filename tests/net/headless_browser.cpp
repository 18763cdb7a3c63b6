/*
 * Starts a headless Chromium child in its own process group and drives one of its pages over the
 * DevTools WebSocket on loopback. Launch forks and execs the browser, then polls the profile for
 * the debugging port; Attach reads the target listing over HTTP to find a page's socket path and
 * opens the WebSocket. Call sends JSON commands with rising ids and reads until the matching
 * answer arrives, and Navigate, Run and the other helpers are built on it. Messages without an id
 * are events, kept in TSocket::Events, where Navigate looks for the load event. Every socket
 * operation goes through TSocket::Await with a timeout; one that runs late closes the socket and
 * marks it Broken, after which Call answers nothing.
 */
#include "net/headless_browser.h"

#include "net/asio_await.h"

#include "support/test_support.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <openssl/evp.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vx::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;
using beast::error_code;
using nlohmann::json;
using TClockPoint = std::chrono::steady_clock::time_point;

namespace {

// Everything that could reach past the loopback interface is switched off.
const std::vector<std::string> kFlags = {
    "--headless=new",
    "--no-sandbox",
    "--disable-gpu",
    "--no-first-run",
    "--no-default-browser-check",
    "--ignore-certificate-errors",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-domain-reliability",
    "--disable-sync",
    "--disable-extensions",
    "--disable-dev-shm-usage",
    "--no-pings",
    "--mute-audio",
    "--hide-scrollbars",
    "--password-store=basic",
    "--lang=en-US",
    "--remote-debugging-address=127.0.0.1",
    "--remote-debugging-port=0",
};

// EVP_DecodeBlock counts padding as zero bytes in its length, so the trailing '=' characters (at
// most two) are counted and cut off: 8 characters ending in "==" decode to 6 bytes and are cut to
// 4. Every 4 characters give at most 3 bytes, and the 3 spare bytes cover a length not divisible
// by 4. Invalid input gives an empty string, which Screenshot treats as failure.
std::string Base64Decode(const std::string& text) {
  std::string bytes(text.size() / 4 * 3 + 3, '\0');
  const int length = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(bytes.data()),
                                     reinterpret_cast<const unsigned char*>(text.data()),
                                     static_cast<int>(text.size()));
  if (length < 0)
    return {};
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=')
    ++padding;
  bytes.resize(static_cast<size_t>(length) - padding);
  return bytes;
}

} // namespace

// Built by dumping a JSON string, so quotes, backslashes and control characters come out escaped
// and the result is quoted.
std::string JsString(const std::string& text) { return json(text).dump(); }

// One io_context runs every operation of the browser, the HTTP listing in Attach as well as the
// WebSocket; Buffer is reused for each message, and Broken, once set, stops Read and makes Call
// refuse.
struct THeadlessBrowser::TSocket {
  asio::io_context Io;
  websocket::stream<beast::tcp_stream> Ws{Io};
  beast::flat_buffer Buffer;
  std::vector<json> Events; // events read while waiting for an answer
  bool Broken = false;

  // Runs one operation until it completes or the time is up; a late one
  // breaks the socket (closed, so it cannot complete later).
  template <typename Start> error_code Await(Start start, std::chrono::milliseconds timeout) {
    return AwaitOperation(Io, start, timeout, [this] {
      Broken = true;
      beast::get_lowest_layer(Ws).close();
    });
  }

  // The next message, or nothing by `deadline`.
  std::optional<json> Read(TClockPoint deadline) {
    // The time left is recomputed on each call, so one deadline can span many reads in Call and
    // Navigate; at or past it nothing is read.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (Broken || left.count() <= 0)
      return std::nullopt;
    Buffer.clear();
    // Any read error, including the timeout closing the socket, leaves the socket Broken.
    if (Await([&](auto done) { Ws.async_read(Buffer, done); }, left)) {
      Broken = true;
      return std::nullopt;
    }
    // Parsed without exceptions: a message that is not JSON comes back discarded and yields
    // nothing, the same as no message.
    json message = json::parse(beast::buffers_to_string(Buffer.data()), nullptr, false);
    return message.is_discarded() ? std::nullopt : std::optional<json>(std::move(message));
  }
};

THeadlessBrowser::THeadlessBrowser(const std::filesystem::path& profile,
                                   const std::vector<std::string>& flags) {
  if (Launch(profile, flags))
    Attach();
}

THeadlessBrowser::~THeadlessBrowser() {
  FSocket.reset();
  // FPid is -1 when fork failed or the child already exited during Launch, so nothing is signalled
  // then; waitpid reaps the killed browser so no zombie stays behind.
  if (FPid > 0) {
    kill(-FPid, SIGKILL); // the whole group: the browser and its helpers
    waitpid(FPid, nullptr, 0);
  }
}

bool THeadlessBrowser::Launch(const std::filesystem::path& profile,
                              const std::vector<std::string>& flags) {
  std::filesystem::create_directories(profile);
  const std::filesystem::path portFile = profile / "DevToolsActivePort";
  // A port file left from an earlier run in the same profile would otherwise be read before this
  // browser writes its own.
  std::filesystem::remove(portFile);
  std::vector<std::string> args = {"chromium"};
  args.insert(args.end(), kFlags.begin(), kFlags.end());
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back("--user-data-dir=" + profile.string());
  args.push_back("about:blank");
  // argv points into the strings of args, which stay alive until execvp; the list ends with a null
  // pointer, as execvp needs.
  std::vector<char*> argv;
  for (std::string& arg : args)
    argv.push_back(arg.data());
  argv.push_back(nullptr);
  const std::string logFile = (profile / "chromium.log").string();

  FPid = fork();
  if (FPid < 0) {
    FError = "cannot fork for chromium";
    return false;
  }
  if (FPid == 0) {
    // In the child: its own process group, so the parent's kill of -FPid reaches the browser and
    // all its helpers; stdin is /dev/null, and stdout and stderr go to the log, or to /dev/null if
    // the log cannot be opened.
    setpgid(0, 0);
    const int null = open("/dev/null", O_RDWR);
    const int log = open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, 0);
    dup2(log >= 0 ? log : null, 1);
    dup2(log >= 0 ? log : null, 2);
    // Nothing of the test's own (a server's listening socket) stays open in
    // the browser: a server could not come back on its port.
    for (int fd = 3, last = static_cast<int>(sysconf(_SC_OPEN_MAX)); fd < last && fd < 65536; ++fd)
      close(fd);
    execvp("chromium", argv.data());
    // Exit status 127 when execvp fails, which the parent reads as Chromium not being installed;
    // _exit skips the atexit handlers and stdio buffers copied from the parent.
    _exit(127);
  }
  setpgid(FPid, FPid); // also here: no window where a kill of the group misses it

  // Polls every 50 ms for up to 30 s: a child that exits ends the wait with an error, and the
  // first non-empty line of the port file gives the port Chromium chose, since the flags ask for
  // port 0.
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(FPid, &status, WNOHANG) == FPid) {
      // The child is already reaped here, so FPid becomes -1 and the destructor kills nothing.
      FPid = -1;
      FError = WIFEXITED(status) && WEXITSTATUS(status) == 127
                   ? "chromium is not installed (it is part of the project's setup: run "
                     "scripts/setup)"
                   : "chromium quit at start; see " + logFile;
      return false;
    }
    std::ifstream in(portFile);
    std::string line;
    if (in && std::getline(in, line) && !line.empty()) {
      FPort = static_cast<uint16_t>(std::stoi(line));
      return true;
    }
    std::this_thread::sleep_for(50ms);
  }
  FError = "chromium did not open its DevTools port within 30 s; see " + logFile;
  return false;
}

bool THeadlessBrowser::Attach() {
  // The page target's WebSocket address from the DevTools HTTP listing.
  FSocket = std::make_unique<TSocket>();
  TSocket& s = *FSocket;
  const tcp::endpoint endpoint(asio::ip::make_address("127.0.0.1"), FPort);
  json targets;
  // Up to 50 tries, each made of three steps of at most 5 s, with a 100 ms pause whenever the
  // listing is not an array holding a "page" target.
  for (int attempt = 0; attempt < 50 && !targets.is_array(); ++attempt) {
    beast::tcp_stream http(s.Io);
    http::request<http::empty_body> request{http::verb::get, "/json/list", 11};
    request.set(http::field::host, "127.0.0.1:" + std::to_string(FPort));
    http::response<http::string_body> response;
    beast::flat_buffer buffer;
    error_code ec = s.Await([&](auto done) { http.socket().async_connect(endpoint, done); }, 5s);
    if (!ec)
      ec = s.Await([&](auto done) { http::async_write(http, request, done); }, 5s);
    if (!ec)
      ec = s.Await([&](auto done) { http::async_read(http, buffer, response, done); }, 5s);
    // A timeout in the steps above goes through Await, which sets Broken; clearing it keeps Call
    // from refusing the WebSocket opened below.
    s.Broken = false; // the WebSocket is not open yet
    if (!ec)
      targets = json::parse(response.body(), nullptr, false);
    bool hasPage = false;
    for (const json& target : targets.is_array() ? targets : json::array())
      hasPage = hasPage || target.value("type", "") == "page";
    if (!hasPage) {
      // Resetting targets to null keeps the loop going, since it continues only while targets is
      // not an array.
      targets = nullptr;
      std::this_thread::sleep_for(100ms);
    }
  }
  std::string path;
  // The first page target wins: its webSocketDebuggerUrl is cut to the part from "/devtools/" on
  // and used as the handshake path on the same loopback endpoint; if that target has no such URL,
  // path stays empty and Attach fails.
  for (const json& target : targets.is_array() ? targets : json::array())
    if (target.value("type", "") == "page") {
      const std::string address = target.value("webSocketDebuggerUrl", "");
      const size_t slash = address.find("/devtools/");
      if (slash != std::string::npos)
        path = address.substr(slash);
      break;
    }
  if (path.empty()) {
    FError = "chromium lists no page to drive";
    return false;
  }
  error_code ec = s.Await(
      [&](auto done) { beast::get_lowest_layer(s.Ws).socket().async_connect(endpoint, done); }, 5s);
  if (!ec)
    ec = s.Await(
        [&](auto done) { s.Ws.async_handshake("127.0.0.1:" + std::to_string(FPort), path, done); },
        5s);
  if (ec) {
    FError = "cannot open the DevTools socket: " + ec.message();
    return false;
  }
  // 64u << 20 is 64 MiB.
  s.Ws.read_message_max(64u << 20); // screenshots come as one message
  return true;
}

std::optional<json> THeadlessBrowser::Call(const std::string& method, const json& params,
                                           std::chrono::milliseconds timeout) {
  // Cleared on every call, so LastError only ever describes the latest call.
  FLastError.clear();
  // Ready() is false when Launch or Attach failed, and a Broken socket is never reopened, so from
  // then on every call fails here.
  if (!FSocket || !Ready() || FSocket->Broken) {
    FLastError = "no browser";
    return std::nullopt;
  }
  // Ids start at 1 and grow with each command, so an answer left over from an earlier call that
  // timed out carries another id and is skipped below instead of being taken for this answer.
  const int64_t id = FNextId++;
  json command = {{"id", id}, {"method", method}};
  if (!params.is_null())
    command["params"] = params;
  const std::string text = command.dump();
  TSocket& s = *FSocket;
  s.Ws.text(true);
  if (s.Await([&](auto done) { s.Ws.async_write(asio::buffer(text), done); }, timeout)) {
    FLastError = method + ": cannot send";
    return std::nullopt;
  }
  // The deadline for the answer starts after the write, so sending and waiting together can take
  // up to twice `timeout`.
  const TClockPoint deadline = std::chrono::steady_clock::now() + timeout;
  while (auto message = s.Read(deadline)) {
    // Messages without an id are events; up to 1000 are kept for Navigate and later ones are
    // dropped.
    if (!message->contains("id")) {
      if (s.Events.size() < 1000)
        s.Events.push_back(std::move(*message));
      continue;
    }
    if ((*message)["id"] != id)
      continue;
    if (message->contains("error")) {
      FLastError = method + ": " + (*message)["error"].dump();
      return std::nullopt;
    }
    // An answer without "result" gives an empty object, so success is never mistaken for nothing.
    return message->value("result", json::object());
  }
  FLastError = method + ": no answer in time";
  return std::nullopt;
}

bool THeadlessBrowser::Navigate(const std::string& url, std::chrono::milliseconds timeout) {
  // Page.enable makes the browser send page events such as Page.loadEventFired; the events stored
  // before the navigation are cleared so an old load is not taken for this one.
  if (!Call("Page.enable"))
    return false;
  FSocket->Events.clear();
  auto navigated = Call("Page.navigate", {{"url", url}}, timeout);
  // Page.navigate reports a failed navigation through errorText in an otherwise normal result, so
  // it is checked besides the call failing.
  if (!navigated || navigated->contains("errorText")) {
    if (navigated)
      FLastError = "Page.navigate: " + (*navigated)["errorText"].dump();
    return false;
  }
  if (!navigated->contains("loaderId"))
    return true; // within the same document (a new fragment): nothing loads
  const TClockPoint deadline = std::chrono::steady_clock::now() + timeout;
  // Checks every stored event, including those Call kept while waiting for the navigate answer,
  // which is why the reads below go into the same list.
  auto loaded = [&] {
    for (const json& event : FSocket->Events)
      if (event.value("method", "") == "Page.loadEventFired")
        return true;
    return false;
  };
  // Each read shares the one deadline; no message by then means the load did not finish.
  while (!loaded()) {
    auto message = FSocket->Read(deadline);
    if (!message) {
      FLastError = "the page did not finish loading";
      return false;
    }
    FSocket->Events.push_back(std::move(*message));
  }
  // Cleared so the next caller starts with no stale events.
  FSocket->Events.clear();
  return true;
}

std::optional<json> THeadlessBrowser::Evaluate(const std::string& expression,
                                               std::chrono::milliseconds timeout) {
  return Run(expression, false, timeout);
}

std::optional<json> THeadlessBrowser::EvaluateAsUser(const std::string& expression,
                                                     std::chrono::milliseconds timeout) {
  return Run(expression, true, timeout);
}

std::optional<json> THeadlessBrowser::Run(const std::string& expression, bool gesture,
                                          std::chrono::milliseconds timeout) {
  // awaitPromise waits for a returned promise to settle, returnByValue sends the value itself as
  // JSON rather than a reference to a remote object, and userGesture is what EvaluateAsUser turns
  // on.
  auto result = Call("Runtime.evaluate",
                     {{"expression", expression},
                      {"awaitPromise", true},
                      {"returnByValue", true},
                      {"userGesture", gesture}},
                     timeout);
  if (!result)
    return std::nullopt;
  if (result->contains("exceptionDetails")) {
    const json& details = (*result)["exceptionDetails"];
    // The exception's description text when there is one, otherwise the whole details as JSON.
    FLastError = details.contains("exception")
                     ? details["exception"].value("description", details.dump())
                     : details.dump();
    return std::nullopt;
  }
  const json& value = (*result)["result"];
  // A result without "value", such as undefined, becomes JSON null, so it is still told apart from
  // a failure.
  return value.contains("value") ? value["value"] : json(nullptr);
}

bool THeadlessBrowser::WaitFor(const std::string& expression, std::chrono::milliseconds timeout,
                               const std::function<void()>& between) {
  const TClockPoint deadline = std::chrono::steady_clock::now() + timeout;
  // The do-while tries at least once even with a zero timeout, and only a JSON true counts, not
  // any truthy value; each Evaluate has its own 10 s default, so one slow try can run past the
  // overall deadline.
  do {
    auto value = Evaluate(expression);
    if (value && value->is_boolean() && value->get<bool>())
      return true;
    if (between)
      between();
    std::this_thread::sleep_for(20ms);
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

bool THeadlessBrowser::EmulatePhone(int width, int height, double scale) {
  // The && sends the touch command only when the metrics override succeeded.
  return Call("Emulation.setDeviceMetricsOverride", {{"width", width},
                                                     {"height", height},
                                                     {"deviceScaleFactor", scale},
                                                     {"mobile", true}}) &&
         Call("Emulation.setTouchEmulationEnabled", {{"enabled", true}, {"maxTouchPoints", 5}});
}

bool THeadlessBrowser::Screenshot(const std::filesystem::path& png) {
  // Allows 30 s instead of Call's 10 s default; the base64 PNG arrives as one message, within the
  // 64 MiB read limit set in Attach.
  auto shot = Call("Page.captureScreenshot", {{"format", "png"}}, 30s);
  if (!shot || !(*shot)["data"].is_string())
    return false;
  const std::string bytes = Base64Decode((*shot)["data"].get<std::string>());
  if (bytes.empty())
    return false;
  WriteFile(png, bytes);
  return true;
}

bool THeadlessBrowser::WatchForProblems() {
  // The script is registered for documents created later, so problems are collected only from the
  // next navigation on; its handlers push text for policy violations, uncaught errors and
  // unhandled promise rejections.
  return Call("Page.addScriptToEvaluateOnNewDocument", {{"source", R"(
      window.__problems = [];
      document.addEventListener('securitypolicyviolation',
        e => __problems.push('policy: ' + e.violatedDirective + ' ' + e.blockedURI));
      window.addEventListener('error', e => __problems.push('error: ' + e.message));
      window.addEventListener('unhandledrejection', e => __problems.push('rejection: ' + e.reason));
    )"}})
      .has_value();
}

} // namespace vx::test
