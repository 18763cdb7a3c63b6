#pragma once
// What the companion server asks of the rest of the game. The server owns
// sockets, TLS, HTTP, WebSocket framing and every limit on them; whatever is
// about pairing, sessions, the library and the queue it hands to a host.
// Every call comes on the server's thread and must not block for long. A
// call that throws ends the connection it was for (the host still hears
// OnClose for an open socket).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::companion {

using TPhoneId = int32_t;

// A POST /api/pair request: the parsed body and who sent it.
struct TPairRequest {
  std::string Token; // from the QR code's address, or empty
  std::string Code;  // typed by the guest, or empty
  std::string Name;  // the guest's name
  std::string Peer;  // the client's address, for rate limits and the log
};

struct TPairResult {
  bool Paired = false;
  TPhoneId Phone = -1;
  std::string Session; // the session token, for the cookie
  std::string Name;    // the name as kept (trimmed)
  std::string Error;   // for the guest, when not paired
};

// The messages a host sends back on one connection, in order.
struct TReplies {
  std::vector<std::string> Texts;
};

class TCompanionHost {
public:
  virtual ~TCompanionHost() = default;

  virtual TPairResult Pair(const TPairRequest& request) = 0;
  // The phone a session token belongs to, while it is valid.
  virtual std::optional<TPhoneId> Session(std::string_view token) = 0;
  // A phone's WebSocket opened (`connection` is the server's own number for
  // it); what to send first. False closes it at once (its session ended
  // while it was opening); no OnClose follows then.
  virtual bool OnOpen(TPhoneId phone, int64_t connection, TReplies& replies) = 0;
  // One text message from an open WebSocket; what to answer. False drops the
  // connection (a malformed or hostile message), after the replies.
  virtual bool OnText(TPhoneId phone, int64_t connection, std::string_view text,
                      TReplies& replies) = 0;
  // One binary message (a frame of the phone's microphone). False drops the
  // connection. A host without microphones refuses them all.
  virtual bool OnBinary(TPhoneId /*phone*/, int64_t /*connection*/, std::string_view /*frame*/) {
    return false;
  }
  virtual void OnClose(TPhoneId phone, int64_t connection) = 0;
  // The cover of song `songId` as JPEG bytes, if it has one.
  virtual std::optional<std::string> CoverJpeg(int32_t songId) = 0;
};

// What the host may ask of the server from any thread.
class TCompanionOutlet {
public:
  virtual ~TCompanionOutlet() = default;
  // Queues a text message for every open connection of `phone`.
  virtual void Send(TPhoneId phone, std::string text) = 0;
  // Closes every connection of `phone` (after sending what is queued).
  virtual void Disconnect(TPhoneId phone) = 0;
};

} // namespace vx::companion
