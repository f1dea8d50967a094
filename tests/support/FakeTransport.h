#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "fakeservice/ServiceHandler.h"
#include "net/QelTransport.h"

namespace tallyvane {

// A transport without sockets: answers come from routes or a script, every request is logged.
// A request whose method and path match a route gets the route's answer (the query is ignored
// unless the route's path has one); a held route keeps each request waiting until the test
// answers it by its ticket, so a test with several requests in flight picks which returns first.
// Other requests take the scripted replies in order; once they run out, the handler answers (if
// set), otherwise the call fails the test with a std::logic_error. A response with an empty `url`
// gets the request's URL, as the live transport does.
class FakeTransport : public QelTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

  // A request waiting on a held route.
  struct Pending {
    std::size_t ticket = 0;
    HttpRequest request;
  };

  FakeTransport() = default;
  // Fails every request still held, so no caller waits on a transport that is gone.
  ~FakeTransport() override;
  FakeTransport(const FakeTransport&) = delete;
  FakeTransport& operator=(const FakeTransport&) = delete;

  // A response with the given status, body and headers.
  static HttpResponse response(int status, std::string body = {}, std::vector<HttpHeaderField> headers = {});

  // `send` returns it; `lines` splits its body.
  void enqueue(HttpResponse response);
  // `send` (or `lines`) throws it.
  void enqueueFailure(std::exception_ptr failure);
  template <typename Error>
  void enqueueFailure(Error error) {
    enqueueFailure(std::make_exception_ptr(std::move(error)));
  }
  // `lines` returns the head and these lines, then finishes or fails with `endFailure`.
  void enqueueLines(HttpResponse head, std::vector<std::string> lines,
                    std::exception_ptr endFailure = nullptr);
  void setHandler(Handler handler);
  // Requests that no route or scripted reply answers go to `service`, in-process, in place of the
  // handler; a streamed answer arrives through `lines` as it is pushed.
  void serve(std::shared_ptr<ServiceHandler> service);

  // The standing answer of `method` and `path` ("/api/internal/timer", or with "?query" to
  // match the query too), replacing an earlier one.
  void route(const std::string& method, const std::string& path, Handler handler);
  void route(const std::string& method, const std::string& path, HttpResponse response);
  // Requests on this route wait, in `pending()`, until `answer` or `fail` releases them.
  void hold(const std::string& method, const std::string& path);

  // The held requests in arrival order.
  std::vector<Pending> pending() const;
  // Waits until at least `count` requests are held; false when `timeout` passed first.
  bool waitForPending(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Releases a held request with a response, or with a failure its caller throws. False when
  // no request holds that ticket.
  bool answer(std::size_t ticket, HttpResponse response);
  bool fail(std::size_t ticket, std::exception_ptr failure);

  std::vector<HttpRequest> requests() const;
  std::size_t requestCount() const;

  HttpResponse send(const HttpRequest& request, std::stop_token stop = {}) const override;
  HttpLines lines(const HttpRequest& request, std::stop_token stop = {}) const override;

 private:
  struct Lines {
    HttpResponse head;
    std::vector<std::string> lines;
    std::exception_ptr endFailure;
  };
  struct LiveLines {
    HttpResponse head;
    std::shared_ptr<ServiceEventFeed> feed;
  };
  using Reply = std::variant<HttpResponse, std::exception_ptr, Lines, LiveLines>;

  struct Route {
    Handler handler;
    bool held = false;
  };

  Reply take(const HttpRequest& request, std::stop_token stop) const;
  // The route for a request, with the lock held; null when none matches.
  const Route* routeForLocked(const HttpRequest& request) const;
  Reply waitForRelease(const HttpRequest& request, std::stop_token stop) const;

  mutable std::mutex mutex_;
  mutable std::condition_variable_any released_;
  std::map<std::pair<std::string, std::string>, Route> routes_;
  mutable std::size_t nextTicket_ = 1;
  mutable std::vector<Pending> pending_;
  mutable std::map<std::size_t, Reply> releases_;
  mutable std::deque<Reply> script_;
  mutable std::vector<HttpRequest> requests_;
  Handler handler_;
  std::shared_ptr<ServiceHandler> service_;
};

}  // namespace tallyvane
