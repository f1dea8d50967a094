#pragma once

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

#include "foundation/NetworkError.h"
#include "net/HttpHeadParser.h"
#include "net/HttpRequest.h"
#include "net/HttpResponse.h"

namespace tallyvane {

// One exchange on its own easy handle, driven through a private multi handle so that a stop
// request wakes the transfer at once instead of at libcurl's next progress call. No cookie
// engine, no cache, no shared connection, no redirect followed, HTTP and HTTPS only.
class CurlTransfer {
 public:
  // Once per process, before the first transfer; throws NetworkError when libcurl cannot start.
  static void initialiseOnce();
  // The one translation of libcurl's failures into the codes the retry rules understand.
  static NetworkError::Code networkErrorCode(CURLcode code);
  // What a failed transfer throws: `Cancelled` when it was stopped, else its NetworkError.
  static std::exception_ptr failureFor(CURLcode result, bool stopRequested);

  using HeadHandler = std::function<void(HttpResponse)>;
  // Returns false to stop reading; that is not a failure when the handler chose it.
  using DataHandler = std::function<bool(std::string_view)>;

  CurlTransfer(const HttpRequest& request, std::chrono::milliseconds resourceTimeout)
      : request_(request), resourceTimeout_(resourceTimeout) {}

  CurlTransfer(const CurlTransfer&) = delete;
  CurlTransfer& operator=(const CurlTransfer&) = delete;
  ~CurlTransfer() { close(); }

  // Runs the exchange to its end on the calling thread and closes the connection.
  CURLcode run(HeadHandler onHead, DataHandler onData);

  // From any thread: abort the exchange as soon as possible.
  void requestStop();

  bool stopRequested() const { return stopRequested_; }
  bool stoppedByHandler() const { return stoppedByHandler_; }
  // What a handler threw; the transfer was aborted.
  std::exception_ptr callbackFailure() const { return callbackFailure_; }

 private:
  CURLcode open();

  CURLcode configure();

  template <typename Setter>
  void setMethodAndBody(Setter& set);

  void appendHeader(const std::string& line);

  CURLcode perform();

  // Tears the exchange down; closing the handles closes the connection.
  void close();

  static std::size_t headerCallback(char* data, std::size_t size, std::size_t count, void* context);

  static std::size_t writeCallback(char* data, std::size_t size, std::size_t count, void* context);

  static int progressCallback(void* context, curl_off_t, curl_off_t downloaded, curl_off_t,
                              curl_off_t uploaded);

  HttpRequest request_;
  std::chrono::milliseconds resourceTimeout_;
  HeadHandler onHead_;
  DataHandler onData_;
  HttpHeadParser head_;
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

}  // namespace tallyvane
