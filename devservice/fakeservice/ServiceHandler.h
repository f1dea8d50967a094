#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "net/HttpRequest.h"
#include "net/HttpResponse.h"

namespace tallyvane {

// The live body of a streamed answer: the service pushes text, the host writes it out. Thread-safe.
class ServiceEventFeed {
 public:
  void push(std::string text);
  // Ends the body properly.
  void finish();
  // Called by the host once its client has gone: later pushes are dropped.
  void close();
  bool isClosed() const;
  // The next text, waiting up to `wait`; nothing when the wait passed or the feed ended.
  std::optional<std::string> next(std::chrono::milliseconds wait);
  // True once finished or closed and everything pushed was taken.
  bool isDrained() const;

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> pending_;
  bool ended_ = false;
  bool closed_ = false;
};

// An answer of a service handler; when `stream` is set, the body continues from it.
struct ServiceReply {
  HttpResponse response;
  std::shared_ptr<ServiceEventFeed> stream;

  static ServiceReply json(int status, std::string body, std::vector<HttpHeaderField> headers = {});
  static ServiceReply html(int status, std::string body);
  static ServiceReply redirect(std::string location);
  // The service's error envelope {"error":{"code":...,"message":...}}.
  static ServiceReply error(int status, std::string_view code, std::vector<HttpHeaderField> headers = {});
};

// The path and decoded query items of a request URL ("http://host/path?query" or "/path?query").
struct ServiceTarget {
  std::string path;
  std::map<std::string, std::string> query;

  static ServiceTarget of(std::string_view url);
  std::optional<std::string> item(const std::string& name) const;
};

// Answers service requests in-process. The same handler runs behind a test transport or behind
// the HTTP host on loopback. Implementations are thread-safe.
class ServiceHandler {
 public:
  virtual ~ServiceHandler() = default;
  virtual ServiceReply handle(const HttpRequest& request) = 0;
};

}  // namespace tallyvane
