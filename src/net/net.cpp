/*
 * Makes synchronous HTTP(S) GET requests through libcurl's multi interface, so that Cancel on
 * another thread can wake a waiting request at once. Perform builds one easy handle per request
 * with the protocol, certificate, time and size limits from TNetLimits, and then drives it until
 * libcurl reports it done. WriteBody appends the answer within MaxBodyBytes, and TransferInfo
 * aborts the transfer once the cancel flag is set. GetSyncString and GetSyncJSON wrap Perform,
 * turning every failure or exception into an empty string or nullopt.
 */
#include "net/net.h"

#include "core/log.h"

#include <curl/curl.h>

#include <exception>
#include <mutex>

namespace vx {
namespace {

std::once_flag GlobalInitOnce;
bool GlobalInitOk = false;

// libcurl wants its global set-up done once before any handle exists.
bool GlobalInit() {
  // call_once makes concurrent first constructions wait for one curl_global_init, and a failure is
  // remembered for every later TNet.
  std::call_once(GlobalInitOnce, [] {
    GlobalInitOk = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
    if (!GlobalInitOk)
      Log().Error("TNet.Create: curl_global_init failed, no network requests will be made");
  });
  return GlobalInitOk;
}

// Shared with both callbacks through their user pointers. Body is the caller's string and
// Cancelled is the TNet's flag, and both outlive the transfer inside Perform.
struct TTransfer {
  std::string* Body;
  std::size_t MaxBytes;
  const std::atomic<bool>* Cancelled;
  bool TooLarge = false;
};

// Returning less than was handed over makes libcurl end the transfer.
size_t WriteBody(char* data, size_t size, size_t count, void* user) noexcept {
  auto& transfer = *static_cast<TTransfer*>(user);
  const size_t bytes = size * count;
  if (transfer.Cancelled->load())
    return 0;
  // Body never grows past MaxBytes, so the subtraction cannot wrap. For example, with MaxBytes
  // 1000, a 900-byte body and a 200-byte chunk, 200 > 100 sets TooLarge and stops the transfer.
  if (bytes > transfer.MaxBytes - transfer.Body->size()) {
    transfer.TooLarge = true;
    return 0;
  }
  // The callback is noexcept and called from C, so a failed allocation ends the transfer instead
  // of throwing.
  try {
    transfer.Body->append(data, bytes);
  } catch (...) {
    return 0;
  }
  return bytes;
}

int TransferInfo(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) noexcept {
  // A non-zero return makes libcurl abort with CURLE_ABORTED_BY_CALLBACK.
  return static_cast<TTransfer*>(user)->Cancelled->load() ? 1 : 0;
}

std::string Describe(CURLcode code, const char* errorBuffer) {
  // The error buffer usually names the host or certificate problem, while curl_easy_strerror only
  // names the code.
  return errorBuffer[0] != '\0' ? std::string(errorBuffer) : std::string(curl_easy_strerror(code));
}

} // namespace

TNet::TNet(TNetLimits limits) : FLimits(limits) {
  if (GlobalInit())
    FMulti = curl_multi_init();
  if (!FMulti)
    Log().Error("TNet.Create: no transfer handle, no network requests will be made");
}

TNet::~TNet() {
  if (FMulti)
    curl_multi_cleanup(static_cast<CURLM*>(FMulti));
}

void TNet::Cancel() {
  // The flag is set before the wakeup, so the polling loop checks it as soon as it wakes.
  FCancelled.store(true);
  if (FMulti)
    curl_multi_wakeup(static_cast<CURLM*>(FMulti));
}

bool TNet::Perform(const std::string& url, std::string& body) {
  body.clear();
  auto* multi = static_cast<CURLM*>(FMulti);
  if (!multi)
    return false;
  // While the flag is set, no request starts.
  if (FCancelled.load()) {
    Log().Info("TNet.GetSyncString: cancelled before the request to " + url);
    return false;
  }
  CURL* easy = curl_easy_init();
  if (!easy) {
    Log().Error("TNet.GetSyncString: no request handle for " + url);
    return false;
  }

  TTransfer transfer{&body, FLimits.MaxBodyBytes, &FCancelled};
  char errorBuffer[CURL_ERROR_SIZE] = "";
  CURLcode set = CURLE_OK;
  // Once one setopt fails, later ones are skipped and that first error is kept for the check
  // below.
  auto option = [&](CURLoption name, auto value) {
    if (set == CURLE_OK)
      set = curl_easy_setopt(easy, name, value);
  };
  option(CURLOPT_URL, url.c_str());
  const char* protocols = FLimits.HttpsOnly ? "https" : "http,https";
  option(CURLOPT_PROTOCOLS_STR, protocols);
  option(CURLOPT_REDIR_PROTOCOLS_STR, protocols);
  option(CURLOPT_SSL_VERIFYPEER, 1L);
  option(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!FLimits.TrustedCertificates.empty())
    option(CURLOPT_CAINFO, FLimits.TrustedCertificates.c_str());
  // Redirects are not followed, so a 3xx answer reaches the status check and fails.
  option(CURLOPT_FOLLOWLOCATION, 0L);
  option(CURLOPT_HTTPGET, 1L);
  option(CURLOPT_NOSIGNAL, 1L);
  option(CURLOPT_CONNECTTIMEOUT_MS, FLimits.ConnectTimeoutMs);
  option(CURLOPT_TIMEOUT_MS, FLimits.TotalTimeoutMs);
  // libcurl can refuse an answer whose announced size is too large before it reads it, which gives
  // CURLE_FILESIZE_EXCEEDED.
  option(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(FLimits.MaxBodyBytes));
  option(CURLOPT_WRITEFUNCTION, &WriteBody);
  option(CURLOPT_WRITEDATA, static_cast<void*>(&transfer));
  // Progress must be switched on for TransferInfo to be called.
  option(CURLOPT_NOPROGRESS, 0L);
  option(CURLOPT_XFERINFOFUNCTION, &TransferInfo);
  option(CURLOPT_XFERINFODATA, static_cast<void*>(&transfer));
  // The buffer is on this stack, and the handle is cleaned up before Perform returns.
  option(CURLOPT_ERRORBUFFER, errorBuffer);
  if (!FAgent.empty())
    option(CURLOPT_USERAGENT, FAgent.c_str());
  // A name lookup that hangs must not hold this thread past the time limit:
  // let libcurl leave its resolver thread behind instead of waiting for it.
  curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
  if (set != CURLE_OK) {
    // Never send a request without all of its limits.
    Log().Error("TNet.GetSyncString: cannot set up the request to " + url + ": " +
                curl_easy_strerror(set));
    curl_easy_cleanup(easy);
    return false;
  }

  bool ok = false;
  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    Log().Error("TNet.GetSyncString: cannot start the request to " + url);
    curl_easy_cleanup(easy);
    return false;
  }
  // If the loop ends without a DONE message for this handle, finished stays false and this value
  // is not used.
  CURLcode result = CURLE_ABORTED_BY_CALLBACK;
  bool finished = false;
  while (!FCancelled.load()) {
    int running = 0;
    CURLMcode step = curl_multi_perform(multi, &running);
    if (step != CURLM_OK) {
      Log().Error(std::string("TNet.GetSyncString: ") + curl_multi_strerror(step) + " for " + url);
      break;
    }
    // Only this one handle is on the multi handle, so no running transfers means it is done; its
    // messages are drained before the loop ends.
    if (running == 0) {
      int queued = 0;
      while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
          result = message->data.result;
          finished = true;
        }
      }
      break;
    }
    // Cancel wakes this wait at once; the time limits are libcurl's.
    if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK)
      break;
  }

  // A cancel is reported as such even if libcurl already finished, and the body is discarded.
  if (FCancelled.load()) { // whether or not libcurl saw it first
    Log().Info("TNet.GetSyncString: the request to " + url + " was cancelled");
  } else if (!finished) {
    Log().Error("TNet.GetSyncString: the request to " + url + " ended without a result");
  } else if (transfer.TooLarge || result == CURLE_FILESIZE_EXCEEDED) {
    Log().Info("TNet.GetSyncString: the answer from " + url + " is longer than " +
               std::to_string(FLimits.MaxBodyBytes) + " bytes");
  } else if (result == CURLE_OPERATION_TIMEDOUT) {
    Log().Info("TNet.GetSyncString: no answer from " + url + " within the time limit");
  } else if (result != CURLE_OK) {
    Log().Info("TNet.GetSyncString: " + url + ": " + Describe(result, errorBuffer));
  } else {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    // Only a 2xx status counts as success.
    if (status >= 200 && status < 300)
      ok = true;
    else
      Log().Info("TNet.GetSyncString: HTTP status " + std::to_string(status) + " from " + url);
  }
  // The handle is removed from the multi handle before it is freed.
  curl_multi_remove_handle(multi, easy);
  curl_easy_cleanup(easy);
  // A failed request never hands back a partial body.
  if (!ok)
    body.clear();
  return ok;
}

std::string TNet::GetSyncString(const std::string& url) {
  std::string body;
  try {
    // An empty string stands for failure as well as for an empty answer.
    if (!Perform(url, body))
      body.clear();
  } catch (const std::exception& e) {
    Log().Error(std::string("TNet.GetSyncString: ") + e.what());
    body.clear();
  }
  return body;
}

std::optional<nlohmann::json> TNet::GetSyncJSON(const std::string& url) {
  try {
    std::string body;
    if (!Perform(url, body))
      return std::nullopt;
    // With exceptions off, invalid JSON yields a discarded value rather than throwing.
    auto value = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
    if (value.is_discarded()) {
      Log().Info("TNet.GetSyncJSON: the answer from " + url + " is not JSON");
      return std::nullopt;
    }
    return value;
  } catch (const std::exception& e) {
    Log().Error(std::string("TNet.GetSyncJSON: ") + e.what());
    return std::nullopt;
  }
}

} // namespace vx
