#pragma once
// Pairing phones with the game: the one-time token in the TV's QR code, the
// six-digit code shown beside it, and the session token each paired phone
// keeps in a cookie. Locked inside: the server's thread pairs while the game
// thread revokes. No token or code is ever written to the log.

#include "net/companion/companion_clock.h"
#include "net/companion/companion_host.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vx::companion {

// Random bytes (libsodium) written as base64url without padding.
std::string RandomToken(size_t bytes);
// Equal texts, compared in time that does not depend on where they differ.
bool SameSecret(std::string_view a, std::string_view b);

struct TPairedPhone {
  TPhoneId Phone = -1;
  std::string Name;
};

class TPairing {
public:
  static constexpr double kTokenLifetime = 600; // seconds, the QR token's and the code's
  static constexpr int32_t kMaxWrongCodes = 5;  // over all phones: then a new code and a pause
  static constexpr double kCodePause = 30;      // seconds without code pairing for anybody
  static constexpr double kCodeTryGap = 1;      // seconds between one address's code tries,
  static constexpr double kMaxCodeTryGap = 30;  // doubled by each wrong code up to this
  static constexpr size_t kMaxPhones = 6;
  static constexpr size_t kTokenBytes = 16;   // 128 bits
  static constexpr size_t kSessionBytes = 32; // 256 bits

  explicit TPairing(TClock clock = SteadySeconds());

  // Pairs by the request's token, else by its code. A used token or code is
  // replaced at once. Code tries are held back (QR tokens are not): one
  // address waits a second after a try, twice as long after each wrong code
  // in a row; five wrong codes from anybody give a new code and pause code
  // pairing for everybody. Errors are short words the phone's page
  // translates: bad_name, phones_full, bad_token, bad_code, try_later,
  // no_token_or_code.
  TPairResult Pair(const TPairRequest& request);
  // The phone a session token belongs to, until it is revoked.
  std::optional<TPhoneId> Session(std::string_view token) const;
  std::optional<std::string> Name(TPhoneId phone) const;
  std::vector<TPairedPhone> Phones() const;
  // Ends the phone's session; false when there was none.
  bool Revoke(TPhoneId phone);

  // What the TV shows now, renewed when it expired.
  std::string CurrentToken();
  std::string CurrentCode();

private:
  struct TSecret {
    std::string Text;
    double Expires = 0;
  };
  struct TPhone {
    TPhoneId Phone;
    std::string Name;
    std::string Session;
  };

  // One address's code tries.
  struct TCodeTries {
    double NextTry = 0;
    int32_t WrongInARow = 0;
  };
  // Code tries that went wrong or were held back since the last log line.
  struct TCodeBurst {
    int32_t Wrong = 0;
    int32_t HeldBack = 0;
    double Last = 0;
    std::vector<std::string> Peers;
  };
  enum class TCodeTry { Right, Wrong, HeldBack };

  void RenewToken();
  void RenewCode();
  void RenewExpired();
  bool UseToken(std::string_view token);
  TCodeTry UseCode(std::string_view code, const std::string& peer);
  void NoteInBurst(const std::string& peer, bool wrong);
  void LogQuietBurst();

  TClock FClock;
  mutable std::mutex FMutex;
  TSecret FToken, FCode;
  int32_t FWrongCodes = 0;
  double FCodePausedUntil = 0;
  std::map<std::string, TCodeTries> FCodeTries; // by address
  TCodeBurst FBurst;
  TPhoneId FNextPhone = 1;
  std::vector<TPhone> FPhones;
};

} // namespace vx::companion
