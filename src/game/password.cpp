/*
 * Wraps libsodium's password string functions. SodiumReady starts the library once per process.
 * HashPassword makes the Argon2id string with the interactive limits, and VerifyPassword checks a
 * candidate against a stored string.
 */
#include "game/password.h"

#include "core/log.h"
#include "core/text.h"

#include <sodium.h>

namespace vx {

namespace {

bool SodiumReady() {
  // The function-local static runs sodium_init only on the first call, and C++ makes that
  // initialisation thread-safe; later calls reuse the result.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

} // namespace

std::optional<std::string> HashPassword(std::string_view password) {
  if (!SodiumReady()) {
    Log().Error("HashPassword: the hashing library could not start");
    return std::nullopt;
  }
  char stored[crypto_pwhash_STRBYTES] = {};
  if (crypto_pwhash_str(stored, password.data(), password.size(),
                        crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
    Log().Error("HashPassword: out of memory while hashing");
    return std::nullopt;
  }
  return std::string(stored);
}

bool IsPasswordHash(std::string_view stored) {
  // Requiring a length below STRBYTES leaves room for the terminating NUL in the library's buffer
  // size.
  return StartsWith(stored, crypto_pwhash_STRPREFIX) && stored.size() < crypto_pwhash_STRBYTES;
}

bool VerifyPassword(std::string_view stored, std::string_view password) {
  if (!SodiumReady() || !IsPasswordHash(stored))
    return false;
  // The copy is needed because verification takes a NUL-terminated string, and a string_view need
  // not end in one.
  std::string terminated(stored);
  return crypto_pwhash_str_verify(terminated.c_str(), password.data(), password.size()) == 0;
}

} // namespace vx
