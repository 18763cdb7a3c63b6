#pragma once
// Profile passwords are kept only as salted, slow hashes (Argon2id through
// libsodium, in its self-describing "$argon2id$..." text form), so the clear
// text is never written to a file, shown or logged.

#include <optional>
#include <string>
#include <string_view>

namespace vx {

// The stored form of `password`, with a fresh random salt; nothing when the
// hashing library is unavailable or out of memory.
std::optional<std::string> HashPassword(std::string_view password);

// True when `stored` is a hash made by HashPassword (and not a clear text
// left by an older version of the game).
bool IsPasswordHash(std::string_view stored);

// True when `password` matches the stored hash. A stored value that is not
// a hash never matches.
bool VerifyPassword(std::string_view stored, std::string_view password);

} // namespace vx
