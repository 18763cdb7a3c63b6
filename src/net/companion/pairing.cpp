/*
 * Pairs phones with the game and keeps their sessions. The TV shows a one-time QR token and a
 * six-digit code; Pair checks the name, then the token, else the code, and on success stores a
 * phone with a fresh session token. Code tries are throttled per address and globally, and the
 * wrong or held-back tries are summarised in one log line once a burst goes quiet. Every public
 * method takes FMutex, and the private helpers run only under it.
 */
#include "net/companion/pairing.h"

#include "core/log.h"
#include "core/text.h"
#include "game/song_queue.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>

namespace vx::companion {

namespace {
// The function-local static runs sodium_init once even when several threads reach it first.
void InitSodium() {
  static const bool ready = sodium_init() >= 0;
  (void)ready; // randombytes works without it, only slower to start
}

// Short words the phone's page translates.
constexpr const char* kErrorName = "bad_name";
// Each becomes a TPairResult::Error string.
constexpr const char* kErrorFull = "phones_full";
constexpr const char* kErrorLink = "bad_token";
constexpr const char* kErrorCode = "bad_code";
constexpr const char* kErrorNothing = "no_token_or_code";
constexpr const char* kErrorWait = "try_later";

std::string Join(const std::vector<std::string>& parts, const char* between) {
  std::string text;
  for (const std::string& part : parts)
    text += (text.empty() ? "" : between) + part;
  return text;
}
} // namespace

std::string RandomToken(size_t bytes) {
  InitSodium();
  std::vector<unsigned char> raw(bytes);
  randombytes_buf(raw.data(), raw.size());
  // The encoded length includes room for a terminating zero, and the resize cuts the string at it.
  // For example, 16 random bytes give 22 characters and 32 give 43.
  std::string text(sodium_base64_ENCODED_LEN(bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING),
                   '\0');
  sodium_bin2base64(text.data(), text.size(), raw.data(), raw.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  text.resize(std::char_traits<char>::length(text.c_str()));
  // The raw bytes are wiped once only their encoded form is needed.
  sodium_memzero(raw.data(), raw.size());
  return text;
}

bool SameSecret(std::string_view a, std::string_view b) {
  // The length of a token or code is no secret; its bytes are.
  if (a.size() != b.size() || a.empty())
    return false;
  return sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

TPairing::TPairing(TClock clock) : FClock(std::move(clock)) {
  RenewToken();
  RenewCode();
}

void TPairing::RenewToken() { FToken = {RandomToken(kTokenBytes), FClock() + kTokenLifetime}; }

void TPairing::RenewCode() {
  InitSodium();
  char digits[8];
  // randombytes_uniform draws from 0 to 999999 without modulo bias, and "%06u" pads it, so 4217
  // becomes "004217". digits holds the six characters plus the zero.
  std::snprintf(digits, sizeof digits, "%06u", unsigned(randombytes_uniform(1000000)));
  FCode = {digits, FClock() + kTokenLifetime};
  // A new code starts the global wrong-code count again.
  FWrongCodes = 0;
}

void TPairing::RenewExpired() {
  const double now = FClock();
  if (now >= FToken.Expires)
    RenewToken();
  if (now >= FCode.Expires)
    RenewCode();
}

bool TPairing::UseToken(std::string_view token) {
  if (!SameSecret(token, FToken.Text))
    return false;
  // Renewing on success makes each QR token work only once.
  RenewToken();
  return true;
}

TPairing::TCodeTry TPairing::UseCode(std::string_view code, const std::string& peer) {
  const double now = FClock();
  std::erase_if(FCodeTries, [&](const auto& entry) {
    // An address is forgotten once it has tried nothing for kTokenLifetime past its next allowed
    // try, which also resets its doubling.
    return now >= entry.second.NextTry + kTokenLifetime; // quiet long enough to be forgiven
  });
  TCodeTries& tries = FCodeTries[peer];
  // A held-back try neither counts as wrong nor moves NextTry, so it does not lengthen the wait.
  if (now < FCodePausedUntil || now < tries.NextTry) {
    NoteInBurst(peer, false);
    return TCodeTry::HeldBack;
  }
  if (SameSecret(code, FCode.Text)) {
    FCodeTries.erase(peer);
    RenewCode();
    return TCodeTry::Right;
  }
  tries.NextTry =
      now + std::min(kMaxCodeTryGap, kCodeTryGap * double(1 << std::min(tries.WrongInARow, 8)));
  ++tries.WrongInARow;
  NoteInBurst(peer, true);
  // Five wrong codes from any mix of addresses replace the code and block code pairing for
  // kCodePause seconds.
  if (++FWrongCodes >= kMaxWrongCodes) {
    FCodePausedUntil = now + kCodePause;
    Log().Info("TPairing " + std::to_string(FBurst.Wrong) + " wrong codes from " +
               Join(FBurst.Peers, ", ") + ": a new code, and no code pairing for " +
               std::to_string(int(kCodePause)) + " s");
    FBurst = {};
    RenewCode();
  }
  return TCodeTry::Wrong;
}

void TPairing::NoteInBurst(const std::string& peer, bool wrong) {
  (wrong ? FBurst.Wrong : FBurst.HeldBack) += 1;
  FBurst.Last = FClock();
  const std::string shown = EscapeLineBreaks(peer);
  // At most eight distinct, escaped addresses are kept for the log line; further tries are counted
  // but their addresses are not listed.
  if (FBurst.Peers.size() < 8 &&
      std::find(FBurst.Peers.begin(), FBurst.Peers.end(), shown) == FBurst.Peers.end())
    FBurst.Peers.push_back(shown);
}

// Wrong and held-back code tries are logged once a burst of them is over,
// in one line, not one line per try.
void TPairing::LogQuietBurst() {
  // Logs only after kCodePause seconds without a new try, then clears the burst.
  if ((FBurst.Wrong == 0 && FBurst.HeldBack == 0) || FClock() < FBurst.Last + kCodePause)
    return;
  Log().Info("TPairing code tries from " + Join(FBurst.Peers, ", ") + ": " +
             std::to_string(FBurst.Wrong) + " wrong, " + std::to_string(FBurst.HeldBack) +
             " held back");
  FBurst = {};
}

TPairResult TPairing::Pair(const TPairRequest& request) {
  TPairResult result;
  // The name is checked before locking, so a bad name costs no throttling and touches no state.
  std::optional<std::string> name = CleanSingerName(request.Name);
  if (!name) {
    result.Error = kErrorName;
    return result;
  }
  std::lock_guard lock(FMutex);
  // Expired secrets are renewed first, so a token or code past its lifetime cannot match.
  RenewExpired();
  LogQuietBurst();
  if (FPhones.size() >= kMaxPhones) {
    Log().Info("TPairing refused a phone from " + EscapeLineBreaks(request.Peer) + ": six paired");
    result.Error = kErrorFull;
    return result;
  }
  // A non-empty token decides alone: a code sent along with it is ignored.
  if (!request.Token.empty()) {
    if (!UseToken(request.Token)) {
      result.Error = kErrorLink;
      return result;
    }
  } else if (!request.Code.empty()) {
    const TCodeTry tried = UseCode(request.Code, request.Peer);
    if (tried != TCodeTry::Right) {
      result.Error = tried == TCodeTry::HeldBack ? kErrorWait : kErrorCode;
      return result;
    }
  } else {
    result.Error = kErrorNothing;
    return result;
  }
  TPhone phone{FNextPhone++, *name, RandomToken(kSessionBytes)};
  Log().Info("TPairing paired phone " + std::to_string(phone.Phone) + " from " +
             EscapeLineBreaks(request.Peer));
  result = {true, phone.Phone, phone.Session, phone.Name, {}};
  FPhones.push_back(std::move(phone));
  return result;
}

std::optional<TPhoneId> TPairing::Session(std::string_view token) const {
  std::lock_guard lock(FMutex);
  std::optional<TPhoneId> found;
  // Every session is compared, so the time says nothing about which matched.
  for (const TPhone& phone : FPhones)
    if (SameSecret(token, phone.Session))
      found = phone.Phone;
  return found;
}

std::optional<std::string> TPairing::Name(TPhoneId phone) const {
  std::lock_guard lock(FMutex);
  for (const TPhone& p : FPhones)
    if (p.Phone == phone)
      return p.Name;
  return std::nullopt;
}

std::vector<TPairedPhone> TPairing::Phones() const {
  std::lock_guard lock(FMutex);
  std::vector<TPairedPhone> phones;
  for (const TPhone& p : FPhones)
    phones.push_back({p.Phone, p.Name});
  return phones;
}

bool TPairing::Revoke(TPhoneId phone) {
  std::lock_guard lock(FMutex);
  // Phone ids come from FNextPhone and are never reused, so at most one entry matches.
  auto gone = std::remove_if(FPhones.begin(), FPhones.end(),
                             [&](const TPhone& p) { return p.Phone == phone; });
  if (gone == FPhones.end())
    return false;
  FPhones.erase(gone, FPhones.end());
  Log().Info("TPairing revoked phone " + std::to_string(phone));
  return true;
}

std::string TPairing::CurrentToken() {
  std::lock_guard lock(FMutex);
  RenewExpired();
  return FToken.Text;
}

std::string TPairing::CurrentCode() {
  std::lock_guard lock(FMutex);
  RenewExpired();
  return FCode.Text;
}

} // namespace vx::companion
