#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "fakeservice/ServiceHandler.h"
#include "net/HttpRequest.h"

namespace httplib {
class Server;
}

namespace tallyvane {

// One request as the loopback server received it.
struct LoopbackRequest {
  std::string method;
  std::string path;
  std::string query;  // the raw text after "?", empty when there is none
  std::vector<HttpHeaderField> headers;
  std::string body;

  std::optional<std::string> header(std::string_view name) const {
    return HttpHeaderField::find(headers, name);
  }
};

// A response body written while the test runs: the test pushes chunks and ends the body.
// Thread-safe; one feed serves one response.
class LoopbackFeed {
 public:
  void push(std::string chunk);
  // Ends the body properly.
  void finish();
  // Closes the connection in the middle of the body.
  void abort();
  // True once writing to the client failed: the client closed the connection.
  bool clientGone() const;
  // Waits until the client closed the connection; pushes `probe` now and then, because a closed
  // connection shows only when a write fails. False when `timeout` passed first.
  bool waitUntilClientGone(std::chrono::milliseconds timeout, const std::string& probe = "\n");

 private:
  friend class LoopbackServer;
  enum class State { open, finished, aborted };
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> chunks_;
  State state_ = State::open;
  bool clientGone_ = false;
};

// A scripted answer.
struct LoopbackReply {
  // What happens after the last chunk of `chunks` (when no feed is given).
  enum class Ending {
    complete,  // the body ends properly
    hang,      // the connection stays open and silent until the server stops
    abort,     // the connection is closed without ending the body
  };

  int status = 200;
  std::vector<HttpHeaderField> headers;
  std::string contentType = "text/plain";
  // The body. One chunk and the complete ending send it with a Content-Length; anything else is
  // sent with chunked transfer encoding, one chunk at a time, `chunkInterval` apart.
  std::vector<std::string> chunks;
  std::chrono::milliseconds chunkInterval{0};
  Ending ending = Ending::complete;
  // When set, the body continues from the feed after `chunks`, and the feed decides the ending.
  std::shared_ptr<LoopbackFeed> feed;
  // Never answers at all: no status line, until the server stops.
  bool hangBeforeHead = false;

  static LoopbackReply text(int status, std::string body, std::vector<HttpHeaderField> headers = {});
  static LoopbackReply json(int status, std::string body, std::vector<HttpHeaderField> headers = {});
  static LoopbackReply redirect(int status, std::string location);
  static LoopbackReply chunked(std::vector<std::string> chunks, std::chrono::milliseconds interval = {},
                               Ending ending = Ending::complete);
  // Server-sent events from a live feed (content type "text/event-stream").
  static LoopbackReply eventStream(std::shared_ptr<LoopbackFeed> feed, int status = 200);
  static LoopbackReply silence();
  // A service handler's whole answer (a streamed one is refused: throws std::logic_error).
  static LoopbackReply from(const ServiceReply& reply);
};

// An HTTP server on 127.0.0.1 at a port the system chooses, inside the test process.
// Routes are matched by method and exact path; a request without a route gets 404.
// Every request is logged before it is answered.
class LoopbackServer {
 public:
  using Handler = std::function<LoopbackReply(const LoopbackRequest&)>;

  LoopbackServer();
  ~LoopbackServer();
  LoopbackServer(const LoopbackServer&) = delete;
  LoopbackServer& operator=(const LoopbackServer&) = delete;

  // A received request as a service handler takes it: the URL is the path and query.
  static HttpRequest asHttpRequest(const LoopbackRequest& request);

  int port() const { return port_; }
  // "http://127.0.0.1:<port>"
  std::string origin() const;
  // The origin followed by `pathAndQuery` (which starts with "/").
  std::string url(std::string_view pathAndQuery) const;

  // The standing answer of a route, replacing an earlier one.
  void on(const std::string& method, const std::string& path, LoopbackReply reply);
  void on(const std::string& method, const std::string& path, Handler handler);
  // One-time answers, used in order before the standing one.
  void enqueue(const std::string& method, const std::string& path, LoopbackReply reply);

  std::vector<LoopbackRequest> requests() const;
  std::vector<LoopbackRequest> requests(const std::string& path) const;
  // Waits until at least `count` requests arrived; false when `timeout` passed first.
  bool waitForRequests(std::size_t count, std::chrono::milliseconds timeout) const;

  // Stops answering; hanging answers end. Also done by the destructor.
  void stop();

 private:
  struct Route {
    std::deque<LoopbackReply> queued;
    Handler standing;
  };

  std::optional<LoopbackReply> replyFor(const LoopbackRequest& request);
  // Waits up to `duration`; true when the server is stopping.
  bool sleepUnlessStopping(std::chrono::milliseconds duration);
  void waitUntilStopping();

  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  bool stopping_ = false;
  std::map<std::pair<std::string, std::string>, Route> routes_;
  std::vector<LoopbackRequest> requests_;
};

}  // namespace tallyvane
