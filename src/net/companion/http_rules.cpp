/*
 * Small rules the companion's HTTP server applies to requests. They map file extensions to content
 * types, list which files of a page folder may be served, and read a song id from a cover path.
 * They also pull a cookie out of a Cookie header, check a session token's shape and an Origin
 * against the host, and limit a rate with a token bucket. The free functions hold no state.
 * TPageFolder keeps the listing from its last Load, and TTokenBucket keeps its tokens and the time
 * they were last counted.
 */
#include "net/companion/http_rules.h"

#include "core/files.h"
#include "core/log.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vx::companion {

namespace {

// Only A to Z are lowered, so bytes outside ASCII letters are compared exactly.
char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return LowerAscii(x) == LowerAscii(y);
         });
}

bool IsBase64Url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '_';
}

} // namespace

std::string ContentTypeFor(std::string_view name) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".json", "application/json"},
      {".webmanifest", "application/manifest+json"},
      {".ico", "image/x-icon"},
  }};
  // The name must be longer than the extension, so ".html" alone has no type; the match ignores
  // case, so "INDEX.HTML" is served as text/html.
  for (const auto& [extension, type] : kTypes)
    if (name.size() > extension.size() &&
        EqualIgnoringAsciiCase(name.substr(name.size() - extension.size()), extension))
      return std::string(type);
  return {};
}

void TPageFolder::Load(const std::filesystem::path& folder) {
  // The entries are cleared first, so a reload forgets files that were removed.
  FEntries.clear();
  std::error_code ec;
  // An error while listing stops the loop, and that error is logged after it.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
       it.increment(ec)) {
    std::error_code statusError;
    // symlink_status: a link is never listed, wherever it points.
    if (!std::filesystem::is_regular_file(it->symlink_status(statusError)) || statusError)
      continue;
    std::string name = PathToUtf8(it->path().filename());
    std::string type = ContentTypeFor(name);
    // A file is listed only when it has a known type, passes IsPlainFileName and does not start
    // with a dot.
    if (type.empty() || !IsPlainFileName(name) || name.front() == '.')
      continue;
    FEntries.emplace(name, TEntry{it->path(), type});
  }
  if (ec)
    Log().Error("Companion server: cannot list the page folder " + PathToUtf8(folder) + ": " +
                ec.message());
}

std::optional<TPageFolder::TEntry> TPageFolder::Find(std::string_view name) const {
  auto found = FEntries.find(name);
  if (found == FEntries.end())
    return std::nullopt;
  return found->second;
}

// This strips the query: "/covers/12.jpg?v=3" becomes "/covers/12.jpg", and a target without '?'
// is kept whole.
std::string_view TargetPath(std::string_view target) { return target.substr(0, target.find('?')); }

std::optional<int32_t> CoverSongId(std::string_view path) {
  constexpr std::string_view kPrefix = "/covers/";
  constexpr std::string_view kSuffix = ".jpg";
  if (path.size() <= kPrefix.size() + kSuffix.size() || path.substr(0, kPrefix.size()) != kPrefix ||
      path.substr(path.size() - kSuffix.size()) != kSuffix)
    return std::nullopt;
  std::string_view digits =
      path.substr(kPrefix.size(), path.size() - kPrefix.size() - kSuffix.size());
  // Allowing at most nine digits keeps id × 10 within int32, since 999999999 fits. Leading zeros
  // pass, so "007" gives 7.
  if (digits.size() > 9 ||
      !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return std::nullopt;
  int32_t id = 0;
  for (char c : digits)
    id = id * 10 + (c - '0');
  return id;
}

// Each ';'-separated pair loses its leading spaces and tabs, and its name is compared with case
// kept. The first match wins with trailing blanks removed, so "a=1; sid=xyz " gives "xyz". A
// missing cookie gives an empty view, the same as an empty value.
std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    header = end == std::string_view::npos ? std::string_view() : header.substr(end + 1);
    while (!pair.empty() && (pair.front() == ' ' || pair.front() == '\t'))
      pair.remove_prefix(1);
    size_t equals = pair.find('=');
    if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
      std::string_view value = pair.substr(equals + 1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t'))
        value.remove_suffix(1);
      return value;
    }
  }
  return {};
}

// Between 16 and 128 characters, all from the base64url alphabet, with no '=' padding.
bool IsSessionToken(std::string_view token) {
  return token.size() >= 16 && token.size() <= 128 &&
         std::all_of(token.begin(), token.end(), IsBase64Url);
}

bool IsOwnOrigin(std::string_view origin, std::string_view host) {
  constexpr std::string_view kScheme = "https://";
  return !host.empty() && origin.size() == kScheme.size() + host.size() &&
         EqualIgnoringAsciiCase(origin.substr(0, kScheme.size()), kScheme) &&
         EqualIgnoringAsciiCase(origin.substr(kScheme.size()), host);
}

TTokenBucket::TTokenBucket(double rate, double burst, TClock::time_point now)
    : FRate(rate), FBurst(burst), FTokens(burst), FLast(now) {}

bool TTokenBucket::Take(TClock::time_point now) {
  // When time has not moved forward, nothing is refilled and FLast is not moved back.
  if (now > FLast) {
    std::chrono::duration<double> passed = now - FLast;
    // The refill is capped at the burst: at a rate of 20, 0.1 seconds adds 2 tokens.
    FTokens = std::min(FBurst, FTokens + passed.count() * FRate);
    FLast = now;
  }
  if (FTokens < 1.0)
    return false;
  FTokens -= 1.0;
  return true;
}

} // namespace vx::companion
