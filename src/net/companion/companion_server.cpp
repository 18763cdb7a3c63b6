// Everything on Boost.Beast lives in this file, so that only it pays for
// compiling Beast.
#include "net/companion/companion_server.h"

#include "core/files.h"
#include "core/log.h"
#include "net/companion/http_rules.h"

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <nlohmann/json.hpp>
#include <openssl/ssl.h>

#include <atomic>
#include <deque>
#include <map>
#include <optional>
#include <thread>

namespace vx::companion {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using beast::error_code;

namespace {

using TTlsStream = beast::ssl_stream<beast::tcp_stream>;
using TWebSocket = websocket::stream<TTlsStream>;
using TRequest = http::request<http::string_body>;
using TResponse = http::response<http::string_body>;

// __Host-: the browser keeps it only when Secure, for Path=/ and without a
// Domain, so no other host or plain-HTTP page can set it.
constexpr std::string_view kSessionCookie = "__Host-vx_session";
// TLS 1.2 suites: forward secrecy with the certificate's EC key, AEAD only.
// (TLS 1.3 suites are all of that already.)
constexpr const char* kTls12Ciphers = "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-ECDSA-AES256-GCM-SHA384:"
                                      "ECDHE-ECDSA-CHACHA20-POLY1305";
// A cover is served only when it starts like a JPEG file.
bool LooksLikeJpeg(const std::string& bytes) {
  // Only the first three bytes are compared, and anything shorter is refused without reading past
  // its end.
  return bytes.size() >= 3 && bytes.compare(0, 3, "\xFF\xD8\xFF") == 0;
}

// Revalidate lets the browser keep a page file but ask again before using it; NoStore keeps the
// answer out of every cache.
enum class TCacheRule { Revalidate, NoStore };

// Every HTTP answer and the WebSocket handshake response go through this, so all of them carry the
// same policy headers.
void AddSecurityHeaders(TResponse& response, TCacheRule cache) {
  // 'self' covers wss:// to the page's own host and port (CSP level 3).
  response.set("Content-Security-Policy",
               "default-src 'self'; img-src 'self' data:; connect-src 'self'");
  response.set("X-Content-Type-Options", "nosniff");
  response.set("Referrer-Policy", "no-referrer");
  response.set(http::field::cache_control, cache == TCacheRule::NoStore ? "no-store" : "no-cache");
}

TResponse Answer(http::status status, std::string body, std::string_view contentType,
                 TCacheRule cache = TCacheRule::NoStore) {
  // 11 is HTTP/1.1 in Beast's version numbering.
  TResponse response{status, 11};
  response.set(http::field::content_type,
               beast::string_view(contentType.data(), contentType.size()));
  AddSecurityHeaders(response, cache);
  response.body() = std::move(body);
  return response;
}

TResponse JsonAnswer(http::status status, const nlohmann::json& body) {
  // error_handler_t::replace turns invalid UTF-8 in a host string into U+FFFD, so dump does not
  // throw.
  return Answer(status, body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace),
                "application/json");
}

TResponse ErrorAnswer(http::status status, std::string_view why) {
  return JsonAnswer(status, {{"error", why}});
}

// Every socket whose peer cannot be read is counted under "unknown", so all of them share one
// per-address limit.
std::string PeerOf(const tcp::socket& socket) {
  error_code ec;
  auto endpoint = socket.remote_endpoint(ec);
  return ec ? std::string("unknown") : endpoint.address().to_string();
}

std::string_view View(beast::string_view text) { return {text.data(), text.size()}; }

bool IsTimeout(const error_code& ec) { return ec == beast::error::timeout; }

// A string field of a JSON object: its text, empty when absent, nothing when
// present but not a string.
std::optional<std::string> StringField(const nlohmann::json& object, const char* name) {
  // Absent counts as empty, so a guest may leave out the token or the code; a number or null
  // yields nothing, and Pair refuses the request.
  auto found = object.find(name);
  if (found == object.end())
    return std::string();
  if (!found->is_string())
    return std::nullopt;
  return found->get<std::string>();
}

} // namespace

// Names for log lines; Count is not a reason and falls through to "?".
const char* DropName(TDrop reason) {
  switch (reason) {
  case TDrop::TooManyConnections: return "too many connections";
  case TDrop::Timeout: return "timeout";
  case TDrop::BadRequest: return "bad request";
  case TDrop::Oversized: return "message too large";
  case TDrop::Flood: return "too many messages";
  case TDrop::SlowReader: return "not reading";
  case TDrop::Binary: return "binary frame";
  case TDrop::HostRefused: return "refused message";
  case TDrop::Disconnected: return "disconnected by the game";
  case TDrop::Replaced: return "replaced by a newer connection of the phone";
  case TDrop::HostFailed: return "the game failed to answer";
  case TDrop::Count: break;
  }
  return "?";
}

// One accepted TCP connection, HTTP or WebSocket, as Stop() sees it.
class TConnection {
public:
  virtual ~TConnection() = default;
  virtual void Abort() = 0; // closes the socket at once
  // Disconnect(phone): a WebSocket of the phone closes, opened or not yet.
  virtual void Disconnect(TPhoneId) {}
};

// Per-event log lines, at most kDropLinesPerMinute of each kind a minute;
// the rest are counted and told in one line when the minute is over (or at
// the next such line after it, or at Stop).
class TLogLimit {
public:
  using TTime = std::chrono::steady_clock::time_point;
  // Whether to write this line; `summary` gets a line about the ones held
  // back in the minute before, if any.
  bool Allow(TTime now, std::string& summary) {
    // On the first call FStart is the epoch, so a minute opens at once with an empty summary. A
    // minute ends only when a line comes, which is why Stop flushes through Summary.
    if (now - FStart >= std::chrono::minutes(1)) {
      summary = Summary();
      FStart = now;
      FWritten = 0;
    }
    // The first kDropLinesPerMinute lines of a minute are written and the rest only counted; three
    // lines over the limit give "3 more" in the next summary.
    if (FWritten < kDropLinesPerMinute) {
      ++FWritten;
      return true;
    }
    ++FHeld;
    return false;
  }
  std::string Summary() {
    if (FHeld == 0)
      return {};
    std::string line = std::to_string(FHeld) + " more";
    // Reading the summary resets the count, so no held-back line is reported twice.
    FHeld = 0;
    return line;
  }

private:
  TTime FStart{};
  int FWritten = 0;
  int64_t FHeld = 0;
};

class TWsSession;

// The server's state. Everything is touched on the Io thread, except the atomics, which Stats,
// Running, Port and Send also read from other threads, and the fields Start sets before the thread
// begins.
class TCompanionServer::TImpl {
public:
  // Declared before Io: handlers destroyed with Io still count and unregister.
  std::atomic<int> OpenConnections{0};
  std::atomic<int> OpenWebSockets{0};
  // One counter per TDrop reason, indexed by its value; Stats copies them out.
  std::array<std::atomic<int64_t>, static_cast<size_t>(TDrop::Count)> Drops{};
  std::atomic<bool> IsRunning{false};
  std::atomic<uint16_t> ListenPort{0};
  TServerConfig Config;
  TCompanionHost* Host = nullptr;
  TPageFolder Pages;
  // Ids start at 1 and only grow, so no id is reused while a map still holds it; 0 is what
  // THttpSession reports once its slot has moved to a WebSocket.
  int64_t NextConnection = 1;
  // Server thread only.
  std::map<int64_t, std::weak_ptr<TConnection>> Connections;
  // Sockets holds only WebSockets the host welcomed in OnOpen, while Connections holds every
  // session that registered, HTTP or WebSocket.
  std::map<int64_t, std::weak_ptr<TWsSession>> Sockets;
  // Slots per peer address; an entry is erased when its count reaches zero, so the map does not
  // grow with every address seen.
  std::map<std::string, int> ConnectionsByAddress;
  std::array<TLogLimit, static_cast<size_t>(TDrop::Count) + 1> LogLimits; // the last: refusals

  // Concurrency hint 1: one thread runs every handler, so the handlers need no locks among
  // themselves.
  asio::io_context Io{1};
  ssl::context Tls{ssl::context::tls_server};
  std::optional<tcp::acceptor> Acceptor;
  std::optional<asio::steady_timer> AcceptRetry;
  // Keeps run() from returning while no operation is pending; ShutdownAll resets it.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> Work;
  std::thread Thread;

  std::string Start(const TServerConfig& config, TCompanionHost& host);
  std::string SetUpTls();
  std::string Listen();
  void Accept();
  void OnAccepted(tcp::socket socket);
  void ShutdownAll();
  void Dropped(TDrop reason, int64_t connection, const std::string& peer,
               std::string_view detail = {});
  void Refused(const std::string& line); // a request refused, rate-limited like drops
  void LogLimited(size_t kind, const char* what, const std::string& line);
  void LogHeldBack();
  // A host call that threw: logged; the caller ends what it was for.
  void HostFailed(int64_t connection, const std::string& peer, const std::exception& e);

  TResponse Route(const TRequest& request, const std::string& peer);
  TResponse Pair(const TRequest& request, const std::string& peer);
  TResponse Cover(const TRequest& request, int32_t songId);
  TResponse PageFile(std::string_view name);
  std::optional<TPhoneId> SessionOf(const TRequest& request);
};

// Holds a place among the open connections, and its address's, while any
// session owns it.
class TSlot {
public:
  // Counted from construction, so a connection counts during its TLS handshake too; when the slot
  // moves from the HTTP session to the WebSocket, the same place stays taken.
  TSlot(TCompanionServer::TImpl& server, int64_t id, std::string peer)
      : FServer(server), FId(id), FPeer(std::move(peer)) {
    ++FServer.OpenConnections;
    ++FServer.ConnectionsByAddress[FPeer];
  }
  // Runs when the session owning the slot is destroyed, on the Io thread; it also removes the id
  // from Connections, so Stop no longer reaches it.
  ~TSlot() {
    --FServer.OpenConnections;
    if (auto found = FServer.ConnectionsByAddress.find(FPeer);
        found != FServer.ConnectionsByAddress.end() && --found->second <= 0)
      FServer.ConnectionsByAddress.erase(found);
    FServer.Connections.erase(FId);
  }
  TSlot(const TSlot&) = delete;
  TSlot& operator=(const TSlot&) = delete;
  int64_t Id() const { return FId; }

private:
  TCompanionServer::TImpl& FServer;
  int64_t FId;
  std::string FPeer;
};

// An open WebSocket of a paired phone.
class TWsSession : public TConnection, public std::enable_shared_from_this<TWsSession> {
public:
  // Both budgets start full at construction; text messages and pings share FBudget, while audio
  // frames draw on FAudioBudget.
  TWsSession(TCompanionServer::TImpl& server, TTlsStream&& stream, std::unique_ptr<TSlot> slot,
             TPhoneId phone, std::string peer)
      : FServer(server), FWs(std::move(stream)), FSlot(std::move(slot)), FPhone(phone),
        FPeer(std::move(peer)),
        FBudget(server.Config.Limits.MessagesPerSecond, server.Config.Limits.MessageBurst,
                TTokenBucket::TClock::now()),
        FAudioBudget(server.Config.Limits.AudioFramesPerSecond,
                     server.Config.Limits.AudioFrameBurst, TTokenBucket::TClock::now()) {}

  TPhoneId Phone() const { return FPhone; }
  int64_t Id() const { return FSlot->Id(); }

  // Must be called on an object owned by a shared_ptr, because it calls shared_from_this.
  void Accept(TRequest request) {
    const TServerLimits& limits = FServer.Config.Limits;
    // The HTTP timer is switched off; from here the WebSocket timeouts below bound the handshake
    // and idle time.
    beast::get_lowest_layer(FWs).expires_never();
    websocket::stream_base::timeout timeouts;
    timeouts.handshake_timeout = limits.RequestTimeout;
    timeouts.idle_timeout = limits.IdleTimeout;
    timeouts.keep_alive_pings = false; // the page pings; silence means gone
    FWs.set_option(timeouts);
    FWs.set_option(websocket::stream_base::decorator([](websocket::response_type& response) {
      AddSecurityHeaders(response, TCacheRule::NoStore);
    }));
    // The message limit is kept by Read() itself, which stops reading at one
    // byte over it: Beast's own limit ends the socket with an error that does
    // not always say why.
    FWs.read_message_max(0);
    // Beast answers pings inside the read; they spend the same budget, so a
    // ping flood ends the connection too (after the read, not inside it).
    FWs.control_callback([this](websocket::frame_type kind, beast::string_view) {
      // FPingFlood makes the drop happen once even when several pings arrive in one read; the
      // abort is posted so the socket is not closed inside Beast's read.
      if (kind == websocket::frame_type::ping && !FBudget.Take(TTokenBucket::TClock::now()) &&
          !FPingFlood) {
        FPingFlood = true;
        FServer.Dropped(TDrop::Flood, Id(), FPeer, "pings");
        asio::post(FWs.get_executor(), [self = shared_from_this()] { self->Abort(); });
      }
    });
    FUpgrade = std::move(request);
    FServer.Connections[Id()] = shared_from_this(); // Stop() reaches it from now on
    // FUpgrade is a member because async_accept still reads the request after Accept returns.
    FWs.async_accept(FUpgrade, [self = shared_from_this()](error_code ec) { self->OnOpened(ec); });
  }

  void Abort() override {
    error_code ignored;
    // Shutdown and close end the TCP connection without a WebSocket close frame; End then tells
    // the host, but only if the socket had opened.
    beast::get_lowest_layer(FWs).socket().shutdown(tcp::socket::shutdown_both, ignored);
    beast::get_lowest_layer(FWs).socket().close(ignored);
    End();
  }

  void Disconnect(TPhoneId phone) override {
    if (phone != FPhone || FDisconnected)
      return;
    FDisconnected = true; // one still upgrading closes as soon as it opens
    FServer.Dropped(TDrop::Disconnected, Id(), FPeer);
    // Does nothing while the socket is still upgrading; FDisconnected then makes OnOpened refuse
    // it.
    CloseAfterQueue(websocket::close_code::normal);
  }

  // Queues a message; a connection whose queue is full is dropped.
  void Enqueue(const std::shared_ptr<const std::string>& text) {
    // Messages to a socket that is not open, or is already closing, are dropped without a word.
    if (!FOpen || FClosing)
      return;
    const TServerLimits& limits = FServer.Config.Limits;
    // Both the count and the bytes limit the queue: if MaxQueuedMessages were 64, a 65th waiting
    // message would end the connection however small it was.
    if (FOut.size() >= limits.MaxQueuedMessages ||
        FOutBytes + text->size() > limits.MaxQueuedBytes) {
      FServer.Dropped(TDrop::SlowReader, Id(), FPeer,
                      std::to_string(FOut.size()) + " messages waiting");
      Abort();
      return;
    }
    FOut.push_back(text);
    FOutBytes += text->size();
    // Only one write runs at a time; OnWritten starts the next.
    if (!FWriting)
      WriteNext();
  }

  // Closes after what is queued has gone out.
  void CloseAfterQueue(websocket::close_code code) {
    if (!FOpen || FClosing)
      return;
    // From here Enqueue and Read do nothing; the close frame waits until the current write chain
    // has emptied the queue.
    FClosing = true;
    FCloseCode = code;
    if (!FWriting)
      StartClose();
  }

private:
  void OnOpened(error_code ec) {
    // A failed handshake never opened, so the host is not told; only timeouts are counted as
    // drops.
    if (ec) {
      if (IsTimeout(ec))
        FServer.Dropped(TDrop::Timeout, Id(), FPeer, "WebSocket handshake");
      return;
    }
    TReplies replies;
    bool welcome = false, failed = false;
    // A Disconnect that came during the upgrade skips the host altogether, and the socket is
    // refused.
    if (!FDisconnected) {
      try {
        welcome = FServer.Host->OnOpen(FPhone, Id(), replies);
        if (!welcome)
          FServer.Dropped(TDrop::Disconnected, Id(), FPeer, "its session ended");
      } catch (const std::exception& e) {
        FServer.HostFailed(Id(), FPeer, e);
        failed = true;
      }
    }
    if (!welcome) {
      if (failed) // it may have been half taken in
        TellHostClosed();
      // internal_error when the host threw and policy_error when it declined; either way the TCP
      // socket closes after the close handshake.
      FWs.async_close(failed ? websocket::close_code::internal_error
                             : websocket::close_code::policy_error,
                      [self = shared_from_this()](error_code) { self->CloseSocket(); });
      return;
    }
    // Open from here on, so End runs once and the host hears OnClose.
    FOpen = true;
    ++FServer.OpenWebSockets;
    // Runs before this socket registers itself, and skips itself anyway, so the new socket is
    // never the one closed.
    ReplaceOlderSockets();
    FServer.Sockets[Id()] = shared_from_this();
    Log().Info("Companion server: phone " + std::to_string(FPhone) + " connected (connection " +
               std::to_string(Id()) + " from " + FPeer + ")");
    // The host's first replies are queued in order before the first read starts.
    for (auto& text : replies.Texts)
      Enqueue(std::make_shared<const std::string>(std::move(text)));
    Read();
  }

  // One WebSocket a phone: a page reloaded or reopened leaves its old one
  // behind, and each would get every message.
  void ReplaceOlderSockets() {
    auto sockets = FServer.Sockets; // a drop unregisters
    for (auto& [id, weak] : sockets)
      if (auto older = weak.lock(); older && older->Phone() == FPhone && older.get() != this) {
        // The older socket sends what it has queued, then closes with going_away; it keeps its own
        // slot until then.
        FServer.Dropped(TDrop::Replaced, id, older->FPeer, "by connection " + std::to_string(Id()));
        older->CloseAfterQueue(websocket::close_code::going_away);
      }
  }

  void CloseSocket() {
    error_code ignored;
    beast::get_lowest_layer(FWs).socket().close(ignored);
  }

  void TellHostClosed() {
    try {
      FServer.Host->OnClose(FPhone, Id());
    } catch (const std::exception& e) {
      FServer.HostFailed(Id(), FPeer, e);
    }
  }

  // room lets the buffer grow to one byte past MaxMessageBytes: with a limit of 4096 and 4000
  // bytes held, at most 97 more are read, so going over is always seen.
  void Read() {
    if (!FOpen || FClosing)
      return;
    const size_t room = FServer.Config.Limits.MaxMessageBytes + 1 - FIn.size();
    FWs.async_read_some(FIn, room,
                        [self = shared_from_this()](error_code ec, size_t) { self->OnRead(ec); });
  }

  void OnRead(error_code ec) {
    if (ec) {
      // Any read error ends the socket for the host; timeouts count as drops, and other errors
      // only give an info line.
      if (IsTimeout(ec))
        FServer.Dropped(TDrop::Timeout, Id(), FPeer, "no message");
      else
        Log().Info("Companion server: connection " + std::to_string(Id()) +
                   " ended: " + ec.message());
      End();
      return;
    }
    // A socket that Abort or End closed in the meantime reads nothing more.
    if (!FOpen)
      return;
    // Checked even in the middle of a message: the bytes are discarded and the socket closes with
    // too_big, without waiting for the rest.
    if (FIn.size() > FServer.Config.Limits.MaxMessageBytes) {
      FIn.consume(FIn.size());
      FServer.Dropped(TDrop::Oversized, Id(), FPeer);
      CloseAfterQueue(websocket::close_code::too_big);
      return;
    }
    // A message may arrive in pieces, and reading continues into the same buffer until Beast marks
    // it done.
    if (!FWs.is_message_done()) {
      Read();
      return;
    }
    if (!FWs.got_text()) {
      OnBinary();
      return;
    }
    // One token is taken per whole message, not per piece.
    if (!FBudget.Take(TTokenBucket::TClock::now())) {
      FIn.consume(FIn.size());
      FServer.Dropped(TDrop::Flood, Id(), FPeer);
      CloseAfterQueue(websocket::close_code::policy_error);
      return;
    }
    // Copied out so the buffer is cleared before the host call, which may throw.
    std::string text = beast::buffers_to_string(FIn.data());
    FIn.consume(FIn.size());
    TReplies replies;
    bool keep = false;
    try {
      keep = FServer.Host->OnText(FPhone, Id(), text, replies);
    } catch (const std::exception& e) {
      FServer.HostFailed(Id(), FPeer, e);
      CloseAfterQueue(websocket::close_code::internal_error);
      return;
    }
    for (auto& reply : replies.Texts)
      Enqueue(std::make_shared<const std::string>(std::move(reply)));
    // Replies queued above still go out before the close frame, because CloseAfterQueue waits for
    // the queue.
    if (!keep) {
      FServer.Dropped(TDrop::HostRefused, Id(), FPeer);
      CloseAfterQueue(websocket::close_code::policy_error);
      return;
    }
    Read();
  }

  // A binary message is a frame of a phone's microphone: handed to the host
  // as it is, on a budget of its own.
  void OnBinary() {
    if (!FAudioBudget.Take(TTokenBucket::TClock::now())) {
      FIn.consume(FIn.size());
      FServer.Dropped(TDrop::Flood, Id(), FPeer, "audio frames");
      CloseAfterQueue(websocket::close_code::policy_error);
      return;
    }
    // The view points into FIn and is valid only during the host call; the buffer is consumed
    // after it.
    const auto bytes = FIn.cdata();
    const std::string_view frame(static_cast<const char*>(bytes.data()), bytes.size());
    bool keep = false;
    try {
      keep = FServer.Host->OnBinary(FPhone, Id(), frame);
    } catch (const std::exception& e) {
      FIn.consume(FIn.size());
      FServer.HostFailed(Id(), FPeer, e);
      CloseAfterQueue(websocket::close_code::internal_error);
      return;
    }
    FIn.consume(FIn.size());
    if (!keep) {
      FServer.Dropped(TDrop::Binary, Id(), FPeer);
      CloseAfterQueue(websocket::close_code::unknown_data);
      return;
    }
    Read();
  }

  // An empty queue ends the write chain, and a close that was waiting for it starts now.
  void WriteNext() {
    if (FOut.empty()) {
      FWriting = false;
      if (FClosing)
        StartClose();
      return;
    }
    FWriting = true;
    FWs.text(true);
    FWs.async_write(asio::buffer(*FOut.front()),
                    [self = shared_from_this()](error_code ec, size_t) { self->OnWritten(ec); });
  }

  void OnWritten(error_code ec) {
    // A failed write ends the socket; the queue stays as it is, and later Enqueue calls do
    // nothing.
    if (ec) {
      FWriting = false;
      End();
      return;
    }
    // The front is popped only after its write has finished, because async_write reads from it
    // until then.
    FOutBytes -= FOut.front()->size();
    FOut.pop_front();
    WriteNext();
  }

  void StartClose() {
    // End runs after the close handshake, whether it worked or not.
    FWs.async_close(FCloseCode, [self = shared_from_this()](error_code) { self->End(); });
  }

  // The socket is gone for the host: once, however it ended.
  void End() {
    // FOpen makes End run once, although Abort, read errors, write errors and the close handshake
    // can each arrive here.
    if (!FOpen)
      return;
    FOpen = false;
    --FServer.OpenWebSockets;
    FServer.Sockets.erase(Id());
    CloseSocket();
    TellHostClosed();
    Log().Info("Companion server: phone " + std::to_string(FPhone) + " disconnected (connection " +
               std::to_string(Id()) + ")");
  }

  TCompanionServer::TImpl& FServer;
  TWebSocket FWs;
  std::unique_ptr<TSlot> FSlot;
  TPhoneId FPhone;
  std::string FPeer;
  TTokenBucket FBudget;
  TTokenBucket FAudioBudget;
  TRequest FUpgrade;
  beast::flat_buffer FIn; // one message, at most the limit and a byte
  std::deque<std::shared_ptr<const std::string>> FOut;
  size_t FOutBytes = 0;
  bool FOpen = false;
  bool FWriting = false;
  bool FClosing = false;
  bool FPingFlood = false;
  bool FDisconnected = false;
  websocket::close_reason FCloseCode{websocket::close_code::normal};
};

// A TLS connection answering HTTP requests until it upgrades or ends.
class THttpSession : public TConnection, public std::enable_shared_from_this<THttpSession> {
public:
  // The buffer holds a whole request, with the header and body at their limits, plus 1024 bytes;
  // the slot is made here, so the connection counts from accept on.
  THttpSession(TCompanionServer::TImpl& server, tcp::socket&& socket, int64_t id, std::string peer)
      : FServer(server), FPeer(std::move(peer)), FStream(std::move(socket), server.Tls),
        FSlot(std::make_unique<TSlot>(server, id, FPeer)),
        FBuffer(server.Config.Limits.MaxHeaderBytes + server.Config.Limits.MaxBodyBytes + 1024) {}

  void Run() {
    // Registered so Stop can abort it during the handshake; the weak pointer expires when the last
    // handler holding the session is done.
    FServer.Connections[FSlot->Id()] = shared_from_this();
    // HandshakeTimeout bounds the TLS handshake, and ReadRequest sets RequestTimeout afterwards.
    beast::get_lowest_layer(FStream).expires_after(FServer.Config.Limits.HandshakeTimeout);
    FStream.async_handshake(ssl::stream_base::server,
                            [self = shared_from_this()](error_code ec) { self->OnHandshake(ec); });
  }

  void Abort() override {
    error_code ignored;
    beast::get_lowest_layer(FStream).socket().close(ignored);
  }

private:
  // After Upgrade has moved the slot into the WebSocket, FSlot is null and 0 is used.
  int64_t Id() const { return FSlot ? FSlot->Id() : 0; }

  void OnHandshake(error_code ec) {
    if (ec) {
      if (IsTimeout(ec))
        FServer.Dropped(TDrop::Timeout, Id(), FPeer, "TLS handshake");
      return;
    }
    ReadRequest();
  }

  void ReadRequest() {
    const TServerLimits& limits = FServer.Config.Limits;
    // A fresh parser for each request, because a Beast parser reads one message only.
    FParser.emplace();
    FParser->header_limit(static_cast<uint32_t>(limits.MaxHeaderBytes));
    FParser->body_limit(limits.MaxBodyBytes);
    beast::get_lowest_layer(FStream).expires_after(limits.RequestTimeout);
    http::async_read(FStream, FBuffer, *FParser,
                     [self = shared_from_this()](error_code ec, size_t) { self->OnRequest(ec); });
  }

  void OnRequest(error_code ec) {
    // The client closed between requests, and a TLS shutdown answers it.
    if (ec == http::error::end_of_stream) {
      Shutdown();
      return;
    }
    if (ec) {
      // A browser keeps its connections open after the page and covers, and
      // may open some ahead: one idle to the end is closed without a word.
      if (IsTimeout(ec) && FBuffer.size() == 0 && !FParser->got_some())
        return;
      if (IsTimeout(ec))
        FServer.Dropped(TDrop::Timeout, Id(), FPeer, "HTTP request");
      else if (ec != asio::error::operation_aborted && ec != asio::ssl::error::stream_truncated &&
               ec != asio::error::eof && ec != asio::error::connection_reset)
        FServer.Dropped(TDrop::BadRequest, Id(), FPeer, ec.message());
      return;
    }
    TRequest request = FParser->release();
    // Only /ws upgrades; an upgrade request to any other path is routed as plain HTTP.
    if (websocket::is_upgrade(request) && TargetPath(View(request.target())) == "/ws") {
      Upgrade(std::move(request));
      return;
    }
    TResponse response;
    try {
      // Route may call the host, which may throw; the error answer then closes the connection.
      response = FServer.Route(request, FPeer);
    } catch (const std::exception& e) {
      FServer.HostFailed(Id(), FPeer, e);
      Refuse(ErrorAnswer(http::status::internal_server_error, "failed"));
      return;
    }
    // The connection stays open only as long as the request allows it.
    response.keep_alive(request.keep_alive());
    Write(std::move(response));
  }

  void Upgrade(TRequest request) {
    // Checked before the session is looked up, so a refused origin never reaches the host.
    if (!IsOwnOrigin(View(request[http::field::origin]), View(request[http::field::host]))) {
      FServer.Refused("WebSocket from a foreign origin refused (connection " +
                      std::to_string(Id()) + " from " + FPeer + ")");
      Refuse(ErrorAnswer(http::status::forbidden, "foreign origin"));
      return;
    }
    std::optional<TPhoneId> phone;
    try {
      phone = FServer.SessionOf(request);
    } catch (const std::exception& e) {
      FServer.HostFailed(Id(), FPeer, e);
      Refuse(ErrorAnswer(http::status::internal_server_error, "failed"));
      return;
    }
    if (!phone) {
      Refuse(ErrorAnswer(http::status::unauthorized, "not paired"));
      return;
    }
    // The stream and the slot move into the WebSocket, which keeps the place counted; this HTTP
    // session ends once its handlers let go of it.
    beast::get_lowest_layer(FStream).expires_never();
    auto socket =
        std::make_shared<TWsSession>(FServer, std::move(FStream), std::move(FSlot), *phone, FPeer);
    socket->Accept(std::move(request));
  }

  void Refuse(TResponse response) {
    // Every refusal closes the connection after the answer.
    response.keep_alive(false);
    Write(std::move(response));
  }

  void Write(TResponse response) {
    // A member because async_write reads it until its handler runs.
    FResponse = std::move(response);
    FResponse.prepare_payload();
    beast::get_lowest_layer(FStream).expires_after(FServer.Config.Limits.RequestTimeout);
    http::async_write(FStream, FResponse, [self = shared_from_this()](error_code ec, size_t) {
      if (ec)
        return;
      // need_eof holds when keep-alive is off; otherwise the next request is read on the same
      // connection.
      if (self->FResponse.need_eof())
        self->Shutdown();
      else
        self->ReadRequest();
    });
  }

  void Shutdown() {
    // The shutdown is bounded too, so a peer that never answers does not keep its slot.
    beast::get_lowest_layer(FStream).expires_after(FServer.Config.Limits.RequestTimeout);
    FStream.async_shutdown([self = shared_from_this()](error_code) {});
  }

  TCompanionServer::TImpl& FServer;
  std::string FPeer;
  TTlsStream FStream;
  std::unique_ptr<TSlot> FSlot;
  beast::flat_buffer FBuffer;
  std::optional<http::request_parser<http::string_body>> FParser;
  TResponse FResponse;
};

// ---------------------------------------------------------------------------
// The server

void TCompanionServer::TImpl::Dropped(TDrop reason, int64_t connection, const std::string& peer,
                                      std::string_view detail) {
  // Every drop is counted; only its log line is rate limited.
  ++Drops[static_cast<size_t>(reason)];
  std::string line = "dropped connection " + std::to_string(connection) + " from " + peer + " (" +
                     DropName(reason) + ")";
  if (!detail.empty())
    line += ": " + std::string(detail);
  LogLimited(static_cast<size_t>(reason), DropName(reason), line);
}

void TCompanionServer::TImpl::Refused(const std::string& line) {
  // The one limiter after those for each TDrop counts refusals.
  LogLimited(LogLimits.size() - 1, "refused requests", line);
}

void TCompanionServer::TImpl::LogLimited(size_t kind, const char* what, const std::string& line) {
  std::string summary;
  const bool write = LogLimits[kind].Allow(std::chrono::steady_clock::now(), summary);
  // The summary of the past minute is written before the current line, so the lines stay in order.
  if (!summary.empty())
    Log().Error("Companion server: " + summary + " (" + what + ") in the minute before");
  if (write)
    Log().Error("Companion server: " + line);
}

// At Stop: what the last minute held back.
void TCompanionServer::TImpl::LogHeldBack() {
  for (size_t kind = 0; kind < LogLimits.size(); ++kind) {
    std::string summary = LogLimits[kind].Summary();
    if (!summary.empty())
      Log().Error("Companion server: " + summary + " (" +
                  (kind < size_t(TDrop::Count) ? DropName(TDrop(kind)) : "refused requests") + ")");
  }
}

void TCompanionServer::TImpl::HostFailed(int64_t connection, const std::string& peer,
                                         const std::exception& e) {
  Dropped(TDrop::HostFailed, connection, peer, e.what());
}

std::string TCompanionServer::TImpl::SetUpTls() {
  // Server preference makes the order in kTls12Ciphers win over the client's order.
  Tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2 |
                  ssl::context::no_sslv3 | ssl::context::no_tlsv1 | ssl::context::no_tlsv1_1 |
                  SSL_OP_CIPHER_SERVER_PREFERENCE);
  SSL_CTX* native = Tls.native_handle();
  if (SSL_CTX_set_min_proto_version(native, TLS1_2_VERSION) != 1 ||
      SSL_CTX_set_cipher_list(native, kTls12Ciphers) != 1)
    return "cannot limit TLS to version 1.2 and strong ciphers";
  error_code ec;
  // The certificate is loaded before the key, so SSL_CTX_check_private_key can compare the two.
  Tls.use_certificate_chain_file(Config.CertificateFile.string(), ec);
  if (ec)
    return "cannot use the certificate " + PathToUtf8(Config.CertificateFile) + ": " + ec.message();
  Tls.use_private_key_file(Config.KeyFile.string(), ssl::context::pem, ec);
  if (ec)
    return "cannot use the key " + PathToUtf8(Config.KeyFile) + ": " + ec.message();
  if (SSL_CTX_check_private_key(Tls.native_handle()) != 1)
    return "the key does not match the certificate";
  return {};
}

std::string TCompanionServer::TImpl::Listen() {
  error_code ec;
  // make_address takes IPv4 or IPv6 text only; a host name such as "localhost" is refused here.
  auto address = asio::ip::make_address(Config.BindAddress, ec);
  if (ec)
    return "not an address to listen on: " + Config.BindAddress;
  tcp::endpoint endpoint(address, Config.Port);
  Acceptor.emplace(Io);
  // Each step runs only if the one before it worked, so the first error is the one reported.
  if (Acceptor->open(endpoint.protocol(), ec); !ec)
    Acceptor->set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec)
    Acceptor->bind(endpoint, ec);
  if (!ec)
    Acceptor->listen(asio::socket_base::max_listen_connections, ec);
  if (ec) {
    Acceptor.reset();
    return "cannot listen on " + Config.BindAddress + ":" + std::to_string(Config.Port) + ": " +
           ec.message();
  }
  // With port 0 in the config the system picks the port, and the real one is read back here for
  // Port().
  ListenPort = Acceptor->local_endpoint(ec).port();
  return {};
}

std::string TCompanionServer::TImpl::Start(const TServerConfig& config, TCompanionHost& host) {
  // After a Stop the thread is no longer joinable but Io is stopped, so each server object starts
  // at most once.
  if (Thread.joinable() || Io.stopped())
    return "the server was started already";
  Config = config;
  Host = &host;
  // A missing index.html is logged but does not keep the server from starting.
  Pages.Load(Config.PageFolder);
  if (!Pages.Find("index.html"))
    Log().Error("Companion server: no index.html in " + PathToUtf8(Config.PageFolder));
  std::string error = SetUpTls();
  if (error.empty())
    error = Listen();
  if (!error.empty()) {
    Log().Error("Companion server: " + error);
    return error;
  }
  // The work guard exists before run() starts, so the thread does not return at once for lack of
  // work.
  Work.emplace(Io.get_executor());
  Accept();
  IsRunning = true;
  Thread = std::thread([this] {
    // A handler that throws leaves run(); the loop logs it and runs again, so one failing
    // connection does not stop the server, and run() returns normally only after Io.stop().
    for (;;) {
      try {
        Io.run();
        return;
      } catch (const std::exception& e) {
        Log().Error(std::string("Companion server: ") + e.what());
      }
    }
  });
  Log().Info("Companion server: listening on " + Config.BindAddress + ":" +
             std::to_string(ListenPort.load()));
  return {};
}

void TCompanionServer::TImpl::Accept() {
  // Checked first: once ShutdownAll has closed the acceptor, the pending accept completes with an
  // error, and it must not retry.
  Acceptor->async_accept([this](error_code ec, tcp::socket socket) {
    if (!Acceptor || !Acceptor->is_open())
      return;
    if (!ec) {
      OnAccepted(std::move(socket));
      Accept();
      return;
    }
    // Out of descriptors and the like: try again shortly instead of spinning.
    Log().Error("Companion server: accepting failed: " + ec.message());
    // A 200 ms pause; the timer is a member so ShutdownAll can cancel it.
    AcceptRetry.emplace(Io, std::chrono::milliseconds(200));
    AcceptRetry->async_wait([this](error_code waitError) {
      if (!waitError && Acceptor && Acceptor->is_open())
        Accept();
    });
  });
}

void TCompanionServer::TImpl::OnAccepted(tcp::socket socket) {
  // Refused connections take an id too, so their log lines can name them.
  const int64_t id = NextConnection++;
  std::string peer = PeerOf(socket);
  const auto fromPeer = ConnectionsByAddress.find(peer);
  const int peerOpen = fromPeer == ConnectionsByAddress.end() ? 0 : fromPeer->second;
  std::string refusal;
  // Checked before the TLS handshake, so a refused socket costs no TLS work.
  if (OpenConnections >= Config.Limits.MaxConnections)
    refusal = std::to_string(OpenConnections.load()) + " open";
  else if (peerOpen >= Config.Limits.MaxConnectionsPerAddress)
    refusal = std::to_string(peerOpen) + " open from this address";
  if (!refusal.empty()) {
    Dropped(TDrop::TooManyConnections, id, peer, refusal);
    error_code ignored;
    socket.close(ignored);
    return;
  }
  // Small messages go out at once: a pong held back for the acknowledgement
  // of the last one would make the phone's clock look further off than it is.
  error_code ignored;
  socket.set_option(tcp::no_delay(true), ignored);
  std::make_shared<THttpSession>(*this, std::move(socket), id, std::move(peer))->Run();
}

// Runs on the Io thread, posted there by Stop, because the maps belong to that thread.
void TCompanionServer::TImpl::ShutdownAll() {
  error_code ignored;
  if (Acceptor)
    Acceptor->close(ignored);
  if (AcceptRetry)
    AcceptRetry->cancel();
  // Abort may unregister: walk a copy.
  auto connections = Connections;
  for (auto& [id, weak] : connections)
    if (auto connection = weak.lock())
      connection->Abort();
  LogHeldBack();
  Work.reset();
  // Io.stop makes run() return even with handlers pending, so the thread ends and Stop's join
  // returns.
  Io.stop();
}

std::optional<TPhoneId> TCompanionServer::TImpl::SessionOf(const TRequest& request) {
  // IsSessionToken keeps malformed cookie text from reaching the host.
  std::string_view token = CookieValue(View(request[http::field::cookie]), kSessionCookie);
  if (!IsSessionToken(token))
    return std::nullopt;
  return Host->Session(token);
}

TResponse TCompanionServer::TImpl::Route(const TRequest& request, const std::string& peer) {
  std::string_view path = TargetPath(View(request.target()));
  // Empty or relative targets are refused before any lookup.
  if (path.empty() || path.front() != '/')
    return ErrorAnswer(http::status::bad_request, "bad target");
  if (path == "/api/pair")
    return request.method() == http::verb::post
               ? Pair(request, peer)
               : ErrorAnswer(http::status::method_not_allowed, "POST only");
  // HEAD is refused too; only GET serves files.
  if (request.method() != http::verb::get)
    return ErrorAnswer(http::status::method_not_allowed, "GET only");
  if (path == "/ws")
    return ErrorAnswer(http::status::upgrade_required, "WebSocket only");
  if (auto songId = CoverSongId(path))
    return Cover(request, *songId);
  // "/" maps to index.html; any other name is looked up in Pages without its leading slash, and
  // Pages decides what exists.
  return PageFile(path == "/" ? std::string_view("index.html") : path.substr(1));
}

TResponse TCompanionServer::TImpl::PageFile(std::string_view name) {
  auto entry = Pages.Find(name);
  if (!entry)
    return ErrorAnswer(http::status::not_found, "not found");
  std::string error;
  // MaxServedFileBytes caps the read; a file that is too large or unreadable is logged and
  // answered as 404.
  auto bytes =
      ReadFileBytes(entry->Path, Config.Limits.MaxServedFileBytes, &error, TFollowLinks::No);
  if (!bytes) {
    Log().Error("Companion server: cannot read " + PathToUtf8(entry->Path) + ": " + error);
    return ErrorAnswer(http::status::not_found, "not found");
  }
  return Answer(http::status::ok, std::move(*bytes), entry->ContentType, TCacheRule::Revalidate);
}

TResponse TCompanionServer::TImpl::Cover(const TRequest& request, int32_t songId) {
  // Covers need a paired session, unlike page files.
  if (!SessionOf(request))
    return ErrorAnswer(http::status::unauthorized, "not paired");
  std::optional<std::string> bytes = Host->CoverJpeg(songId);
  if (bytes && !LooksLikeJpeg(*bytes)) {
    Log().Error("Companion server: the cover of song " + std::to_string(songId) +
                " is not a JPEG picture");
    bytes.reset();
  }
  if (!bytes)
    return ErrorAnswer(http::status::not_found, "no cover");
  return Answer(http::status::ok, std::move(*bytes), "image/jpeg");
}

TResponse TCompanionServer::TImpl::Pair(const TRequest& request, const std::string& peer) {
  std::string_view origin = View(request[http::field::origin]);
  // A request without an Origin header passes; one with a foreign Origin does not.
  if (!origin.empty() && !IsOwnOrigin(origin, View(request[http::field::host])))
    return ErrorAnswer(http::status::forbidden, "foreign origin");
  // Parsing with exceptions off returns a discarded value instead of throwing.
  auto body = nlohmann::json::parse(request.body(), nullptr, false);
  if (body.is_discarded() || !body.is_object())
    return ErrorAnswer(http::status::bad_request, "not a JSON object");
  auto token = StringField(body, "token");
  auto code = StringField(body, "code");
  auto name = StringField(body, "name");
  if (!token || !code || !name)
    return ErrorAnswer(http::status::bad_request, "token, code and name are text");
  TPairResult result = Host->Pair(TPairRequest{*token, *code, *name, peer});
  if (!result.Paired)
    return ErrorAnswer(http::status::forbidden,
                       result.Error.empty() ? std::string("not paired") : result.Error);
  // The token goes into the cookie unescaped, so it must pass the same check SessionOf applies to
  // cookies that come back.
  if (!IsSessionToken(result.Session)) {
    Log().Error("Companion server: the host's session token cannot go into a cookie");
    return ErrorAnswer(http::status::internal_server_error, "no session");
  }
  TResponse response =
      JsonAnswer(http::status::ok, {{"phone", result.Phone}, {"name", result.Name}});
  // The __Host- prefix needs Secure and Path=/ without a Domain; HttpOnly keeps the page's scripts
  // from reading the token.
  response.set(http::field::set_cookie, std::string(kSessionCookie) + "=" + result.Session +
                                            "; Secure; HttpOnly; SameSite=Strict; Path=/");
  return response;
}

// ---------------------------------------------------------------------------
// The outlet

TCompanionServer::TCompanionServer() : FImpl(std::make_unique<TImpl>()) {}

// Stop joins the thread first, so no handler runs on the TImpl being destroyed.
TCompanionServer::~TCompanionServer() { Stop(); }

std::string TCompanionServer::Start(const TServerConfig& config, TCompanionHost& host) {
  return FImpl->Start(config, host);
}

void TCompanionServer::Stop() {
  // A server that was never started, or is already stopped, has no joinable thread.
  if (!FImpl->Thread.joinable())
    return;
  // Cleared before the post, so Send and Disconnect stop queuing new work.
  FImpl->IsRunning = false;
  // ShutdownAll runs on the Io thread, because the maps belong to that thread alone.
  asio::post(FImpl->Io, [impl = FImpl.get()] { impl->ShutdownAll(); });
  FImpl->Thread.join();
  Log().Info("Companion server: stopped");
}

bool TCompanionServer::Running() const { return FImpl->IsRunning; }

uint16_t TCompanionServer::Port() const { return FImpl->ListenPort; }

TServerStats TCompanionServer::Stats() const {
  TServerStats stats;
  // Each field is read on its own, so the counts may come from slightly different moments.
  stats.OpenConnections = FImpl->OpenConnections;
  stats.OpenWebSockets = FImpl->OpenWebSockets;
  for (size_t i = 0; i < stats.Drops.size(); ++i)
    stats.Drops[i] = FImpl->Drops[i];
  return stats;
}

void TCompanionServer::Send(TPhoneId phone, std::string text) {
  if (!FImpl->IsRunning)
    return;
  // The text is shared, so every socket of the phone queues the same string without a copy.
  asio::post(FImpl->Io, [impl = FImpl.get(), phone,
                         message = std::make_shared<const std::string>(std::move(text))] {
    auto sockets = impl->Sockets; // a drop unregisters
    for (auto& [id, weak] : sockets)
      if (auto socket = weak.lock(); socket && socket->Phone() == phone)
        socket->Enqueue(message);
  });
}

void TCompanionServer::Disconnect(TPhoneId phone) {
  if (!FImpl->IsRunning)
    return;
  // Posted to the Io thread, which owns Connections.
  asio::post(FImpl->Io, [impl = FImpl.get(), phone] {
    // Every connection, not only open sockets: one still upgrading closes
    // as soon as it opens.
    auto connections = impl->Connections;
    for (auto& [id, weak] : connections)
      if (auto connection = weak.lock())
        connection->Disconnect(phone);
  });
}

} // namespace vx::companion
