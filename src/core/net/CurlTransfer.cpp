#include "net/CurlTransfer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "foundation/Cancelled.h"
#include "net/CurlLibrary.h"

namespace tallyvane {

NetworkError::Code CurlTransfer::networkErrorCode(CURLcode code) {
  using Code = NetworkError::Code;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return Code::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT:
      return Code::cannotConnectToHost;
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
      return Code::networkConnectionLost;
    case CURLE_UNSUPPORTED_PROTOCOL:
      return Code::unsupportedURL;
    case CURLE_URL_MALFORMAT:
      return Code::badURL;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
      return Code::secureConnectionFailed;
    case CURLE_WEIRD_SERVER_REPLY:
      return Code::badServerResponse;
    case CURLE_BAD_CONTENT_ENCODING:
      return Code::cannotDecodeContent;
    default:
      return Code::unknown;
  }
}

void CurlTransfer::initialiseOnce() {
  static const bool initialised = CurlLibrary::get().globalInit(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    throw NetworkError(NetworkError::Code::unknown);
  }
}

std::exception_ptr CurlTransfer::failureFor(CURLcode result, bool stopRequested) {
  if (stopRequested) {
    return std::make_exception_ptr(Cancelled());
  }
  return std::make_exception_ptr(NetworkError(networkErrorCode(result)));
}

CURLcode CurlTransfer::run(HeadHandler onHead, DataHandler onData) {
  onHead_ = std::move(onHead);
  onData_ = std::move(onData);
  CURLcode result = open();
  if (result == CURLE_OK) {
    result = perform();
  }
  close();
  return result;
}

void CurlTransfer::requestStop() {
  stopRequested_ = true;
  std::lock_guard lock(handlesMutex_);
  if (multi_) {
    CurlLibrary::get().multiWakeup(multi_);
  }
}

CURLcode CurlTransfer::open() {
  const CurlLibrary& curl = CurlLibrary::get();
  {
    std::lock_guard lock(handlesMutex_);
    easy_ = curl.easyInit();
    multi_ = curl.multiInit();
  }
  if (!easy_ || !multi_) {
    return CURLE_OUT_OF_MEMORY;
  }
  CURLcode result = configure();
  if (result != CURLE_OK) {
    return result;
  }
  if (curl.multiAddHandle(multi_, easy_) != CURLM_OK) {
    return CURLE_FAILED_INIT;
  }
  added_ = true;
  return CURLE_OK;
}

CURLcode CurlTransfer::configure() {
  const CurlLibrary& curl = CurlLibrary::get();
  CURLcode result = CURLE_OK;
  const auto set = [&](CURLoption option, auto value) {
    if (result == CURLE_OK) {
      result = curl.easySetopt(easy_, option, value);
    }
  };
  set(CURLOPT_URL, request_.url.c_str());
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_FORBID_REUSE, 1L);
  set(CURLOPT_FRESH_CONNECT, 1L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  // The request's own time-out is the longest wait for data, timed by `perform` (not by libcurl's
  // low-speed check, which would wake the transfer every second while a stream is quiet); the
  // resource time-out bounds the whole exchange.
  const double idle =
      (std::isfinite(request_.timeout) && request_.timeout > 0) ? std::min(request_.timeout, 1e6) : 60.0;
  idleTimeout_ = std::chrono::milliseconds(static_cast<long>(std::ceil(idle * 1000)));
  const long resourceMilliseconds = std::max(1L, static_cast<long>(resourceTimeout_.count()));
  set(CURLOPT_TIMEOUT_MS, resourceMilliseconds);
  set(CURLOPT_CONNECTTIMEOUT_MS, std::min(resourceMilliseconds, static_cast<long>(idleTimeout_.count())));

  setMethodAndBody(set);
  for (const auto& field : request_.headers) {
    appendHeader(field.value.empty() ? field.name + ";" : field.name + ": " + field.value);
  }
  // libcurl would add these on its own; the request goes out as the caller built it.
  if (!request_.body.empty() && !request_.value("Content-Type")) {
    appendHeader("Content-Type:");
  }
  if (!request_.value("Expect")) {
    appendHeader("Expect:");
  }
  set(CURLOPT_HTTPHEADER, headerList_);

  set(CURLOPT_HEADERFUNCTION, &CurlTransfer::headerCallback);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &CurlTransfer::writeCallback);
  set(CURLOPT_WRITEDATA, this);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &CurlTransfer::progressCallback);
  set(CURLOPT_XFERINFODATA, this);
  return result;
}

template <typename Setter>
void CurlTransfer::setMethodAndBody(Setter& set) {
  const std::string& method = request_.method;
  if (method == "GET" && request_.body.empty()) {
    set(CURLOPT_HTTPGET, 1L);
    return;
  }
  if (method == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
    return;
  }
  if (method == "POST" || !request_.body.empty()) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
    set(CURLOPT_POSTFIELDS, request_.body.data());
  }
  if (method != "POST") {
    set(CURLOPT_CUSTOMREQUEST, method.c_str());
  }
}

void CurlTransfer::appendHeader(const std::string& line) {
  if (curl_slist* list = CurlLibrary::get().slistAppend(headerList_, line.c_str())) {
    headerList_ = list;
  }
}

CURLcode CurlTransfer::perform() {
  using namespace std::chrono;
  const CurlLibrary& curl = CurlLibrary::get();
  lastActivity_ = steady_clock::now();
  int running = 1;
  while (running) {
    if (stopRequested_) {
      return CURLE_ABORTED_BY_CALLBACK;
    }
    if (curl.multiPerform(multi_, &running) != CURLM_OK) {
      return CURLE_FAILED_INIT;
    }
    if (!running) {
      break;
    }
    // The wait for data is timed here exactly, from the last byte that moved. The poll sleeps until
    // data, that time-out, one of libcurl's own deadlines or a stop request (`requestStop` wakes
    // it), so a quiet stream held open for minutes wakes its thread for nothing else.
    const auto idleLeft = duration_cast<milliseconds>(lastActivity_ + idleTimeout_ - steady_clock::now());
    if (idleLeft <= milliseconds(0)) {
      return CURLE_OPERATION_TIMEDOUT;
    }
    const int wait =
        static_cast<int>(std::min<milliseconds::rep>(idleLeft.count() + 1, std::numeric_limits<int>::max()));
    if (curl.multiPoll(multi_, nullptr, 0, wait, nullptr) != CURLM_OK) {
      return CURLE_FAILED_INIT;
    }
  }
  int pending = 0;
  while (CURLMsg* message = curl.multiInfoRead(multi_, &pending)) {
    if (message->msg == CURLMSG_DONE) {
      return message->data.result;
    }
  }
  return CURLE_GOT_NOTHING;
}

void CurlTransfer::close() {
  // Only ever after `initialiseOnce`, which opened the library.
  const CurlLibrary& curl = CurlLibrary::get();
  std::lock_guard lock(handlesMutex_);
  if (added_) {
    curl.multiRemoveHandle(multi_, easy_);
    added_ = false;
  }
  if (easy_) {
    curl.easyCleanup(easy_);
    easy_ = nullptr;
  }
  if (multi_) {
    curl.multiCleanup(multi_);
    multi_ = nullptr;
  }
  if (headerList_) {
    curl.slistFreeAll(headerList_);
    headerList_ = nullptr;
  }
}

std::size_t CurlTransfer::headerCallback(char* data, std::size_t size, std::size_t count, void* context) {
  auto* self = static_cast<CurlTransfer*>(context);
  const std::size_t length = size * count;
  if (self->stopRequested_) {
    return 0;
  }
  self->lastActivity_ = std::chrono::steady_clock::now();
  try {
    if (self->head_.add(std::string_view(data, length)) && self->onHead_) {
      self->onHead_(self->head_.head(self->request_.url));
    }
  } catch (...) {
    // Nothing may unwind through libcurl: keep the failure and abort the transfer.
    self->callbackFailure_ = std::current_exception();
    return 0;
  }
  return length;
}

std::size_t CurlTransfer::writeCallback(char* data, std::size_t size, std::size_t count, void* context) {
  auto* self = static_cast<CurlTransfer*>(context);
  const std::size_t length = size * count;
  if (self->stopRequested_) {
    return 0;
  }
  self->lastActivity_ = std::chrono::steady_clock::now();
  try {
    if (!self->onData_(std::string_view(data, length))) {
      self->stoppedByHandler_ = true;
      return 0;
    }
  } catch (...) {
    self->callbackFailure_ = std::current_exception();
    return 0;
  }
  return length;
}

int CurlTransfer::progressCallback(void* context, curl_off_t, curl_off_t downloaded, curl_off_t,
                                   curl_off_t uploaded) {
  auto* self = static_cast<CurlTransfer*>(context);
  // An upload in progress is activity too.
  if (downloaded != self->downloaded_ || uploaded != self->uploaded_) {
    self->downloaded_ = downloaded;
    self->uploaded_ = uploaded;
    self->lastActivity_ = std::chrono::steady_clock::now();
  }
  return self->stopRequested_ ? 1 : 0;
}

}  // namespace tallyvane
