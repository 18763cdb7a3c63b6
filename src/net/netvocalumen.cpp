/*
 * Runs the version check: it fetches a JSON answer from the configured https service, takes a
 * version string out of it, and compares versions. StartVersionCheck launches RunCheck on a worker
 * thread that owns a shared TNet. TakeVersionAnswer collects the result, and GetVersionSync makes
 * the same request in the caller's thread. FMutex guards FWorker, FRunningNet, FRunning,
 * FDropRunning and FAnswer. The worker takes the lock only to deliver its answer, so anyone who
 * joins it must release the lock first. RequestVersion is the one path from response to version
 * text, and it passes on only text that IsAcceptableVersionText allows.
 */
#include "net/netvocalumen.h"

#include "core/log.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <string_view>
#include <system_error>
#include <vector>

#ifndef VX_GAME_VERSION
#error "VX_GAME_VERSION must be defined by the build"
#endif

namespace vx {

TNetVocalumen* NetVocalumen = nullptr;
namespace {

constexpr std::size_t kMaxVersionText = 32;
constexpr std::size_t kMaxServiceUrl = 2048;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Every view points into the text given to ParseVersion, so that string must outlive the result.
// IsNewerVersion keeps its const reference arguments alive for this.
struct TVersion {
  std::vector<std::string_view> Numbers; // digits only, never empty
  bool PreRelease = false;
  std::string_view PreReleaseText; // after the '-', without build metadata
};

// Parses dotted digit runs, then treats whatever follows as pre-release text. "v1.2.0-rc1+b5"
// gives Numbers {"1","2","0"} and PreReleaseText "rc1". "1.2beta" gives "beta", because the '-' is
// optional.
std::optional<TVersion> ParseVersion(std::string_view text) {
  if (!text.empty() && (text.front() == 'v' || text.front() == 'V'))
    text.remove_prefix(1);
  TVersion version;
  std::size_t pos = 0;
  for (;;) {
    std::size_t start = pos;
    while (pos < text.size() && IsDigit(text[pos]))
      ++pos;
    if (pos == start)
      return std::nullopt; // "", ".1", "1..2", "1."
    version.Numbers.push_back(text.substr(start, pos - start));
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      continue;
    }
    break;
  }
  std::string_view rest = text.substr(pos);
  // Build metadata is cut first, so "1.0+x" leaves rest empty and does not count as a pre-release.
  rest = rest.substr(0, rest.find('+'));
  if (!rest.empty()) {
    version.PreRelease = true;
    version.PreReleaseText = rest.front() == '-' ? rest.substr(1) : rest;
  }
  return version;
}

// Compares two runs of digits by value, whatever their length.
int CompareNumbers(std::string_view a, std::string_view b) {
  // Dropping leading zeros lets length decide first. "007" against "10" becomes "7" against "10",
  // which is -1, and "000" becomes empty and equals "0".
  auto strip = [](std::string_view s) {
    std::size_t first = s.find_first_not_of('0');
    return first == std::string_view::npos ? std::string_view() : s.substr(first);
  };
  a = strip(a);
  b = strip(b);
  if (a.size() != b.size())
    return a.size() < b.size() ? -1 : 1;
  return a.compare(b) < 0 ? -1 : (a.compare(b) > 0 ? 1 : 0);
}

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), IsDigit);
}

// Pre-release texts part by part between the dots: numbers by value and
// before words, words in character order, and a shorter list first.
int ComparePreRelease(std::string_view a, std::string_view b) {
  // "rc.2" against "rc.10" matches "rc", then 2 < 10, giving -1. "alpha" against "alpha.1" empties
  // a first, and the shorter list wins as -1.
  for (;;) {
    if (a.empty() || b.empty())
      return a.empty() == b.empty() ? 0 : (a.empty() ? -1 : 1);
    std::string_view partA = a.substr(0, a.find('.'));
    std::string_view partB = b.substr(0, b.find('.'));
    int order = 0;
    if (AllDigits(partA) && AllDigits(partB))
      order = CompareNumbers(partA, partB);
    else if (AllDigits(partA) != AllDigits(partB))
      order = AllDigits(partA) ? -1 : 1;
    else
      order = partA.compare(partB) < 0 ? -1 : (partA.compare(partB) > 0 ? 1 : 0);
    if (order != 0)
      return order;
    // The min keeps the last part, which has no trailing dot, from removing past the end.
    a.remove_prefix(std::min(a.size(), partA.size() + 1));
    b.remove_prefix(std::min(b.size(), partB.size() + 1));
  }
}

// The value at a dotted path of member names, descended from the root object.
const nlohmann::json* FindPath(const nlohmann::json& root, std::string_view path) {
  // "versions.stable.name" descends one member per loop pass. Reaching a non-object or a missing
  // member at any step gives null.
  const nlohmann::json* node = &root;
  while (true) {
    std::string_view name = path.substr(0, path.find('.'));
    if (!node->is_object())
      return nullptr;
    auto member = node->find(std::string(name));
    if (member == node->end())
      return nullptr;
    node = &*member;
    // On the last name find returned npos, so the name is the whole remaining path.
    if (name.size() == path.size())
      return node;
    path.remove_prefix(name.size() + 1);
  }
}

} // namespace

// The #error above guarantees the build supplies this macro.
const char* GameVersion() { return VX_GAME_VERSION; }

// Example: "1.10.0" against "1.9.3" compares 1=1, then "10" against "9" by length, giving true.
// "1.2" against "1.2.0" pads with "0", finds equal numbers and no pre-release, giving false.
bool IsNewerVersion(const std::string& remote, const std::string& local) {
  auto r = ParseVersion(remote);
  auto l = ParseVersion(local);
  if (!r || !l)
    return false;
  std::size_t parts = std::max(r->Numbers.size(), l->Numbers.size());
  for (std::size_t i = 0; i < parts; ++i) {
    std::string_view a = i < r->Numbers.size() ? r->Numbers[i] : "0";
    std::string_view b = i < l->Numbers.size() ? l->Numbers[i] : "0";
    if (int order = CompareNumbers(a, b); order != 0)
      return order > 0;
  }
  if (r->PreRelease != l->PreRelease)
    return !r->PreRelease; // the release itself is newer than its pre-releases
  // Both are pre-releases here, or both are releases; equal releases give false.
  return r->PreRelease && ComparePreRelease(r->PreReleaseText, l->PreReleaseText) > 0;
}

bool IsAcceptableVersionText(const std::string& text) {
  if (text.empty() || text.size() > kMaxVersionText)
    return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    return IsDigit(c) || IsLetter(c) || c == '.' || c == '+' || c == '-';
  });
}

bool TNetVocalumen::IsSecureServiceUrl(const std::string& url) {
  constexpr std::string_view scheme = "https://";
  if (url.size() <= scheme.size() || url.size() > kMaxServiceUrl)
    return false;
  for (std::size_t i = 0; i < scheme.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
      return false;
  // Rejects spaces, control bytes and DEL. Bytes from 0x80 up pass, because they are compared as
  // unsigned.
  const bool plain = std::all_of(url.begin(), url.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7f;
  });
  // A host must follow the scheme: "https:///path" names none.
  return plain && url[scheme.size()] != '/';
}

namespace {

TNetLimits HttpsOnly(TNetLimits limits) {
  limits.HttpsOnly = true;
  return limits;
}

} // namespace

// FLimits is const, so HttpsOnly has to be forced here in the initializer.
TNetVocalumen::TNetVocalumen(std::string serviceUrl, TNetLimits limits)
    : FServiceUrl(std::move(serviceUrl)), FLimits(HttpsOnly(std::move(limits))) {}

TNetVocalumen::~TNetVocalumen() {
  std::unique_lock lock(FMutex);
  EndRunningCheck(lock);
}

void TNetVocalumen::EndRunningCheck(std::unique_lock<std::mutex>& lock) {
  if (FRunningNet)
    FRunningNet->Cancel(); // wakes the request, which ends at once
  if (!FWorker.joinable())
    return;
  // Moving the thread out empties FWorker before the lock is dropped, so no other caller tries to
  // join the same thread.
  std::thread worker = std::move(FWorker);
  // The thread takes the lock to deliver its answer.
  lock.unlock();
  worker.join();
  lock.lock();
}

std::string TNetVocalumen::Agent() const { return std::string("Vocalumen ") + GameVersion(); }

void TNetVocalumen::StartVersionCheck(bool enabled) {
  std::unique_lock lock(FMutex);
  // A running check whose answer is still wanted is left alone. One being switched off, or already
  // being dropped, falls through and is ended.
  if (FRunning && enabled && !FDropRunning)
    return;
  if (FRunning)
    FDropRunning = true;
  // After this returns FRunning is false, because the thread cleared it before being joined.
  EndRunningCheck(lock); // a finished thread, or one whose answer is dropped
  FDropRunning = false;
  FAnswer.reset();
  if (!enabled || !IsSecureServiceUrl(FServiceUrl)) {
    if (!enabled)
      Log().Info("TNetVocalumen.StartVersionCheck: the version check is off");
    else if (FServiceUrl.empty())
      Log().Info("TNetVocalumen.StartVersionCheck: no version service is set, no check");
    else
      Log().Error("TNetVocalumen.StartVersionCheck: the version service is not an https:// "
                  "address, no check");
    // An empty answer marks "no check" so that the menu's next poll sees a result.
    FAnswer = std::string();
    return;
  }
  try {
    // The lambda holds its own shared_ptr, so the client outlives FRunningNet being reset by
    // RunCheck or by the catch below.
    auto net = std::make_shared<TNet>(FLimits);
    net->SetAgent(Agent());
    FRunningNet = net;
    FRunning = true;
    FWorker = std::thread([this, net] { RunCheck(*net); });
  } catch (const std::exception& e) {
    Log().Error(std::string("TNetVocalumen.StartVersionCheck: cannot start the check: ") +
                e.what());
    FRunningNet.reset();
    FRunning = false;
    FAnswer = std::string();
  }
}

std::optional<std::string> TNetVocalumen::TakeVersionAnswer() {
  std::lock_guard lock(FMutex);
  // A moved-from optional still holds a value, so the reset is what makes the next call return
  // none.
  std::optional<std::string> answer = std::move(FAnswer);
  FAnswer.reset();
  return answer;
}

bool TNetVocalumen::CheckRunning() const {
  std::lock_guard lock(FMutex);
  return FRunning;
}

// Every exception is caught, because one escaping a thread function calls std::terminate.
void TNetVocalumen::RunCheck(TNet& net) {
  std::string version;
  try {
    version = RequestVersion(net);
  } catch (...) {
    Log().Error("TNetVocalumen.RunCheck: the check failed unexpectedly");
    version.clear();
  }
  std::lock_guard lock(FMutex);
  // A dropped check still clears FRunning and FRunningNet, so the joiner and later starts see it
  // as ended.
  if (!FDropRunning)
    FAnswer = std::move(version);
  FRunning = false;
  FRunningNet.reset();
}

// Uses its own client and never touches FMutex or the background state, so it can run beside a
// running check.
std::string TNetVocalumen::GetVersionSync() const {
  if (!IsSecureServiceUrl(FServiceUrl))
    return std::string();
  try {
    TNet net(FLimits);
    net.SetAgent(Agent());
    return RequestVersion(net);
  } catch (const std::exception& e) {
    Log().Error(std::string("TNetVocalumen.GetVersionSync: ") + e.what());
    return std::string();
  }
}

std::string TNetVocalumen::RequestVersion(TNet& net) const {
  auto answer = net.GetSyncJSON(FServiceUrl);
  if (!answer)
    return std::string(); // TNet has logged why
  const nlohmann::json* value = FindPath(*answer, kVersionPath);
  if (!value) {
    Log().Info(std::string("TNetVocalumen.GetVersion: the answer has no ") + kVersionPath);
    return std::string();
  }
  if (!value->is_string()) {
    Log().Info(std::string("TNetVocalumen.GetVersion: ") + kVersionPath + " is not a string");
    return std::string();
  }
  const std::string& text = value->get_ref<const std::string&>();
  if (text.empty()) {
    Log().Info("TNetVocalumen.GetVersion: the service names no version");
    return std::string();
  }
  // The version is logged only after this check, so a log line carries at most 32 characters of
  // digits, letters, '.', '+' or '-'.
  if (!IsAcceptableVersionText(text)) {
    Log().Info("TNetVocalumen.GetVersion: the version text is not acceptable, ignored");
    return std::string();
  }
  Log().Info("TNetVocalumen.GetVersion: the stable version is " + text);
  return text;
}

} // namespace vx
