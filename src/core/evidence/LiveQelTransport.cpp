#include "evidence/LiveQelTransport.h"
#include "foundation/Ascii.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <utility>

#include "activity/ClassificationError.h"
#include "evidence/LineSplitter.h"
#include "foundation/Cancelled.h"
#include "foundation/NetworkError.h"
#include "foundation/Text.h"

namespace tallyvane {

namespace {

// The one translation of libcurl's failures into the codes the retry rules understand.
NetworkError::Code networkErrorCode(CURLcode code) {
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

void initialiseCurlOnce() {
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) {
    throw NetworkError(NetworkError::Code::unknown);
  }
}

std::optional<std::string> schemeOf(std::string_view url) {
  const auto colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) {
    return std::nullopt;
  }
  std::string scheme;
  for (std::size_t i = 0; i < colon; ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (!letter && (i == 0 || (!digit && c != '+' && c != '-' && c != '.'))) {
      return std::nullopt;
    }
    scheme.push_back(Ascii::toLower(c));
  }
  return scheme;
}

bool curlKnowsScheme(const std::string& scheme) {
  const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
  for (const char* const* protocol = info->protocols; protocol && *protocol; ++protocol) {
    if (scheme == *protocol) {
      return true;
    }
  }
  return false;
}

// Only HTTP and HTTPS are ever spoken. Another scheme that libcurl could fetch (file, ftp, ...)
// would not give an HTTP answer, so it fails as such without being fetched: the transport never
// reads local files or talks other protocols. A scheme nobody knows is an unsupported URL.
void checkScheme(const std::string& url) {
  const auto scheme = schemeOf(url);
  if (scheme == "http" || scheme == "https") {
    return;
  }
  if (scheme && curlKnowsScheme(*scheme)) {
    throw ClassificationError::invalidResponse();
  }
  throw NetworkError(NetworkError::Code::unsupportedURL);
}

void checkHeaders(const HttpRequest& request) {
  if (!request.hasSafeHeaders()) {
    throw LiveQelTransport::UnsafeHeaderError();
  }
}

std::string_view trimmedFieldText(std::string_view text) {
  const auto isSpace = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && isSpace(text.front())) {
    text.remove_prefix(1);
  }
  while (!text.empty() && isSpace(text.back())) {
    text.remove_suffix(1);
  }
  return text;
}

// Collects one response head from libcurl's header lines; interim 1xx heads are skipped.
class HeadParser {
 public:
  // True when `line` completed a final head.
  bool add(std::string_view line) {
    if (line.starts_with("HTTP/")) {
      status_ = parseStatus(line);
      fields_.clear();
      return false;
    }
    const auto content = trimmedFieldText(line);
    if (content.empty()) {
      return status_ >= 200;
    }
    if ((line.front() == ' ' || line.front() == '\t') && !fields_.empty()) {
      fields_.back().value.append(" ").append(Text::repairUtf8(content));
      return false;
    }
    const auto colon = content.find(':');
    if (colon == std::string_view::npos) {
      return false;
    }
    fields_.push_back(HttpHeaderField{Text::repairUtf8(trimmedFieldText(content.substr(0, colon))),
                                      Text::repairUtf8(trimmedFieldText(content.substr(colon + 1)))});
    return false;
  }

  HttpResponse head(const std::string& url) const { return HttpResponse{status_, fields_, url, {}}; }

 private:
  static int parseStatus(std::string_view line) {
    const auto space = line.find(' ');
    if (space == std::string_view::npos) {
      return 0;
    }
    int status = 0;
    for (std::size_t i = space + 1; i < line.size() && i < space + 4; ++i) {
      if (line[i] < '0' || line[i] > '9') {
        return 0;
      }
      status = status * 10 + (line[i] - '0');
    }
    return status;
  }

  int status_ = 0;
  std::vector<HttpHeaderField> fields_;
};

// One exchange on its own easy handle, driven through a private multi handle so that a stop
// request wakes the transfer at once instead of at libcurl's next progress call.
class Transfer {
 public:
  using HeadHandler = std::function<void(HttpResponse)>;
  // Returns false to stop reading; that is not a failure when the handler chose it.
  using DataHandler = std::function<bool(std::string_view)>;

  Transfer(const HttpRequest& request, std::chrono::milliseconds resourceTimeout)
      : request_(request), resourceTimeout_(resourceTimeout) {}

  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;
  ~Transfer() { close(); }

  // Runs the exchange to its end on the calling thread and closes the connection.
  CURLcode run(HeadHandler onHead, DataHandler onData) {
    onHead_ = std::move(onHead);
    onData_ = std::move(onData);
    CURLcode result = open();
    if (result == CURLE_OK) {
      result = perform();
    }
    close();
    return result;
  }

  // From any thread: abort the exchange as soon as possible.
  void requestStop() {
    stopRequested_ = true;
    std::lock_guard lock(handlesMutex_);
    if (multi_) {
      curl_multi_wakeup(multi_);
    }
  }

  bool stopRequested() const { return stopRequested_; }
  bool stoppedByHandler() const { return stoppedByHandler_; }
  // What a handler threw; the transfer was aborted.
  std::exception_ptr callbackFailure() const { return callbackFailure_; }

 private:
  CURLcode open() {
    {
      std::lock_guard lock(handlesMutex_);
      easy_ = curl_easy_init();
      multi_ = curl_multi_init();
    }
    if (!easy_ || !multi_) {
      return CURLE_OUT_OF_MEMORY;
    }
    CURLcode result = configure();
    if (result != CURLE_OK) {
      return result;
    }
    if (curl_multi_add_handle(multi_, easy_) != CURLM_OK) {
      return CURLE_FAILED_INIT;
    }
    added_ = true;
    return CURLE_OK;
  }

  CURLcode configure() {
    CURLcode result = CURLE_OK;
    const auto set = [&](CURLoption option, auto value) {
      if (result == CURLE_OK) {
        result = curl_easy_setopt(easy_, option, value);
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

    // The request's own time-out is the longest wait for data; the resource time-out bounds the
    // whole exchange.
    const double idle =
        (std::isfinite(request_.timeout) && request_.timeout > 0) ? std::min(request_.timeout, 1e6) : 60.0;
    idleTimeout_ = std::chrono::milliseconds(static_cast<long>(std::ceil(idle * 1000)));
    const long idleSeconds = std::max(1L, static_cast<long>(std::ceil(idle)));
    const long resourceMilliseconds = std::max(1L, static_cast<long>(resourceTimeout_.count()));
    set(CURLOPT_TIMEOUT_MS, resourceMilliseconds);
    set(CURLOPT_CONNECTTIMEOUT_MS, std::min(resourceMilliseconds, static_cast<long>(idleTimeout_.count())));
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, idleSeconds);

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

    set(CURLOPT_HEADERFUNCTION, &Transfer::headerCallback);
    set(CURLOPT_HEADERDATA, this);
    set(CURLOPT_WRITEFUNCTION, &Transfer::writeCallback);
    set(CURLOPT_WRITEDATA, this);
    set(CURLOPT_NOPROGRESS, 0L);
    set(CURLOPT_XFERINFOFUNCTION, &Transfer::progressCallback);
    set(CURLOPT_XFERINFODATA, this);
    return result;
  }

  template <typename Setter>
  void setMethodAndBody(Setter& set) {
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

  void appendHeader(const std::string& line) {
    if (curl_slist* list = curl_slist_append(headerList_, line.c_str())) {
      headerList_ = list;
    }
  }

  CURLcode perform() {
    using namespace std::chrono;
    lastActivity_ = steady_clock::now();
    int running = 1;
    while (running) {
      if (stopRequested_) {
        return CURLE_ABORTED_BY_CALLBACK;
      }
      if (curl_multi_perform(multi_, &running) != CURLM_OK) {
        return CURLE_FAILED_INIT;
      }
      if (!running) {
        break;
      }
      // libcurl's low-speed check averages over several seconds; the wait for data is timed here
      // exactly, from the last byte that moved.
      const auto idleLeft = duration_cast<milliseconds>(lastActivity_ + idleTimeout_ - steady_clock::now());
      if (idleLeft <= milliseconds(0)) {
        return CURLE_OPERATION_TIMEDOUT;
      }
      const int wait = static_cast<int>(std::min<milliseconds::rep>(idleLeft.count() + 1, 1000));
      if (curl_multi_poll(multi_, nullptr, 0, wait, nullptr) != CURLM_OK) {
        return CURLE_FAILED_INIT;
      }
    }
    int pending = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &pending)) {
      if (message->msg == CURLMSG_DONE) {
        return message->data.result;
      }
    }
    return CURLE_GOT_NOTHING;
  }

  // Tears the exchange down; closing the handles closes the connection.
  void close() {
    std::lock_guard lock(handlesMutex_);
    if (added_) {
      curl_multi_remove_handle(multi_, easy_);
      added_ = false;
    }
    if (easy_) {
      curl_easy_cleanup(easy_);
      easy_ = nullptr;
    }
    if (multi_) {
      curl_multi_cleanup(multi_);
      multi_ = nullptr;
    }
    if (headerList_) {
      curl_slist_free_all(headerList_);
      headerList_ = nullptr;
    }
  }

  static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* context) {
    auto* self = static_cast<Transfer*>(context);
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

  static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* context) {
    auto* self = static_cast<Transfer*>(context);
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

  static int progressCallback(void* context, curl_off_t, curl_off_t downloaded, curl_off_t,
                              curl_off_t uploaded) {
    auto* self = static_cast<Transfer*>(context);
    // An upload in progress is activity too.
    if (downloaded != self->downloaded_ || uploaded != self->uploaded_) {
      self->downloaded_ = downloaded;
      self->uploaded_ = uploaded;
      self->lastActivity_ = std::chrono::steady_clock::now();
    }
    return self->stopRequested_ ? 1 : 0;
  }

  HttpRequest request_;
  std::chrono::milliseconds resourceTimeout_;
  HeadHandler onHead_;
  DataHandler onData_;
  HeadParser head_;
  std::chrono::milliseconds idleTimeout_{60'000};
  std::chrono::steady_clock::time_point lastActivity_;
  curl_off_t downloaded_ = 0;
  curl_off_t uploaded_ = 0;
  std::atomic<bool> stopRequested_ = false;
  bool stoppedByHandler_ = false;
  std::exception_ptr callbackFailure_;

  std::mutex handlesMutex_;
  CURL* easy_ = nullptr;
  CURLM* multi_ = nullptr;
  bool added_ = false;
  curl_slist* headerList_ = nullptr;
};

std::exception_ptr failureFor(CURLcode result, bool stopRequested) {
  if (stopRequested) {
    return std::make_exception_ptr(Cancelled());
  }
  return std::make_exception_ptr(NetworkError(networkErrorCode(result)));
}

// What the reading thread of a line stream shares with the caller that waits for the head.
struct LineReader {
  explicit LineReader(const HttpRequest& request, std::chrono::milliseconds resourceTimeout)
      : transfer(request, resourceTimeout) {}

  Transfer transfer;
  std::shared_ptr<LineStream::Channel> channel = std::make_shared<LineStream::Channel>();

  std::mutex mutex;
  std::condition_variable headArrived;
  std::optional<HttpResponse> head;
  std::exception_ptr headFailure;

  void run() {
    LineSplitter splitter;
    std::vector<std::string> lines;
    const CURLcode result = transfer.run(
        [&](HttpResponse response) {
          std::lock_guard lock(mutex);
          head = std::move(response);
          headArrived.notify_all();
        },
        [&](std::string_view chunk) {
          lines.clear();
          splitter.feed(chunk, lines);
          for (auto& line : lines) {
            channel->yield(std::move(line));
          }
          return !channel->consumerStopped();
        });

    std::exception_ptr failure = transfer.callbackFailure();
    if (!failure && result != CURLE_OK) {
      failure = failureFor(result, transfer.stopRequested() || transfer.stoppedByHandler());
    }
    std::unique_lock lock(mutex);
    if (!head) {
      headFailure = failure ? failure : std::make_exception_ptr(ClassificationError::invalidResponse());
      headArrived.notify_all();
      return;
    }
    lock.unlock();
    if (failure) {
      channel->fail(failure);
      return;
    }
    try {
      if (auto last = splitter.finish()) {
        channel->yield(std::move(*last));
      }
      channel->finish();
    } catch (...) {
      channel->fail(std::current_exception());
    }
  }
};

}  // namespace

HttpResponse LiveQelTransport::send(const HttpRequest& request, std::stop_token stop) const {
  checkHeaders(request);
  checkScheme(request.url);
  initialiseCurlOnce();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  Transfer transfer(request, limits_.sendResourceTimeout);
  std::optional<HttpResponse> head;
  std::string body;
  bool bodyCapped = false;
  CURLcode result = CURLE_OK;
  {
    std::stop_callback onStop(stop, [&] { transfer.requestStop(); });
    result = transfer.run([&](HttpResponse response) { head = std::move(response); },
                          [&](std::string_view chunk) {
                            const std::size_t room = maximumBodyBytes - body.size();
                            body.append(chunk.substr(0, room));
                            bodyCapped = body.size() >= maximumBodyBytes;
                            return !bodyCapped;
                          });
  }
  if (transfer.stopRequested()) {
    throw Cancelled();
  }
  if (auto failure = transfer.callbackFailure()) {
    std::rethrow_exception(failure);
  }
  if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && bodyCapped)) {
    throw NetworkError(networkErrorCode(result));
  }
  if (!head) {
    throw ClassificationError::invalidResponse();
  }
  head->body = std::move(body);
  return std::move(*head);
}

HttpLines LiveQelTransport::lines(const HttpRequest& request, std::stop_token stop) const {
  checkHeaders(request);
  checkScheme(request.url);
  initialiseCurlOnce();
  if (stop.stop_requested()) {
    throw Cancelled();
  }
  auto reader = std::make_shared<LineReader>(request, limits_.linesResourceTimeout);
  auto thread = std::make_shared<std::thread>([reader] { reader->run(); });
  const auto stopReader = [reader, thread] {
    reader->transfer.requestStop();
    if (thread->joinable()) {
      thread->join();
    }
  };

  std::optional<HttpResponse> head;
  {
    std::stop_callback onStop(stop, [&] { reader->transfer.requestStop(); });
    std::unique_lock lock(reader->mutex);
    reader->headArrived.wait(lock, [&] { return reader->head || reader->headFailure; });
    head = reader->head;
  }
  if (!head || stop.stop_requested()) {
    stopReader();
    if (stop.stop_requested()) {
      throw Cancelled();
    }
    std::rethrow_exception(reader->headFailure);
  }
  return HttpLines{std::move(*head), LineStream(reader->channel, stopReader)};
}

}  // namespace tallyvane
