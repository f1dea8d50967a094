#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "evidence/QelTransport.h"

namespace tallyvane {

// A transport without sockets: answers come from a script, every request is logged.
// Scripted replies are used in order; once they run out, the handler answers (if set), otherwise
// the call fails the test with a std::logic_error. A scripted response with an empty `url` gets the
// request's URL, as the live transport does.
class FakeTransport : public QelTransport {
 public:
  using Handler = std::function<HttpResponse(const HttpRequest&)>;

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
  using Reply = std::variant<HttpResponse, std::exception_ptr, Lines>;

  Reply take(const HttpRequest& request) const;

  mutable std::mutex mutex_;
  mutable std::deque<Reply> script_;
  mutable std::vector<HttpRequest> requests_;
  Handler handler_;
};

}  // namespace tallyvane
