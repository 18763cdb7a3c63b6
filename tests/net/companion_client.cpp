/*
 * Drives a loopback HTTPS and WebSocket client one blocking call at a time. Each method starts one
 * Asio operation on the private io_context and runs that context until the operation ends or its
 * deadline closes the socket. TState holds a single WebSocket-over-TLS-over-TCP stream, and the
 * methods climb its layers in order: ConnectTcp opens the socket, Connect adds the TLS handshake,
 * and Request or OpenSocket use the TLS layer, connecting first when the flags say a layer is
 * down. After StartDraining the context runs on a thread of its own until the destructor posts a
 * socket close and joins it.
 */
#include "net/companion_client.h"

#include "net/asio_await.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <cctype>
#include <thread>

namespace vx::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using beast::error_code;

// Owns every Beast object so the header stays free of them; Ws is emplaced in the constructor only
// after Tls is configured, because the stream is built from that context.
struct TCompanionClient::TState {
  asio::io_context Io;
  ssl::context Tls{ssl::context::tls_client};
  std::optional<websocket::stream<beast::ssl_stream<beast::tcp_stream>>> Ws;
  beast::flat_buffer Buffer;
  // Tell Connect, Request and OpenSocket which layers are already up; only a successful connect
  // sets them, and Abort clears both.
  bool TcpOpen = false;
  bool TlsOpen = false;
  // Joinable only after StartDraining, where it runs Io.run().
  std::thread Drainer;

  // The TLS layer under the WebSocket, used directly for plain HTTP requests and raw writes before
  // or instead of an upgrade.
  beast::ssl_stream<beast::tcp_stream>& Tls_() { return Ws->next_layer(); }
  // The bare socket at the bottom of the stack; closing it ends a pending operation on any layer
  // above it, which is how Await and the destructor cut waits short.
  tcp::socket& Socket() { return beast::get_lowest_layer(*Ws).socket(); }

  // Starts an operation and runs the context until it completes or the time
  // is up; a late operation is cancelled by closing the socket.
  template <typename Start> error_code Await(Start start, std::chrono::milliseconds timeout = 5s) {
    return AwaitOperation(Io, start, timeout, [this] {
      error_code ignored;
      Socket().close(ignored);
    });
  }
};

// Verification is on from the start, but a failed load of the certificate file is ignored here, so
// a wrong path shows up later as a failed handshake.
TCompanionClient::TCompanionClient(uint16_t port, std::filesystem::path certificate)
    : F(std::make_unique<TState>()), FPort(port) {
  F->Tls.set_verify_mode(ssl::verify_peer);
  error_code ignored;
  F->Tls.load_verify_file(certificate.string(), ignored);
  F->Ws.emplace(F->Io, F->Tls);
}

// Only when StartDraining ran: the close is posted so it runs on the drainer thread that runs the
// context, the pending read then fails, the read loop stops, run() runs out of work and join
// returns.
TCompanionClient::~TCompanionClient() {
  if (F->Drainer.joinable()) {
    asio::post(F->Io, [state = F.get()] {
      error_code ignored;
      state->Socket().close(ignored);
    });
    F->Drainer.join();
  }
}

std::string TCompanionClient::OwnOrigin() const {
  return "https://127.0.0.1:" + std::to_string(FPort);
}

bool TCompanionClient::ConnectTcp() {
  tcp::endpoint server(asio::ip::make_address("127.0.0.1"), FPort);
  // Await returns the error code, so the negation is true only on success; a timeout counts as
  // failure and leaves TcpOpen false.
  F->TcpOpen = !F->Await([&](auto done) { F->Socket().async_connect(server, done); });
  if (F->TcpOpen) {
    error_code ignored; // as a browser does: no small message waits
    F->Socket().set_option(tcp::no_delay(true), ignored);
  }
  return F->TcpOpen;
}

bool TCompanionClient::Connect() {
  if (!F->TcpOpen && !ConnectTcp())
    return false;
  // Combined with verify_peer from the constructor, the handshake fails unless the certificate
  // chains to the loaded file and names 127.0.0.1.
  F->Tls_().set_verify_callback(ssl::host_name_verification("127.0.0.1"));
  F->TlsOpen =
      !F->Await([&](auto done) { F->Tls_().async_handshake(ssl::stream_base::client, done); });
  return F->TlsOpen;
}

THttpReply TCompanionClient::Request(const std::string& method, const std::string& target,
                                     const std::string& body, const THeaders& headers) {
  THttpReply reply;
  // Connects on demand, so a fresh client needs only this call; on failure the reply keeps Status
  // 0.
  if (!F->TlsOpen && !Connect())
    return reply;
  // 11 is HTTP/1.1 in Beast's version numbering.
  http::request<http::string_body> request{http::string_to_verb(method), target, 11};
  request.set(http::field::host, "127.0.0.1:" + std::to_string(FPort));
  // set replaces, so a caller's header with the same name overrides the Host set above.
  for (const auto& [name, value] : headers)
    request.set(name, value);
  request.body() = body;
  request.prepare_payload();
  // A failed write or read, a timeout included, returns the empty reply with Status 0, which the
  // tests read as the server dropping the request.
  if (F->Await([&](auto done) { http::async_write(F->Tls_(), request, done); }))
    return reply;
  http::response<http::string_body> response;
  // Buffer lives in TState, so bytes read past this response stay for the next read on the same
  // connection.
  if (F->Await([&](auto done) { http::async_read(F->Tls_(), F->Buffer, response, done); }))
    return reply;
  reply.Status = static_cast<int>(response.result_int());
  // Names are lower-cased so THttpReply::Header needs one spelling; a header repeated in the
  // response keeps only its last value.
  for (const auto& field : response) {
    std::string name(field.name_string());
    for (char& c : name)
      c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    reply.Headers[name] = std::string(field.value());
  }
  reply.Body = response.body();
  return reply;
}

int TCompanionClient::OpenSocket(const std::string& cookie, std::optional<std::string> origin) {
  if (!F->TlsOpen && !Connect())
    return 0;
  // An explicitly empty origin stays empty and is then not sent at all, while no origin means the
  // server's own.
  const std::string from = origin.value_or(OwnOrigin());
  F->Ws->set_option(websocket::stream_base::decorator([&](websocket::request_type& request) {
    if (!cookie.empty())
      request.set(http::field::cookie, "__Host-vx_session=" + cookie);
    if (!from.empty())
      request.set(http::field::origin, from);
  }));
  websocket::response_type response;
  const std::string host = "127.0.0.1:" + std::to_string(FPort);
  // The error is not checked: a refused upgrade still fills response with the server's status,
  // which is the value callers compare, e.g. 401 or 403.
  F->Await([&](auto done) { F->Ws->async_handshake(response, host, "/ws", done); });
  return static_cast<int>(response.result_int());
}

bool TCompanionClient::SendText(const std::string& text) {
  // The frame type sticks to the stream for later writes, so SendText and SendBinary each set it
  // before writing.
  F->Ws->text(true);
  return !F->Await([&](auto done) { F->Ws->async_write(asio::buffer(text), done); });
}

bool TCompanionClient::SendBinary(const std::string& bytes) {
  F->Ws->binary(true);
  return !F->Await([&](auto done) { F->Ws->async_write(asio::buffer(bytes), done); });
}

bool TCompanionClient::SendPing() {
  return !F->Await([&](auto done) { F->Ws->async_ping({}, done); });
}

std::optional<std::string> TCompanionClient::ReadText(std::chrono::milliseconds timeout) {
  beast::flat_buffer message;
  error_code ec = F->Await([&](auto done) { F->Ws->async_read(message, done); }, timeout);
  // Records the code from the server's close frame for CloseCode; any other error leaves the
  // earlier value.
  if (ec == websocket::error::closed)
    FCloseCode = F->Ws->reason().code;
  if (ec)
    return std::nullopt;
  return beast::buffers_to_string(message.data());
}

// Each read gets only the time left: with 5000 ms and a message after 1200 ms, the next read waits
// about 3800 ms.
bool TCompanionClient::WaitClosed(std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left <= 0ms)
      return false;
    beast::flat_buffer message;
    error_code ec = F->Await([&](auto done) { F->Ws->async_read(message, done); }, left);
    // Only the deadline means not closed; a close frame or any other failure means the server has
    // gone.
    if (ec == asio::error::timed_out)
      return false;
    if (ec == websocket::error::closed)
      FCloseCode = F->Ws->reason().code;
    if (ec)
      return true;
  }
}

// Raw bytes below the WebSocket framing but inside TLS, so the server gets them as part of
// whatever it is parsing.
bool TCompanionClient::WriteInsideTls(const std::string& bytes) {
  return !F->Await([&](auto done) { asio::async_write(F->Tls_(), asio::buffer(bytes), done); });
}

bool TCompanionClient::WriteTcp(const std::string& bytes) {
  return !F->Await([&](auto done) { asio::async_write(F->Socket(), asio::buffer(bytes), done); });
}

// Both flags drop, so a later Connect or Request starts again from TCP on the same stream object.
void TCompanionClient::Abort() {
  error_code ignored;
  F->Socket().close(ignored);
  F->TcpOpen = F->TlsOpen = false;
}

// Each completion discards the message, counts it and queues the next read with a copy of the
// functor; the shared_ptr keeps one buffer across those copies, and the first error ends the
// chain.
void TCompanionClient::StartDraining() {
  struct TLoop {
    TCompanionClient* Client;
    std::shared_ptr<beast::flat_buffer> Buffer = std::make_shared<beast::flat_buffer>();
    void operator()(error_code ec = {}, size_t = 0) const {
      if (ec)
        return;
      Buffer->consume(Buffer->size());
      // Atomic because tests read Drained() from their own thread while this runs on Drainer.
      ++Client->FDrained;
      Client->F->Ws->async_read(*Buffer, *this);
    }
  };
  // Earlier Await calls may have left the context stopped; without restart, run() on the new
  // thread could return at once.
  F->Io.restart();
  TLoop loop{this};
  F->Ws->async_read(*loop.Buffer, loop);
  F->Drainer = std::thread([state = F.get()] { state->Io.run(); });
}

// The condition is checked before any sleep, so one already true returns at once; otherwise it is
// rechecked every 2 ms, and the result may come up to one sleep and one check after the timeout.
bool WaitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

} // namespace vx::test
