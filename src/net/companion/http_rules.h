#pragma once
// The companion server's rules that need no socket: which files the page
// folder offers, what a request target names, the session cookie, and the
// per-connection message budget.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace vx::companion {

// The files of the page folder, listed once: plain regular files (no links,
// no subfolders) with a content type we serve. Requests name one of these
// exactly; nothing is decoded or joined from a request.
class TPageFolder {
public:
  void Load(const std::filesystem::path& folder);
  // The file's path and content type for a listed name, or nothing.
  struct TEntry {
    std::filesystem::path Path;
    std::string ContentType;
  };
  std::optional<TEntry> Find(std::string_view name) const;
  size_t Size() const { return FEntries.size(); }

private:
  std::map<std::string, TEntry, std::less<>> FEntries;
};

// The content type served for a file name's extension, or empty.
std::string ContentTypeFor(std::string_view name);

// The path of a request target without its query ("/a?b" -> "/a").
std::string_view TargetPath(std::string_view target);

// The song id of "/covers/<digits>.jpg", or nothing.
std::optional<int32_t> CoverSongId(std::string_view path);

// The value of cookie `name` in a Cookie header, or empty.
std::string_view CookieValue(std::string_view header, std::string_view name);

// True for a token that can go into a cookie unquoted: 16 to 128 base64url
// characters.
bool IsSessionToken(std::string_view token);

// Same-origin test for a browser's Origin header: "https://" + Host, with the
// host compared without regard to ASCII case.
bool IsOwnOrigin(std::string_view origin, std::string_view host);

// Messages a connection may send: `rate` a second, `burst` at once.
class TTokenBucket {
public:
  using TClock = std::chrono::steady_clock;
  TTokenBucket(double rate, double burst, TClock::time_point now);
  // Takes one token; false when none is left.
  bool Take(TClock::time_point now);

private:
  double FRate;
  double FBurst;
  double FTokens;
  TClock::time_point FLast;
};

} // namespace vx::companion
